// The text of one message, loaded straight from the packet, and what is read from it.
#pragma once

#include <string>
#include <vector>

// Loads the lines of index record n into the store (CRs dropped, lines cut at 80 characters)
// and its header; an unreadable record ends the program. A message that the packet carries
// in UTF-8 is decoded to code page 437 (DecodeLoadedText), and so are header fields in UTF-8.
void LoadMessageText(int n);
// Raw lines of one message (up to 320 bytes each) made its text: decoded from UTF-8 when all
// of them are well-formed UTF-8 and one holds a letter beyond ASCII, then cut to 80 characters.
void DecodeLoadedText(std::vector<std::string>* lines);
// The network address in the origin line that ends the current message's text, or "".
std::string OriginAddress();
