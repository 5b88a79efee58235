// The real terminal: terminfo for its capabilities, our own writer with a shadow of the
// cells shown (only changed cells are written, with only the attribute changes needed),
// raw key bytes read from the tty with poll().
#pragma once

#include <cstdint>
#include <string>

#include <memory>

class Backend;

// The one real-terminal backend on stdin and stdout (created on first use).
Backend& TerminalBackendInstance();

// A terminal backend on other descriptors, for tests on a pseudo-terminal. utf8 and colors
// override what the locale and terminfo say when they are not -1.
struct TerminalOptions {
  int in_fd = 0;
  int out_fd = 1;
  int utf8 = -1;
  int colors = -1;
};
std::unique_ptr<Backend> MakeTerminalBackend(const TerminalOptions& options);
// Puts the terminal back as it was before full screen (leaves the alternate screen, shows
// the cursor, restores the tty modes); safe inside a signal handler, idempotent.
void TerminalRestoreAsyncSafe();

// Ends a key wait of the real terminal at once (a signal asked the program to end);
// async-signal-safe.
void WakeKeyWaitAsyncSafe();

// The bytes that set a PC attribute on an ANSI terminal with the given number of colours
// (16 or more: exact; 8: bright foreground as bold, bright background as the normal one).
// prev is the attribute in force, or -1 when unknown. (Exposed for tests.)
std::string AttrSgr(int prev, uint8_t attr, int colors);
// PC colour number (0-15) as ANSI colour number: bits 0 and 2 swapped.
int PcToAnsiColor(int pc);
// The character of the line-drawing set (VT100 acsc letter) for a code page 437 byte, or 0.
char Cp437AcsChar(uint8_t b);
// ASCII stand-in for a code page 437 byte on a terminal without UTF-8 and line drawing.
char Cp437AsciiFallback(uint8_t b);
