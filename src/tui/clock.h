// The clock on the upper status bar: whether it is shown and the minute it last drew.
#pragma once

// Shows the clock from the next idle tick on (and forces that draw).
void ClockOn();
// Stops drawing the clock, e.g. before an error text that it would cover.
void ClockOff();
// True while the clock is shown.
bool ClockDisplayOn();
// The minute last drawn, 99 when none (the next tick then draws).
int ClockLastMinute();
void SetClockLastMinute(int minute);
