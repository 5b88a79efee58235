// The reader's main screen: status bars, header, text, scroll indicator, bookmark mark;
// scrolling, the info box and small display services.
#pragma once

#include <cstdint>

#include "packet/records.h"
#include "viewer/session.h"

// Loads the current message and draws the whole screen from top (clamped).
void ShowMessage(ReaderSession& s, int top);
void DrawHeader(ReaderSession& s);
void DrawPercent(ReaderSession& s);
void DrawTextLine(ReaderSession& s, int x, int y, int line);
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
