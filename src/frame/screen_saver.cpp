#include "frame/screen_saver.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "frame/alarm.h"
#include "platform/current_backend.h"
#include "tui/clock.h"
#include "tui/keyboard.h"
#include "tui/leave.h"
#include "tui/screen.h"
#include "tui/window.h"

namespace {

constexpr int kNoticeLen = sizeof kScreenSaverNotice - 1;
static_assert(kNoticeLen == 31);
constexpr double kMoveSeconds = 5.0;
constexpr int kFirstColor = 9, kLastColor = 15;

struct Saver {
  int x = 1, y = 1;
  int color = kFirstColor;
  int windows = 0;       // windows open when it started; one opened above it is the alarm's
  bool resized = false;  // the terminal changed size while it ran
  bool redraw = false;   // a resize came while the alarm window was open
} g_saver;

// Every cell of the terminal black, character 0.
void Blackout() {
  CoverTerminal();
  std::memset(ScreenBufferData(), 0, static_cast<size_t>(ScreenCols()) * ScreenRows() * 2);
  ShowRange(0, ScreenCols() * ScreenRows() * 2);
}

// The notice, cut to the terminal's width should it be narrower than the notice.
int NoticeLen() { return ScreenCols() < kNoticeLen ? ScreenCols() : kNoticeLen; }

void PickPlace() {
  const int room = ScreenCols() - kNoticeLen;
  g_saver.x = room > 0 ? 1 + std::rand() % room : 1;
  g_saver.y = 1 + std::rand() % ScreenRows();
}

void DrawNotice() {
  PutTextN(g_saver.x, g_saver.y, kScreenSaverNotice, NoticeLen(), static_cast<uint8_t>(g_saver.color), 1);
}

// Erased to the black of the fill, so nothing of it is left on any terminal.
void EraseNotice() {
  static const char kZeros[kNoticeLen] = {};
  PutTextN(g_saver.x, g_saver.y, kZeros, NoticeLen(), 0, 1);
}

void DrawForNewSize() {
  g_saver.redraw = false;
  Blackout();
  PickPlace();
  DrawNotice();
}

// The saver takes resizes itself while it runs: the new terminal is covered at once.
void OnResize() {
  g_saver.resized = true;
  if (WindowDepth() > g_saver.windows)
    g_saver.redraw = true;  // the alarm window is up; it must give back black first
  else
    DrawForNewSize();
}

}  // namespace

void ScreenSaver(ReaderSession& s) {
  const ScreenImage saved = SaveScreenImage();
  const int shape = GetCursorShape();
  g_saver = Saver();
  g_saver.windows = WindowDepth();
  const KeyHook owner_resize = SetResizeHook(OnResize);

  SetCursorShape(0);
  Blackout();
  std::srand(static_cast<unsigned>(CurrentBackend().LocalTimeMs() / 1000));
  PickPlace();
  g_saver.color = kFirstColor + std::rand() % (kLastColor - kFirstColor + 1);
  DrawNotice();

  const bool clock = ClockDisplayOn();
  ClockOff();
  // The key that ends the saver is its own only once the terminal shows black: one that came
  // as the saver fell due, before that could be seen, goes to the command that was waiting.
  ScreenFlush();
  const bool typed_before = KeyWaiting();
  StartTimer();
  while (!typed_before && !KeyWaiting() && !LeavePending()) {
    ClockTick(false);  // with the clock off only the alarm is looked at
    if (g_saver.redraw && WindowDepth() == g_saver.windows) DrawForNewSize();
    if (ElapsedSeconds() >= kMoveSeconds) {
      EraseNotice();
      PickPlace();
      g_saver.color = g_saver.color == kLastColor ? kFirstColor : g_saver.color + 1;
      DrawNotice();
      StartTimer();
    }
    if (KeyWaiting()) break;
    int64_t due = TimerDue(kMoveSeconds);
    if (AlarmSet(s)) due = std::min(due, NextMinuteDue());  // it rings at its minute, saver or not
    WaitKeyUntil(due);
  }
  if (!typed_before && KeyWaiting()) ReadKeyDirect();  // the key only ends the saver

  SetResizeHook(owner_resize);
  RestoreScreenImage(saved);
  SetCursorShape(shape);
  // A screen that lays itself out again does so now; else it finds the resize still pending.
  if (g_saver.resized && owner_resize) owner_resize();
  if (clock) ClockOn();
  ClockTick(true);
}
