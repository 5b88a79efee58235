/*
 * Drives the screen, keyboard, clock and beep calls against a headless backend, then reads back
 * what it recorded. Tests start from HeadlessInit, since screen, key queue and clock are shared by
 * the whole process. Time is simulated, so waits are checked to the exact millisecond.
 */
#include "tui/headless_screen.h"

#include <gtest/gtest.h>

#include "platform/current_backend.h"
#include "tui/keyboard.h"
#include "tui/screen.h"

TEST(Headless, InitGivesBlankScreenOfTheSize) {
  HeadlessInit(80, 25);
  EXPECT_EQ(ScreenCols(), 80);
  EXPECT_EQ(ScreenRows(), 25);
  EXPECT_TRUE(FullScreenActive());
  EXPECT_EQ(HeadlessText(1), std::string(80, ' '));
  EXPECT_EQ(HeadlessAttr(80, 25), 0x07);
  HeadlessInit(80, 50);
  EXPECT_EQ(ScreenRows(), 50);
  EXPECT_EQ(GetTextMode(), kTextMode50);
}

TEST(Headless, RecordsOnlyShownCells) {
  HeadlessInit();
  // The last argument decides whether the cell is shown at once; with 0 it stays unseen until
  // ShowRange.
  PutCell(3, 2, 'x', 0x1F, 0);
  EXPECT_EQ(HeadlessChar(3, 2), ' ');
  PutCell(4, 2, 'y', 0x1F, 1);
  EXPECT_EQ(HeadlessChar(4, 2), 'y');
  EXPECT_EQ(HeadlessAttr(4, 2), 0x1F);
  ShowRange(0, ScreenCols() * ScreenRows() * 2);
  EXPECT_EQ(HeadlessChar(3, 2), 'x');
  // Row 2, columns 3 to 4, both ends included.
  EXPECT_EQ(HeadlessText(2, 3, 4), "xy");
}

TEST(Headless, KeyCodesAndBytesKeepTheirOrder) {
  HeadlessInit();
  HeadlessPushKey('a');
  HeadlessPushBytes("\x1b[A");
  HeadlessPushKeys({kKeyF1, 'b'});
  // Undecoded bytes count singly: 1 key + 3 bytes + 2 keys = 6, though ReadKey later turns the
  // three bytes into one kKeyUp.
  EXPECT_EQ(HeadlessPendingKeys(), 6);
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_EQ(ReadKey(), kKeyUp);
  EXPECT_EQ(ReadKey(), kKeyF1);
  EXPECT_EQ(ReadKey(), 'b');
  EXPECT_EQ(HeadlessPendingKeys(), 0);
}

TEST(Headless, ClockAdvancesOnlyWhenWaiting) {
  HeadlessInit();
  int64_t t0 = HeadlessNow();
  EXPECT_EQ(MonotonicMs(), t0);
  EXPECT_FALSE(WaitKeyUntil(t0 + 500));
  EXPECT_EQ(HeadlessNow(), t0 + 500);
  PauseMs(250);
  EXPECT_EQ(HeadlessNow(), t0 + 750);
  HeadlessAdvance(50);
  EXPECT_EQ(MonotonicMs(), t0 + 800);
}

TEST(Headless, WaitEndsWhenATimedKeyArrives) {
  HeadlessInit();
  int64_t t0 = HeadlessNow();
  HeadlessPushBytesAt(t0 + 200, "z");
  EXPECT_FALSE(KeyWaiting());
  EXPECT_TRUE(WaitKeyUntil(t0 + 1000));
  // The clock stops at the key's arrival, 200 ms on, not at the 1000 ms deadline.
  EXPECT_EQ(HeadlessNow(), t0 + 200);
  EXPECT_EQ(ReadKey(), 'z');
}

TEST(Headless, EscOnEmptyInsteadOfEndingTheTest) {
  HeadlessInit();
  HeadlessEscOnEmpty(true);
  EXPECT_EQ(ReadKey(), kKeyEsc);
  EXPECT_EQ(ReadKey(), kKeyEsc);
}

TEST(HeadlessDeathTest, BlockingReadWithNothingQueuedEndsTheProcess) {
  // This style runs the test binary afresh for the child, so HeadlessInit belongs inside the
  // statement.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        HeadlessInit();
        ReadKey();
      },
      ::testing::ExitedWithCode(99), "headless: no key queued");
}

TEST(Headless, BeepsAreRecordedAndTakeNoTime) {
  HeadlessInit();
  int64_t t0 = HeadlessNow();
  Beep(2000, 50);
  Beep(1000, 50);
  // ASSERT, because the indexing below needs both entries.
  ASSERT_EQ(HeadlessBeeps().size(), 2u);
  EXPECT_EQ(HeadlessBeeps()[0], std::make_pair(2000, 50));
  EXPECT_EQ(HeadlessBeeps()[1], std::make_pair(1000, 50));
  EXPECT_EQ(HeadlessNow(), t0);  // a bell is one byte to a terminal
  HeadlessClearBeeps();
  EXPECT_TRUE(HeadlessBeeps().empty());
}

TEST(Headless, ResizeTakesEffectAtTheNextScreenInit) {
  HeadlessInit(80, 25);
  HeadlessResize(100, 30);
  EXPECT_EQ(ScreenCols(), 80);
  EXPECT_TRUE(ScreenResizePending());
  // Taking the flag clears it, so the second call returns false.
  EXPECT_TRUE(CurrentBackend().TakeResizeFlag());
  EXPECT_FALSE(CurrentBackend().TakeResizeFlag());
  ScreenInit();
  EXPECT_EQ(ScreenCols(), 100);
  EXPECT_EQ(ScreenRows(), 25);  // the 25-row text mode stays
  EXPECT_EQ(TerminalRows(), 30);
  EXPECT_FALSE(ScreenResizePending());
}
