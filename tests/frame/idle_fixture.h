// Shared set-up of the clock, alarm and screen-saver tests: a scratch directory, a headless
// screen with a known local time, one distinct attribute per colour role, the idle routine as
// the IdleHook, and a record of the screen each time the program blocks.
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
#include "packet/packet_fixture.h"
#include "platform/headless.h"
#include "tui/clock.h"
#include "tui/keyboard.h"
#include "tui/leave.h"
#include "tui/screen.h"
#include "tui/window.h"

// Local time of day in ms (on the first day of the epoch).
constexpr int64_t At(int hour, int minute, int second = 0) {
  return ((hour * 60 + minute) * 60 + second) * int64_t{1000};
}

// The terminal as it was each time the program blocked.
struct IdleShot {
  int64_t now;  // test clock, ms
  std::vector<std::string> text;  // rows 1..terminal rows
  std::vector<std::string> attr;
  int beeps;
  int cursorShape;
  const std::string& Row(int y) const { return text.at(static_cast<size_t>(y - 1)); }
  uint8_t Attr(int x, int y) const {
    return static_cast<uint8_t>(attr.at(static_cast<size_t>(y - 1)).at(static_cast<size_t>(x - 1)));
  }
};

class IdleTest : public PacketDirTest {
 protected:
  void SetUp() override {
    PacketDirTest::SetUp();
    Start(80, 25);
  }
  void TearDown() override {
    HeadlessOnWait(nullptr);
    IdleHook = nullptr;
    ResizeHook = nullptr;
    ClockOff();
    g_alarm = AlarmTime();
    PacketDirTest::TearDown();
  }

  // A fresh terminal of cols x rows at 12:00:00, the screen filled with a pattern.
  void Start(int cols, int rows) {
    HeadlessInit(cols, rows);
    LeaveReset();
    for (int i = 0; i < kColorRoleCount; ++i) g_colors.attr[i] = static_cast<uint8_t>(0x10 + i);
    SetDefaultConfig(&g_config);
    g_config.screenSaverMinutes = 0;
    g_alarm = AlarmTime();
    ClockOff();
    HeadlessSetLocalTime(At(12, 0, 0));
    HeadlessClearBeeps();
    for (int y = 1; y <= ScreenRows(); ++y) {
      std::string row;
      for (int x = 1; x <= ScreenCols(); ++x) row += static_cast<char>('A' + (x + y) % 26);
      PutText(1, y, row.c_str(), static_cast<uint8_t>(y), 1);
    }
    Shots().clear();
    g_limit = HeadlessNow() + 24 * 3600 * 1000;
    HeadlessOnWait(Record);
    IdleHook = IdleRoutine;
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

  static std::vector<IdleShot>& Shots() {
    static std::vector<IdleShot> shots;
    return shots;
  }
  static IdleShot Now() {
    IdleShot s;
    s.now = HeadlessNow();
    for (int y = 1; y <= TerminalRows(); ++y) {
      s.text.push_back(HeadlessText(y));
      std::string a;
      for (int x = 1; x <= TerminalCols(); ++x) a += static_cast<char>(HeadlessAttr(x, y));
      s.attr.push_back(a);
    }
    s.beeps = static_cast<int>(HeadlessBeeps().size());
    s.cursorShape = HeadlessCursorShape();
    return s;
  }
  // The last shot taken at or before the test clock time t.
  static const IdleShot& ShotAt(int64_t t) {
    const IdleShot* found = nullptr;
    for (const IdleShot& s : Shots())
      if (s.now <= t) found = &s;
    if (!found) {
      ADD_FAILURE() << "no shot at or before " << t;
      return Shots().at(0);
    }
    return *found;
  }
  // The clock's seven cells of a shot.
  static std::string Clock(const IdleShot& s) { return s.Row(1).substr(2, 7); }

  // Ends a test whose program would otherwise wait on through the test clock for ever.
  static inline int64_t g_limit = 0;
  static void Record() {
    Shots().push_back(Now());
    if (HeadlessNow() > g_limit) {
      std::fprintf(stderr, "idle test: still waiting at %lld ms\n", static_cast<long long>(HeadlessNow()));
      std::_Exit(98);
    }
  }
};
