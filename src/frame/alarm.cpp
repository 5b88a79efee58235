/*
 * Keeps the alarm time in two places, the session's alarm and a four-byte file, with 99:99 in
 * memory and no file on disk both meaning that none is set. Loading accepts only a real time of
 * day, and the dialog parses what is typed before it changes either place.
 */
#include "frame/alarm.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "config/colors.h"
#include "platform/files.h"
#include "tui/clock.h"
#include "tui/console.h"
#include "tui/fatal.h"
#include "tui/line_editor.h"
#include "tui/window.h"
#include "viewer/message_screen.h"

namespace {

constexpr int kAlarmFileSize = 4;

// One side of "h:m": one or two characters that start with a decimal number.
bool ParseSide(const char* text, size_t len, uint16_t* value) {
  // Only the first character has to be a digit; the loop below stops at the first other one, so
  // "7x" gives 7. The range is left to the caller.
  if (len < 1 || len > 2 || text[0] < '0' || text[0] > '9') return false;
  unsigned v = 0;
  for (size_t i = 0; i < len && text[i] >= '0' && text[i] <= '9'; ++i) v = v * 10 + (text[i] - '0');
  *value = static_cast<uint16_t>(v);
  return true;
}

}  // namespace

bool AlarmSet(ReaderSession& s) { return s.alarm.hour != kNoAlarm && s.alarm.minute != kNoAlarm; }

void LoadAlarm(ReaderSession& s) {
  // Cleared first, so that each early return below leaves no alarm set.
  s.alarm = AlarmTime();
  FILE* f = OpenLocked(kAlarmFile, "rb");
  if (!f) return;
  uint8_t bytes[kAlarmFileSize];
  size_t n = std::fread(bytes, 1, sizeof bytes, f);
  std::fclose(f);
  if (n < sizeof bytes) return;
  // Each number is stored low byte first: the bytes 7, 0, 30, 0 mean 7:30.
  const uint16_t hour = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
  const uint16_t minute = static_cast<uint16_t>(bytes[2] | bytes[3] << 8);
  // A damaged file must not ring at a time that never comes or at every minute of an hour.
  if (hour > 23 || minute > 59) return;
  s.alarm.hour = hour;
  s.alarm.minute = minute;
}

void SaveAlarm(uint16_t hour, uint16_t minute) {
  if (hour == kNoAlarm && minute == kNoAlarm) {
    RemovePath(kAlarmFile);  // a missing file is no error
    return;
  }
  const uint8_t bytes[kAlarmFileSize] = {static_cast<uint8_t>(hour), static_cast<uint8_t>(hour >> 8),
                                         static_cast<uint8_t>(minute),
                                         static_cast<uint8_t>(minute >> 8)};
  if (!WriteFileAtomic(kAlarmFile, bytes, sizeof bytes))
    Fatal(kAlarmFile, " create error", 1, errno);
}

bool ParseAlarmTime(const char* text, uint16_t* hour, uint16_t* minute) {
  // A colon is looked for first and a dot only without one, so "7.5:30" splits at the colon and
  // fails for its three-character left side.
  const char* sep = std::strchr(text, ':');
  if (!sep) sep = std::strchr(text, '.');
  if (!sep) return false;
  uint16_t h, m;
  // Parsed into locals, so the caller's values stay untouched when the text is refused.
  if (!ParseSide(text, static_cast<size_t>(sep - text), &h) ||
      !ParseSide(sep + 1, std::strlen(sep + 1), &m) || h > 23 || m > 59)
    return false;
  *hour = h;
  *minute = m;
  return true;
}

void SetAlarmTime(ReaderSession& s) {
  OpenWindow(18, 11, 63, 16, 0, s.Color(kWindowFrames), s.Color(kWindowTexts), "Set alarm time");
  Cputs("\r\n");
  if (AlarmSet(s)) Cprintf(" Current alarm time: %02d:%02d\r\n", s.alarm.hour, s.alarm.minute);
  uint16_t hour = 0, minute = 0;
  for (;;) {
    Cputs(" Enter time (hh:mm) (Enter=reset): ");
    const std::optional<std::string> input =
        EditLine("", 5, WhereX(), WhereY(), s.Color(kWindowHightexts));
    Cputs("\r\n");
    if (!input || input->empty()) {
      CloseWindow();
      // Esc leaves before anything is changed; only an empty answer goes on to the reset.
      if (!input) return;
      s.alarm = AlarmTime();
      SaveAlarm(kNoAlarm, kNoAlarm);
      ClockTick(true);  // the alarm mark goes
      ShowInfo(s, "Alarm reset.");
      return;
    }
    if (ParseAlarmTime(input->c_str(), &hour, &minute)) break;
    Cputs(" Invalid time!\r\n");
  }
  // Reached only with a time that passed the parser, so SaveAlarm writes the file here and never
  // takes its delete branch.
  s.alarm.hour = hour;
  s.alarm.minute = minute;
  SaveAlarm(hour, minute);
  CloseWindow();
}
