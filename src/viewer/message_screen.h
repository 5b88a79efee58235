// The reader's main screen: status bars, header, text, scroll indicator, bookmark mark;
// scrolling, the info box and small display services.
#pragma once

#include <cstdint>
#include <string>

#include "packet/records.h"

struct ReaderPosition {
  uint16_t current = 1;  // record number of the current message
  int top = 0;           // first text line shown (a text may have any number of lines)
};
extern ReaderPosition g_pos;

// Loads the current message and draws the whole screen from top (clamped).
void ShowMessage(int top);
void DrawHeader();
// The status of the header's row 2: "(private,read,twit,tagged) " with the words that hold, in
// this order; "" when none does.
std::string HeaderStatusWords(bool is_private, bool is_read, bool twit, bool tagged);
void DrawPercent();
void DrawTextLine(int x, int y, int line);
void DrawBookmarkMark();
void LineUp();
void LineDown();
void PageUp();
void PageDown();
void TextHome();
void TextEnd();
// A short notice in a box on rows 20-22 for about a second; a key ends it and stays queued.
void ShowInfo(const char* text);
// Translates the text in place through the SF7 table when SF7 display is on.
char* Sf7Display(char* text);
// Writes the text centred on an 80-column row.
void CenterText(int row, const char* text, uint8_t attr);
// The area run holding the current message, or nullptr when it belongs to none.
const AreaEntry* CurrentAreaEntry();
// Its index in the area table, or -1.
int CurrentAreaIndex();
bool IsQuoteLine(const char* text);
bool IsOriginLine(const char* text, int index);
