// A pick list of text lines in a screen rectangle with a selection bar (or bar-less, as a
// scrolling viewer). It owns copies of its items; callers run the key loop.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tui/keyboard.h"

class ListClass {
 public:
  ListClass(int left, int top_row, int right, int bottom_row, uint8_t normal_attr, uint8_t bar_attr,
            bool barless = false);
  ~ListClass();
  ListClass(const ListClass&) = delete;
  ListClass& operator=(const ListClass&) = delete;

  // Appends a copy; false (and no change) when limit items are held.
  bool AddItem(const char* text);
  // Makes the list one of count rows that row_of makes as they are drawn (a long list then
  // costs no memory per row); the items held are freed.
  void SetRowSource(int rows, std::function<std::string(int)> row_of);
  // Frees every item; top and row stay.
  void ClearItems();
  // Selection sort of items first..last (0-based, inclusive) by unsigned bytes.
  void SortItems(int first, int last);
  void DrawList();
  // Bar on item number (1-based), centred where possible; does not draw.
  void SelectItem(int number);
  void ListUp();
  void ListDown();
  void ListPageUp();
  void ListPageDown();
  void ListHome();
  void ListEnd();
  // What a mouse report means to the list, as the key its caller handles: the wheel is Up or
  // Down, a click on an item moves the bar there (0: nothing more to do) and a second click
  // on that item, with no other key between, is Enter. Any other key is given back as it is
  // (callers pass every key they read).
  KeyCode MouseKey(KeyCode key);
  // Item top + row ("" when the list is empty).
  const char* CurrentItem() const;
  const char* Item(int index) const;

  int top = 0;    // item on the first row
  int row = 0;    // bar row inside the area
  int count = 0;  // number of items
  int limit = 0;  // most items held; 0 for a list of any length

 private:
  int Height() const { return bottom_ - top_row_ + 1; }
  void DrawLine(int r, bool bar);
  std::vector<std::string> items_;
  std::function<std::string(int)> source_;  // rows made as drawn, when set
  mutable std::string made_;                 // the row Item last made
  int left_, top_row_, right_, bottom_;
  uint8_t normal_, bar_;
  bool barless_;
  int last_click_ = -1;  // the item the last key clicked on, or -1
};
