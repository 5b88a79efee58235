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

namespace {

// The next unread message as NextUnread finds it, inside the limit while one holds.
int NextUnreadInReading(int current) {
  if (!LimitActive()) return NextUnread(current);
  const int count = RecordCount();
  for (int step = 1; step < count; ++step) {
    const int n = (current - 1 + step) % count + 1;
    if (!IsRead(n) && InLimit(n)) return n;
  }
  return -1;
}

int UnreadInReading(const AreaEntry& e) {
  if (!LimitActive()) return UnreadInArea(e);
  int unread = 0;
  for (int n = e.first; n < e.first + e.count; ++n) unread += !IsRead(n) && InLimit(n);
  return unread;
}

void MarkReadInReading(const AreaEntry& e) {
  if (!LimitActive()) return MarkRangeRead(e.first, e.count);
  for (int n = e.first; n < e.first + e.count; ++n)
    if (InLimit(n)) MarkRead(n);
}

}  // namespace

void GoToNextUnread() {
  const int n = NextUnreadInReading(g_pos.current);
  if (n < 1 || n > RecordCount()) {
    ShowInfo("No unread messages.");
    return;
  }
  g_pos.current = static_cast<uint16_t>(n);
  ShowMessage(0);
}

void CatchUpArea() {
  const AreaEntry* current = CurrentAreaEntry();
  // An area that the packet holds in several runs is caught up on in all of them.
  std::vector<const AreaEntry*> runs;
  int unread = 0;
  if (current) {
    for (const AreaEntry& e : Store().areaTable) {
      if (std::strcmp(e.name, current->name) != 0) continue;
      runs.push_back(&e);
      unread += UnreadInReading(e);
    }
  }
  if (unread > 0) {
    OpenWindow(15, 9, 66, 13, 0, Color(kWindowFrames), Color(kWindowTexts), "Catch up");
    Cputs("\r\n Mark all messages of this area as read (y/N)?");
    const bool yes = AskYesNo();
    CloseWindow();
    if (!yes) return;
    for (const AreaEntry* e : runs) MarkReadInReading(*e);
    // The status bar's count is gone before anything else is said.
    ShowMessage(g_pos.top);
  }
  GoToNextUnread();
}
