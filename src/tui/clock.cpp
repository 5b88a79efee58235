#include "tui/clock.h"

namespace {

constexpr int kNoMinute = 99;

bool g_clock_on = false;
int g_last_minute = kNoMinute;

}  // namespace

void ClockOn() {
  g_clock_on = true;
  g_last_minute = kNoMinute;
}

void ClockOff() { g_clock_on = false; }

bool ClockDisplayOn() { return g_clock_on; }

int ClockLastMinute() { return g_last_minute; }

void SetClockLastMinute(int minute) { g_last_minute = minute; }
