#include "tui/clock.h"

#include <cmath>
#include <utility>

#include "platform/current_backend.h"
#include "tui/keyboard.h"

namespace {

constexpr int kNoMinute = 99;
constexpr int64_t kMsPerMinute = 60 * 1000;
constexpr int64_t kMsPerDay = 24 * 60 * kMsPerMinute;
// The wall clock and the monotonic one drift apart a little: waking just after the minute
// keeps the clock from waking twice for one change.
constexpr int64_t kMinuteSlackMs = 20;

int64_t g_timer_start = 0;

bool g_clock_on = false;
int g_last_minute = kNoMinute;
// What a tick does (the idle work installs it); made on first use, so that it may be set
// while other files are still being initialised.
ClockTickHook& TickHook() {
  static ClockTickHook hook;
  return hook;
}

}  // namespace

void ClockOn() {
  g_clock_on = true;
  g_last_minute = kNoMinute;
}

void ClockOff() { g_clock_on = false; }

bool ClockDisplayOn() { return g_clock_on; }

int ClockLastMinute() { return g_last_minute; }

void SetClockLastMinute(int minute) { g_last_minute = minute; }

ClockTickHook SetClockTickHook(ClockTickHook hook) {
  return std::exchange(TickHook(), std::move(hook));
}

void ClockTick(bool force) {
  if (const ClockTickHook& hook = TickHook()) hook(force);
}

void StartTimer() { g_timer_start = MonotonicMs(); }

double ElapsedSeconds() { return static_cast<double>(MonotonicMs() - g_timer_start) / 1000.0; }

int64_t TimerDue(double seconds) {
  // Rounded half away from zero by hand: the program needs nothing else of libm.
  const double ms = seconds * 1000.0;
  return g_timer_start + static_cast<int64_t>(ms < 0 ? ms - 0.5 : ms + 0.5);
}

TimeOfDay LocalTimeOfDay() {
  int64_t ms = CurrentBackend().LocalTimeMs() % kMsPerDay;
  // The remainder of a negative time is negative: -1000 becomes 86399000 here, which gives
  // 23:59:59.
  if (ms < 0) ms += kMsPerDay;
  const int seconds = static_cast<int>(ms / 1000);
  return {seconds / 3600, seconds / 60 % 60, seconds % 60};
}

int64_t NextMinuteDue() {
  int64_t into = CurrentBackend().LocalTimeMs() % kMsPerMinute;
  if (into < 0) into += kMsPerMinute;
  // At 45000 ms into the minute the result is 15020 ms from now.
  return MonotonicMs() + (kMsPerMinute - into) + kMinuteSlackMs;
}
