// Replying to the message on screen: receiver and subject preset from it, its text quoted into
// the reply's text file before the editor starts.
#pragma once

struct ReaderSession;

#include <string>

// R: the reply command. Messages the reader made itself are refused.
void WriteReply(ReaderSession& s);
// One line of the answered message as it is quoted: with quote_char in front, at most one
// blank after an existing run of indicator characters, tear and origin lines defused.
std::string QuoteLine(const std::string& line, char quote_char, const char* indicators);
