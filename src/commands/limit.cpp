/*
 * Asks for a text, collects the records that match it and keeps them in the session's limit, which
 * the move functions then search for their next stop. A move that finds a record sets the current
 * position and draws the message from its first line; one that finds none leaves the screen alone.
 * Area moves look for the first match of a run and pass over runs without one. The personal search
 * only returns a number and leaves the move to its caller.
 */
#include "commands/limit.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "commands/text_search.h"
#include "config/colors.h"
#include "config/config.h"
#include "packet/limit.h"
#include "packet/message_text.h"
#include "packet/store.h"
#include "tui/console.h"
#include "tui/keyboard.h"
#include "tui/line_editor.h"
#include "tui/screen.h"
#include "tui/text.h"
#include "tui/window.h"
#include "viewer/message_screen.h"
#include "viewer/session.h"

namespace {

void Show(ReaderSession& s, int n) {
  if (n < 1 || n > RecordCount(s.store)) return;
  s.pos.current = static_cast<uint16_t>(n);
  ShowMessage(s, 0);
}

// The area runs that hold a message of the limit, each by the first such message.
int FirstOfRun(ReaderSession& s, const AreaEntry& e) { return FirstInLimit(s.limit, e.first, e.count); }

}  // namespace

void LimitReading(ReaderSession& s) {
  OpenWindow(10, 11, 71, 16, 0, s.Color(kWindowFrames), s.Color(kWindowTexts), "Limit");
  const std::optional<int> scope = AskScope("\r\n Limit to Header, Text or Both (h/t/B)? ");
  if (!scope) {
    CloseWindow();
    return;
  }
  Cputs(" Enter text to limit to (empty ends it): ");
  const std::optional<std::string> text =
      EditLine("", kSearchTextMax, WhereX(), WhereY(), s.Color(kWindowHightexts));
  CloseWindow();
  // No value means the entry was cancelled and an active limit stays; an empty text is an answer
  // and ends it.
  if (!text) return;
  if (text->empty()) {
    if (!s.limit.active) return;
    ClearLimit(s.limit);
    ShowMessage(s, s.pos.top);
    ShowInfo(s, "Limit ended.");
    return;
  }
  std::vector<uint8_t> matches;
  const MessageHeader shown = s.store.header;
  // When this returns false the loop below does not run, so the message is restored without a
  // notice and an earlier limit still holds.
  const bool done = MatchingRecords(s, text->c_str(), *scope, &matches);
  int first = -1;
  const int count = RecordCount(s.store);
  for (int i = 0; i < count && done; ++i) {
    // Starts at the current record and wraps: from 5 of 6 the order is 5, 6, 1, 2, 3, 4.
    const int n = (s.pos.current - 1 + i) % count + 1;
    if (matches[static_cast<size_t>(n)]) {
      first = n;
      break;
    }
  }
  if (first < 0) {
    // The walk may have loaded other messages: the one on screen is loaded again as it shows
    // (its header says "read" as it did). The screen is as it was once the window is gone.
    LoadMessageText(s.store, s.pos.current);
    s.store.header = shown;
    if (done) ShowInfo(s, "No message matches.");
    return;
  }
  SetLimit(s.limit, *text, std::move(matches));
  // A current message that matches keeps its scroll position.
  if (first == s.pos.current)
    ShowMessage(s, s.pos.top);
  else
    Show(s, first);
}

void NextMessageInLimit(ReaderSession& s) {
  const AreaEntry* before = CurrentAreaEntry(s);
  const int n = NextInLimit(s.limit, s.pos.current, RecordCount(s.store));
  if (n < 0) return;
  Show(s, n);
  if (CurrentAreaEntry(s) != before) ShowInfo(s, "Next area");
}

void PreviousMessageInLimit(ReaderSession& s) {
  const int n = PreviousInLimit(s.limit, s.pos.current, RecordCount(s.store));
  if (n >= 0) Show(s, n);
}

void NextAreaInLimit(ReaderSession& s) {
  const auto& areas = s.store.areaTable;
  const int size = static_cast<int>(areas.size());
  if (size == 0) return;
  const int i = CurrentAreaIndex(s);
  for (int step = 1; step <= size; ++step) {
    // Without a current run the count starts at -1, so step 1 tries run 0 and every run gets its
    // turn.
    const int j = ((i < 0 ? -1 : i) + step) % size;
    if (j == i) break;
    const int n = FirstOfRun(s, areas[static_cast<size_t>(j)]);
    if (n > 0) {
      Show(s, n);
      return;
    }
  }
}

void PreviousAreaInLimit(ReaderSession& s) {
  const auto& areas = s.store.areaTable;
  const int size = static_cast<int>(areas.size());
  if (size == 0) return;
  const int i = CurrentAreaIndex(s);
  // Goes back to the first match of the current run before leaving that run.
  if (i >= 0) {
    const int first = FirstOfRun(s, areas[static_cast<size_t>(i)]);
    if (first > 0 && first != s.pos.current) {
      Show(s, first);
      return;
    }
  }
  for (int step = 1; step <= size; ++step) {
    // The remainder can be negative, so size is added: from run 0 of 3, step 1 gives -1, then 2.
    const int j = (((i < 0 ? 0 : i) - step) % size + size) % size;
    if (j == i) break;
    const int n = FirstOfRun(s, areas[static_cast<size_t>(j)]);
    if (n > 0) {
      Show(s, n);
      return;
    }
  }
}

int FindNextPersonalInLimit(ReaderSession& s, int current) {
  const int count = RecordCount(s.store);
  // Steps stop short of count, so current itself is not tried.
  for (int step = 1; step < count; ++step) {
    const int n = (current - 1 + step) % count + 1;
    if (!InLimit(s.limit, n)) continue;
    ScreenFlushIfDue();
    IndexRecord r;
    if (!ReadIndexRecord(s.store, n, &r)) continue;
    DecodeHeaderFields(&r.header);
    if (CompareNoCase(r.header.from, s.config.userName) == 0 ||
        CompareNoCase(r.header.to, s.config.userName) == 0)
      return n;
  }
  return -1;
}
