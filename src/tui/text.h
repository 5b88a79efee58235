// Text helpers for code page 437 strings: case, comparison, trimming, tabs, names.
#pragma once

#include <string>
#include <string_view>

// Upper case of one byte: a-z and the seven national pairs of code page 437.
unsigned char ToUpper437(unsigned char c);
// Lower case of one byte, the inverse of ToUpper437.
unsigned char ToLower437(unsigned char c);
// Upper-cases the string in place and returns it.
char* StrUpper437(char* s);
// Byte comparison of both strings after upper-casing; no length limit.
int CompareNoCase(const char* a, const char* b);
// The same of two texts of known length (a NUL in either ends it as above).
int CompareNoCase(std::string_view a, std::string_view b);
// Removes trailing white space (bytes 9-13 and 32) in place.
char* TrimRight(char* s);
// Appends blanks until the string is width characters long; the buffer must hold them.
char* PadRight(char* s, int width);
// Expands tabs to the next multiple of 8 in a 256-byte buffer; stops at 255 characters.
char* ExpandTabs(char* line);
// Capitalises the words of a name in place (separators: blank . , -).
char* NameCase(char* s);
// True for the white-space bytes of TrimRight.
bool IsWhite437(unsigned char c);
// Copies at most width-1 bytes of src into dst[width] and terminates it.
void CopyField(char* dst, const char* src, int width);
// printf's formatting into a string of whatever length the text has; the format is the
// program's own.
std::string StringPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The text without its control bytes (0-31 and 127): a header value that goes back to the
// BBS, where a hostile message's escapes must not travel on.
std::string WithoutControls(std::string_view text);
