#include "tui/console.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/current_backend.h"
#include "tui/keyboard.h"
#include "tui/screen.h"

namespace {

struct ConsoleState {
  int left = 1, top = 1, right = 80, bottom = 25;
  uint8_t attr = 0x07;
  int x = 1, y = 1;  // inside the window
  bool full_window = true;  // the window follows the screen until one is set
} g_con;

int Width() { return g_con.right - g_con.left + 1; }
int Height() { return g_con.bottom - g_con.top + 1; }

// Keeps the window inside the screen (the screen may have shrunk since it was set).
void Clamp() {
  if (g_con.full_window) {
    g_con.left = 1;
    g_con.top = 1;
    g_con.right = ScreenCols();
    g_con.bottom = ScreenRows();
  }
  g_con.right = std::min(g_con.right, ScreenCols());
  g_con.bottom = std::min(g_con.bottom, ScreenRows());
  g_con.left = std::clamp(g_con.left, 1, g_con.right);
  g_con.top = std::clamp(g_con.top, 1, g_con.bottom);
  g_con.x = std::clamp(g_con.x, 1, Width());
  g_con.y = std::clamp(g_con.y, 1, Height());
}

void SyncCursor() { CurrentBackend().SetCursor(g_con.left + g_con.x - 1, g_con.top + g_con.y - 1); }

void FillRow(int abs_y, int x_from, int x_to) {
  if (x_from > x_to) return;
  uint8_t* buf = ScreenBufferData();
  int off = ((abs_y - 1) * ScreenCols() + (x_from - 1)) * 2;
  for (int x = x_from; x <= x_to; ++x) {
    buf[off + (x - x_from) * 2] = ' ';
    buf[off + (x - x_from) * 2 + 1] = g_con.attr;
  }
  ShowRange(off, (x_to - x_from + 1) * 2);
}

// Moves window rows [from, to] (absolute) by delta rows (+1 down, -1 up).
void MoveRows(int from, int to, int delta) {
  uint8_t* buf = ScreenBufferData();
  int cols = ScreenCols();
  size_t bytes = static_cast<size_t>(Width()) * 2;
  if (delta > 0) {
    for (int y = to; y >= from; --y)
      std::memmove(&buf[((y + delta - 1) * cols + g_con.left - 1) * 2],
                   &buf[((y - 1) * cols + g_con.left - 1) * 2], bytes);
  } else {
    for (int y = from; y <= to; ++y)
      std::memmove(&buf[((y + delta - 1) * cols + g_con.left - 1) * 2],
                   &buf[((y - 1) * cols + g_con.left - 1) * 2], bytes);
  }
  int lo = std::min(from, from + delta), hi = std::max(to, to + delta);
  for (int y = lo; y <= hi; ++y) ShowRange(((y - 1) * cols + g_con.left - 1) * 2, Width() * 2);
}

void ScrollUp() {
  if (Height() > 1) MoveRows(g_con.top + 1, g_con.bottom, -1);
  FillRow(g_con.bottom, g_con.left, g_con.right);
}

void NewLine() {
  if (g_con.y < Height()) {
    ++g_con.y;
  } else {
    ScrollUp();
  }
}

void WriteFullScreen(const char* text, size_t len) {
  Clamp();
  uint8_t* buf = ScreenBufferData();
  int cols = ScreenCols();
  // Characters on one row are shown together.
  int run_off = -1, run_len = 0;
  auto flush_run = [&] {
    if (run_len > 0) ShowRange(run_off, run_len * 2);
    run_off = -1;
    run_len = 0;
  };
  for (size_t i = 0; i < len; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '\r':
        flush_run();
        g_con.x = 1;
        continue;
      case '\n':
        flush_run();
        NewLine();
        continue;
      case '\a':
        flush_run();
        Beep(800, 100);
        continue;
      case '\b':
        flush_run();
        if (g_con.x > 1) --g_con.x;
        continue;
      default:
        break;
    }
    int ax = g_con.left + g_con.x - 1, ay = g_con.top + g_con.y - 1;
    int off = ((ay - 1) * cols + (ax - 1)) * 2;
    buf[off] = c;
    buf[off + 1] = g_con.attr;
    if (run_off >= 0 && run_off + run_len * 2 == off) {
      ++run_len;
    } else {
      flush_run();
      run_off = off;
      run_len = 1;
    }
    if (++g_con.x > Width()) {
      flush_run();
      g_con.x = 1;
      NewLine();
    }
  }
  flush_run();
  SyncCursor();
}

}  // namespace

void GetTextInfo(TextInfo* info) {
  Clamp();
  info->winLeft = g_con.left;
  info->winTop = g_con.top;
  info->winRight = g_con.right;
  info->winBottom = g_con.bottom;
  info->attr = g_con.attr;
  info->screenWidth = ScreenCols();
  info->screenHeight = ScreenRows();
  info->curX = g_con.x;
  info->curY = g_con.y;
}

void SetWindow(int left, int top, int right, int bottom) {
  if (left < 1 || top < 1 || right > ScreenCols() || bottom > ScreenRows() || left > right ||
      top > bottom)
    return;  // an impossible window is ignored, as a console would
  g_con.full_window = left == 1 && top == 1 && right == ScreenCols() && bottom == ScreenRows();
  g_con.left = left;
  g_con.top = top;
  g_con.right = right;
  g_con.bottom = bottom;
  g_con.x = 1;
  g_con.y = 1;
  SyncCursor();
}

void GotoXY(int x, int y) {
  Clamp();
  if (x < 1 || y < 1 || x > Width() || y > Height()) return;
  g_con.x = x;
  g_con.y = y;
  SyncCursor();
}

int WhereX() {
  Clamp();
  return g_con.x;
}

int WhereY() {
  Clamp();
  return g_con.y;
}

void SetTextAttr(uint8_t attr) { g_con.attr = attr; }

uint8_t GetTextAttr() { return g_con.attr; }

void Cputs(const char* text) {
  if (!FullScreenActive()) {
    WriteCp437(stdout, text);
    std::fflush(stdout);
    return;
  }
  WriteFullScreen(text, std::strlen(text));
}

int Cprintf(const char* format, ...) {
  char small[512];
  va_list ap;
  va_start(ap, format);
  int n = std::vsnprintf(small, sizeof small, format, ap);
  va_end(ap);
  if (n < 0) return n;
  if (static_cast<size_t>(n) < sizeof small) {
    Cputs(small);
    return n;
  }
  std::vector<char> big(static_cast<size_t>(n) + 1);
  va_start(ap, format);
  std::vsnprintf(big.data(), big.size(), format, ap);
  va_end(ap);
  Cputs(big.data());
  return n;
}

void ClrScr() {
  Clamp();
  for (int y = g_con.top; y <= g_con.bottom; ++y) FillRow(y, g_con.left, g_con.right);
  g_con.x = 1;
  g_con.y = 1;
  SyncCursor();
}

void ClrEol() {
  Clamp();
  FillRow(g_con.top + g_con.y - 1, g_con.left + g_con.x - 1, g_con.right);
}

void InsLine() {
  Clamp();
  int row = g_con.top + g_con.y - 1;
  if (row < g_con.bottom) MoveRows(row, g_con.bottom - 1, +1);
  FillRow(row, g_con.left, g_con.right);
}

void DelLine() {
  Clamp();
  int row = g_con.top + g_con.y - 1;
  if (row < g_con.bottom) MoveRows(row + 1, g_con.bottom, -1);
  FillRow(g_con.bottom, g_con.left, g_con.right);
}

void ConsoleReset() {
  g_con = ConsoleState{};
  Clamp();
}
