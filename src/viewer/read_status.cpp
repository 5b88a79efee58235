#include "viewer/read_status.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "config/colors.h"
#include "packet/read_marks.h"
#include "packet/store.h"
#include "tui/screen.h"
#include "viewer/session.h"

void TakeShownMessage(ReaderSession& s, int current) {
  if (MarkShown(s.store.marks, current)) s.store.header.status |= kStatusRead;
}

void DrawUnreadCounter(ReaderSession& s, const AreaEntry* run, int row, int counters_col,
                       int name_end) {
  if (!run) return;
  const int unread = UnreadInArea(s.store.marks, *run);
  if (unread <= 0) return;
  // With a leading blank: a long system name that reaches this far stays apart from it.
  char text[32];
  std::snprintf(text, sizeof text, " Unread: %d", unread);
  const int len = static_cast<int>(std::strlen(text));
  // Where three blanks before the counters would cover the end of the system name, the count
  // moves up to them, down to one blank.
  const int x = std::min(counters_col - 1 - len, std::max(counters_col - 3 - len, name_end + 1));
  if (x >= 1) PutText(x, row, text, s.Color(kLowerStatusBar), 1);
}
