#include "tui/screen.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/current_backend.h"

namespace {

struct ScreenState {
  int cols = 80;
  int rows = 25;
  int term_cols = 80;
  int term_rows = 25;
  int mode = 0;  // 0 until the first ScreenInit chooses one
  int cursor_shape = 1;
  bool full_screen = false;
  // The terminal is smaller than the layout: it shows the too-small line (of this size)
  // instead of the buffer, which keeps its size and everything drawn into it.
  bool small_shown = false;
  int small_cols = 0, small_rows = 0;
  // When the oldest change not yet pushed to the terminal was shown, -1 when none waits. Long
  // work pushes once that is 100 ms old; a short redraw goes out whole at the next wait, so
  // the terminal never gets half of it.
  int64_t dirty_since = -1;
  std::vector<uint8_t> cells = std::vector<uint8_t>(80 * 25 * 2, 0);
} g_screen;

constexpr int64_t kFlushInterval = 100;  // ms: long work still shows progress

void BlankCells(uint8_t* p, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    p[2 * i] = ' ';
    p[2 * i + 1] = 0x07;
  }
}

int BufferBytes() { return g_screen.cols * g_screen.rows * 2; }

// Resizes the buffer keeping what fits at its top left; new cells are blank.
void SizeBuffer(int cols, int rows) {
  if (cols != g_screen.cols || rows != g_screen.rows ||
      g_screen.cells.size() != static_cast<size_t>(cols * rows * 2)) {
    std::vector<uint8_t> cells(static_cast<size_t>(cols) * rows * 2);
    BlankCells(cells.data(), static_cast<size_t>(cols) * rows);
    int keep_cols = std::min(cols, g_screen.cols);
    int keep_rows = std::min(rows, g_screen.rows);
    if (g_screen.cells.size() == static_cast<size_t>(g_screen.cols * g_screen.rows * 2)) {
      for (int y = 0; y < keep_rows; ++y)
        std::memcpy(&cells[static_cast<size_t>(y) * cols * 2],
                    &g_screen.cells[static_cast<size_t>(y) * g_screen.cols * 2],
                    static_cast<size_t>(keep_cols) * 2);
    }
    g_screen.cells.swap(cells);
    g_screen.cols = cols;
    g_screen.rows = rows;
  }
}

bool TooSmall(int cols, int rows) { return cols < kMinScreenCols || rows < kMinScreenRows; }

const char kTooSmallText[] = "Terminal too small: 80 x 24 needed";

// While the terminal is too small it shows one centred line instead of the buffer; when it
// fits again the whole buffer is shown, so whatever was drawn meanwhile (an open window too)
// comes back as it stands.
void ShowTooSmallOrBack(Backend& b) {
  int tc = 80, tr = 25;
  b.GetSize(&tc, &tr);
  if (TooSmall(tc, tr)) {
    if (g_screen.small_shown && tc == g_screen.small_cols && tr == g_screen.small_rows) return;
    std::vector<uint8_t> cells(static_cast<size_t>(tc) * tr * 2);
    BlankCells(cells.data(), cells.size() / 2);
    const int len = std::min(tc, static_cast<int>(sizeof kTooSmallText - 1));
    uint8_t* row = &cells[static_cast<size_t>((tr - 1) / 2) * tc * 2];
    for (int i = 0; i < len; ++i) row[2 * ((tc - len) / 2 + i)] = static_cast<uint8_t>(kTooSmallText[i]);
    b.ShowCells(cells.data(), tc, 0, tc * tr);
    b.SetCursorShape(0);
    g_screen.small_shown = true;
    g_screen.small_cols = tc;
    g_screen.small_rows = tr;
    return;
  }
  if (!g_screen.small_shown) return;
  g_screen.small_shown = false;
  // The line covered the whole terminal, which may now be larger than the buffer: what lies
  // outside the buffer shows blank again.
  std::vector<uint8_t> cells(static_cast<size_t>(tc) * tr * 2);
  BlankCells(cells.data(), cells.size() / 2);
  const int keep_cols = std::min(tc, g_screen.cols), keep_rows = std::min(tr, g_screen.rows);
  for (int y = 0; y < keep_rows; ++y)
    std::memcpy(&cells[static_cast<size_t>(y) * tc * 2],
                &g_screen.cells[static_cast<size_t>(y) * g_screen.cols * 2],
                static_cast<size_t>(keep_cols) * 2);
  b.ShowCells(cells.data(), tc, 0, tc * tr);
  b.SetCursorShape(g_screen.cursor_shape);
}

}  // namespace

const uint8_t kFrameStyles[kFrameStyleCount][6] = {
    {0xB3, 0xC4, 0xDA, 0xBF, 0xC0, 0xD9}, {0xBA, 0xCD, 0xC9, 0xBB, 0xC8, 0xBC},
    {0xB3, 0xCD, 0xD5, 0xB8, 0xD4, 0xBE}, {0xBA, 0xC4, 0xD6, 0xB7, 0xD3, 0xBD},
    {0x7C, 0x2D, 0x2B, 0x2B, 0x2B, 0x2B}, {0xB0, 0xB0, 0xB0, 0xB0, 0xB0, 0xB0},
    {0xB1, 0xB1, 0xB1, 0xB1, 0xB1, 0xB1}, {0xB2, 0xB2, 0xB2, 0xB2, 0xB2, 0xB2},
    {0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB}, {0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE},
    {0x20, 0x20, 0x20, 0x20, 0x20, 0x20},
};

int ScreenCols() { return g_screen.cols; }
int ScreenRows() { return g_screen.rows; }
int TerminalCols() { return g_screen.term_cols; }
int TerminalRows() { return g_screen.term_rows; }

void ScreenInit() {
  int tc = 80, tr = 25;
  CurrentBackend().GetSize(&tc, &tr);
  if (tc < 1) tc = 1;
  if (tr < 1) tr = 1;
  g_screen.term_cols = tc;
  g_screen.term_rows = tr;
  if (g_screen.mode == 0) {
    g_screen.mode = tr > kTextMode25 ? kTextMode50 : kTextMode25;
    BlankCells(g_screen.cells.data(), g_screen.cells.size() / 2);
  }
  // Too small for the layout: the buffer stays as it is until the terminal fits again.
  if (TooSmall(tc, tr)) return;
  SizeBuffer(tc, std::min(tr, g_screen.mode));
}

bool ScreenResizePending() {
  int tc = 80, tr = 25;
  CurrentBackend().GetSize(&tc, &tr);
  return tc != g_screen.term_cols || tr != g_screen.term_rows;
}

ScreenImage SaveScreenImage() {
  return {g_screen.cols, g_screen.rows, g_screen.term_cols, g_screen.term_rows, g_screen.cells};
}

void CoverTerminal() {
  int tc = 80, tr = 25;
  CurrentBackend().GetSize(&tc, &tr);
  g_screen.term_cols = std::max(tc, 1);
  g_screen.term_rows = std::max(tr, 1);
  SizeBuffer(g_screen.term_cols, g_screen.term_rows);
}

void RestoreScreenImage(const ScreenImage& image) {
  // One picture of the whole terminal: blank around the image, the image at the top left.
  CoverTerminal();
  BlankCells(g_screen.cells.data(), g_screen.cells.size() / 2);
  const int keep_cols = std::min(image.cols, g_screen.cols);
  const int keep_rows = std::min(image.rows, g_screen.rows);
  for (int y = 0; y < keep_rows; ++y)
    std::memcpy(&g_screen.cells[static_cast<size_t>(y) * g_screen.cols * 2],
                &image.cells[static_cast<size_t>(y) * image.cols * 2],
                static_cast<size_t>(keep_cols) * 2);
  ShowRange(0, BufferBytes());
  g_screen.cols = image.cols;
  g_screen.rows = image.rows;
  g_screen.term_cols = image.termCols;
  g_screen.term_rows = image.termRows;
  g_screen.cells = image.cells;
}

int GetTextMode() { return g_screen.mode == 0 ? kTextMode25 : g_screen.mode; }

void SetTextMode(int mode) { g_screen.mode = mode == kTextMode50 ? kTextMode50 : kTextMode25; }

uint8_t* ScreenBufferData() { return g_screen.cells.data(); }

void ShowRange(int offset, int len) {
  if (len <= 0) return;
  int total = BufferBytes();
  if (offset < 0) {
    len += offset;
    offset = 0;
  }
  if (offset + len > total) len = total - offset;
  if (len <= 0) return;
  int first = offset / 2;
  int last = (offset + len - 1) / 2;
  Backend& b = CurrentBackend();
  if (!g_screen.small_shown) b.ShowCells(g_screen.cells.data(), g_screen.cols, first, last - first + 1);
  if (g_screen.dirty_since < 0) g_screen.dirty_since = b.NowMs();
  ScreenFlushIfDue();
}

void PutCell(int x, int y, uint8_t ch, uint8_t attr, int show) {
  if (x < 1 || y < 1 || x > g_screen.cols || y > g_screen.rows) return;
  int off = ((y - 1) * g_screen.cols + (x - 1)) * 2;
  g_screen.cells[off] = ch;
  g_screen.cells[off + 1] = attr;
  if (show) ShowRange(off, 2);
}

void PutTextN(int x, int y, const char* text, int len, uint8_t attr, int show) {
  if (len <= 0 || x < 1 || y < 1 || x > g_screen.cols || y > g_screen.rows) return;
  int off = ((y - 1) * g_screen.cols + (x - 1)) * 2;
  // The text runs on into the next rows but never past the end of the screen.
  int room = (BufferBytes() - off) / 2;
  if (len > room) len = room;
  uint8_t* p = &g_screen.cells[off];
  for (int i = 0; i < len; ++i) {
    p[2 * i] = static_cast<uint8_t>(text[i]);
    p[2 * i + 1] = attr;
  }
  if (show) ShowRange(off, len * 2);
}

void PutText(int x, int y, const char* text, uint8_t attr, int show) {
  PutTextN(x, y, text, static_cast<int>(std::strlen(text)), attr, show);
}

void DrawFrame(int x1, int y1, int x2, int y2, uint8_t attr, int style) {
  if (style < 0 || style >= kFrameStyleCount) style = 0;
  const uint8_t* s = kFrameStyles[style];
  PutCell(x1, y1, s[2], attr, 0);
  PutCell(x2, y1, s[3], attr, 0);
  PutCell(x1, y2, s[4], attr, 0);
  PutCell(x2, y2, s[5], attr, 0);
  for (int x = x1 + 1; x <= x2 - 1; ++x) {
    PutCell(x, y1, s[1], attr, 0);
    PutCell(x, y2, s[1], attr, 0);
  }
  for (int y = y1 + 1; y <= y2 - 1; ++y) {
    PutCell(x1, y, s[0], attr, 0);
    PutCell(x2, y, s[0], attr, 0);
  }
  int from = ((y1 - 1) * g_screen.cols + (x1 - 1)) * 2;
  int to = ((y2 - 1) * g_screen.cols + (x2 - 1)) * 2;
  ShowRange(from, to - from + 2);
}

uint16_t RectBytes(int left, int top, int right, int bottom) {
  return static_cast<uint16_t>((bottom - top + 1) * (right - left + 1) * 2);
}

void SaveRect(int left, int top, int right, int bottom, uint8_t* buffer) {
  int w = right - left + 1;
  for (int y = top; y <= bottom; ++y, buffer += w * 2) {
    for (int x = left; x <= right; ++x) {
      uint8_t* dst = buffer + (x - left) * 2;
      if (x < 1 || y < 1 || x > g_screen.cols || y > g_screen.rows) {
        dst[0] = ' ';
        dst[1] = 0x07;
        continue;
      }
      const uint8_t* src = &g_screen.cells[((y - 1) * g_screen.cols + (x - 1)) * 2];
      dst[0] = src[0];
      dst[1] = src[1];
    }
  }
}

void RestoreRect(int left, int top, int right, int bottom, const uint8_t* buffer) {
  int w = right - left + 1;
  for (int y = top; y <= bottom; ++y, buffer += w * 2) {
    if (y < 1 || y > g_screen.rows) continue;
    int x0 = std::max(left, 1);
    int x1 = std::min(right, g_screen.cols);
    if (x0 > x1) continue;
    int off = ((y - 1) * g_screen.cols + (x0 - 1)) * 2;
    std::memcpy(&g_screen.cells[off], buffer + (x0 - left) * 2, static_cast<size_t>(x1 - x0 + 1) * 2);
    ShowRange(off, (x1 - x0 + 1) * 2);
  }
}

void SetCursorShape(int kind) {
  if (kind != 1 && kind != 2) kind = 0;
  g_screen.cursor_shape = kind;
  if (!g_screen.small_shown) CurrentBackend().SetCursorShape(kind);
}

int GetCursorShape() { return g_screen.cursor_shape; }

bool EnterFullScreen() {
  Backend& b = CurrentBackend();
  if (!b.Start()) return false;
  g_screen.full_screen = true;
  g_screen.small_shown = false;
  b.SetCursorShape(g_screen.cursor_shape);
  ShowRange(0, BufferBytes());
  ScreenFlush();
  return true;
}

void LeaveFullScreen() {
  if (!g_screen.full_screen) return;
  g_screen.full_screen = false;
  CurrentBackend().Stop();
}

bool FullScreenActive() { return CurrentBackend().Active(); }

void ScreenFlush() {
  Backend& b = CurrentBackend();
  g_screen.dirty_since = -1;
  if (g_screen.full_screen) ShowTooSmallOrBack(b);
  b.Flush();
}

bool ScreenTooSmall() { return g_screen.small_shown; }

void ScreenFlushIfDue() {
  Backend& b = CurrentBackend();
  if (g_screen.dirty_since >= 0 && b.NowMs() - g_screen.dirty_since >= kFlushInterval) ScreenFlush();
}
