// The reader's main screen: status bars, header, text, scroll indicator, bookmark mark;
// scrolling, the info box and small display services.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "packet/records.h"
#include "viewer/session.h"

// Loads the current message and draws the whole screen from top (a row, clamped).
void ShowMessage(ReaderSession& s, int top);
// The same from the row that shows the byte of the line (as stored) at the top.
void ShowMessageAtLine(ReaderSession& s, int line, size_t byte);
// The rows of the current message: its lines wrapped, less the hidden control lines.
int TextRowCount(ReaderSession& s);
// The message line of the top row.
int TopLine(ReaderSession& s);
void DrawHeader(ReaderSession& s);
// The status of the header's row 2: "(private,read,twit,tagged) " with the words that hold, in
// this order; "" when none does.
std::string HeaderStatusWords(bool is_private, bool is_read, bool twit, bool tagged);
void DrawPercent(ReaderSession& s);
// Draws a text row (of the rows of the current message) at (x, y).
void DrawTextLine(ReaderSession& s, int x, int y, int row);
void DrawBookmarkMark(ReaderSession& s);
void LineUp(ReaderSession& s);
void LineDown(ReaderSession& s);
void PageUp(ReaderSession& s);
void PageDown(ReaderSession& s);
void TextHome(ReaderSession& s);
void TextEnd(ReaderSession& s);
// A short notice in a box on rows 20-22 for about a second; a key ends it and stays queued.
void ShowInfo(ReaderSession& s, const char* text);
// Translates the text in place through the SF7 table when SF7 display is on.
char* Sf7Display(ReaderSession& s, char* text);
// Writes the text centred on an 80-column row.
void CenterText(int row, const char* text, uint8_t attr);
// The area run holding the current message, or nullptr when it belongs to none.
const AreaEntry* CurrentAreaEntry(ReaderSession& s);
// Its index in the area table, or -1.
int CurrentAreaIndex(ReaderSession& s);
bool IsQuoteLine(ReaderSession& s, const char* text);
bool IsOriginLine(ReaderSession& s, const char* text, int index);
