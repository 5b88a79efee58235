// Running programs through the command processor named by COMSPEC.
#pragma once

#include <signal.h>

#include <cstdio>
#include <string>

// Quotes a name for the shell when it holds a character outside letters, digits and
// _ . / : - + , = @ %; other names come back as they are.
std::string ShellQuote(const std::string& name);
// Runs "command args" through COMSPEC ("/C" for .exe/.com/.cmd/.bat, else "-c"); an empty
// command starts the processor alone. The terminal is handed to the child and taken back
// (full screen left and resumed), SIGINT and SIGQUIT are ignored while waiting.
// Returns the exit status, 128 + signal, or -1 with errno set when it could not start.
int RunProgram(const char* command, const char* args);
// True when name (no directory part) is an executable file in a directory of PATH.
bool ProgramOnPath(const char* name);

// A program fed on its standard input through a pipe, such as the print spooler. It keeps
// the terminal as it is: its output and errors go to a temporary file, not onto the screen.
struct ProgramPipe {
  int fd = -1;         // write the program's input here
  int pid = -1;
  FILE* said = nullptr;  // what it wrote to its output and error
  struct sigaction oldPipeAction {};
};
// Starts "command" through COMSPEC as RunProgram does; false with errno when it cannot start.
// While the pipe is open a program that stops reading gives EPIPE, not SIGPIPE.
bool OpenProgramPipe(const char* command, ProgramPipe* pipe);
// Closes the input and waits: the exit status, 128 + signal, or -1 with errno. *said gets the
// start of what the program wrote (up to 512 bytes), a reason to show when it failed.
int CloseProgramPipe(ProgramPipe* pipe, std::string* said);
