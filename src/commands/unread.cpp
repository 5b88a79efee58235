#include "commands/unread.h"

#include <cstring>
#include <vector>

#include "config/colors.h"
#include "packet/limit.h"
#include "packet/read_marks.h"
#include "packet/store.h"
#include "tui/console.h"
#include "tui/window.h"
#include "tui/yes_no.h"
#include "viewer/message_screen.h"
#include "viewer/session.h"

namespace {

// The next unread message as NextUnread finds it, inside the limit while one holds.
int NextUnreadInReading(ReaderSession& s, int current) {
  if (!s.limit.active) return NextUnread(s.store.marks, current);
  const int count = RecordCount(s.store);
  for (int step = 1; step < count; ++step) {
    const int n = (current - 1 + step) % count + 1;
    if (!IsRead(s.store.marks, n) && InLimit(s.limit, n)) return n;
  }
  return -1;
}

int UnreadInReading(ReaderSession& s, const AreaEntry& e) {
  if (!s.limit.active) return UnreadInArea(s.store.marks, e);
  int unread = 0;
  for (int n = e.first; n < e.first + e.count; ++n)
    unread += !IsRead(s.store.marks, n) && InLimit(s.limit, n);
  return unread;
}

void MarkReadInReading(ReaderSession& s, const AreaEntry& e) {
  if (!s.limit.active) return MarkRangeRead(s.store.marks, e.first, e.count);
  for (int n = e.first; n < e.first + e.count; ++n)
    if (InLimit(s.limit, n)) MarkRead(s.store.marks, n);
}

}  // namespace

void GoToNextUnread(ReaderSession& s) {
  const int n = NextUnreadInReading(s, s.pos.current);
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
      unread += UnreadInReading(s, e);
    }
  }
  if (unread > 0) {
    OpenWindow(15, 9, 66, 13, 0, s.Color(kWindowFrames), s.Color(kWindowTexts), "Catch up");
    Cputs("\r\n Mark all messages of this area as read (y/N)?");
    const bool yes = AskYesNo();
    CloseWindow();
    if (!yes) return;
    for (const AreaEntry* e : runs) MarkReadInReading(s, *e);
    // The status bar's count is gone before anything else is said.
    ShowMessage(s, s.pos.top);
  }
  GoToNextUnread(s);
}
