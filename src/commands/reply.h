// Replying to the message on screen: receiver and subject preset from it, its text quoted into
// the reply's text file before the editor starts.
#pragma once

struct ReaderSession;

#include <string>
#include <vector>

// A line wider than this (after tabs) is quoted row by row, as the screen wraps it.
constexpr int kQuoteRowWidth = 80;

// R: the reply command. Messages the reader made itself are refused.
void WriteReply(ReaderSession& s);
// One line of the answered message as it is quoted: with quote_char in front, at most one
// blank after an existing run of indicator characters, tear and origin lines defused.
std::string QuoteLine(const std::string& line, char quote_char, const char* indicators);
// One line of the answered message quoted whole: as QuoteLine when it fits a row, else each of
// its rows quoted as a line, the rows after the first led by the first's quote marks.
std::vector<std::string> QuoteRows(const std::string& line, char quote_char,
                                   const char* indicators);
