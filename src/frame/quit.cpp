#include "frame/quit.h"

#include "commands/bookmarks.h"
#include "config/colors.h"
#include "frame/alarm_state.h"
#include "tui/console.h"
#include "tui/keyboard.h"
#include "tui/text.h"
#include "tui/window.h"

namespace {

// Only Y means yes; Enter and Esc mean no, every other key is ignored.
bool AskYes() {
  for (;;) {
    KeyCode key = ReadKey();
    if (key < 256) key = ToUpper437(static_cast<unsigned char>(key));
    if (key == 'Y') return true;
    if (key == 'N' || key == kKeyEnter || key == kKeyEsc) return false;
  }
}

// Bookmarks or an alarm that the user may have forgotten about.
bool SomethingToRemindOf() { return AnyBookmarkSet() || g_alarm.hour != 99 || g_alarm.minute != 99; }

}  // namespace

void QuitCommand(bool* quit) {
  *quit = true;
  if (!SomethingToRemindOf()) return;
  OpenWindow(15, 9, 66, 14, 0, Color(kWindowFrames), Color(kWindowTexts), "Reminder");
  Cputs("\r\n Bookmark(s) and/or alarm set, quit anyway (y/N)?\r\n (they are automatically saved)");
  bool yes = AskYes();
  CloseWindow();
  if (!yes) *quit = false;
}
