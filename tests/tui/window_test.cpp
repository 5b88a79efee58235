#include "tui/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tui/console.h"
#include "tui/headless_screen.h"
#include "tui/screen.h"

namespace {

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override { HeadlessInit(80, 25); }
};

// Every shown cell of the screen, character and attribute.
std::vector<uint8_t> Shown() {
  std::vector<uint8_t> v;
  for (int y = 1; y <= ScreenRows(); ++y)
    for (int x = 1; x <= ScreenCols(); ++x) {
      v.push_back(HeadlessChar(x, y));
      v.push_back(HeadlessAttr(x, y));
    }
  return v;
}

struct ConsoleState {
  TextInfo ti;
  std::pair<int, int> cursor;
};

ConsoleState Console() {
  ConsoleState s;
  GetTextInfo(&s.ti);
  s.cursor = HeadlessCursor();
  return s;
}

void ExpectSameConsole(const ConsoleState& a, const ConsoleState& b) {
  EXPECT_EQ(a.ti.winLeft, b.ti.winLeft);
  EXPECT_EQ(a.ti.winTop, b.ti.winTop);
  EXPECT_EQ(a.ti.winRight, b.ti.winRight);
  EXPECT_EQ(a.ti.winBottom, b.ti.winBottom);
  EXPECT_EQ(a.ti.attr, b.ti.attr);
  EXPECT_EQ(a.ti.curX, b.ti.curX);
  EXPECT_EQ(a.ti.curY, b.ti.curY);
  EXPECT_EQ(a.cursor, b.cursor);
}

}  // namespace

TEST_F(WindowTest, AlarmWindow) {
  OpenWindow(10, 5, 30, 9, 0, 0x1F, 0x1E, "Alarm");
  EXPECT_EQ(WindowDepth(), 1);
  EXPECT_EQ(HeadlessChar(10, 5), 0xDA);
  EXPECT_EQ(HeadlessChar(11, 5), 0xC4);
  EXPECT_EQ(HeadlessText(5, 12, 18), " Alarm ");
  EXPECT_EQ(HeadlessAttr(12, 5), 0x1F);
  EXPECT_EQ(HeadlessChar(19, 5), 0xC4);
  EXPECT_EQ(HeadlessChar(30, 5), 0xBF);
  EXPECT_EQ(HeadlessChar(10, 9), 0xC0);
  EXPECT_EQ(HeadlessChar(30, 9), 0xD9);
  EXPECT_EQ(HeadlessChar(9, 5), ' ');
  EXPECT_EQ(HeadlessChar(31, 5), ' ');
  // Interior 19 x 3, blank in the text attribute, cursor at its top-left.
  TextInfo ti;
  GetTextInfo(&ti);
  EXPECT_EQ(ti.winLeft, 11);
  EXPECT_EQ(ti.winTop, 6);
  EXPECT_EQ(ti.winRight, 29);
  EXPECT_EQ(ti.winBottom, 8);
  EXPECT_EQ(ti.winRight - ti.winLeft + 1, 19);
  EXPECT_EQ(ti.winBottom - ti.winTop + 1, 3);
  EXPECT_EQ(ti.attr, 0x1E);
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);
  EXPECT_EQ(HeadlessCursor(), std::make_pair(11, 6));
  for (int y = 6; y <= 8; ++y)
    for (int x = 11; x <= 29; ++x) {
      EXPECT_EQ(HeadlessChar(x, y), ' ');
      EXPECT_EQ(HeadlessAttr(x, y), 0x1E);
    }
  CloseWindow();
  EXPECT_EQ(WindowDepth(), 0);
}

TEST_F(WindowTest, LongTitleIsCutTo15Characters) {
  // x2 - x1 = 20: the title keeps 15 characters and its closing blank lands at x2 - 2.
  OpenWindow(10, 5, 30, 9, 0, 0x1F, 0x1E, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  EXPECT_EQ(HeadlessText(5, 12, 28), " ABCDEFGHIJKLMNO ");
  EXPECT_EQ(HeadlessChar(28, 5), ' ');
  EXPECT_EQ(HeadlessChar(29, 5), 0xC4);
  EXPECT_EQ(HeadlessChar(30, 5), 0xBF);
  CloseWindow();
  OpenWindow(10, 5, 30, 9, 0, 0x1F, 0x1E, "ABCDEFGHIJKLMNO");
  EXPECT_EQ(HeadlessText(5, 12, 28), " ABCDEFGHIJKLMNO ");
  EXPECT_EQ(HeadlessChar(29, 5), 0xC4);
  CloseWindow();
  OpenWindow(10, 5, 30, 9, 0, 0x1F, 0x1E, "ABCDEFGHIJKLMNOP");  // 16: cut to 15
  EXPECT_EQ(HeadlessText(5, 12, 29), " ABCDEFGHIJKLMNO \xC4");
  CloseWindow();
}

TEST_F(WindowTest, EmptyOrNullTitleDrawsNone) {
  OpenWindow(10, 5, 30, 9, 0, 0x1F, 0x1E, "");
  EXPECT_EQ(HeadlessText(5, 10, 30), "\xDA" + std::string(19, '\xC4') + "\xBF");
  CloseWindow();
  OpenWindow(10, 5, 30, 9, 0, 0x1F, 0x1E, nullptr);
  EXPECT_EQ(HeadlessText(5, 10, 30), "\xDA" + std::string(19, '\xC4') + "\xBF");
  CloseWindow();
}

TEST_F(WindowTest, ThreeNestedWindowsRestoreExactly) {
  // A busy screen below, a console window and attribute of its own.
  for (int y = 1; y <= 25; ++y) {
    std::string row;
    for (int x = 0; x < 80; ++x) row += static_cast<char>('A' + (x + y) % 26);
    PutText(1, y, row.c_str(), static_cast<uint8_t>(y), 1);
  }
  SetWindow(3, 4, 70, 20);
  SetTextAttr(0x5B);
  GotoXY(7, 9);
  std::vector<uint8_t> screen0 = Shown();
  ConsoleState con0 = Console();

  OpenWindow(5, 5, 60, 18, 0, 0x1F, 0x17, "One");
  Cputs("first window text");
  GotoXY(3, 4);
  std::vector<uint8_t> screen1 = Shown();
  ConsoleState con1 = Console();

  // The second window opens inside the first's interior.
  OpenWindow(10, 8, 40, 14, 1, 0x4F, 0x4E, "Two");
  Cputs("second\r\n");
  std::vector<uint8_t> screen2 = Shown();
  ConsoleState con2 = Console();

  OpenWindow(30, 2, 75, 10, 0, 0x2F, 0x20, "Three");
  Cputs("third");
  PutText(1, 25, "drawn outside all windows", 0x70, 1);
  EXPECT_EQ(WindowDepth(), 3);

  CloseWindow();
  std::vector<uint8_t> want2 = screen2;
  for (int x = 1; x <= 25; ++x) {
    want2[((24 * 80) + x - 1) * 2] = static_cast<uint8_t>("drawn outside all windows"[x - 1]);
    want2[((24 * 80) + x - 1) * 2 + 1] = 0x70;
  }
  EXPECT_EQ(Shown(), want2);  // what was drawn outside the window stays
  ExpectSameConsole(Console(), con2);

  // Undo the outside drawing to compare with the earlier screens exactly.
  for (int x = 1; x <= 25; ++x)
    PutCell(x, 25, screen0[((24 * 80) + x - 1) * 2], screen0[((24 * 80) + x - 1) * 2 + 1], 1);

  CloseWindow();
  EXPECT_EQ(Shown(), screen1);
  ExpectSameConsole(Console(), con1);
  TextInfo ti;
  GetTextInfo(&ti);
  EXPECT_EQ(ti.winLeft, 6);  // the first window's interior is the console window again
  EXPECT_EQ(ti.winTop, 6);
  EXPECT_EQ(ti.winRight, 59);
  EXPECT_EQ(ti.winBottom, 17);

  CloseWindow();
  EXPECT_EQ(Shown(), screen0);
  ExpectSameConsole(Console(), con0);
  EXPECT_EQ(GetTextAttr(), 0x5B);
  EXPECT_EQ(WindowDepth(), 0);
}

TEST_F(WindowTest, StackResetDropsWindowsWithoutRestoring) {
  OpenWindow(10, 5, 30, 9, 0, 0x1F, 0x1E, "Alarm");
  OpenWindow(12, 6, 28, 8, 0, 0x1F, 0x1E, "");
  EXPECT_EQ(WindowDepth(), 2);
  WindowStackReset();
  EXPECT_EQ(WindowDepth(), 0);
  EXPECT_EQ(HeadlessChar(10, 5), 0xDA);
}

TEST(WindowFitTest, WindowThatDoesNotFitTheScreenDrawsNothingAndStillPairs) {
  // Geometries outside the 80 x 25 screen, as a damaged or mistaken caller could ask for.
  HeadlessInit(80, 25);
  ScreenInit();
  PutText(1, 1, "message screen", 0x07, 1);
  const std::vector<uint8_t> before = Shown();
  const ConsoleState console = Console();
  struct Case {
    int x1, y1, x2, y2;
  } cases[] = {
      {17, 3, 65, 1},   // the go-to lists: bottom at ScreenRows() - 2
      {4, 4, 77, 0},    // the area list
      {3, 12, 78, 26},  // below the last row
      {0, 1, 81, 3},    // wider than the screen
      {10, 1, 11, 3},   // no room inside the frame
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x1) + "," + std::to_string(c.y1) + "-" + std::to_string(c.x2) +
                 "," + std::to_string(c.y2));
    OpenWindow(c.x1, c.y1, c.x2, c.y2, 0, 0x1F, 0x1E, "Go to area");
    EXPECT_EQ(WindowDepth(), 1);
    EXPECT_EQ(Shown(), before);
    CloseWindow();
    EXPECT_EQ(WindowDepth(), 0);
    EXPECT_EQ(Shown(), before);
    ExpectSameConsole(Console(), console);
  }
  // One that fits still opens as ever.
  OpenWindow(1, 1, 20, 3, 0, 0x1F, 0x1E, nullptr);
  EXPECT_EQ(HeadlessChar(1, 1), 0xDA);
  CloseWindow();
  EXPECT_EQ(Shown(), before);
}
