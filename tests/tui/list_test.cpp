#include "tui/list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tui/console.h"
#include "tui/headless_screen.h"
#include "tui/screen.h"

namespace {

// A list area of 10 rows, 21 columns wide, at (5, 5)-(25, 14).
constexpr int kLeft = 5, kTop = 5, kRight = 25, kBottom = 14;
// BarRow finds the bar by attribute alone, so these two have to differ.
constexpr uint8_t kNormal = 0x1E, kBar = 0x70;

// The text is exactly as wide as the area, 25 - 5 + 1 = 21, and Shown reads the number from two
// fixed places, so this holds for n up to 99.
std::string ItemText(int n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "Item %02d              ", n);  // 21 wide
  return buf;
}

class ListClassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HeadlessInit(80, 25);
    ASSERT_TRUE(EnterFullScreen());
    ConsoleReset();
  }
  void TearDown() override { LeaveFullScreen(); }

  static void Fill(ListClass& list, int n) {
    for (int i = 1; i <= n; ++i) ASSERT_TRUE(list.AddItem(ItemText(i).c_str()));
  }
  // The item numbers shown on the area's rows (0 for a row that shows none), and the bar row.
  static std::vector<int> Shown() {
    std::vector<int> v;
    for (int y = kTop; y <= kBottom; ++y) {
      std::string t = HeadlessText(y, kLeft, kRight);
      // Searching backwards from position 0 can match only at 0, which makes this a prefix test;
      // blank rows or other text give 0.
      v.push_back(t.rfind("Item ", 0) == 0 ? std::stoi(t.substr(5, 2)) : 0);
    }
    return v;
  }
  // Gives the bar's offset from the first row, or -1 without a bar. Both edge cells must have the
  // bar's attribute, so a bar that is too short does not count. The scan goes on after a hit, to
  // catch an old bar that was not redrawn.
  static int BarRow() {
    int bar = -1;
    for (int y = kTop; y <= kBottom; ++y)
      if (HeadlessAttr(kLeft, y) == kBar && HeadlessAttr(kRight, y) == kBar) {
        EXPECT_EQ(bar, -1) << "two bars";
        bar = y - kTop;
      }
    return bar;
  }
  // The screen agrees with the list's position.
  static void ExpectConsistent(const ListClass& list) {
    // Not for an empty list, whose CurrentItem is an empty string, nor for the bar-less form,
    // where BarRow gives -1.
    std::vector<int> shown = Shown();
    for (int r = 0; r < 10; ++r) {
      int n = list.top + r + 1;
      EXPECT_EQ(shown[r], n <= list.count ? n : 0) << "row " << r;
    }
    EXPECT_EQ(BarRow(), list.row);
    EXPECT_EQ(std::string(list.CurrentItem()), ItemText(list.top + list.row + 1));
  }
};

TEST_F(ListClassTest, DownAndPageDownOnTwentyFiveItems) {
  ListClass list(kLeft, kTop, kRight, kBottom, kNormal, kBar);
  Fill(list, 25);
  list.DrawList();
  ExpectConsistent(list);
  for (int i = 0; i < 9; ++i) list.ListDown();
  EXPECT_EQ(list.top, 0);
  EXPECT_EQ(list.row, 9);
  ExpectConsistent(list);

  struct Step {
    void (ListClass::*move)();
    int top, row;
  };
  // Each step goes on from the last. With 25 items in 10 rows top can reach 15: paging down from
  // 11 would give 21 and is held at 15, and paging up from 5 is held at 0.
  const Step steps[] = {
      {&ListClass::ListDown, 1, 9},       // scrolls by one line: the eleventh item
      {&ListClass::ListPageDown, 11, 9},
      {&ListClass::ListPageDown, 15, 9},  // the last page
      {&ListClass::ListPageDown, 15, 9},  // at the last item: nothing
      {&ListClass::ListDown, 15, 9},
      {&ListClass::ListPageUp, 15, 0},    // the bar jumps to the first row
      {&ListClass::ListPageUp, 5, 0},
      {&ListClass::ListPageUp, 0, 0},
      {&ListClass::ListPageUp, 0, 0},
      {&ListClass::ListEnd, 15, 9},
      {&ListClass::ListUp, 15, 8},
      {&ListClass::ListHome, 0, 0},
      {&ListClass::ListUp, 0, 0},
  };
  int i = 0;
  for (const Step& s : steps) {
    (list.*s.move)();
    EXPECT_EQ(list.top, s.top) << "step " << i;
    EXPECT_EQ(list.row, s.row) << "step " << i;
    ExpectConsistent(list);
    ++i;
  }
}

TEST_F(ListClassTest, UpAtTheFirstRowScrollsByOneLine) {
  ListClass list(kLeft, kTop, kRight, kBottom, kNormal, kBar);
  Fill(list, 25);
  // Item 12 gives top 7 and row 4, so four steps up bring the bar to the first row and the fifth
  // must scroll.
  list.SelectItem(12);
  list.DrawList();
  for (int i = 0; i < 4; ++i) list.ListUp();
  EXPECT_EQ(list.top, 7);
  EXPECT_EQ(list.row, 0);
  list.ListUp();
  EXPECT_EQ(list.top, 6);
  EXPECT_EQ(list.row, 0);
  ExpectConsistent(list);
  // The old bar line is redrawn plainly after the scroll.
  EXPECT_EQ(HeadlessAttr(kLeft, kTop + 1), kNormal);
}

TEST_F(ListClassTest, FourItemsInTenRows) {
  {
    ListClass list(kLeft, kTop, kRight, kBottom, kNormal, kBar);
    Fill(list, 4);
    list.DrawList();
    // The bar stops on the last item, row 3, not on the last row of the area.
    list.ListPageDown();
    EXPECT_EQ(list.top, 0);
    EXPECT_EQ(list.row, 3);
    ExpectConsistent(list);
    list.ListPageDown();
    EXPECT_EQ(list.row, 3);
    list.ClearItems();
  }
  {
    ListClass list(kLeft, kTop, kRight, kBottom, kNormal, kBar);
    Fill(list, 4);
    list.DrawList();
    list.ListEnd();
    EXPECT_EQ(list.top, 0);
    EXPECT_EQ(list.row, 3);
    ExpectConsistent(list);
    list.ClearItems();
  }
}

TEST_F(ListClassTest, SelectItemCentresWherePossible) {
  struct Case {
    int start_top, start_row, number, top, row;
  };
  // The aim is row 4, so top = number - 5, kept within 0 to 15: 12 gives 7, while 24 gives 19 and
  // is held at 15, which leaves row 24 - 15 - 1 = 8.
  const Case cases[] = {
      {0, 0, 12, 7, 4}, {0, 0, 24, 15, 8}, {0, 0, 3, 0, 2},
      {0, 0, 25, 15, 9}, {0, 0, 5, 0, 4},  {0, 0, 6, 1, 4},
      {2, 3, 26, 2, 3},  // beyond the count: nothing changes
  };
  for (const Case& c : cases) {
    ListClass list(kLeft, kTop, kRight, kBottom, kNormal, kBar);
    Fill(list, 25);
    list.top = c.start_top;
    list.row = c.start_row;
    list.SelectItem(c.number);
    EXPECT_EQ(list.top, c.top) << c.number;
    EXPECT_EQ(list.row, c.row) << c.number;
    list.ClearItems();
  }
  // A list that fits entirely puts the bar on the item's own row.
  ListClass small(kLeft, kTop, kRight, kBottom, kNormal, kBar);
  Fill(small, 9);
  small.SelectItem(9);
  EXPECT_EQ(small.top, 0);
  EXPECT_EQ(small.row, 8);
  small.ClearItems();
}

TEST_F(ListClassTest, BarlessFormScrollsTheView) {
  ListClass list(kLeft, kTop, kRight, kBottom, kNormal, kBar, true);
  Fill(list, 25);
  list.DrawList();
  // Expects ten full rows: first is top + 1, and can be no more than 16 with 25 items.
  auto expect_view = [&](int first) {
    std::vector<int> shown = Shown();
    for (int r = 0; r < 10; ++r) EXPECT_EQ(shown[r], first + r) << "row " << r;
    EXPECT_EQ(BarRow(), -1);  // no bar anywhere
  };
  expect_view(1);
  list.ListDown();
  expect_view(2);
  list.ListEnd();
  expect_view(16);
  list.ListDown();
  expect_view(16);
  EXPECT_EQ(list.top, 15);
  // Without a bar to move first, one step scrolls at once.
  list.ListUp();
  expect_view(15);
  list.ListPageUp();
  expect_view(5);
  list.ListPageDown();
  expect_view(15);
  list.ListHome();
  expect_view(1);
  list.ClearItems();
}

TEST_F(ListClassTest, BarlessShortListDoesNotMove) {
  ListClass list(kLeft, kTop, kRight, kBottom, kNormal, kBar, true);
  Fill(list, 4);
  list.DrawList();
  for (auto move : {&ListClass::ListDown, &ListClass::ListPageDown, &ListClass::ListEnd}) {
    (list.*move)();
    EXPECT_EQ(list.top, 0);
  }
  EXPECT_EQ(Shown(), (std::vector<int>{1, 2, 3, 4, 0, 0, 0, 0, 0, 0}));
  list.ClearItems();
}

TEST_F(ListClassTest, HoldsAnyNumberOfItemsUnlessLimited) {
  ListClass list(kLeft, kTop, kRight, kBottom, kNormal, kBar);
  for (int i = 0; i < 70000; ++i) ASSERT_TRUE(list.AddItem(std::to_string(i).c_str()));
  EXPECT_EQ(list.count, 70000);
  EXPECT_STREQ(list.Item(69999), "69999");
  list.ListEnd();
  EXPECT_STREQ(list.CurrentItem(), "69999");
  list.ClearItems();
  EXPECT_EQ(list.count, 0);
  list.limit = 2;
  EXPECT_TRUE(list.AddItem("a"));
  EXPECT_TRUE(list.AddItem("b"));
  EXPECT_FALSE(list.AddItem("one too many"));
  list.ClearItems();
}

TEST_F(ListClassTest, RowsMadeAsTheyAreDrawn) {
  ListClass list(kLeft, kTop, kRight, kBottom, kNormal, kBar);
  int made = 0;
  list.SetRowSource(65000, [&made](int i) {
    ++made;
    return std::to_string(i + 1);
  });
  EXPECT_EQ(list.count, 65000);
  list.DrawList();
  EXPECT_EQ(HeadlessText(kTop, kLeft, kLeft + 1), "1 ");
  EXPECT_EQ(HeadlessText(kBottom, kLeft, kLeft + 2), "10 ");
  list.ListEnd();
  EXPECT_EQ(HeadlessText(kTop, kLeft, kLeft + 5), "64991 ");
  EXPECT_EQ(HeadlessText(kBottom, kLeft, kLeft + 5), "65000 ");
  EXPECT_STREQ(list.CurrentItem(), "65000");
  EXPECT_LT(made, 100);  // only the rows drawn, never the whole list
  list.ClearItems();
  EXPECT_EQ(list.count, 0);
  EXPECT_STREQ(list.CurrentItem(), "");
}

TEST_F(ListClassTest, SortItemsSortsOnlyTheRangeByUnsignedBytes) {
  ListClass list(kLeft, kTop, kRight, kBottom, kNormal, kBar);
  for (const char* s : {"c", "a", "b", "0"}) list.AddItem(s);
  // Both bounds are zero-based and included: 0 to 2 sorts three items and leaves the fourth.
  list.SortItems(0, 2);
  EXPECT_STREQ(list.Item(0), "a");
  EXPECT_STREQ(list.Item(1), "b");
  EXPECT_STREQ(list.Item(2), "c");
  EXPECT_STREQ(list.Item(3), "0");  // outside the range
  list.ClearItems();

  // Bytes above 127 sort after ASCII, capitals before small letters.
  for (const char* s : {"\x8e" "b", "z", "Ab", "Ab", "a"}) list.AddItem(s);
  // As a signed char 0x8E would be negative and sort first, so the comparison has to be unsigned.
  // The two equal items both stay.
  list.SortItems(0, 4);
  EXPECT_STREQ(list.Item(0), "Ab");
  EXPECT_STREQ(list.Item(1), "Ab");
  EXPECT_STREQ(list.Item(2), "a");
  EXPECT_STREQ(list.Item(3), "z");
  EXPECT_STREQ(list.Item(4), "\x8e" "b");
  list.ClearItems();
}

TEST_F(ListClassTest, EmptyListDrawsAnEmptyAreaAndIgnoresMoves) {
  // Something on the screen that the empty list must wipe.
  PutText(kLeft, kTop + 2, "old text", 0x4F, 1);
  ListClass list(kLeft, kTop, kRight, kBottom, kNormal, kBar);
  list.DrawList();
  EXPECT_EQ(HeadlessText(kTop + 2, kLeft, kRight), std::string(21, ' '));
  EXPECT_EQ(HeadlessAttr(kLeft, kTop + 2), kNormal);
  for (auto move : {&ListClass::ListUp, &ListClass::ListDown, &ListClass::ListPageUp,
                    &ListClass::ListPageDown, &ListClass::ListHome, &ListClass::ListEnd}) {
    (list.*move)();
    EXPECT_EQ(list.top, 0);
    EXPECT_EQ(list.row, 0);
  }
  // No item is current, yet the result is an empty string and not null.
  EXPECT_STREQ(list.CurrentItem(), "");
  EXPECT_EQ(BarRow(), -1);
}

// An item wider than the list is cut at its right edge, plain and under the bar alike.
TEST_F(ListClassTest, WideItemsAreCutAtTheListsEdge) {
  PutText(kRight + 1, kTop, "right", 0x07, 1);
  ListClass list(kLeft, kTop, kRight, kBottom, kNormal, kBar);
  const std::string wide = ItemText(1) + "spills over";
  ASSERT_TRUE(list.AddItem(wide.c_str()));
  Fill(list, 2);
  list.DrawList();
  // Going down redraws the wide item plain and coming back draws it under the bar again, so both
  // ways of drawing are tried.
  list.ListDown();
  list.ListUp();
  EXPECT_EQ(HeadlessText(kTop, kLeft, kRight), ItemText(1));
  EXPECT_EQ(HeadlessAttr(kRight, kTop), kBar);
  EXPECT_EQ(HeadlessText(kTop, kRight + 1, kRight + 5), "right");
  list.ClearItems();
}

TEST_F(ListClassTest, DrawListLeavesTheConsoleWindowOnTheList) {
  ListClass list(kLeft, kTop, kRight, kBottom, kNormal, kBar);
  Fill(list, 3);
  list.DrawList();
  TextInfo info;
  // The window and attribute stay set after the draw, so console output that follows lands in the
  // list's area in its normal colour.
  GetTextInfo(&info);
  EXPECT_EQ(info.winLeft, kLeft);
  EXPECT_EQ(info.winTop, kTop);
  EXPECT_EQ(info.winRight, kRight);
  EXPECT_EQ(info.winBottom, kBottom);
  EXPECT_EQ(info.attr, kNormal);
  list.ClearItems();
}

}  // namespace

namespace {

// The key ReadKey gives for raw terminal bytes (a mouse report sets LastMouseEvent).
KeyCode KeyOfBytes(const std::string& bytes) {
  HeadlessPushBytes(bytes);
  return ReadKey();
}

// An SGR mouse press at the 1-based cell.
std::string Press(int button, int x, int y) {
  return "\x1b[<" + std::to_string(button) + ";" + std::to_string(x) + ";" + std::to_string(y) + "M";
}

}  // namespace

// A click on an item moves the bar there; a second click on it is Enter; the wheel is Up and
// Down; a click beside the items, another button, or a key between the clicks chooses nothing.
TEST_F(ListClassTest, MouseMovesTheBarAndASecondClickChooses) {
  ListClass list(kLeft, kTop, kRight, kBottom, kNormal, kBar);
  Fill(list, 25);
  list.SelectItem(12);
  list.DrawList();
  ASSERT_EQ(list.top, 7);
  EXPECT_EQ(list.MouseKey(KeyOfBytes(Press(0, 6, kTop + 2))), 0);
  EXPECT_EQ(list.top + list.row, 9);
  ExpectConsistent(list);
  EXPECT_EQ(list.MouseKey(KeyOfBytes(Press(0, kRight, kTop + 2))), kKeyEnter);
  // The bar's own item chooses only on a second click.
  EXPECT_EQ(list.MouseKey(KeyOfBytes(Press(0, 6, kTop + 2))), 0);
  EXPECT_EQ(list.MouseKey(KeyOfBytes("x")), 'x');
  EXPECT_EQ(list.MouseKey(KeyOfBytes(Press(0, 6, kTop + 2))), 0);
  EXPECT_EQ(list.MouseKey(KeyOfBytes(Press(0, 6, kTop + 3))), 0);
  EXPECT_EQ(list.MouseKey(KeyOfBytes(Press(0, 6, kTop + 2))), 0);  // another item between
  EXPECT_EQ(list.MouseKey(KeyOfBytes(Press(0, 6, kTop + 2))), kKeyEnter);
  // Outside the list, with the right button: nothing.
  for (const std::string& b : {Press(0, kLeft - 1, kTop), Press(0, 6, kBottom + 1), Press(2, 6, kTop)}) {
    EXPECT_EQ(list.MouseKey(KeyOfBytes(b)), 0);
    EXPECT_EQ(list.top + list.row, 9);
  }
  EXPECT_EQ(list.MouseKey(KeyOfBytes(Press(64, 6, kTop))), kKeyUp);
  EXPECT_EQ(list.MouseKey(KeyOfBytes(Press(65, 60, 20))), kKeyDown);
  EXPECT_EQ(list.MouseKey(kKeyPgDn), kKeyPgDn);
  ExpectConsistent(list);
  // Rows without an item take no click.
  ListClass few(kLeft, kTop, kRight, kBottom, kNormal, kBar);
  Fill(few, 3);
  few.DrawList();
  EXPECT_EQ(few.MouseKey(KeyOfBytes(Press(0, 6, kTop + 5))), 0);
  EXPECT_EQ(few.row, 0);
  few.ClearItems();
  list.ClearItems();
}
