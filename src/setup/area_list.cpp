#include "setup/area_list.h"

#include <cstdio>

#include "commands/area_picker.h"
#include "config/colors.h"
#include "packet/store.h"
#include "tui/console.h"
#include "tui/keyboard.h"
#include "tui/list.h"
#include "tui/screen.h"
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

  ListClass list(4, 4, 77, ScreenRows() - 3, Color(kWindowHightexts), Color(kWindowHightexts),
                 true);
  OpenAreaWindow("Area list");
  char row[kAreaRowWidth + 1];
  const UnreadByName unread = UnreadByAreaName();
  AddRowsWithSpinner(list, 73, 1, n, [&](int i) {
    BuildAreaRow(i, false, row, &unread);
    return row;
  });
  list.DrawList();
  char total[40];
  std::snprintf(total, sizeof total, " Total %d areas ", n);
  PutText(60, 3, total, frames, 1);

  RunListKeys(list, nullptr);
}
