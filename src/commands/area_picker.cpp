/*
 * Builds the area pick list and the pieces other lists share: rows with flag columns, a busy
 * spinner, a counter on the bottom frame and the key loop. PickArea opens the window, fills a
 * ListClass, draws it and hands it to RunListKeys, which frees the items and closes the window.
 * Unread messages are summed once into a table keyed by upper-cased name, which the rows and the
 * counter then look up. The spinner character is kept between calls.
 */
#include "commands/area_picker.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "config/colors.h"
#include "packet/read_marks.h"
#include "packet/store.h"
#include "tui/keyboard.h"
#include "tui/list.h"
#include "tui/screen.h"
#include "tui/text.h"
#include "tui/window.h"
#include "viewer/session.h"

namespace {

struct FlagColumn {
  uint16_t bit;
  const char* label;  // the blanks of a clear flag are as wide as the label
};

// Array order is screen order. The labels are 50 characters in all, which with the 24-column name
// makes kAreaRowWidth; a wider or added label needs that constant raised, or BuildAreaRow writes
// past its buffer.
constexpr FlagColumn kFlagColumns[] = {
    {1, "Must "}, {2, "Net "},   {4, "Mail "},  {8, "Priv "},  {16, "NoRe "},  {32, "AFix "},
    {64, "NFix "}, {128, "Res "}, {256, "Fil "}, {512, "Mem "}, {1024, "R "}, {2048, "W "},
};

char g_spinner = '-';

}  // namespace

char NextSpinnerChar() {
  switch (g_spinner) {
    case '-': g_spinner = '\\'; break;
    case '\\': g_spinner = '|'; break;
    case '|': g_spinner = '/'; break;
    default: g_spinner = '-'; break;
  }
  return g_spinner;
}

UnreadByName UnreadByAreaName(ReaderSession& s) {
  UnreadByName table;
  std::string name;
  for (const AreaEntry& e : s.store.areaTable) {
    name = e.name;
    StrUpper437(name.data());
    // Entries whose names differ only in case share one sum, which starts at 0 for a new name.
    table[name] += UnreadInArea(s.store.marks, e);
  }
  return table;
}

int UnreadOfAreaInfo(ReaderSession& s, int n, const UnreadByName& unread) {
  std::string name = AreaInfoName(s.store, n);
  StrUpper437(name.data());
  auto it = unread.find(name);
  return it == unread.end() ? 0 : it->second;
}

void BuildAreaRow(ReaderSession& s, int n, bool current, char out[kAreaRowWidth + 1],
                  const UnreadByName* unread) {
  // The name is cut or padded to 23, so the flags start at index 24 for any name and out[0] is
  // free for the mark.
  std::snprintf(out, kAreaRowWidth + 1, " %-23.23s", AreaInfoName(s.store, n).c_str());
  if (current)
    out[0] = '*';
  else if (unread && UnreadOfAreaInfo(s, n, *unread) > 0)
    out[0] = '+';
  const uint16_t flags = AreaInfoFlags(s.store, n);
  size_t len = std::strlen(out);
  for (const FlagColumn& c : kFlagColumns) {
    const size_t w = std::strlen(c.label);
    if (flags & c.bit)
      std::memcpy(out + len, c.label, w);
    else
      std::memset(out + len, ' ', w);
    len += w;
  }
  out[len] = '\0';
}

void OpenAreaWindow(ReaderSession& s, const char* title) {
  OpenWindow(3, 3, 78, ScreenRows() - 2, 0, s.Color(kWindowFrames), s.Color(kWindowTexts), title);
}

void AddRowsWithSpinner(ReaderSession& s, ListClass& list, int gap_left, int first, int last,
                        const std::function<const char*(int)>& row_of) {
  const uint8_t frames = s.Color(kWindowFrames);
  PutText(gap_left, 3, "   ", frames, 1);
  const int64_t started = MonotonicMs();
  // A limit of 0 means no limit; otherwise rows beyond it are not even built.
  for (int i = first; i <= last && (list.limit == 0 || list.count < list.limit); ++i) {
    list.AddItem(row_of(i));
    if (i % 10 == 0) {
      PutCell(gap_left + 1, 3, static_cast<uint8_t>(NextSpinnerChar()), frames, 1);
      // A list that takes long to build shows the spinner turning, not only once it is built.
      if (MonotonicMs() - started >= 100) ScreenFlushIfDue();
    }
  }
  PutText(gap_left, 3, "\xc4\xc4\xc4", frames, 1);
}

void DrawListCounter(ReaderSession& s, int end_col, const char* dashes, int number, int total) {
  const std::string text = StringPrintf("%s %d/%d ", dashes, number, total);
  // The start column is counted back from the end: three dashes with 3/120 make 10 characters, so
  // for end_col 76 the text starts at 67.
  PutText(end_col + 1 - static_cast<int>(text.size()), ScreenRows() - 2, text.c_str(),
          s.Color(kWindowFrames), 1);
}

void DrawListCounterAndUnread(ReaderSession& s, int left_col, int end_col, const char* dashes,
                              int number, int total, int unread) {
  const std::string counter = StringPrintf("%s %d/%d ", dashes, number, total);
  const int counter_col = end_col + 1 - static_cast<int>(counter.size());
  const int y = ScreenRows() - 2;
  const uint8_t frames = s.Color(kWindowFrames);
  // The frame first, so that a shorter text leaves nothing of a longer one.
  for (int x = left_col; x < counter_col; ++x) PutCell(x, y, 0xC4, frames, 1);
  PutText(counter_col, y, counter.c_str(), frames, 1);
  if (unread <= 0) return;
  const std::string text = StringPrintf(" Unread: %d ", unread);
  const int x = counter_col - static_cast<int>(text.size());
  // Where the unread text would start left of left_col it is left out whole, and the plain frame
  // stays.
  if (x >= left_col) PutText(x, y, text.c_str(), frames, 1);
}

KeyCode RunListKeys(ListClass& list, const std::function<void()>& before_key,
                    const std::function<bool(KeyCode)>& other_key) {
  KeyCode key;
  for (bool done = false; !done;) {
    if (before_key) before_key();
    key = list.MouseKey(ReadKey());
    // Only character codes are upper-cased; the cast would cut a larger key code down to some
    // other key.
    if (key < 256) key = ToUpper437(static_cast<unsigned char>(key));
    if (key == kKeyEnter || key == kKeyEsc || key == 'Q') break;
    switch (key) {
      case kKeyHome: list.ListHome(); break;
      case kKeyUp: list.ListUp(); break;
      case kKeyPgUp: list.ListPageUp(); break;
      case kKeyEnd: list.ListEnd(); break;
      case kKeyDown: list.ListDown(); break;
      case kKeyPgDn: list.ListPageDown(); break;
      default:
        // Without other_key this stays false and the loop goes on.
        done = other_key && other_key(key);
        break;
    }
  }
  list.ClearItems();
  CloseWindow();
  return key;
}

int PickArea(ReaderSession& s, const char* title, const char* current_area) {
  const int n = AreaInfoCount(s.store);
  if (n == 0) return -2;
  // Stays -1 for a null or empty area name, so that no row gets the star.
  int current = -1;
  if (current_area && *current_area) current = FindAreaInfo(s.store, current_area);

  OpenAreaWindow(s, title);
  ListClass list(4, 4, 77, ScreenRows() - 3, s.Color(kWindowHightexts), s.Color(kSelectionBars));

  char row[kAreaRowWidth + 1];
  std::snprintf(row, sizeof row, "%s", " <manual select>");
  PadRight(row, kAreaRowWidth);
  list.AddItem(row);

  const UnreadByName unread = UnreadByAreaName(s);
  AddRowsWithSpinner(s, list, 74, 1, n, [&](int i) {
    BuildAreaRow(s, i, i == current, row, &unread);
    return row;
  });

  // The manual row comes first, so area 5 is the sixth row and is selected with 6.
  if (current > 0) list.SelectItem(current + 1);
  list.DrawList();

  // The manual row is number 0, so the counter shows the row's index.
  const KeyCode key = RunListKeys(list, [&] {
    const int i = list.top + list.row;
    DrawListCounterAndUnread(s, 5, 76, "\xc4\xc4\xc4", i, n,
                             i > 0 ? UnreadOfAreaInfo(s, i, unread) : 0);
  });
  // Top and row outlive the freed items. Their sum is the area number itself, as the manual row
  // takes index 0; Esc and Q both give -1.
  return key == kKeyEnter ? list.top + list.row : -1;
}
