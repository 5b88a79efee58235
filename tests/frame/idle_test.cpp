#include "frame/idle.h"
#include "session_fixture.h"
#include "tui/clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/idle_fixture.h"

namespace {

using ClockTest = IdleTest;

TEST_F(ClockTest, DrawsEachMinuteOnRowOneAndMarksASetAlarm) {
  HeadlessSetLocalTime(At(12, 34, 50));
  ClockOn();
  KeyAfter(75000, 'x');  // at 12:36:05
  EXPECT_EQ(ReadKey(), 'x');
  // One wait for each minute: the clock is drawn when its minute begins, not before.
  std::vector<std::string> seen;
  std::vector<int64_t> when;
  for (const WaitSnapshot& s : Snapshots()) {
    seen.push_back(Clock(s));
    when.push_back(s.now);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"12:34  ", "12:35  ", "12:36  "}));
  EXPECT_EQ(when, (std::vector<int64_t>{0, 10020, 70020}));
  for (int x = 3; x <= 9; ++x)
    EXPECT_EQ(HeadlessAttr(x, 1), TestSession().Color(kUpperStatusBar)) << x;
  // Columns 1-2 and from 10 on are not the clock's.
  EXPECT_EQ(HeadlessText(1, 1, 2), "CD");
  EXPECT_EQ(HeadlessAttr(10, 1), 1);

  TestSession().alarm = {23, 59};
  ClockTick(false);  // the same minute: nothing new to draw
  EXPECT_EQ(HeadlessText(1, 3, 9), "12:36  ");
  ClockTick(true);
  EXPECT_EQ(HeadlessText(1, 3, 9), "12:36 *");
  TestSession().alarm = {99, 59};  // half an alarm is none for the mark
  ClockTick(true);
  EXPECT_EQ(HeadlessText(1, 3, 9), "12:36  ");
}

TEST_F(ClockTest, OffItDrawsNothingAndOnAgainItDrawsAtOnce) {
  KeyAfter(3 * 60000, 'x');
  EXPECT_EQ(ReadKey(), 'x');
  EXPECT_EQ(HeadlessText(1, 3, 9), "EFGHIJK");  // the pattern is untouched
  EXPECT_EQ(Snapshots().size(), 1u);  // nothing was due: one wait for the key
  ClockOn();
  KeyAfter(1000, 'y');
  EXPECT_EQ(ReadKey(), 'y');
  EXPECT_EQ(HeadlessText(1, 3, 9), "12:03  ");
}

// An idle hour with the clock on and a saver delay that is not reached: the program wakes
// once a minute and no more.
TEST_F(ClockTest, AnIdleHourWakesOnceAMinute) {
  TestSession().config.screenSaverMinutes = 90;
  ClockOn();
  KeyAfter(3600 * 1000 + 1000, 'x');
  EXPECT_EQ(ReadKey(), 'x');
  EXPECT_EQ(Snapshots().size(), 61u);  // the first wait and one per minute after it
  EXPECT_EQ(HeadlessText(1, 3, 9), "13:00  ");
}

TEST_F(ClockTest, TimerAndTimeOfDay) {
  StartTimer();
  HeadlessAdvance(15250);
  EXPECT_DOUBLE_EQ(ElapsedSeconds(), 15.25);
  EXPECT_EQ(TimerDue(15.0), HeadlessNow() - 250);
  HeadlessSetLocalTime(At(23, 59, 59) + 999);
  TimeOfDay t = LocalTimeOfDay();
  EXPECT_EQ(t.hour * 3600 + t.minute * 60 + t.second, 86399);
  HeadlessAdvance(1);  // midnight
  t = LocalTimeOfDay();
  EXPECT_EQ(t.hour + t.minute + t.second, 0);
  EXPECT_EQ(NextMinuteDue(), HeadlessNow() + 60000 + 20);
  HeadlessSetLocalTime(86400LL * 1000 * 20000 + At(7, 5, 30));  // any day: only the time counts
  t = LocalTimeOfDay();
  EXPECT_EQ(t.hour * 100 + t.minute, 705);
  EXPECT_EQ(ElapsedSeconds(), 15.251);  // the wall clock does not move the timer
}

}  // namespace
