// The text of one message, loaded straight from the packet, and what is read from it.
#pragma once

#include <string>

// Loads the lines of index record n into the store (CRs dropped, lines cut at 80 characters)
// and its header; an unreadable record ends the program.
void LoadMessageText(int n);
// The network address in the origin line that ends the current message's text, or "".
std::string OriginAddress();
