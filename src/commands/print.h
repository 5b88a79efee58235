// Printing and saving the message on screen, header and text, as plain CR LF text (keys P
// and Alt-P).
#pragma once

struct ReaderSession;

#include <string>

// The printout of the message on screen: a banner naming the packet, the header rows and the
// text lines, names, subject and text as the screen shows them (SF7).
std::string MessagePrintout(ReaderSession& s);
// With an empty name asks for one ("PRN" in any case is the printer: the print spooler lpr
// fed on its standard input); with a name appends to that file without a question. True when
// the printout was written in full; a file or printer that fails shows an error window.
// While messages are tagged it first asks whether the one on screen or all tagged ones are
// printed; all go into the one file in packet order, each with its own banner and header.
bool PrintMessage(ReaderSession& s, const char* file_name);
// The same; *messages is how many messages the printout held.
bool PrintMessages(ReaderSession& s, const char* file_name, int* messages);
// Appends the message on screen to <packet>.clp and says so (Alt-P).
void SaveToClipFile(ReaderSession& s);
