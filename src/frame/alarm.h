// The alarm time: its file Nobrak.ala and the Alt-A dialog that sets it.
#pragma once

#include <cstdint>

#include "viewer/session.h"

inline constexpr char kAlarmFile[] = "Nobrak.ala";
constexpr uint16_t kNoAlarm = 99;

// True when an alarm is set (neither hour nor minute is 99): the clock's mark and the dialog.
bool AlarmSet(ReaderSession& s);
// Sets s.alarm to 99:99, then reads it from Nobrak.ala; a file that is short or holds no valid
// time of day gives no alarm.
void LoadAlarm(ReaderSession& s);
// 99:99 deletes Nobrak.ala; anything else writes it (temporary name, rename); Fatal on failure.
void SaveAlarm(uint16_t hour, uint16_t minute);
// Reads "h:m" or "h.m" (one or two characters a side, each starting with a number, at most
// 23:59); false when the text is no valid time.
bool ParseAlarmTime(const char* text, uint16_t* hour, uint16_t* minute);
// Key Alt-A: asks for the alarm time; an empty answer resets it, Esc leaves it as it was.
void SetAlarmTime(ReaderSession& s);
