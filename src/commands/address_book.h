// The address book "addrbook.net": one line per entry, the network address in columns 1-20,
// the name from column 21 on.
#pragma once

struct ReaderSession;

#include <cstdio>
#include <string>
#include <vector>

// Width of the address column.
constexpr int kBookAddressWidth = 20;

// The address without its "@domain" part, which routing does not need.
std::string WithoutDomain(const std::string& address);
// Makes the address fit a field of width characters: as it is when it fits, else without its
// domain. False, and the address emptied, when even that is too long: a cut address would
// send the mail to another node or point.
bool FitAddress(std::string* address, size_t width);

// Lets the user pick an entry from the book: true with its name and address, false (both
// empty) when there is no book or the user left the list without choosing.
bool PickAddress(ReaderSession& s, std::string* name, std::string* address);
// Alt-N: adds the sender of the current message with the address of its origin line, after
// asking when the book has the name with another address already.
void SaveNameAndAddress(ReaderSession& s);
// The lines of an open book as they are read: CRs dropped, a line longer than 79 characters
// read as several of at most 79.
std::vector<std::string> ReadBookLines(FILE* file);
// The address (first 20 characters, trailing blanks removed) and the name (from column 21 on,
// empty when the line is shorter) of a book line.
void SplitBookLine(const std::string& line, std::string* address, std::string* name);
