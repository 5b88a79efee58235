// The clock on the upper status bar (whether it is shown, the minute it last drew, its tick)
// and the interval timer and time of day that the idle work runs on.
#pragma once

#include <cstdint>
#include <functional>

// Shows the clock from the next idle tick on (and forces that draw).
void ClockOn();
// Stops drawing the clock, e.g. before an error text that it would cover.
void ClockOff();
// True while the clock is shown.
bool ClockDisplayOn();
// The minute last drawn, 99 when none (the next tick then draws).
int ClockLastMinute();
void SetClockLastMinute(int minute);

// One tick of the clock: draws it when its minute changed (or force is set) and rings the
// alarm at its minute. The idle work installs what it does as the clock's ClockTickHook
// (returning the one before); without it a tick does nothing.
using ClockTickHook = std::function<void(bool force)>;
ClockTickHook SetClockTickHook(ClockTickHook hook);
void ClockTick(bool force);

// The interval timer: StartTimer remembers now; ElapsedSeconds is the time since, which keeps
// growing across midnight (it runs on the monotonic clock).
void StartTimer();
double ElapsedSeconds();
// The monotonic time (ms) at which ElapsedSeconds reaches seconds.
int64_t TimerDue(double seconds);

// The local time of day.
struct TimeOfDay {
  int hour, minute, second;
};
TimeOfDay LocalTimeOfDay();
// The monotonic time (ms) just after the local minute next changes.
int64_t NextMinuteDue();
