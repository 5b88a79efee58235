#include "commands/limit.h"

#include <cstdio>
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
#include "tui/yes_no.h"
#include "viewer/message_screen.h"

namespace {

void Show(int n) {
  if (n < 1 || n > RecordCount()) return;
  g_pos.current = static_cast<uint16_t>(n);
  ShowMessage(0);
}

// The area runs that hold a message of the limit, each by the first such message.
int FirstOfRun(const AreaEntry& e) { return FirstInLimit(e.first, e.count); }

}  // namespace

void LimitReading() {
  OpenWindow(10, 11, 71, 16, 0, Color(kWindowFrames), Color(kWindowTexts), "Limit");
  Cputs("\r\n Limit to Header, Text or Both (h/t/B)? ");
  const KeyCode key = ReadAnswerKey("HTB\r\x1b");
  if (key == kKeyEsc) {
    CloseWindow();
    return;
  }
  const char letter = key == kKeyEnter ? 'B' : static_cast<char>(key);
  Cprintf(" %c\r\n", letter);
  const int scope = letter == 'H' ? kScopeHeader : letter == 'T' ? kScopeText : kScopeText | kScopeHeader;
  Cputs(" Enter text to limit to (empty ends it): ");
  char text[kSearchTextMax + 1] = {};
  EditLine(text, kSearchTextMax, WhereX(), WhereY(), Color(kWindowHightexts));
  CloseWindow();
  if (InputCancelled) return;
  if (text[0] == '\0') {
    if (!LimitActive()) return;
    ClearLimit();
    ShowMessage(g_pos.top);
    ShowInfo("Limit ended.");
    return;
  }
  std::vector<uint8_t> matches;
  const bool done = MatchingRecords(text, scope, &matches);
  LoadMessageText(g_pos.current);
  int first = -1;
  const int count = RecordCount();
  for (int i = 0; i < count && done; ++i) {
    const int n = (g_pos.current - 1 + i) % count + 1;
    if (matches[static_cast<size_t>(n)]) {
      first = n;
      break;
    }
  }
  if (first < 0) {
    ShowMessage(g_pos.top);
    if (done) ShowInfo("No message matches.");
    return;
  }
  SetLimit(text, std::move(matches));
  if (first == g_pos.current)
    ShowMessage(g_pos.top);
  else
    Show(first);
}

void NextMessageInLimit() {
  const AreaEntry* before = CurrentAreaEntry();
  const int n = NextInLimit(g_pos.current, RecordCount());
  if (n < 0) return;
  Show(n);
  if (CurrentAreaEntry() != before) ShowInfo("Next area");
}

void PreviousMessageInLimit() {
  const int n = PreviousInLimit(g_pos.current, RecordCount());
  if (n >= 0) Show(n);
}

void NextAreaInLimit() {
  const auto& areas = Store().areaTable;
  const int size = static_cast<int>(areas.size());
  if (size == 0) return;
  const int i = CurrentAreaIndex();
  for (int step = 1; step <= size; ++step) {
    const int j = ((i < 0 ? -1 : i) + step) % size;
    if (j == i) break;
    const int n = FirstOfRun(areas[static_cast<size_t>(j)]);
    if (n > 0) {
      Show(n);
      return;
    }
  }
}

void PreviousAreaInLimit() {
  const auto& areas = Store().areaTable;
  const int size = static_cast<int>(areas.size());
  if (size == 0) return;
  const int i = CurrentAreaIndex();
  if (i >= 0) {
    const int first = FirstOfRun(areas[static_cast<size_t>(i)]);
    if (first > 0 && first != g_pos.current) {
      Show(first);
      return;
    }
  }
  for (int step = 1; step <= size; ++step) {
    const int j = (((i < 0 ? 0 : i) - step) % size + size) % size;
    if (j == i) break;
    const int n = FirstOfRun(areas[static_cast<size_t>(j)]);
    if (n > 0) {
      Show(n);
      return;
    }
  }
}

int FindNextPersonalInLimit(int current) {
  const int count = RecordCount();
  for (int step = 1; step < count; ++step) {
    const int n = (current - 1 + step) % count + 1;
    if (!InLimit(n)) continue;
    ScreenFlushIfDue();
    IndexRecord r;
    if (!ReadIndexRecord(n, &r)) continue;
    DecodeHeaderFields(&r.header);
    if (CompareNoCase(r.header.from, g_config.userName) == 0 ||
        CompareNoCase(r.header.to, g_config.userName) == 0)
      return n;
  }
  return -1;
}
