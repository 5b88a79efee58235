// The console layer: a current text window, a cursor and an attribute, with formatted
// output, clearing and line insert/delete. It writes into the same cells as direct output.
// Before full screen is entered, output goes to stdout instead.
#pragma once

#include <fmt/printf.h>

#include <cstddef>
#include <cstdint>

struct TextInfo {
  int winLeft, winTop, winRight, winBottom;  // absolute, 1-based, inclusive
  uint8_t attr;
  int screenWidth, screenHeight;
  int curX, curY;  // 1-based inside the window
};

void GetTextInfo(TextInfo* info);
void SetWindow(int left, int top, int right, int bottom);
void GotoXY(int x, int y);
int WhereX();
int WhereY();
void SetTextAttr(uint8_t attr);
uint8_t GetTextAttr();
// Formatted output at the cursor: "\r" to column 1, "\n" one row down, "\b" one column back,
// wrapping at the window's right edge and scrolling the window up at its bottom. Only the
// format itself is laid out so: what its conversions put in (a name, a subject, a file name)
// is data, and every byte of it shows as its glyph.
// The conversions are printf's (flags, '*' width and precision, the length modifiers, which the
// arguments' own types make needless); each argument is formatted by its type, so one that
// does not fit its conversion ends the output there instead of being misread.
int VCprintf(const char* format, fmt::printf_args args);
template <typename... Args>
int Cprintf(const char* format, const Args&... args) {
  return VCprintf(format, fmt::make_printf_args(args...));
}
// The same for a plain text of the program's own (no format characters interpreted).
void Cputs(const char* text);
// Data text (packet fields, file names, what was typed): every byte shows as its glyph, so
// a CR, BS or BEL in it neither moves the cursor nor rings. The second form reads at most
// len bytes of a field that need not be terminated.
void CputsData(const char* text);
void CputsData(const char* text, size_t len);
void ClrScr();
void ClrEol();
void InsLine();
void DelLine();
// Resets the console to the whole screen, attribute 7, cursor (1, 1) (tests, start-up).
void ConsoleReset();
