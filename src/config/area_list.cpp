/*
 * Shows the areas in a scrolling window until Enter, Esc or Q. ShowAreaList asks for the count
 * first: with none it puts up a notice and waits for one key. Otherwise it fills a ListClass row
 * by row, turning a spinner in the window's top line, and then loops on keys that only move the
 * list, so nothing is chosen or handed back.
 */
#include "config/area_list.h"

#include <cstdio>

#include "commands/area_picker.h"
#include "config/colors.h"
#include "packet/store.h"
#include "tui/console.h"
#include "tui/keyboard.h"
#include "tui/list.h"
#include "tui/screen.h"
#include "tui/text.h"
#include "tui/window.h"

void ShowAreaList() {
  const uint8_t frames = Color(kWindowFrames);
  const int n = AreaInfoCount();
  if (n == 0) {
    OpenWindow(11, 11, 71, 16, 0, frames, Color(kWindowTexts), "Area list");
    Cputs("\r\n Area list hasn't been taken with the message packet!\r\n");
    Cputs(" Once taken, the list will be saved until taken next time.");
    PutText(13, 16, " Press any key to continue ", frames, 1);
    WaitKey();
    CloseWindow();
    return;
  }

  const int rows = ScreenRows();
  ListClass list(4, 4, 77, rows - 3, Color(kWindowHightexts), Color(kWindowHightexts), true);
  OpenWindow(3, 3, 78, rows - 2, 0, frames, Color(kWindowTexts), "Area list");
  PutText(73, 3, "   ", frames, 1);
  char row[kAreaRowWidth + 1];
  // Areas past the list's capacity are not listed; the total still tells their number.
  for (int i = 1; i <= n && list.count < kMaxListItems; ++i) {
    BuildAreaRow(i, false, row);
    list.AddItem(row);
    // Turns the spinner once in ten rows: at areas 10, 20, 30 and so on.
    if (i % 10 == 0) PutCell(74, 3, static_cast<uint8_t>(NextSpinnerChar()), frames, 1);
  }
  // 0xC4 is the horizontal line of code page 437: three of them close the gap that was blanked for
  // the spinner.
  PutText(73, 3, "\xc4\xc4\xc4", frames, 1);
  list.DrawList();
  char total[40];
  std::snprintf(total, sizeof total, " Total %d areas ", n);
  PutText(60, 3, total, frames, 1);

  for (;;) {
    KeyCode key = ReadKey();
    // Only codes below 256 are characters; folding them lets q close the list as Q does.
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
  list.ClearItems();
  CloseWindow();
}
