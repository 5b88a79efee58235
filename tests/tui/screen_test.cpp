/*
 * Draws on a text screen and compares two things: the program's cell buffer and what a headless
 * terminal shows of it. Drawing calls write character and attribute bytes into the buffer, and a
 * show flag or a later ShowRange carries them to the display. BufChar and BufAttr read the buffer,
 * the Headless readers read the shown cells, and coordinates count from 1. A resized terminal
 * changes the buffer's dimensions only once ScreenInit runs, so the mode tests resize, initialise,
 * flush where needed and then look.
 */
#include "tui/screen.h"

#include <gtest/gtest.h>

#include <utility>

#include <cstring>
#include <string>
#include <vector>

#include "tui/console.h"
#include "tui/headless_screen.h"

namespace {

// Each test starts on a fresh 80 x 25 screen, where a cell nobody drew reads as a blank in
// attribute 0x07. Several tests rely on that to prove a cell was left alone.
class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { HeadlessInit(80, 25); }
};

// Cell (x, y) of the buffer itself (what the program holds, shown or not).
uint8_t BufChar(int x, int y) { return ScreenBufferData()[((y - 1) * ScreenCols() + (x - 1)) * 2]; }
// The attribute is the odd byte after its character: on 80 columns, cell (3, 1) has its attribute
// at offset 5.
uint8_t BufAttr(int x, int y) { return ScreenBufferData()[((y - 1) * ScreenCols() + (x - 1)) * 2 + 1]; }

}  // namespace

TEST(ScreenMetrics, CellOffsetsAreRowMajorCharThenAttr) {
  HeadlessInit(80, 25);
  PutCell(3, 2, 'Q', 0x4E, 1);
  const uint8_t* b = ScreenBufferData();
  // Cell (3, 2) is index 1 * 80 + 2 = 82, so its character is byte 164 and its attribute byte 165.
  EXPECT_EQ(b[((2 - 1) * 80 + (3 - 1)) * 2], 'Q');
  EXPECT_EQ(b[((2 - 1) * 80 + (3 - 1)) * 2 + 1], 0x4E);
}

TEST_F(ScreenTest, PutTextPastTheRowEndContinuesOnTheNextRow) {
  // The second character goes to offset 160, which is simply the next cell in the buffer; nothing
  // is clipped at column 80.
  PutText(80, 1, "ab", 0x1F, 1);
  EXPECT_EQ(HeadlessChar(80, 1), 'a');
  EXPECT_EQ(HeadlessChar(1, 2), 'b');
  EXPECT_EQ(HeadlessAttr(1, 2), 0x1F);
  EXPECT_EQ(HeadlessChar(2, 2), ' ');
}

TEST_F(ScreenTest, PutTextStoresControlCharactersAsGlyphs) {
  PutText(1, 1, "\x01\r\n\x1b", 0x07, 1);
  // All four bytes must sit in successive cells. A line feed that was acted on would push the
  // escape to another row.
  EXPECT_EQ(HeadlessText(1, 1, 4), "\x01\r\n\x1b");
}

TEST_F(ScreenTest, EmptyTextWritesNothing) {
  PutText(5, 5, "", 0x70, 1);
  // The attribute is checked because a blank written by mistake could not be told from an
  // untouched cell by its character.
  EXPECT_EQ(HeadlessAttr(5, 5), 0x07);
}

TEST_F(ScreenTest, UnshownCellStaysInvisibleUntilAShowCoversIt) {
  PutCell(10, 3, 'h', 0x0E, 0);
  EXPECT_EQ(BufChar(10, 3), 'h');
  EXPECT_EQ(HeadlessChar(10, 3), ' ');
  // Showing column 11 must not carry its unshown neighbour along.
  PutText(11, 3, "i", 0x0E, 1);
  EXPECT_EQ(HeadlessChar(10, 3), ' ');
  // ShowRange takes a byte offset and a byte count: (2 * 80 + 9) * 2 = 338 is column 10 of row 3,
  // and 2 bytes are one cell.
  ShowRange(((3 - 1) * 80 + 9) * 2, 2);
  EXPECT_EQ(HeadlessChar(10, 3), 'h');
  EXPECT_EQ(HeadlessAttr(10, 3), 0x0E);
}

TEST_F(ScreenTest, FullScreenFrameStyle0DrawsTheBorderAndLeavesTheInterior) {
  PutText(40, 12, "inside", 0x2A, 1);
  DrawFrame(1, 1, 80, 25, 0x1F, 0);
  EXPECT_EQ(HeadlessChar(1, 1), 0xDA);
  EXPECT_EQ(HeadlessChar(80, 1), 0xBF);
  EXPECT_EQ(HeadlessChar(1, 25), 0xC0);
  EXPECT_EQ(HeadlessChar(80, 25), 0xD9);
  // The corners have glyphs of their own, so both loops leave them out.
  for (int x = 2; x <= 79; ++x) {
    EXPECT_EQ(HeadlessChar(x, 1), 0xC4);
    EXPECT_EQ(HeadlessChar(x, 25), 0xC4);
  }
  for (int y = 2; y <= 24; ++y) {
    EXPECT_EQ(HeadlessChar(1, y), 0xB3);
    EXPECT_EQ(HeadlessChar(80, y), 0xB3);
    EXPECT_EQ(HeadlessAttr(80, y), 0x1F);
  }
  // HeadlessText takes the row first, then the first and last column, unlike the cell readers,
  // which take the column first.
  EXPECT_EQ(HeadlessText(12, 40, 45), "inside");
  EXPECT_EQ(HeadlessAttr(40, 12), 0x2A);
  EXPECT_EQ(HeadlessAttr(2, 2), 0x07);
}

TEST_F(ScreenTest, FrameShowsOneContiguousRangeThroughTheBottomRightCell) {
  // Cells written without show inside the frame's range become visible with the frame.
  PutCell(5, 4, 'k', 0x0C, 0);   // left of the frame on a row between its corners: covered
  PutCell(21, 6, 'o', 0x0C, 0);  // right of the frame on a row between: covered
  PutCell(21, 8, 'n', 0x0C, 0);  // after the bottom-right cell: stays unshown
  // The shown range is bytes 338 to 1159, from (10, 3) to (20, 8) in row-major order. It takes in
  // rows 4 to 7 whole, but (21, 8) starts at byte 1160, just past it.
  DrawFrame(10, 3, 20, 8, 0x30, 1);
  EXPECT_EQ(HeadlessChar(5, 4), 'k');
  EXPECT_EQ(HeadlessChar(21, 6), 'o');
  EXPECT_EQ(HeadlessChar(21, 8), ' ');
  EXPECT_EQ(HeadlessChar(10, 3), 0xC9);
  EXPECT_EQ(HeadlessChar(20, 8), 0xBC);
}

TEST_F(ScreenTest, FrameOfWidthTwoHasCornersAndVerticalEdgesOnly) {
  // Columns 5 and 6 are both border, so no cell is left for a horizontal glyph, and columns 4 and
  // 7 must stay blank.
  DrawFrame(5, 5, 6, 9, 0x07, 0);
  EXPECT_EQ(HeadlessChar(5, 5), 0xDA);
  EXPECT_EQ(HeadlessChar(6, 5), 0xBF);
  EXPECT_EQ(HeadlessChar(5, 9), 0xC0);
  EXPECT_EQ(HeadlessChar(6, 9), 0xD9);
  for (int y = 6; y <= 8; ++y) {
    EXPECT_EQ(HeadlessChar(5, y), 0xB3);
    EXPECT_EQ(HeadlessChar(6, y), 0xB3);
  }
  EXPECT_EQ(HeadlessChar(4, 5), ' ');
  EXPECT_EQ(HeadlessChar(7, 5), ' ');
}

TEST_F(ScreenTest, FrameOfHeightTwoHasNoVerticalEdges) {
  DrawFrame(5, 5, 12, 6, 0x07, 0);
  // Columns 5 to 12 are eight cells: two corners and six horizontal glyphs.
  EXPECT_EQ(HeadlessText(5, 5, 12), "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xBF");
  EXPECT_EQ(HeadlessText(6, 5, 12), "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xD9");
  EXPECT_EQ(HeadlessChar(5, 7), ' ');
  EXPECT_EQ(HeadlessChar(5, 4), ' ');
}

TEST_F(ScreenTest, Style10PaintsAnInvisibleColouredBorder) {
  // The six glyphs of style 10 are blanks, so only the attribute tells the border from its
  // surroundings.
  DrawFrame(2, 2, 10, 6, 0x4F, 10);
  for (int x = 2; x <= 10; ++x) {
    EXPECT_EQ(HeadlessChar(x, 2), ' ');
    EXPECT_EQ(HeadlessAttr(x, 2), 0x4F);
    EXPECT_EQ(HeadlessAttr(x, 6), 0x4F);
  }
  EXPECT_EQ(HeadlessAttr(2, 4), 0x4F);
  EXPECT_EQ(HeadlessAttr(10, 4), 0x4F);
  EXPECT_EQ(HeadlessAttr(5, 4), 0x07);
}

TEST_F(ScreenTest, AllElevenFrameStyles) {
  // The six glyphs of a style are ordered vertical, horizontal, top left, top right, bottom left,
  // bottom right; the cells read back below follow the same order.
  const char* want[kFrameStyleCount] = {
      "\xB3\xC4\xDA\xBF\xC0\xD9", "\xBA\xCD\xC9\xBB\xC8\xBC", "\xB3\xCD\xD5\xB8\xD4\xBE",
      "\xBA\xC4\xD6\xB7\xD3\xBD", "|-++++",                   "\xB0\xB0\xB0\xB0\xB0\xB0",
      "\xB1\xB1\xB1\xB1\xB1\xB1", "\xB2\xB2\xB2\xB2\xB2\xB2", "\xDB\xDB\xDB\xDB\xDB\xDB",
      "\xFE\xFE\xFE\xFE\xFE\xFE", "      "};
  for (int s = 0; s < kFrameStyleCount; ++s) {
    EXPECT_EQ(std::memcmp(kFrameStyles[s], want[s], 6), 0) << "style " << s;
    // Without a fresh screen, a style that drew nothing would leave the previous style's frame to
    // be read.
    HeadlessInit(80, 25);
    DrawFrame(3, 3, 6, 5, 0x07, s);
    std::string got = {static_cast<char>(HeadlessChar(3, 4)), static_cast<char>(HeadlessChar(4, 3)),
                       static_cast<char>(HeadlessChar(3, 3)), static_cast<char>(HeadlessChar(6, 3)),
                       static_cast<char>(HeadlessChar(3, 5)), static_cast<char>(HeadlessChar(6, 5))};
    EXPECT_EQ(got, std::string(want[s], 6)) << "style " << s;
  }
}

TEST(ScreenRect, RectBytes) {
  EXPECT_EQ(RectBytes(1, 1, 80, 50), 8000);
  EXPECT_EQ(RectBytes(1, 1, 80, 25), 4000);
  // Both corners belong to the rectangle, so 10 to 30 is 21 columns and 5 to 9 is 5 rows; a single
  // cell still takes 2 bytes.
  EXPECT_EQ(RectBytes(10, 5, 30, 9), 21 * 5 * 2);
  EXPECT_EQ(RectBytes(7, 7, 7, 7), 2);
}

TEST_F(ScreenTest, SaveAndRestoreRectRoundTripAndShow) {
  PutText(1, 3, "0123456789", 0x1E, 1);
  PutText(1, 4, "abcdefghij", 0x2F, 1);
  // The caller provides the storage for both calls: 4 columns * 2 rows * 2 bytes = 16.
  std::vector<uint8_t> saved(RectBytes(3, 3, 6, 4));
  SaveRect(3, 3, 6, 4, saved.data());
  EXPECT_EQ(saved[0], '2');
  EXPECT_EQ(saved[1], 0x1E);
  EXPECT_EQ(saved[8], 'c');  // second row starts after 4 cells
  EXPECT_EQ(saved[9], 0x2F);
  PutText(1, 3, "XXXXXXXXXX", 0x70, 1);
  PutText(1, 4, "YYYYYYYYYY", 0x70, 1);
  RestoreRect(3, 3, 6, 4, saved.data());
  // Only columns 3 to 6 come back, and they reach the display without a separate show call.
  EXPECT_EQ(HeadlessText(3), "XX2345XXXX" + std::string(70, ' '));
  EXPECT_EQ(HeadlessText(4, 1, 10), "YYcdefYYYY");
  EXPECT_EQ(HeadlessAttr(4, 4), 0x2F);
  EXPECT_EQ(HeadlessAttr(7, 4), 0x70);
}

TEST_F(ScreenTest, CursorShapes) {
  SetCursorShape(2);
  EXPECT_EQ(GetCursorShape(), 2);
  EXPECT_EQ(HeadlessCursorShape(), 2);
  SetCursorShape(1);
  EXPECT_EQ(HeadlessCursorShape(), 1);
  SetCursorShape(0);
  EXPECT_EQ(HeadlessCursorShape(), 0);
  // Shape 1 is set first so that the fallback from the out-of-range 7 to 0 can be told from a call
  // that was ignored.
  SetCursorShape(1);
  SetCursorShape(7);
  EXPECT_EQ(GetCursorShape(), 0);
  EXPECT_EQ(HeadlessCursorShape(), 0);
}

// The tall mode uses all of the terminal's rows up to 50, and is where a terminal of more
// than 25 rows starts.
TEST(ScreenModes, StartsTallOnATerminalOfMoreThan25RowsElse25) {
  // The values straddle both limits: 25 and 26 rows decide the mode, 50 and 60 show the cap. A
  // 24-row terminal gets a 24-row buffer even in the 25-row mode.
  const struct {
    int terminal_rows, mode, rows;
  } cases[] = {{60, kTextMode50, 50}, {50, kTextMode50, 50}, {49, kTextMode50, 49},
               {40, kTextMode50, 40}, {26, kTextMode50, 26}, {25, kTextMode25, 25},
               {24, kTextMode25, 24}};
  for (const auto& c : cases) {
    HeadlessInit(80, c.terminal_rows);
    EXPECT_EQ(GetTextMode(), c.mode) << c.terminal_rows;
    EXPECT_EQ(ScreenRows(), c.rows) << c.terminal_rows;
    EXPECT_EQ(TerminalRows(), c.terminal_rows);
  }
}

TEST(ScreenModes, SwitchBetween25And50Rows) {
  HeadlessInit(80, 50);
  PutText(1, 1, "top", 0x07, 1);
  SetTextMode(kTextMode25);
  ScreenInit();
  EXPECT_EQ(GetTextMode(), kTextMode25);
  EXPECT_EQ(ScreenRows(), 25);
  EXPECT_EQ(ScreenCols(), 80);
  EXPECT_EQ(TerminalRows(), 50);  // the terminal itself is not resized
  PutCell(80, 25, 'e', 0x07, 1);
  SetTextMode(kTextMode50);
  ScreenInit();
  EXPECT_EQ(ScreenRows(), 50);
  // This cell is bytes 7998 and 7999, far beyond the 4000 bytes that 25 rows need, so the buffer
  // must have grown with the mode.
  PutCell(80, 50, 'f', 0x07, 1);
  EXPECT_EQ(HeadlessChar(80, 50), 'f');
  EXPECT_EQ(RectBytes(1, 1, ScreenCols(), ScreenRows()), 8000);
}

TEST(ScreenModes, ResizeIsPickedUpByScreenInit) {
  HeadlessInit(80, 25);
  EXPECT_FALSE(ScreenResizePending());
  // The resize is only noted as pending; offsets computed from ScreenCols() stay valid until
  // ScreenInit.
  HeadlessResize(120, 40);
  EXPECT_TRUE(ScreenResizePending());
  EXPECT_EQ(ScreenCols(), 80);
  ScreenInit();
  EXPECT_EQ(ScreenCols(), 120);
  EXPECT_EQ(TerminalCols(), 120);
  // A terminal of 40 rows would start in the tall mode, but a resize keeps the mode already
  // chosen.
  EXPECT_EQ(ScreenRows(), 25);
  PutCell(120, 25, 'r', 0x07, 1);
  EXPECT_EQ(HeadlessChar(120, 25), 'r');
}

// Below 80 x 24 the terminal shows one centred line; the buffer keeps its size and what is
// drawn meanwhile, and all of it is shown again when the terminal fits.
TEST(ScreenModes, TooSmallTerminalShowsOneLineUntilItFitsAgain) {
  HeadlessInit(80, 25);
  PutText(1, 1, "top row", 0x1F, 1);
  PutText(70, 25, "bottom", 0x4E, 1);
  // The sizes fail in turn on both dimensions, on rows alone and on columns alone.
  for (auto [cols, rows] : {std::pair{60, 20}, std::pair{100, 23}, std::pair{79, 30}}) {
    HeadlessResize(cols, rows);
    ScreenInit();
    ScreenFlush();
    EXPECT_TRUE(ScreenTooSmall());
    EXPECT_EQ(ScreenCols(), 80);
    EXPECT_EQ(ScreenRows(), 25);
    EXPECT_EQ(TerminalCols(), cols);
    const std::string text = "Terminal too small: 80 x 24 needed";
    // At 60 x 20 the 34 characters go on row (20 + 1) / 2 = 10, from column (60 - 34) / 2 + 1 =
    // 14.
    const int line = (rows + 1) / 2, x = (cols - static_cast<int>(text.size())) / 2 + 1;
    // Every row is compared whole, so remains of the buffer or of the line at the previous size
    // would be caught.
    for (int y = 1; y <= rows; ++y) {
      std::string want(static_cast<size_t>(cols), ' ');
      if (y == line) want.replace(static_cast<size_t>(x - 1), text.size(), text);
      EXPECT_EQ(HeadlessText(y), want) << cols << "x" << rows << " row " << y;
    }
    EXPECT_EQ(HeadlessAttr(x, line), 0x07);
    EXPECT_EQ(HeadlessCursorShape(), 0);
  }
  // Even with the show flag set, this reaches the buffer alone while the terminal is too small.
  PutText(1, 2, "drawn meanwhile", 0x07, 1);
  EXPECT_EQ(HeadlessText(2, 1, 15), std::string(15, ' '));
  HeadlessResize(80, 25);
  ScreenInit();
  ScreenFlush();
  EXPECT_FALSE(ScreenTooSmall());
  EXPECT_EQ(HeadlessText(1, 1, 7), "top row");
  EXPECT_EQ(HeadlessAttr(1, 1), 0x1F);
  EXPECT_EQ(HeadlessText(2, 1, 15), "drawn meanwhile");
  EXPECT_EQ(HeadlessText(25, 70, 75), "bottom");
  EXPECT_EQ(HeadlessAttr(75, 25), 0x4E);
  EXPECT_EQ(HeadlessText(13), std::string(80, ' '));
  EXPECT_EQ(HeadlessCursorShape(), GetCursorShape());
}

// A terminal that fits again but is larger than the buffer (a 25-row mode on a tall terminal,
// or a dialog still open on a wider one) keeps no piece of the line outside the buffer.
TEST(ScreenModes, TooSmallLineLeavesNothingBesideOrBelowTheBuffer) {
  // Each small size puts the line outside the 80 x 25 buffer: at 70 x 60 it is on row 30, at 200 x
  // 10 it starts at column 84. Repainting only the buffer's cells would leave it there.
  const struct {
    int small_cols, small_rows, cols, rows;
    bool init;  // ScreenInit runs again (the reader lays itself out), else a dialog waits on
  } cases[] = {{70, 60, 80, 60, true}, {70, 60, 80, 60, false}, {200, 10, 200, 30, true},
               {200, 10, 200, 30, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.small_cols) + "x" + std::to_string(c.small_rows) + " to " +
                 std::to_string(c.cols) + "x" + std::to_string(c.rows) + (c.init ? " init" : ""));
    HeadlessInit(80, 25);
    PutText(1, 1, "top row", 0x1F, 1);
    HeadlessResize(c.small_cols, c.small_rows);
    ScreenInit();
    ScreenFlush();
    ASSERT_TRUE(ScreenTooSmall());
    HeadlessResize(c.cols, c.rows);
    if (c.init) ScreenInit();
    // With init false no ScreenInit follows the resize, so this flush must bring the buffer back
    // and clear the line.
    ScreenFlush();
    EXPECT_FALSE(ScreenTooSmall());
    EXPECT_EQ(HeadlessText(1, 1, 7), "top row");
    for (int y = 2; y <= c.rows; ++y) EXPECT_EQ(HeadlessText(y), std::string(c.cols, ' ')) << "row " << y;
  }
}

TEST_F(ScreenTest, BothOutputPathsActOnTheSameCells) {
  PutText(1, 1, "direct", 0x1F, 1);
  GotoXY(3, 1);
  SetTextAttr(0x4E);
  // Cputs writes at the cursor in the current attribute, into the same buffer PutText uses, so
  // SaveRect sees the result of both.
  Cputs("ON");
  EXPECT_EQ(HeadlessText(1, 1, 6), "diONct");
  EXPECT_EQ(BufChar(3, 1), 'O');
  EXPECT_EQ(BufAttr(3, 1), 0x4E);
  EXPECT_EQ(BufAttr(5, 1), 0x1F);
  std::vector<uint8_t> saved(RectBytes(1, 1, 6, 1));
  SaveRect(1, 1, 6, 1, saved.data());
  EXPECT_EQ(saved[4], 'O');
}

TEST_F(ScreenTest, FullScreenLifecycle) {
  EXPECT_TRUE(FullScreenActive());
  // HeadlessInit leaves full screen active, so the cycle begins with leaving it.
  LeaveFullScreen();
  EXPECT_FALSE(FullScreenActive());
  EXPECT_TRUE(EnterFullScreen());
  EXPECT_TRUE(FullScreenActive());
  EXPECT_TRUE(EnterFullScreen());  // idempotent
}
