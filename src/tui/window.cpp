/*
 * Opens and closes framed windows in strict last-in, first-out order. Opening records the console
 * state and the covered cells on a stack, then narrows the console window to the interior and
 * draws frame, title and cleared background. Closing takes the newest record and puts both back,
 * so each open needs exactly one close.
 */
#include "tui/window.h"

#include <cstring>
#include <memory>
#include <vector>

#include "tui/console.h"
#include "tui/screen.h"

namespace {

struct WindowSave {
  uint8_t attr;
  int winLeft, winTop, winRight, winBottom;
  int left, top, right, bottom;
  int curX, curY;
  std::vector<uint8_t> cells;
};

std::vector<std::unique_ptr<WindowSave>> g_stack;

// The title buffer adds three bytes to this: a blank on each side and the terminator.
constexpr size_t kMaxTitle = 155;

}  // namespace

void OpenWindow(int x1, int y1, int x2, int y2, int style, uint8_t frame_attr, uint8_t text_attr,
                const char* title) {
  auto save = std::make_unique<WindowSave>();
  TextInfo ti;
  GetTextInfo(&ti);
  save->attr = ti.attr;
  save->winLeft = ti.winLeft;
  save->winTop = ti.winTop;
  save->winRight = ti.winRight;
  save->winBottom = ti.winBottom;
  save->curX = ti.curX;
  save->curY = ti.curY;
  // A window that does not fit the screen (a terminal smaller than the layout) is kept on the
  // stack, so that opening and closing still pair, but covers and draws nothing.
  const bool fits = x1 >= 1 && y1 >= 1 && x2 <= ScreenCols() && y2 <= ScreenRows() &&
                    x2 - x1 >= 2 && y2 - y1 >= 2;
  // This makes the rectangle zero cells wide and high: the saved buffer is empty, and SaveRect and
  // later RestoreRect loop over nothing.
  if (!fits) x2 = x1 - 1, y2 = y1 - 1;
  save->left = x1;
  save->top = y1;
  save->right = x2;
  save->bottom = y2;
  // Sized without RectBytes' 16 bits: a very wide terminal can need more.
  save->cells.resize(static_cast<size_t>(y2 - y1 + 1) * static_cast<size_t>(x2 - x1 + 1) * 2);
  SaveRect(x1, y1, x2, y2, save->cells.data());
  g_stack.push_back(std::move(save));
  if (!fits) return;

  SetWindow(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
  DrawFrame(x1, y1, x2, y2, frame_attr, style);
  if (title && *title) {
    char text[kMaxTitle + 3];
    size_t n = strnlen(title, kMaxTitle);
    // With x1 = 10 and x2 = 30 room is 15: a longer title is cut to 15, and with its two blanks
    // covers columns 12 to 28, inside the corners.
    int room = x2 - x1 - 5;
    if (static_cast<int>(n) > x2 - x1 - 6 && room >= 0 && static_cast<int>(n) > room)
      n = static_cast<size_t>(room);
    text[0] = ' ';
    std::memcpy(text + 1, title, n);
    text[n + 1] = ' ';
    text[n + 2] = '\0';
    PutText(x1 + 2, y1, text, frame_attr, 1);
  }
  SetTextAttr(text_attr);
  ClrScr();
}

void CloseWindow() {
  if (g_stack.empty()) return;
  std::unique_ptr<WindowSave> save = std::move(g_stack.back());
  g_stack.pop_back();
  // The cursor position was read under the outer window, so that window is set again before
  // GotoXY.
  SetWindow(save->winLeft, save->winTop, save->winRight, save->winBottom);
  SetTextAttr(save->attr);
  GotoXY(save->curX, save->curY);
  // RestoreRect clips to the present screen size, so a window may close after the screen has
  // shrunk.
  RestoreRect(save->left, save->top, save->right, save->bottom, save->cells.data());
}

int WindowDepth() { return static_cast<int>(g_stack.size()); }

void WindowStackReset() { g_stack.clear(); }
