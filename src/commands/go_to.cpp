#include "commands/go_to.h"

#include <cstdio>
#include <cstring>

#include "commands/area_picker.h"
#include "config/colors.h"
#include "packet/read_marks.h"
#include "packet/store.h"
#include "tui/keyboard.h"
#include "tui/list.h"
#include "tui/screen.h"
#include "tui/text.h"
#include "tui/window.h"
#include "viewer/message_screen.h"
#include "viewer/session.h"

namespace {

// Where one of the two lists sits and where its spinner and counter go.
struct JumpList {
  int winLeft, winRight;
  const char* title;
  int gapLeft;        // three cells of the top frame cleared for the spinner
  const char* dashes; // frame characters leading the counter
  int counterEnd;     // column of the counter's last character
};

constexpr JumpList kAreaList{17, 65, "Go to area", 61, "\xc4\xc4\xc4", 63};
constexpr JumpList kMessageList{2, 79, "Go to message", 75, "\xc4\xc4\xc4\xc4", 77};

void OpenJumpList(ReaderSession& s, const JumpList& j) {
  OpenWindow(j.winLeft, 3, j.winRight, ScreenRows() - 2, 0, s.Color(kWindowFrames),
             s.Color(kWindowTexts), j.title);
}

// Runs the keys of a jump list; true when it was left with Enter. The window is closed.
bool RunJumpList(ReaderSession& s, const JumpList& j, ListClass& list, int total) {
  return RunListKeys(list, [&] {
           DrawListCounter(s, j.counterEnd, j.dashes, list.top + list.row + 1, total);
         }) == kKeyEnter;
}

// Shows record n from its first line; a number from a damaged index that names no record
// is not followed.
void JumpTo(ReaderSession& s, int n) {
  if (n < 1 || n > RecordCount(s.store)) return;
  s.pos.current = static_cast<uint16_t>(n);
  ShowMessage(s, 0);
}

}  // namespace

void GoToArea(ReaderSession& s) {
  const std::vector<AreaEntry>& table = s.store.areaTable;
  const int total = static_cast<int>(table.size());
  // Messages without an area belong to no run; with no runs at all there is nothing to list.
  if (total == 0) return;

  const int rows = ScreenRows();
  OpenJumpList(s, kAreaList);
  ListClass list(18, 4, 64, rows - 3, s.Color(kWindowHightexts), s.Color(kSelectionBars));
  const unsigned cur = s.pos.current;
  int current_row = -1;
  char row[64];
  AddRowsWithSpinner(s, list, kAreaList.gapLeft, 0, total - 1, [&](int i) {
    const AreaEntry& e = table[static_cast<size_t>(i)];
    std::snprintf(row, sizeof row, " %-41.40s%4u ", e.name, static_cast<unsigned>(e.count));
    // The unread count stands right before the message count, where names leave blanks.
    PutUnreadColumn(row, 42, UnreadInArea(s.store.marks, e));
    // Only the range counts: the last run holding the current message is its row.
    if (e.count > 0 && cur >= e.first && cur <= static_cast<unsigned>(e.first) + e.count - 1) {
      row[0] = '*';
      current_row = i;
    }
    return row;
  });
  if (current_row >= 0) list.SelectItem(current_row + 1);
  list.DrawList();

  if (!RunJumpList(s, kAreaList, list, total)) return;
  const int chosen = list.top + list.row;
  JumpTo(s, table[static_cast<size_t>(chosen)].first);
}

void GoToMessage(ReaderSession& s) {
  const int total = RecordCount(s.store);
  if (total == 0) return;

  const int rows = ScreenRows();
  OpenJumpList(s, kMessageList);
  ListClass list(3, 4, 78, rows - 3, s.Color(kWindowHightexts), s.Color(kSelectionBars));
  const int cur = s.pos.current;
  MessageHeader h;
  char row[128];
  AddRowsWithSpinner(s, list, kMessageList.gapLeft, 1, total, [&](int n) {
    ReadHeader(s.store, n, &h);
    DecodeHeaderFields(&h);
    std::snprintf(row, sizeof row, " (%.40s) %.35s -> %.35s", h.area, h.from, h.to);
    row[51] = '\0';  // so that ": " and the subject always start at the same columns
    std::strcat(row, ": ");
    PadRight(row, 53);
    std::snprintf(row + 53, sizeof row - 53, "%.70s", h.subject);
    row[76] = '\0';
    PadRight(row, 76);
    if (n == cur) row[0] = '*';
    return row;
  });
  // A current message past the listed rows has no row: the bar starts on the first one.
  if (cur >= 1 && cur <= list.count) list.SelectItem(cur);
  list.DrawList();

  if (!RunJumpList(s, kMessageList, list, total)) return;
  JumpTo(s, list.top + list.row + 1);
}
