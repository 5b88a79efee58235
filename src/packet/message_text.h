// The text of one message, loaded straight from the packet, and what is read from it.
#pragma once

#include <string>
#include <vector>

struct PacketStore;

// Loads the lines of index record n into the store (CRs dropped, every line whole however long)
// and its header; an unreadable record ends the program. A message that the packet carries
// in UTF-8 is decoded to code page 437 (FinishLoadedLines), and so are header fields in UTF-8.
void LoadMessageText(PacketStore& store, int n);
// Raw lines of one message made its text: decoded from UTF-8 when the message is UTF-8.
void FinishLoadedLines(std::vector<std::string>* lines, bool utf8);
// The network address in the origin line that ends the current message's text, or "".
std::string OriginAddress(PacketStore& store);
