#include "commands/area_picker.h"

#include <cstdio>
#include <cstring>

#include "config/colors.h"
#include "packet/store.h"
#include "tui/keyboard.h"
#include "tui/list.h"
#include "tui/screen.h"
#include "tui/text.h"
#include "tui/window.h"

namespace {

struct FlagColumn {
  uint16_t bit;
  const char* label;  // the blanks of a clear flag are as wide as the label
};

constexpr FlagColumn kFlagColumns[] = {
    {1, "Must "}, {2, "Net "},   {4, "Mail "},  {8, "Priv "},  {16, "NoRe "},  {32, "AFix "},
    {64, "NFix "}, {128, "Res "}, {256, "Fil "}, {512, "Mem "}, {1024, "R "}, {2048, "W "},
};

char g_spinner = '-';

// Shows the counter so that its last character stands in column 76 of the bottom frame.
void DrawCounter(int index, int total) {
  char text[48];
  std::snprintf(text, sizeof text, "\xc4\xc4\xc4 %d/%d ", index, total);
  PutText(77 - static_cast<int>(std::strlen(text)), ScreenRows() - 2, text, Color(kWindowFrames), 1);
}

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

void BuildAreaRow(int n, bool current, char out[kAreaRowWidth + 1]) {
  char name[41];
  AreaInfoName(n, name);
  name[40] = '\0';
  std::snprintf(out, kAreaRowWidth + 1, " %-23.23s", name);
  if (current) out[0] = '*';
  const uint16_t flags = AreaInfoFlags(n);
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

int PickArea(const char* title, const char* current_area) {
  const int n = AreaInfoCount();
  if (n == 0) return -2;
  int current = -1;
  if (current_area && *current_area) current = FindAreaInfo(current_area);

  const int rows = ScreenRows();
  const uint8_t frames = Color(kWindowFrames);
  OpenWindow(3, 3, 78, rows - 2, 0, frames, Color(kWindowTexts), title);
  ListClass list(4, 4, 77, rows - 3, Color(kWindowHightexts), Color(kSelectionBars));

  char row[kAreaRowWidth + 1];
  std::snprintf(row, sizeof row, "%s", " <manual select>");
  PadRight(row, kAreaRowWidth);
  list.AddItem(row);

  PutText(74, 3, "   ", frames, 1);
  // Areas past the list's capacity are not listed (the counter still tells their number).
  for (int i = 1; i <= n && list.count < kMaxListItems; ++i) {
    BuildAreaRow(i, i == current, row);
    list.AddItem(row);
    if (i % 10 == 0) PutCell(75, 3, static_cast<uint8_t>(NextSpinnerChar()), frames, 1);
  }
  PutText(74, 3, "\xc4\xc4\xc4", frames, 1);

  if (current > 0) list.SelectItem(current + 1);
  list.DrawList();

  KeyCode key;
  for (;;) {
    DrawCounter(list.top + list.row, n);
    key = ReadKey();
    if (key < 256) key = ToUpper437(static_cast<unsigned char>(key));
    if (key == kKeyEnter || key == kKeyEsc || key == 'Q') break;
    switch (key) {
      case kKeyHome: list.ListHome(); break;
      case kKeyUp: list.ListUp(); break;
      case kKeyPgUp: list.ListPageUp(); break;
      case kKeyEnd: list.ListEnd(); break;
      case kKeyDown: list.ListDown(); break;
      case kKeyPgDn: list.ListPageDown(); break;
      default: break;
    }
  }
  const int chosen = list.top + list.row;
  list.ClearItems();
  CloseWindow();
  return key == kKeyEnter ? chosen : -1;
}
