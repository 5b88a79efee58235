/*
 * Defines the one shared alarm time, started by its member defaults.
 */
#include "frame/alarm_state.h"

AlarmTime g_alarm;
