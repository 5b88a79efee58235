// The alarm time of the run: hour and minute, 99 for none.
#pragma once

#include <cstdint>

struct AlarmTime {
  uint16_t hour = 99, minute = 99;
};

// The process-wide alarm time; 99:99 when no alarm is set.
extern AlarmTime g_alarm;
