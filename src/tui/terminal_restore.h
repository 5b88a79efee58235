// The terminal is given back on every way out, and code page 437 text meant for stdout or
// stderr is converted like the screen.
#pragma once

// Installs handlers that restore the terminal on exit, SIGTERM, SIGHUP, SIGINT and crashes.
void InstallTerminalRestore();
// Writes code page 437 text to a stdio stream in the terminal's character set. CR, LF and tab
// lay the text out unless glyphs_only is set (data: every byte is shown as its glyph).
void WriteCp437(void* stdio_file, const char* text, bool glyphs_only = false);
