#include "commands/unread.h"

#include <cstring>
#include <vector>

#include "config/colors.h"
#include "packet/read_marks.h"
#include "packet/store.h"
#include "tui/console.h"
#include "tui/window.h"
#include "tui/yes_no.h"
#include "viewer/message_screen.h"
#include "viewer/session.h"

void GoToNextUnread(ReaderSession& s) {
  const int n = NextUnread(s.store.marks, s.pos.current);
  if (n < 1 || n > RecordCount(s.store)) {
    ShowInfo(s, "No unread messages.");
    return;
  }
  s.pos.current = static_cast<uint16_t>(n);
  ShowMessage(s, 0);
}

void CatchUpArea(ReaderSession& s) {
  const AreaEntry* current = CurrentAreaEntry(s);
  // An area that the packet holds in several runs is caught up on in all of them.
  std::vector<const AreaEntry*> runs;
  int unread = 0;
  if (current) {
    for (const AreaEntry& e : s.store.areaTable) {
      if (e.name != current->name) continue;
      runs.push_back(&e);
      unread += UnreadInArea(s.store.marks, e);
    }
  }
  if (unread > 0) {
    OpenWindow(15, 9, 66, 13, 0, s.Color(kWindowFrames), s.Color(kWindowTexts), "Catch up");
    Cputs("\r\n Mark all messages of this area as read (y/N)?");
    const bool yes = AskYesNo();
    CloseWindow();
    if (!yes) return;
    for (const AreaEntry* e : runs) MarkRangeRead(s.store.marks, e->first, e->count);
    // The status bar's count is gone before anything else is said.
    ShowMessage(s, s.pos.top);
  }
  GoToNextUnread(s);
}
