// "!": the message on screen handed to a command of the user's on its standard input.
#pragma once

#include <string>
#include <string_view>

struct ReaderSession;

// What the command reads: the header rows and the text of a printout (MessagePrintout),
// without its banner, in charset, every CR LF a LF.
std::string PipeInputText(std::string_view printout, const std::string& charset);

// Asks for the command (the last one offered again, for the sitting), runs it through the
// user's shell with the message on its input and the terminal handed over, then waits for a
// key under "Press any key to continue..." (after its exit code when that is not 0).
void PipeMessage(ReaderSession& s);
