// Program entry: start-up checks, the command line, process-wide set-up and the packet loop.
#pragma once

// Runs the whole program; the exit code.
int NobrakMain(int argc, char** argv);
// The --version line: program name, version and date.
const char* VersionText();
// The usage text (code page 437, "\r\n" line ends).
const char* UsageText();
// The closing logo (code page 437, "\r\n" line ends).
const char* LogoText();
