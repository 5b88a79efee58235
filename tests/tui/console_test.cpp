#include "tui/console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "tui/headless_screen.h"
#include "tui/screen.h"

namespace {

// Starts each test on a new headless screen, so that a window or an attribute set by one test does
// not reach the next.
class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { HeadlessInit(80, 25); }
};

}  // namespace

TEST_F(ConsoleTest, StartsOnTheWholeScreen) {
  TextInfo ti;
  GetTextInfo(&ti);
  EXPECT_EQ(ti.winLeft, 1);
  EXPECT_EQ(ti.winTop, 1);
  // The edges are inclusive, so the right edge is the last usable column and not one past it.
  EXPECT_EQ(ti.winRight, 80);
  EXPECT_EQ(ti.winBottom, 25);
  EXPECT_EQ(ti.attr, 0x07);
  EXPECT_EQ(ti.screenWidth, 80);
  EXPECT_EQ(ti.screenHeight, 25);
  EXPECT_EQ(ti.curX, 1);
  EXPECT_EQ(ti.curY, 1);
}

TEST_F(ConsoleTest, CoordinatesAreRelativeToTheWindow) {
  SetWindow(11, 6, 30, 10);
  GotoXY(2, 3);
  EXPECT_EQ(WhereX(), 2);
  EXPECT_EQ(WhereY(), 3);
  // Window column 2 is 11 + 2 - 1 = 12 on the screen and row 3 is 6 + 3 - 1 = 8. The pair holds
  // the column first, whereas HeadlessText takes the row first.
  EXPECT_EQ(HeadlessCursor(), std::make_pair(12, 8));
  SetTextAttr(0x1E);
  Cprintf("%d-%s", 42, "ok");
  EXPECT_EQ(HeadlessText(8, 12, 16), "42-ok");
  EXPECT_EQ(HeadlessAttr(12, 8), 0x1E);
  EXPECT_EQ(WhereX(), 7);
  EXPECT_EQ(HeadlessCursor(), std::make_pair(17, 8));
}

TEST_F(ConsoleTest, CrLfGoesToTheStartOfTheNextWindowRow) {
  SetWindow(11, 6, 30, 10);
  Cputs("\r\n Signature: ");
  EXPECT_EQ(WhereY(), 2);
  // The text after the line end has 12 characters from column 1, so the cursor stands on 13.
  EXPECT_EQ(WhereX(), 13);
  EXPECT_EQ(HeadlessText(7, 11, 22), " Signature: ");
  EXPECT_EQ(HeadlessText(6, 11, 30), std::string(20, ' '));
}

TEST_F(ConsoleTest, OutputWrapsAtTheWindowsRightEdge) {
  SetWindow(11, 6, 15, 10);
  Cputs("abcdefg");
  // Columns 11 to 15 hold five letters. Column 16, outside the window, is read too and must stay
  // blank.
  EXPECT_EQ(HeadlessText(6, 11, 16), "abcde ");
  EXPECT_EQ(HeadlessText(7, 11, 12), "fg");
  EXPECT_EQ(WhereX(), 3);
  EXPECT_EQ(WhereY(), 2);
}

TEST_F(ConsoleTest, OutputScrollsTheWindowAtItsBottom) {
  PutText(1, 9, "below the window", 0x07, 1);
  PutText(1, 5, "above the window", 0x07, 1);
  SetWindow(1, 6, 20, 8);
  SetTextAttr(0x1F);
  // Four lines in three rows scroll the window once, and "one" is lost. The texts in rows 5 and 9
  // touch the window and would show a scroll that went too far.
  Cputs("one\r\ntwo\r\nthree\r\nfour");
  EXPECT_EQ(HeadlessText(6, 1, 5), "two  ");
  EXPECT_EQ(HeadlessText(7, 1, 5), "three");
  EXPECT_EQ(HeadlessText(8, 1, 5), "four ");
  EXPECT_EQ(HeadlessAttr(20, 8), 0x1F);  // the new bottom row is blank in the attribute
  EXPECT_EQ(HeadlessText(9, 1, 16), "below the window");
  EXPECT_EQ(HeadlessText(5, 1, 16), "above the window");
  EXPECT_EQ(WhereY(), 3);
  EXPECT_EQ(WhereX(), 5);
}

TEST_F(ConsoleTest, ScrollingInsideAWindowLeavesTheCellsBesideIt) {
  PutText(1, 6, "L", 0x07, 1);
  PutText(22, 6, "R", 0x07, 1);
  SetWindow(2, 6, 21, 7);
  // The third line scrolls b up to row 6. L and R stand right beside the window, in columns 1 and
  // 22, so moving whole screen rows would take them along.
  Cputs("a\r\nb\r\nc");
  EXPECT_EQ(HeadlessText(6, 1, 3), "Lb ");
  EXPECT_EQ(HeadlessText(7, 1, 3), " c ");
  EXPECT_EQ(HeadlessChar(22, 6), 'R');
}

TEST_F(ConsoleTest, ClearWindowAndClearToEndOfLine) {
  for (int y = 1; y <= 25; ++y) PutText(1, y, std::string(80, '#').c_str(), 0x07, 1);
  SetWindow(5, 5, 14, 8);
  SetTextAttr(0x30);
  GotoXY(4, 2);
  ClrScr();
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);
  // Columns 4 to 15 are the ten of the window with one more on each side, so the # at both ends
  // shows that clearing stopped at the edges.
  EXPECT_EQ(HeadlessText(5, 4, 15), "#          #");
  EXPECT_EQ(HeadlessText(8, 4, 15), "#          #");
  EXPECT_EQ(HeadlessText(9, 4, 15), "############");
  EXPECT_EQ(HeadlessAttr(14, 8), 0x30);
  Cputs("xyz");
  // Window column 2 is screen column 6. The x in column 5 therefore keeps its attribute 0x30,
  // while columns 6 to 14 are blanked in 0x47.
  GotoXY(2, 1);
  SetTextAttr(0x47);
  ClrEol();
  EXPECT_EQ(HeadlessText(5, 4, 15), "#x         #");
  EXPECT_EQ(HeadlessAttr(6, 5), 0x47);
  EXPECT_EQ(HeadlessAttr(14, 5), 0x47);
  EXPECT_EQ(HeadlessAttr(5, 5), 0x30);
  EXPECT_EQ(WhereX(), 2);  // the cursor stays
}

TEST_F(ConsoleTest, InsertAndDeleteLineInsideTheWindow) {
  SetWindow(3, 3, 8, 6);
  const char* rows[] = {"111111", "222222", "333333", "444444"};
  for (int y = 1; y <= 4; ++y) PutText(3, 2 + y, rows[y - 1], 0x07, 1);
  PutText(9, 4, "|", 0x07, 1);
  // Row 2 of the window is row 4 of the screen. The lines from there on move down one, and the bar
  // in column 9 must not move with them.
  GotoXY(1, 2);
  InsLine();
  EXPECT_EQ(HeadlessText(3, 3, 8), "111111");
  EXPECT_EQ(HeadlessText(4, 3, 9), "      |");
  EXPECT_EQ(HeadlessText(5, 3, 8), "222222");
  EXPECT_EQ(HeadlessText(6, 3, 8), "333333");  // 444444 was pushed out
  GotoXY(1, 1);
  // Deleting the top line pulls the other three up and leaves a blank one at the bottom, so the
  // blank line inserted before is now first.
  DelLine();
  EXPECT_EQ(HeadlessText(3, 3, 8), "      ");
  EXPECT_EQ(HeadlessText(4, 3, 8), "222222");
  EXPECT_EQ(HeadlessText(5, 3, 8), "333333");
  EXPECT_EQ(HeadlessText(6, 3, 8), "      ");
  EXPECT_EQ(HeadlessChar(9, 4), '|');
}

TEST_F(ConsoleTest, GotoOutsideTheWindowIsIgnored) {
  SetWindow(5, 5, 10, 6);
  GotoXY(3, 2);
  // The window is 6 columns wide, so 7 is one too far. The whole move is dropped: pulling the
  // column back to the edge would have given column 6, row 1.
  GotoXY(7, 1);
  EXPECT_EQ(WhereX(), 3);
  EXPECT_EQ(WhereY(), 2);
}

TEST_F(ConsoleTest, ResetGoesBackToTheWholeScreen) {
  SetWindow(5, 5, 10, 6);
  SetTextAttr(0x1F);
  ConsoleReset();
  TextInfo ti;
  GetTextInfo(&ti);
  EXPECT_EQ(ti.winRight, 80);
  EXPECT_EQ(ti.winBottom, 25);
  EXPECT_EQ(ti.attr, 0x07);
}

TEST_F(ConsoleTest, BeforeFullScreenOutputGoesToStdout) {
  LeaveFullScreen();
  testing::internal::CaptureStdout();
  Cputs("plain text\r\n");
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("plain text"), std::string::npos);
  EXPECT_EQ(HeadlessText(1, 1, 10), std::string(10, ' '));
}

// Packet data (a name, a subject, a file name) printed through the console shows every byte
// as its glyph: a backspace must not let "Eve Fake" overwrite "Joe Real", a CR must not start
// the row again, a BEL must not ring. Only the program's own text lays itself out.
TEST_F(ConsoleTest, DataShowsControlBytesAsGlyphs) {
  struct Case {
    const char* name;
    std::string value;
  } cases[] = {
      {"BS", "Joe Real\b\b\b\b\b\b\b\bEve Fake"},
      {"CR", "GENERAL\rNETMAIL"},
      {"LF", "one\ntwo"},
      {"BEL", "ring\a\a"},
      {"ESC", "\x1b[2J\x1b[31mred"},
      {"OSC", "\x1b]52;c;ZXZpbA==\x07"},
      {"DEL and TAB", "a\x7f\tb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Data reaches the console in three ways: through %s, through %.*s and through CputsData.
    for (int how = 0; how < 3; ++how) {
      // A new screen for each way keeps the cells of the last one from passing as a result of this
      // one.
      HeadlessInit(80, 25);
      HeadlessClearBeeps();
      SetWindow(5, 5, 70, 10);
      if (how == 0) Cprintf(" Receiver: %s|", c.value.c_str());
      if (how == 1) Cprintf(" Receiver: %.*s|", static_cast<int>(c.value.size()), c.value.c_str());
      if (how == 2) {
        Cputs(" Receiver: ");
        CputsData(c.value.c_str());
        Cputs("|");
      }
      // A glyph's cell holds the byte itself, so the raw value can be compared. The bar after it
      // shows that the cursor moved one column for each byte.
      std::string want = " Receiver: " + c.value + "|";
      EXPECT_EQ(HeadlessText(5, 5, 5 + static_cast<int>(want.size()) - 1), want) << how;
      EXPECT_EQ(WhereY(), 1);
      EXPECT_EQ(WhereX(), static_cast<int>(want.size()) + 1);
      EXPECT_TRUE(HeadlessBeeps().empty());
    }
  }
}

TEST_F(ConsoleTest, OwnTextKeepsItsLineEndsAndBackspace) {
  SetWindow(5, 5, 70, 10);
  HeadlessClearBeeps();
  Cprintf("\r\n %s\r\nab\bc\a", "name\r\n");
  // The argument's CR LF stays in the row as two glyphs, while the same bytes in the format end
  // the row. In the next row the backspace lets c replace b.
  EXPECT_EQ(HeadlessText(6, 5, 11), " name\r\n");
  EXPECT_EQ(HeadlessText(7, 5, 7), "ac\a");  // a BEL of any text is shown, never rung
  EXPECT_TRUE(HeadlessBeeps().empty());
}

// A field of a fixed record need not end in NUL; one inside it ends it.
TEST_F(ConsoleTest, DataOfAFieldStopsAtItsLengthOrItsNul) {
  // The array has no NUL, so only the length 4 ends the reading, before e.
  const char field[6] = {'a', '\b', 'c', 'd', 'e', 'f'};
  CputsData(field, 4);
  Cputs("|");
  CputsData("x\0y", 3);
  EXPECT_EQ(HeadlessText(1, 1, 7), "a\bcd|x ");
}

// The conversions give what printf gives, widths and precisions from arguments included.
TEST_F(ConsoleTest, ConversionsFormatAsPrintfDoes) {
  char want[200];
  // The expected text comes from snprintf with the same arguments. The width -3 counts as
  // left-justified in 3 columns, so the 5 is followed by two blanks.
  std::snprintf(want, sizeof want, "[%5d|%-4s|%*s|%.*s|%ld|%lu|%x|%c|%%|%05.1f|%lld|%zu|%-*d]",
                42, "ab", 4, "r", 2, "xyz", -7L, 8UL, 255, 'q', 3.14159, -9LL, size_t{12}, -3, 5);
  const int n =
      Cprintf("[%5d|%-4s|%*s|%.*s|%ld|%lu|%x|%c|%%|%05.1f|%lld|%zu|%-*d]", 42, "ab", 4, "r", 2,
              "xyz", -7L, 8UL, 255, 'q', 3.14159, -9LL, size_t{12}, -3, 5);
  EXPECT_EQ(n, static_cast<int>(std::strlen(want)));
  EXPECT_EQ(HeadlessText(1, 1, n), want);
}

// Each argument is formatted by its own type: strings of every kind, a record field that
// fills its array, and a negative '*' precision (none, as in printf). An argument that does
// not fit its conversion, or one that is missing, ends the output there: nothing is misread.
TEST_F(ConsoleTest, ArgumentsAreFormattedByTheirTypes) {
  const char field[8] = "Abc";
  const std::string name = "Jane";
  int n = Cprintf("[%s|%s|%.*s|%-5s]", field, name, -1, "whole", "ab");
  EXPECT_EQ(HeadlessText(1, 1, n), "[Abc|Jane|whole|ab   ]");
  ClrScr();
  n = Cprintf("a%db%sc", "not a number", "x");
  EXPECT_EQ(n, 1);
  EXPECT_EQ(HeadlessText(1, 1, 4), "a   ");
  ClrScr();
  n = Cprintf("a%sb%sc", "x");  // the second argument is missing
  EXPECT_EQ(n, 3);
  EXPECT_EQ(HeadlessText(1, 1, 4), "axb ");
  ClrScr();
  n = Cprintf("%nx", 5);  // never a write through an argument
  EXPECT_EQ(n, 0);
}

TEST_F(ConsoleTest, BeforeFullScreenDataIsWrittenAsGlyphs) {
  LeaveFullScreen();
  testing::internal::CaptureStdout();
  Cprintf("\r\nError while trying to move %s!\r\n", "bell\a\rname");
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.find('\a'), std::string::npos);
  EXPECT_NE(out.find("\r\nError while trying to move bell"), std::string::npos);
  EXPECT_NE(out.find("!\r\n"), std::string::npos);
  // The two are those of the format's own line ends; the CR inside the name must not come out as a
  // CR.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\r'), 2);
}

// The console lines of the whole screen wrap at blanks: a word that would cross the right edge
// (a file name with the "!" after it) starts the next row whole; a word longer than a row
// still breaks at the edge. Inside a window the text wraps at its edge as it stands.
TEST_F(ConsoleTest, LinesOfTheWholeScreenWrapAtBlanks) {
  const std::string path = "/home/someone/quite/long/directory/names/for/down/DEMO.zip";
  ASSERT_EQ(path.size(), 58u);  // it fits behind the text before it, but not with the "!"
  Cprintf("\r\nError while unpacking %s!\r\nPress any key", path.c_str());
  EXPECT_EQ(HeadlessText(2), std::string("Error while unpacking") + std::string(59, ' '));
  EXPECT_EQ(HeadlessText(3), path + "!" + std::string(21, ' '));
  EXPECT_EQ(HeadlessText(4, 1, 14), "Press any key ");
  EXPECT_EQ(WhereY(), 4);
  EXPECT_EQ(WhereX(), 14);
  Cputs("\r\n");
  // Own text alone, and a word begun by an earlier call that is not broken off.
  ClrScr();
  GotoXY(75, 1);
  Cputs("ab cdefgh");
  EXPECT_EQ(HeadlessText(1, 75, 80), "ab    ");
  EXPECT_EQ(HeadlessText(2, 1, 6), "cdefgh");
  ClrScr();
  GotoXY(78, 1);
  Cputs("xy");
  Cputs("zw");
  EXPECT_EQ(HeadlessText(1, 78, 80), "xyz");
  EXPECT_EQ(HeadlessText(2, 1, 1), "w");
  // Longer than a row: broken at the edge.
  ClrScr();
  GotoXY(5, 1);
  const std::string word(90, 'w');
  Cputs(("a " + word).c_str());
  EXPECT_EQ(HeadlessText(1, 5, 80), "a " + std::string(74, 'w'));
  EXPECT_EQ(HeadlessText(2, 1, 16), std::string(16, 'w'));
  // A window keeps its wrapping at the edge.
  SetWindow(11, 6, 30, 10);
  Cputs("one two three four five six");
  EXPECT_EQ(HeadlessText(6, 11, 30), "one two three four f");
  EXPECT_EQ(HeadlessText(7, 11, 17), "ive six");
}
