// Running programs through the command processor named by COMSPEC.
#pragma once

#include <string>

// Quotes a name for the shell when it holds a character outside letters, digits and
// _ . / : - + , = @ %; other names come back as they are.
std::string ShellQuote(const std::string& name);
// Runs "command args" through COMSPEC ("/C" for .exe/.com/.cmd/.bat, else "-c"); an empty
// command starts the processor alone. The terminal is handed to the child and taken back
// (full screen left and resumed), SIGINT and SIGQUIT are ignored while waiting.
// Returns the exit status, 128 + signal, or -1 with errno set when it could not start.
int RunProgram(const char* command, const char* args);
