#include "frame/idle.h"

#include <cstdio>
#include <vector>

#include "config/colors.h"
#include "config/config.h"
#include "frame/alarm.h"
#include "frame/screen_saver.h"
#include "tui/clock.h"
#include "tui/console.h"
#include "tui/keyboard.h"
#include "tui/leave.h"
#include "tui/screen.h"
#include "tui/text.h"
#include "tui/window.h"
#include "viewer/session.h"

namespace {

constexpr double kAlarmRepeatSeconds = 15.0;

bool g_ringing = false;

// Waits until a key is waiting or the monotonic deadline passes; false also when the program is
// ending (its guards run and every wait then ends at once).
bool WaitForKeyUntil(int64_t due) { return WaitKeyUntil(due) && !LeavePending(); }

// Three tones: 2000, 1000 and 2000 Hz, 50 ms each with 70 ms between them. A beep returns at
// once, so the series waits out each tone itself to keep its rhythm.
void BeepSeries() {
  Beep(2000, 50);
  PauseMs(50 + 70);
  Beep(1000, 50);
  PauseMs(50 + 70);
  Beep(2000, 50);
  PauseMs(50);
}

void RingAlarm(ReaderSession& s) {
  g_ringing = true;
  // Keys typed before the window showed (a redraw of the status bar can ring it in the middle
  // of type-ahead) are not answers to it: they wait for what comes after it.
  std::vector<KeyCode> ahead;
  while (!LeavePending() && KeyWaiting()) ahead.push_back(ReadKeyDirect());
  if (ClockDisplayOn()) PutText(9, 1, " ", s.Color(kUpperStatusBar), 1);
  OpenWindow(28, 11, 53, 16, 0, s.Color(kWindowFrames), s.Color(kWindowTexts), "Alarm");
  Cprintf("\r\n The time is %02d:%02d!\r\n", s.alarm.hour, s.alarm.minute);
  Cputs(" Press A to continue...");
  SaveAlarm(kNoAlarm, kNoAlarm);
  StartTimer();
  for (;;) {
    BeepSeries();
    // Until a key comes or 15 seconds have passed since the last series began its wait.
    while (!KeyWaiting() && !LeavePending() && MonotonicMs() < TimerDue(kAlarmRepeatSeconds))
      WaitForKeyUntil(TimerDue(kAlarmRepeatSeconds));
    if (LeavePending()) break;
    KeyCode key = 0;
    if (KeyWaiting()) {
      key = ReadKeyDirect();
      if (key < 256) key = ToUpper437(static_cast<unsigned char>(key));
    }
    StartTimer();
    if (key == 'A') break;
  }
  CloseWindow();
  s.alarm = AlarmTime();
  g_ringing = false;
  if (!ahead.empty()) UnreadKeys(ahead.data(), static_cast<int>(ahead.size()));
}

}  // namespace

void IdleClockTick(ReaderSession& s, bool force) {
  const TimeOfDay now = LocalTimeOfDay();
  if (ClockDisplayOn() && (force || now.minute != ClockLastMinute())) {
    std::string text = StringPrintf("%02d:%02d  ", now.hour, now.minute);
    if (AlarmSet(s)) text[6] = '*';
    PutText(3, 1, text.c_str(), s.Color(kUpperStatusBar), 1);
    SetClockLastMinute(now.minute);
  }
  // The alarm window waits for keys itself: a tick from inside it must not ring again.
  if (!g_ringing && s.alarm.hour == now.hour && s.alarm.minute == now.minute) RingAlarm(s);
}

void InstallIdleWork(ReaderSession& s) {
  // Every screen that draws the upper status bar ticks the clock through the clock's hook.
  SetClockTickHook([&s](bool force) { IdleClockTick(s, force); });
  SetIdleHook([&s] { IdleRoutine(s); });
}

void IdleRoutine(ReaderSession& s) {
  if (KeyWaiting() || LeavePending()) return;
  const int delay = s.config.screenSaverMinutes;
  for (;;) {
    StartTimer();
    for (;;) {
      ClockTick(false);
      if (KeyWaiting() || LeavePending()) return;
      // With the clock off, no alarm and no saver there is nothing to wake up for.
      int64_t due = ClockDisplayOn() || AlarmSet(s) ? NextMinuteDue() : -1;
      if (delay != 0) {
        // Read again each time: the alarm window restarts the timer, as a key would.
        const int64_t saver = TimerDue(delay * 60.0);
        if (MonotonicMs() >= saver) break;
        if (due < 0 || saver < due) due = saver;
      }
      if (WaitForKeyUntil(due) || LeavePending()) return;
    }
    ScreenSaver(s);
    // The key that ended the saver is gone: the caller still waits for a fresh one.
    if (KeyWaiting() || LeavePending()) return;
  }
}
