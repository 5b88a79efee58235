#include "commands/unread.h"

#include "config/colors.h"
#include "packet/read_marks.h"
#include "packet/store.h"
#include "tui/console.h"
#include "tui/window.h"
#include "tui/yes_no.h"
#include "viewer/message_screen.h"

void GoToNextUnread() {
  const int n = NextUnread(g_pos.current);
  if (n < 1 || n > RecordCount()) {
    ShowInfo("No unread messages.");
    return;
  }
  g_pos.current = static_cast<uint16_t>(n);
  ShowMessage(0);
}

void CatchUpArea() {
  const AreaEntry* e = CurrentAreaEntry();
  if (e && UnreadInArea(*e) > 0) {
    OpenWindow(15, 9, 66, 13, 0, Color(kWindowFrames), Color(kWindowTexts), "Catch up");
    Cputs("\r\n Mark all messages of this area as read (y/N)?");
    const bool yes = AskYesNo();
    CloseWindow();
    if (!yes) return;
    MarkRangeRead(e->first, e->count);
    // The status bar's count is gone before anything else is said.
    ShowMessage(g_pos.top);
  }
  GoToNextUnread();
}
