/*
 * Keeps a list of text rows, either stored strings or rows made on demand by a callback, and
 * paints the visible part of it into a screen rectangle. The selected item is always top + row, so
 * navigation changes those two and then repaints just the rows affected, scrolls by one line, or
 * redraws the whole list. Drawing and reading both go through Item, which hides where a row comes
 * from. Filling, clearing, sorting and SelectItem draw nothing, so the caller follows them with
 * DrawList.
 */
#include "tui/list.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "tui/console.h"
#include "tui/fatal.h"
#include "tui/screen.h"

ListClass::ListClass(int left, int top_row, int right, int bottom_row, uint8_t normal_attr,
                     uint8_t bar_attr, bool barless)
    : left_(left),
      top_row_(top_row),
      right_(right),
      bottom_(bottom_row),
      normal_(normal_attr),
      bar_(barless ? normal_attr : bar_attr),
      barless_(barless) {}

// The items are strings of their own: whatever is left goes with the list.
ListClass::~ListClass() = default;

bool ListClass::AddItem(const char* text) {
  if (limit > 0 && count >= limit) return false;
  try {
    items_.emplace_back(text);
  } catch (const std::bad_alloc&) {
    // The terminal has to leave full screen first, so that the message is written to the ordinary
    // screen.
    LeaveFullScreen();
    std::fputs("Abnormal program termination\n", stderr);
    RunFatalHook("memory allocation error", "");
    std::exit(3);
  }
  ++count;
  return true;
}

void ListClass::ClearItems() {
  items_.clear();
  source_ = nullptr;
  count = 0;
}

// ClearItems has to come first because it also resets source_ and count. A negative row count
// becomes an empty list.
void ListClass::SetRowSource(int rows, std::function<std::string(int)> row_of) {
  ClearItems();
  source_ = std::move(row_of);
  count = rows < 0 ? 0 : rows;
}

// Out-of-range bounds are clamped. top and row stay put, so the bar may stand on a different text
// afterwards.
void ListClass::SortItems(int first, int last) {
  if (source_) return;  // rows made as drawn have no order of their own
  if (first < 0) first = 0;
  if (last >= count) last = count - 1;
  for (int i = first; i < last; ++i) {
    int min = i;
    for (int j = i + 1; j <= last; ++j)
      if (std::strcmp(items_[j].c_str(), items_[min].c_str()) < 0) min = j;  // unsigned bytes
    if (min != i) items_[i].swap(items_[min]);
  }
}

// The bar colours only the item's own characters, so redrawing the same item in the normal colour
// removes it completely. Movers do that before they change row or top.
void ListClass::DrawLine(int r, bool bar) {
  // A list refilled with fewer items may hold a stale position; never read past the items.
  if (top + r < 0 || top + r >= count) return;
  // An item wider than the list (a long name from a file) is cut at the list's edge.
  const char* item = Item(top + r);
  int len = static_cast<int>(std::strlen(item));
  PutTextN(left_, top_row_ + r, item, std::min(len, right_ - left_ + 1), bar ? bar_ : normal_, 1);
}

void ListClass::DrawList() {
  SetWindow(left_, top_row_, right_, bottom_);
  SetTextAttr(normal_);
  ClrScr();
  if (count == 0) return;
  int rows = Height() < count - top ? Height() : count - top;
  for (int r = 0; r < rows; ++r) DrawLine(r, false);
  DrawLine(row, true);
}

// With 10 rows and 30 items, number 10 gives row 4 and top 5. Number 28 would give top 23, so top
// is pulled back to 20 and row becomes 7, leaving no blank rows at the end.
void ListClass::SelectItem(int number) {
  if (number > count || number < 1) return;
  const int h = Height(), half = (h - 1) / 2;
  if (h > count || number - 1 <= half) {
    top = 0;
    row = number - 1;
    return;
  }
  row = half;
  top = number - 1 - half;
  if (top > count - h) {
    top = count - h;
    row = number - 1 - top;
  }
}

// Bar-less lists have no visible bar: moving it to an edge first turns every move into a
// scroll of the view.
KeyCode ListClass::MouseKey(KeyCode key) {
  // The remembered click is cleared on every call, so any key or wheel turn in between breaks the
  // pair, and after Enter a third click starts afresh.
  const int clicked = last_click_;
  last_click_ = -1;
  if (key != kKeyMouse) return key;
  const MouseEvent e = LastMouseEvent();
  if (e.wheel != 0) return e.wheel < 0 ? kKeyUp : kKeyDown;
  if (e.button != 0 || barless_) return 0;
  const int r = e.y - top_row_;
  if (e.x < left_ || e.x > right_ || r < 0 || r >= Height() || top + r >= count) return 0;
  // Only the second of two clicks on one item chooses it: the first shows what it would be.
  if (r == row && clicked == top + r) return kKeyEnter;
  last_click_ = top + r;
  if (r == row) return 0;
  DrawLine(row, false);
  row = r;
  DrawLine(row, true);
  return 0;
}

void ListClass::ListUp() {
  if (count == 0) return;
  if (barless_) row = 0;
  if (top == 0 && row == 0) return;
  DrawLine(row, false);
  if (row > 0) {
    --row;
  } else {
    // Line insertion works on the console window, so it is set to the list's area to keep the rest
    // of the screen still.
    SetWindow(left_, top_row_, right_, bottom_);
    GotoXY(1, 1);
    InsLine();
    --top;
    DrawLine(0, false);
  }
  DrawLine(row, true);
}

void ListClass::ListDown() {
  if (count == 0) return;
  const int d = Height() - 1;
  if (barless_) row = count < Height() ? count - 1 : d;
  if (top + row + 1 >= count) return;
  DrawLine(row, false);
  if (row < d) {
    ++row;
  } else {
    SetWindow(left_, top_row_, right_, bottom_);
    GotoXY(1, 1);
    DelLine();
    ++top;
    DrawLine(row, false);
  }
  DrawLine(row, true);
}

void ListClass::ListPageUp() {
  if (count == 0) return;
  if (barless_) row = 0;
  if (top == 0 && row == 0) return;
  DrawLine(row, false);
  if (row > 0) {
    row = 0;
    DrawLine(row, true);
    return;
  }
  top = top - Height() > 0 ? top - Height() : 0;
  DrawList();
}

void ListClass::ListPageDown() {
  if (count == 0) return;
  const int h = Height(), d = h - 1;
  if (barless_) row = count < h ? count - 1 : d;
  if (top + row + 1 >= count) return;
  DrawLine(row, false);
  // The last row that can hold an item: the bar goes there first, and only a further press turns
  // the page.
  const int m = d < count - 1 ? d : count - 1;
  if (row < m) {
    row = m;
    DrawLine(row, true);
    return;
  }
  row = d;
  // With 10 rows and 25 items, top goes from 0 to 10, then to 15 rather than 20, so the last page
  // stays full.
  top = top + d + h < count - 1 ? top + h : count - 1 - d;
  DrawList();
}

void ListClass::ListHome() {
  if (count == 0) return;
  if (barless_) row = 0;
  if (top == 0 && row == 0) return;
  top = 0;
  row = 0;
  DrawList();
}

void ListClass::ListEnd() {
  if (count == 0) return;
  const int h = Height(), d = h - 1;
  if (barless_) row = count < h ? count - 1 : d;
  if (top + row + 1 >= count) return;
  if (h >= count) {
    top = 0;
    row = count - 1;
  } else {
    row = d;
    top = count - 1 - d;
  }
  DrawList();
}

const char* ListClass::CurrentItem() const { return Item(top + row); }

const char* ListClass::Item(int index) const {
  if (index < 0 || index >= count) return "";
  if (source_) {
    // The returned pointer lasts only until the next row is made, and drawing makes rows too, so a
    // caller that needs the text longer must copy it.
    made_ = source_(index);
    return made_.c_str();
  }
  return items_[static_cast<size_t>(index)].c_str();
}
