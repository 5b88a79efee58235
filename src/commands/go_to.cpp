#include "commands/go_to.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "commands/area_picker.h"
#include "commands/tags.h"
#include "config/colors.h"
#include "packet/limit.h"
#include "packet/read_marks.h"
#include "packet/tags.h"
#include "packet/store.h"
#include "tui/keyboard.h"
#include "tui/list.h"
#include "tui/screen.h"
#include "tui/text.h"
#include "tui/window.h"
#include "viewer/message_screen.h"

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

void OpenJumpList(const JumpList& j) {
  OpenWindow(j.winLeft, 3, j.winRight, ScreenRows() - 2, 0, Color(kWindowFrames),
             Color(kWindowTexts), j.title);
}

// Runs the keys of a jump list; true when it was left with Enter. The window is closed.
bool RunJumpList(const JumpList& j, ListClass& list, int total) {
  return RunListKeys(list, [&] {
           DrawListCounter(j.counterEnd, j.dashes, list.top + list.row + 1, total);
         }) == kKeyEnter;
}

// Shows record n from its first line; a number from a damaged index that names no record
// is not followed.
void JumpTo(int n) {
  if (n < 1 || n > RecordCount()) return;
  g_pos.current = static_cast<uint16_t>(n);
  ShowMessage(0);
}

}  // namespace

void GoToArea() {
  const std::vector<AreaEntry>& table = Store().areaTable;
  const int total = static_cast<int>(table.size());
  // Messages without an area belong to no run; with no runs at all there is nothing to list.
  if (total == 0) return;

  const int rows = ScreenRows();
  OpenJumpList(kAreaList);
  ListClass list(18, 4, 64, rows - 3, Color(kWindowHightexts), Color(kSelectionBars));
  const unsigned cur = g_pos.current;
  int current_row = -1;
  char row[64];
  AddRowsWithSpinner(list, kAreaList.gapLeft, 0, total - 1, [&](int i) {
    const AreaEntry& e = table[static_cast<size_t>(i)];
    std::snprintf(row, sizeof row, " %-41.40s%4u ", e.name, static_cast<unsigned>(e.count));
    // The unread count stands right before the message count, where names leave blanks.
    PutUnreadColumn(row, 42, UnreadInArea(e));
    // Only the range counts: the last run holding the current message is its row.
    if (e.count > 0 && cur >= e.first && cur <= static_cast<unsigned>(e.first) + e.count - 1) {
      row[0] = '*';
      current_row = i;
    }
    return row;
  });
  if (current_row >= 0) list.SelectItem(current_row + 1);
  list.DrawList();

  if (!RunJumpList(kAreaList, list, total)) return;
  const int chosen = list.top + list.row;
  JumpTo(table[static_cast<size_t>(chosen)].first);
}

void GoToMessage() {
  const int total = RecordCount();
  if (total == 0) return;
  // Row i lists record records[i]: every record, or those in the limit while one holds.
  std::vector<int> records;
  for (int n = 1; n <= total; ++n)
    if (InLimit(n)) records.push_back(n);
  const int shown = static_cast<int>(records.size());
  if (shown == 0) return;

  const int rows = ScreenRows();
  OpenJumpList(kMessageList);
  ListClass list(3, 4, 78, rows - 3, Color(kWindowHightexts), Color(kSelectionBars));
  const int cur = g_pos.current;
  int current_row = -1;
  MessageHeader h;
  char row[128];
  AddRowsWithSpinner(list, kMessageList.gapLeft, 1, shown, [&](int i) {
    const int n = records[static_cast<size_t>(i - 1)];
    ReadHeader(n, &h);
    DecodeHeaderFields(&h);
    std::snprintf(row, sizeof row, " (%.40s) %.35s -> %.35s", h.area, h.from, h.to);
    row[51] = '\0';  // so that ": " and the subject always start at the same columns
    std::strcat(row, ": ");
    PadRight(row, 53);
    std::snprintf(row + 53, sizeof row - 53, "%.70s", h.subject);
    row[76] = '\0';
    PadRight(row, 76);
    row[0] = MessageRowMark(n == cur, IsTagged(n), row[0]);
    if (n == cur) current_row = i;
    return row;
  });
  // A current message past the listed rows has no row: the bar starts on the first one.
  if (current_row >= 1 && current_row <= list.count) list.SelectItem(current_row);
  list.DrawList();

  if (!RunJumpList(kMessageList, list, shown)) return;
  JumpTo(records[static_cast<size_t>(list.top + list.row)]);
}
