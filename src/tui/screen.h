// The screen buffer: cells (character, attribute) that mirror the terminal, and direct output.
#pragma once

#include <cstdint>
#include <vector>

// Screen metrics; 80 x 25 before the first ScreenInit.
int ScreenCols();
int ScreenRows();

// Reads the terminal size (a pending resize included) and sizes the buffer:
// cols = terminal columns, rows = terminal rows but at most the current text mode's rows;
// a terminal smaller than kMinScreenCols x kMinScreenRows leaves the buffer as it is.
void ScreenInit();
// The terminal's own size as last read by ScreenInit.
int TerminalCols();
int TerminalRows();
// True when the terminal was resized since the last ScreenInit.
bool ScreenResizePending();

// The buffer with its geometry, for a screen that covers everything for a while (the saver).
struct ScreenImage {
  int cols = 0, rows = 0, termCols = 0, termRows = 0;
  std::vector<uint8_t> cells;
};
ScreenImage SaveScreenImage();
// Sizes the buffer to the whole terminal whatever the text mode; what fits stays, new cells are
// blank. Nothing is shown.
void CoverTerminal();
// Gives the saved buffer and geometry back and shows them in one go; cells of the terminal
// outside them show blank, as they were. A resize since the save stays pending.
void RestoreScreenImage(const ScreenImage& image);

// Text modes: 25 rows, and the tall mode of the terminal's rows up to 50 (chosen at the first
// ScreenInit when the terminal has more than 25 rows). The terminal itself is never resized.
constexpr int kTextMode25 = 25;
constexpr int kTextMode50 = 50;
// The layout needs this much. A terminal that is smaller while the program runs shows one
// centred line saying so; the buffer keeps its size, and all of it is shown again when the
// terminal fits.
constexpr int kMinScreenCols = 80;
constexpr int kMinScreenRows = 24;
// True while the terminal shows the too-small line instead of the buffer.
bool ScreenTooSmall();
int GetTextMode();
void SetTextMode(int mode);

// Cell (x, y) at byte offset ((y-1)*cols + (x-1))*2 of the buffer.
uint8_t* ScreenBufferData();
void PutCell(int x, int y, uint8_t ch, uint8_t attr, int show);
// Writes consecutive cells from (x, y), continuing on the next row; nothing is interpreted.
void PutText(int x, int y, const char* text, uint8_t attr, int show);
void PutTextN(int x, int y, const char* text, int len, uint8_t attr, int show);
// Shows the byte range [offset, offset+len) of the buffer.
void ShowRange(int offset, int len);
// Border of the rectangle in one of the 11 frame styles; one contiguous show.
void DrawFrame(int x1, int y1, int x2, int y2, uint8_t attr, int style);
constexpr int kFrameStyleCount = 11;
extern const uint8_t kFrameStyles[kFrameStyleCount][6];
uint16_t RectBytes(int left, int top, int right, int bottom);
void SaveRect(int left, int top, int right, int bottom, uint8_t* buffer);
void RestoreRect(int left, int top, int right, int bottom, const uint8_t* buffer);
// 0 hidden, 1 underline, 2 block; anything else hidden.
void SetCursorShape(int kind);
int GetCursorShape();

// Full-screen lifecycle. Before EnterFullScreen console output goes to stdout.
bool EnterFullScreen();
void LeaveFullScreen();
bool FullScreenActive();
// Pushes shown cells and the cursor to the terminal (done before every wait).
void ScreenFlush();
// Long work calls this as it goes: pushes the shown cells once the oldest of them not yet
// pushed is 100 ms old, so progress is seen while the work runs (and a quick redraw is not
// sent in pieces).
void ScreenFlushIfDue();
