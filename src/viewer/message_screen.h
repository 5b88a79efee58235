// The reader's main screen: status bars, header, text, scroll indicator, bookmark mark;
// scrolling, the info box and small display services.
#pragma once

#include <cstddef>
#include <cstdint>

#include "packet/records.h"

struct ReaderPosition {
  uint16_t current = 1;  // record number of the current message
  int top = 0;           // first text row shown: a line wider than the text area has several
};
extern ReaderPosition g_pos;

// Loads the current message and draws the whole screen from top (a row, clamped).
void ShowMessage(int top);
// The same from the row that shows the byte of the line (as stored) at the top.
void ShowMessageAtLine(int line, size_t byte);
// The rows of the current message: its lines wrapped, less the hidden control lines.
int TextRowCount();
// The message line of the top row.
int TopLine();
void DrawHeader();
void DrawPercent();
// Draws a text row (of the rows of the current message) at (x, y).
void DrawTextLine(int x, int y, int row);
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
