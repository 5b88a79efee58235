#include "frame/alarm.h"
#include "session_fixture.h"
#include "tui/clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/bookmarks.h"
#include "frame/idle_fixture.h"
#include "frame/quit.h"
#include "frame/screen_saver.h"

namespace {

class AlarmTest : public IdleTest {
 protected:
  // The file's bytes for hour and minute.
  static std::string FileBytes(int hour, int minute) {
    return std::string{static_cast<char>(hour), 0, static_cast<char>(minute), 0};
  }
  // Beep series rung so far (three tones each: 2000, 1000, 2000 Hz for 50 ms).
  static int Series(int beeps) { return beeps / 3; }
  static void ExpectSeriesTones() {
    const auto& b = HeadlessBeeps();
    ASSERT_EQ(b.size() % 3, 0u);
    for (size_t i = 0; i < b.size(); ++i)
      EXPECT_EQ(b[i], (std::pair<int, int>{i % 3 == 1 ? 1000 : 2000, 50})) << i;
  }
};

TEST_F(AlarmTest, FileIsReadOnlyWhenItHoldsATimeOfDay) {
  struct Case {
    const char* what;
    std::string bytes;  // empty: no file
    int hour, minute;   // 99 99: no alarm
  } cases[] = {
      {"no file", "", 99, 99},
      {"23:59", FileBytes(23, 59), 23, 59},
      {"midnight", FileBytes(0, 0), 0, 0},
      {"longer than 4 bytes", FileBytes(7, 5) + "xy", 7, 5},
      {"3 bytes", FileBytes(7, 5).substr(0, 3), 99, 99},
      {"empty file", std::string(), 99, 99},
      {"hour 24", FileBytes(24, 0), 99, 99},
      {"minute 60", FileBytes(12, 60), 99, 99},
      {"high byte of the hour", std::string{1, 1, 0, 0}, 99, 99},
      {"none marker", FileBytes(99, 99), 99, 99},
  };
  for (const Case& c : cases) {
    RemovePath(kAlarmFile);
    if (!c.bytes.empty() || std::string(c.what) == "empty file") WriteFile(kAlarmFile, c.bytes);
    TestSession().alarm = {1, 2};
    LoadAlarm(TestSession());
    EXPECT_EQ(TestSession().alarm.hour, c.hour) << c.what;
    EXPECT_EQ(TestSession().alarm.minute, c.minute) << c.what;
  }
}

TEST_F(AlarmTest, SaveWritesFourBytesAndNoAlarmDeletesTheFile) {
  SaveAlarm(7, 5);
  EXPECT_EQ(ReadFile(kAlarmFile), FileBytes(7, 5));
  SaveAlarm(23, 59);
  EXPECT_EQ(ReadFile(kAlarmFile), FileBytes(23, 59));
  SaveAlarm(kNoAlarm, kNoAlarm);
  EXPECT_FALSE(Exists(kAlarmFile));
  SaveAlarm(kNoAlarm, kNoAlarm);  // already gone: no error
  EXPECT_FALSE(Exists(kAlarmFile));
}

TEST_F(AlarmTest, AFileThatCannotBeWrittenIsFatal) {
  ASSERT_EQ(MakeDirectory(kAlarmFile), 0);
  EXPECT_EXIT(SaveAlarm(7, 5), ::testing::ExitedWithCode(1), "FATAL: Nobrak.ala create error");
}

TEST_F(AlarmTest, TimesTheDialogTakes) {
  struct Case {
    const char* text;
    bool valid;
    int hour, minute;
  } cases[] = {
      {"7.5", true, 7, 5},      {"07:05", true, 7, 5},  {"23:59", true, 23, 59},
      {"0:0", true, 0, 0},      {"9:30", true, 9, 30},  {"24:00", false, 0, 0},
      {"12:60", false, 0, 0},   {"123:1", false, 0, 0}, {":30", false, 0, 0},
      {"12:", false, 0, 0},     {"1230", false, 0, 0},  {"a:30", false, 0, 0},
      {"12:x", false, 0, 0},    {"1:100", false, 0, 0},
  };
  for (const Case& c : cases) {
    uint16_t h = 77, m = 77;
    EXPECT_EQ(ParseAlarmTime(c.text, &h, &m), c.valid) << c.text;
    if (c.valid) {
      EXPECT_EQ(h, c.hour) << c.text;
      EXPECT_EQ(m, c.minute) << c.text;
    } else {
      EXPECT_EQ(h, 77) << c.text;
    }
  }
}

TEST_F(AlarmTest, DialogSetsAskingAgainAfterAnInvalidTime) {
  Type("24:00\r7.5\r");
  SetAlarmTime(TestSession());
  EXPECT_EQ(TestSession().alarm.hour, 7);
  EXPECT_EQ(TestSession().alarm.minute, 5);
  EXPECT_EQ(ReadFile(kAlarmFile), FileBytes(7, 5));
  EXPECT_EQ(WindowDepth(), 0);
  // Every wait showed the window; the second question came after " Invalid time!".
  ASSERT_GE(Snapshots().size(), 2u);
  const WaitSnapshot& asked = Snapshots().front();
  EXPECT_EQ(asked.Row(11).substr(17, 46),
            "\xda\xc4 Set alarm time \xc4" + std::string(26, '\xc4') + "\xbf");
  EXPECT_EQ(asked.Row(13).substr(18, 36), " Enter time (hh:mm) (Enter=reset):  ");
  EXPECT_EQ(asked.Attr(19, 13), TestSession().Color(kWindowTexts));
  const WaitSnapshot* again_at = nullptr;
  for (const WaitSnapshot& s : Snapshots())
    if (!again_at && s.Row(14).find("Invalid") != std::string::npos) again_at = &s;
  ASSERT_NE(again_at, nullptr);
  const WaitSnapshot& again = *again_at;
  EXPECT_EQ(again.Row(13).substr(18, 41), " Enter time (hh:mm) (Enter=reset): 24:00 ");
  EXPECT_EQ(again.Attr(54, 13), TestSession().Color(kWindowHightexts));
  EXPECT_EQ(again.Row(14).substr(18, 15), " Invalid time! ");
  EXPECT_EQ(again.Row(15).substr(18, 36), " Enter time (hh:mm) (Enter=reset):  ");

  // Set, the dialog shows the time; Esc keeps it and the file.
  Snapshots().clear();
  Type({'1', '2', kKeyEsc});
  SetAlarmTime(TestSession());
  EXPECT_EQ(Snapshots().front().Row(13).substr(18, 27), " Current alarm time: 07:05 ");
  EXPECT_EQ(TestSession().alarm.hour, 7);
  EXPECT_EQ(TestSession().alarm.minute, 5);
  EXPECT_EQ(ReadFile(kAlarmFile), FileBytes(7, 5));
  EXPECT_EQ(WindowDepth(), 0);
}

TEST_F(AlarmTest, EmptyInputResetsTheAlarmAndItsMark) {
  SaveAlarm(23, 59);
  LoadAlarm(TestSession());
  ClockOn();
  ClockTick(false);
  EXPECT_EQ(HeadlessText(1, 3, 9), "12:00 *");
  Type({kKeyEnter});
  SetAlarmTime(TestSession());
  EXPECT_FALSE(AlarmSet(TestSession()));
  EXPECT_FALSE(Exists(kAlarmFile));
  EXPECT_EQ(HeadlessText(1, 3, 9), "12:00  ");
  // The notice box stood for its second.
  bool shown = false;
  for (const WaitSnapshot& s : Snapshots()) shown = shown || s.Row(21).find(" Alarm reset. ") != std::string::npos;
  EXPECT_TRUE(shown);
  EXPECT_EQ(HeadlessNow(), 1100);
}

// Set to the current minute, the alarm rings at the next key wait; A ends it, its file is gone
// and it does not ring again in the same minute.
TEST_F(AlarmTest, RingsAtItsMinuteUntilAAndOnlyOnce) {
  HeadlessSetLocalTime(At(6, 30, 10));
  ClockOn();
  Type("6:30\r");
  SetAlarmTime(TestSession());
  ASSERT_TRUE(Exists(kAlarmFile));
  const WaitSnapshot before = Now();
  KeyAfter(2000, 'a');
  KeyAfter(3000, 'x');
  EXPECT_EQ(ReadKey(), 'x');
  EXPECT_FALSE(Exists(kAlarmFile));
  EXPECT_FALSE(AlarmSet(TestSession()));
  EXPECT_EQ(Series(static_cast<int>(HeadlessBeeps().size())), 1);
  ExpectSeriesTones();

  const WaitSnapshot& ringing = ShotAt(1999);
  EXPECT_EQ(ringing.Row(11).substr(27, 26), "\xda\xc4 Alarm \xc4" + std::string(15, '\xc4') + "\xbf");
  EXPECT_EQ(ringing.Row(13).substr(28, 24), " The time is 06:30!     ");
  EXPECT_EQ(ringing.Row(14).substr(28, 24), " Press A to continue... ");
  EXPECT_EQ(Clock(ringing), "06:30  ");  // the mark went when it began to ring
  // The window gave back what it covered.
  WaitSnapshot after = Now();
  EXPECT_EQ(after.rows, before.rows);
  EXPECT_EQ(after.attrs, before.attrs);

  KeyAfter(20000, 'y');  // still 06:30
  EXPECT_EQ(ReadKey(), 'y');
  EXPECT_EQ(Series(static_cast<int>(HeadlessBeeps().size())), 1);
}

// The tones come again every 15 seconds; any key but A starts the next series at once.
TEST_F(AlarmTest, BeepsEveryFifteenSecondsAndAgainOnOtherKeys) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> keys;  // (ms after ringing began, key)
    std::vector<int64_t> series;            // when each series began
  } cases[] = {
      {"A after 40 s", {{40000, 'A'}}, {0, 15000, 30000}},
      {"other keys first",
       {{3000, 'x'}, {4000, kKeyAltA}, {5000, kKeyEsc}, {21000, 'a'}},
       {0, 3000, 4000, 5000, 20000}},
  };
  for (const Case& c : cases) {
    Start(80, 25);
    TestSession().alarm = {12, 0};
    const int64_t t0 = HeadlessNow();
    for (const auto& [ms, key] : c.keys) KeyAfter(ms, key);
    KeyAfter(c.keys.back().first + 1000, 'z');
    EXPECT_EQ(ReadKey(), 'z') << c.what;
    // A series begins where the count of tones rises between two waits; its tones and pauses
    // take 290 ms before that wait.
    constexpr int64_t kSeriesMs = 50 + 70 + 50 + 70 + 50;
    std::vector<int64_t> began;
    int last = 0;
    for (const WaitSnapshot& s : Snapshots()) {
      for (int n = Series(last); n < Series(s.beeps); ++n) began.push_back(s.now - t0 - kSeriesMs);
      last = s.beeps;
    }
    EXPECT_EQ(began, c.series) << c.what;
    ExpectSeriesTones();
  }
}

TEST_F(AlarmTest, RingsInsideTheScreenSaverWhichGoesOnAfterwards) {
  TestSession().config.screenSaverMinutes = 1;
  HeadlessSetLocalTime(At(8, 58, 30));
  TestSession().alarm = {9, 0};
  KeyAfter(95000, 'A');
  KeyAfter(100000, 'x');  // ends the saver, which began at 60 s
  KeyAfter(101000, 'y');
  EXPECT_EQ(ReadKey(), 'y');
  EXPECT_EQ(Series(static_cast<int>(HeadlessBeeps().size())), 1);
  const WaitSnapshot& ringing = ShotAt(94999);
  EXPECT_EQ(ringing.Row(13).substr(28, 20), " The time is 09:00! ");
  EXPECT_EQ(ringing.Row(10), std::string(80, '\0'));  // black around the window
  const WaitSnapshot& saver = ShotAt(99999);
  EXPECT_GE(saver.now, 95000);
  for (int y = 11; y <= 16; ++y)
    EXPECT_EQ(saver.Row(y).substr(27, 26).find_first_not_of('\0'), std::string::npos) << y;
  EXPECT_EQ(HeadlessText(10, 1, 3), "LMN");  // and then the screen from before
}

TEST_F(AlarmTest, QuitRemindsOfAnAlarmLoadedFromItsFile) {
  WriteFile(kAlarmFile, FileBytes(23, 59));
  LoadAlarm(TestSession());
  ASSERT_FALSE(AnyBookmarkSet(TestSession()));
  ASSERT_TRUE(AlarmSet(TestSession()))
      << TestSession().alarm.hour << ":" << TestSession().alarm.minute;
  bool quit = false;
  Type({'x', kKeyEnter});  // any other key is ignored; Enter means no
  QuitCommand(TestSession(), &quit);
  EXPECT_FALSE(quit);
  ASSERT_FALSE(Snapshots().empty());
  EXPECT_NE(Snapshots().front().Row(11).find(" Bookmark(s) and/or alarm set, quit anyway (y/N)?"),
            std::string::npos);
  Type({'y'});
  QuitCommand(TestSession(), &quit);
  EXPECT_TRUE(quit);
  // Without the file there is nothing to remind of.
  RemovePath(kAlarmFile);
  LoadAlarm(TestSession());
  Snapshots().clear();
  quit = false;
  QuitCommand(TestSession(), &quit);
  EXPECT_TRUE(quit);
  EXPECT_TRUE(Snapshots().empty());
}

}  // namespace

// A redraw of the status bar ticks the clock and may ring the alarm in the middle of keys typed
// ahead: those were not typed at the alarm and come after it, in their order.
TEST_F(AlarmTest, KeysTypedBeforeItRangAreLeftForAfterIt) {
  ClockOn();
  TestSession().alarm = {12, 0};
  HeadlessPushKeys({'x', kKeyDown, 'y'});
  ASSERT_TRUE(KeyWaiting());
  KeyAfter(3000, 'a');  // read at the alarm's window
  ClockTick(true);
  EXPECT_FALSE(AlarmSet(TestSession()));
  EXPECT_EQ(Series(static_cast<int>(HeadlessBeeps().size())), 1);
  EXPECT_EQ(ShotAt(2999).Row(14).substr(28, 24), " Press A to continue... ");
  EXPECT_EQ(ReadKeyDirect(), 'x');
  EXPECT_EQ(ReadKeyDirect(), kKeyDown);
  EXPECT_EQ(ReadKeyDirect(), 'y');
  EXPECT_FALSE(KeyWaiting());
}
