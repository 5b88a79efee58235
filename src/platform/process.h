// Running programs through the command processor: COMSPEC, else SHELL, else /bin/sh.
#pragma once

#include <signal.h>

#include <cstdio>
#include <string>
#include <vector>

// The command processor: COMSPEC when it is set, else SHELL, else /bin/sh (an empty value
// counts as unset). When source is given it gets "COMSPEC", "SHELL" or nullptr (the default).
const char* CommandProcessor(const char** source = nullptr);
// True when the name is an executable regular file; a name without "/" is looked up on the
// PATH as starting it would.
bool IsExecutableFile(const char* name);

// Quotes a name for the shell when it holds a character outside letters, digits and
// _ . / : - + , = @ %; other names come back as they are.
std::string ShellQuote(const std::string& name);
// Runs "command args" through the CommandProcessor ("/C" for .exe/.com/.cmd/.bat, else
// "-c"); an empty command starts the processor alone. The terminal is handed to the child
// and taken back (full screen left and resumed), SIGINT and SIGQUIT are ignored while waiting.
// Returns the exit status, 128 + signal, or -1 with errno set when it could not start.
int RunProgram(const char* command, const char* args);

// Runs argv[0] (a bare name looked up on the PATH) with the other entries as its arguments,
// each as it stands: no shell reads them. The terminal is handed over as RunProgram does.
// Returns the exit status, 128 + signal, or -1 with errno set when it could not start.
int RunArgv(const std::vector<std::string>& argv);
// The user's own shell: SHELL when it is set, else /bin/sh.
const char* UserShell();
// Runs "command" through UserShell() -c with input on its standard input (from a temporary
// file, so that a command that reads little never blocks the writer). The terminal is handed
// over as RunProgram does. The exit status, 128 + signal, or -1 with errno set.
int RunShellWithInput(const char* command, const std::string& input);
// Outside full screen, keys one at a time from the terminal (no line editing, no echo, no
// signals from keys) with on set, and the terminal's modes back as they were with on clear.
// Nothing where standard input is no terminal.
void PlainTerminalKeys(bool on);

// A program fed on its standard input through a pipe, such as the print spooler. It keeps
// the terminal as it is: its output and errors go to a temporary file, not onto the screen.
struct ProgramPipe {
  int fd = -1;         // write the program's input here
  int pid = -1;
  FILE* said = nullptr;  // what it wrote to its output and error
  struct sigaction oldPipeAction {};
};
// Starts "command" through the CommandProcessor as RunProgram does; false with errno when it cannot start.
// While the pipe is open a program that stops reading gives EPIPE, not SIGPIPE.
bool OpenProgramPipe(const char* command, ProgramPipe* pipe);
// Closes the input and waits: the exit status, 128 + signal, or -1 with errno. *said gets the
// start of what the program wrote (up to 512 bytes), a reason to show when it failed.
int CloseProgramPipe(ProgramPipe* pipe, std::string* said);
