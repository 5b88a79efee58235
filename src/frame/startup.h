// Program entry: start-up checks, the command line, process-wide set-up and the packet loop.
#pragma once

#include <string>

// Runs the whole program; the exit code.
int NobrakMain(int argc, char** argv);
// The --version line: program name, version and date.
const char* VersionText();
// The usage text (code page 437, "\r\n" line ends).
const char* UsageText();
// The --help text: the usage text, every option, the order of the directories, the F1 key
// and the manual page (code page 437, "\r\n" line ends).
std::string HelpText();
// The usage after a refused command line: the usage text and the options in one line.
std::string ShortUsageText();
// The closing logo (code page 437, "\r\n" line ends).
const char* LogoText();
