#include "commands/go_to.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commands/area_picker.h"
#include "commands/message_order.h"
#include "commands/tags.h"
#include "config/colors.h"
#include "packet/limit.h"
#include "packet/read_marks.h"
#include "packet/store.h"
#include "packet/tags.h"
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
    std::snprintf(row, sizeof row, " %-41.40s%4u ", e.name.c_str(),
                  static_cast<unsigned>(e.count));
    if (UnreadInArea(s.store.marks, e) > 0) row[0] = '+';
    // Only the range counts: the last run holding the current message is its row.
    if (e.count > 0 && cur >= e.first && cur <= static_cast<unsigned>(e.first) + e.count - 1) {
      row[0] = '*';
      current_row = i;
    }
    return row;
  });
  if (current_row >= 0) list.SelectItem(current_row + 1);
  list.DrawList();

  const bool chosen_one = RunListKeys(list, [&] {
    const int i = list.top + list.row;
    DrawListCounterAndUnread(s, kAreaList.winLeft + 2, kAreaList.counterEnd, kAreaList.dashes, i + 1,
                             total, UnreadInArea(s.store.marks, table[static_cast<size_t>(i)]));
  }) == kKeyEnter;
  if (!chosen_one) return;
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
  // The row's record in the order of the sitting; packet order needs no table. While a limit
  // holds, the rows are its messages only, in that order.
  const std::vector<int>* order = nullptr;
  std::vector<int> limited;
  int rows_shown = total;
  auto record_at = [&](int i) {
    return order ? (*order)[static_cast<size_t>(i)] : i + 1;
  };
  auto position_of = [&](int n) {
    if (!order) return n - 1;
    auto it = std::find(order->begin(), order->end(), n);
    return it == order->end() ? -1 : static_cast<int>(it - order->begin());
  };
  auto take_order = [&] {
    order = CurrentMessageOrder(s) == MessageOrder::kPacket ? nullptr
                                                           : &MessagesInCurrentOrder(s, total);
    if (s.limit.active) {
      limited.clear();
      for (int i = 0; i < total; ++i)
        if (const int n = order ? (*order)[static_cast<size_t>(i)] : i + 1; InLimit(s.limit, n))
          limited.push_back(n);
      order = &limited;
    }
    rows_shown = order ? static_cast<int>(order->size()) : total;
  };
  // Each row is made when it is drawn: a packet of any size costs no memory per row.
  MessageHeader h;  // of the row being made
  auto row_of = [&](int i) {
    const int n = record_at(i);
    ReadHeader(s.store, n, &h);
    DecodeHeaderFields(&h);
    char row[128];
    std::snprintf(row, sizeof row, " (%.40s) %.35s -> %.35s", h.area.c_str(), h.from.c_str(),
                  h.to.c_str());
    row[51] = '\0';  // so that ": " and the subject always start at the same columns
    std::strcat(row, ": ");
    PadRight(row, 53);
    std::snprintf(row + 53, sizeof row - 53, "%.70s", h.subject.c_str());
    row[76] = '\0';
    PadRight(row, 76);
    if (!IsRead(s.store.marks, n)) row[0] = '+';
    row[0] = MessageRowMark(n == cur, IsTagged(s.tags, n), row[0]);
    return std::string(row);
  };
  // The spinner turns while an order is made.
  PutText(kMessageList.gapLeft, 3, "   ", s.Color(kWindowFrames), 1);
  PutCell(kMessageList.gapLeft + 1, 3, static_cast<uint8_t>(NextSpinnerChar()),
          s.Color(kWindowFrames), 1);
  ScreenFlushIfDue();
  take_order();
  PutText(kMessageList.gapLeft, 3, "\xc4\xc4\xc4", s.Color(kWindowFrames), 1);
  // A limit is only set where a message matches; a list of no rows has nothing to show.
  if (rows_shown == 0) {
    CloseWindow();
    return;
  }
  list.SetRowSource(rows_shown, row_of);
  const int at = position_of(cur);
  if (at >= 0) list.SelectItem(at + 1);
  list.DrawList();

  auto draw_frame = [&] {
    DrawListCounter(s, kMessageList.counterEnd, kMessageList.dashes, list.top + list.row + 1,
                    rows_shown);
    const std::string name = StringPrintf(" %s ", MessageOrderName(CurrentMessageOrder(s)));
    // The frame under a longer name before it is drawn again first.
    for (int x = kMessageList.winLeft + 1; x < kMessageList.winLeft + 17; ++x)
      PutCell(x, rows - 2, 0xC4, s.Color(kWindowFrames), 1);
    PutText(kMessageList.winLeft + 2, rows - 2, name.c_str(), s.Color(kWindowFrames), 1);
  };
  // S: the next order, with the bar on the same message.
  auto next_order = [&](KeyCode key) {
    if (key != 'S') return;
    const int under_bar = record_at(list.top + list.row);
    CurrentMessageOrder(s) = NextMessageOrder(CurrentMessageOrder(s));
    PutCell(kMessageList.gapLeft + 1, 3, static_cast<uint8_t>(NextSpinnerChar()),
            s.Color(kWindowFrames), 1);
    ScreenFlushIfDue();
    take_order();
    PutCell(kMessageList.gapLeft + 1, 3, 0xC4, s.Color(kWindowFrames), 1);
    list.SetRowSource(rows_shown, row_of);
    const int p = position_of(under_bar);
    list.SelectItem(p >= 0 ? p + 1 : 1);
    list.DrawList();
  };
  int chosen = 0;
  const KeyCode key = RunListKeys(list, draw_frame, [&](KeyCode k) {
    next_order(k);
    return false;
  });
  if (key == kKeyEnter) chosen = record_at(list.top + list.row);
  if (chosen == 0) return;
  JumpTo(s, chosen);
}
