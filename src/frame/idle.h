// The idle work of every key wait: the clock on the upper status bar, the alarm and the screen
// saver, with the interval timer they share.
#pragma once

#include <cstdint>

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

// Draws the clock when it is on and its minute changed (or force is set), and rings the alarm
// when its minute has come.
void ClockTick(bool force);
// The IdleHook: runs the clock, the alarm and the screen saver until a key is waiting. Every
// wait is one poll until the next thing due.
void IdleRoutine();
