// Shared set-up of the clock, alarm and screen-saver tests: a scratch directory, a headless
// screen with a known local time, one distinct attribute per colour role, the idle routine as
// the IdleHook, and a snapshot of the terminal each time the program blocks.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "config/colors.h"
#include "config/config.h"
#include "frame/alarm.h"
#include "frame/idle.h"
#include "session_fixture.h"
#include "tui/clock.h"
#include "tui/headless_screen.h"
#include "tui/keyboard.h"
#include "tui/leave.h"
#include "tui/screen.h"
#include "tui/window.h"
#include "viewer/viewer_fixture.h"

// Local time of day in ms (on the first day of the epoch).
constexpr int64_t At(int hour, int minute, int second = 0) {
  return ((hour * 60 + minute) * 60 + second) * int64_t{1000};
}

class IdleTest : public PacketDirTest {
 protected:
  void SetUp() override {
    PacketDirTest::SetUp();
    Start(80, 25);
  }
  void TearDown() override {
    HeadlessOnWait(nullptr);
    SetIdleHook(nullptr);
    SetResizeHook(nullptr);
    ClockOff();
    TestSession().alarm = AlarmTime();
    PacketDirTest::TearDown();
  }

  // A fresh terminal of cols x rows at 12:00:00, the screen filled with a pattern.
  // A terminal of cols x rows, in the text mode given (0: the one it starts in).
  void Start(int cols, int rows, int mode = 0) {
    HeadlessInit(cols, rows);
    if (mode != 0) {
      SetTextMode(mode);
      ScreenInit();
    }
    LeaveReset();
    for (int i = 0; i < kColorRoleCount; ++i)
      TestSession().colors.attr[i] = static_cast<uint8_t>(0x10 + i);
    SetDefaultConfig(&TestSession().config);
    TestSession().config.screenSaverMinutes = 0;
    TestSession().alarm = AlarmTime();
    ClockOff();
    HeadlessSetLocalTime(At(12, 0, 0));
    HeadlessClearBeeps();
    for (int y = 1; y <= ScreenRows(); ++y) {
      std::string row;
      for (int x = 1; x <= ScreenCols(); ++x) row += static_cast<char>('A' + (x + y) % 26);
      PutText(1, y, row.c_str(), static_cast<uint8_t>(y), 1);
    }
    Snapshots().clear();
    g_limit = HeadlessNow() + 24 * 3600 * 1000;
    HeadlessOnWait(Record);
    SetIdleHook([] { IdleRoutine(TestSession()); });
  }

  // A key that arrives ms after now.
  static void KeyAfter(int64_t ms, int key) { HeadlessPushKeyAt(HeadlessNow() + ms, key); }
  // Keys typed a tenth of a second apart, so that the program waits (and is recorded) before
  // each of them.
  static void Type(const std::vector<int>& keys) {
    int64_t at = HeadlessNow();
    for (int k : keys) HeadlessPushKeyAt(at += 100, k);
  }
  static void Type(const char* text) {
    std::vector<int> keys;
    for (const char* p = text; *p; ++p) keys.push_back(static_cast<uint8_t>(*p));
    Type(keys);
  }

  // The terminal now.
  static WaitSnapshot Now() {
    RecordSnapshot();
    WaitSnapshot s = Snapshots().back();
    Snapshots().pop_back();
    return s;
  }
  // The last snapshot taken at or before the test clock time t.
  static const WaitSnapshot& ShotAt(int64_t t) {
    const WaitSnapshot* found = nullptr;
    for (const WaitSnapshot& s : Snapshots())
      if (s.now <= t) found = &s;
    if (!found) {
      ADD_FAILURE() << "no snapshot at or before " << t;
      return Snapshots().at(0);
    }
    return *found;
  }
  // The clock's seven cells of a snapshot.
  static std::string Clock(const WaitSnapshot& s) { return s.Row(1).substr(2, 7); }

  // Ends a test whose program would otherwise wait on through the test clock for ever.
  static inline int64_t g_limit = 0;
  static void Record() {
    RecordSnapshot();
    if (HeadlessNow() > g_limit) {
      std::fprintf(stderr, "idle test: still waiting at %lld ms\n", static_cast<long long>(HeadlessNow()));
      std::_Exit(98);
    }
  }
};
