/*
 * Shows the packet's areas in a scrolling window: the rows are built once behind a spinner and
 * drawn together, then a key loop runs until the user leaves; a packet without areas gets a notice
 * that waits for one key.
 */
#include "setup/area_list.h"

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
#include "viewer/session.h"

void ShowAreaList(ReaderSession& s) {
  const uint8_t frames = s.Color(kWindowFrames);
  const int n = AreaInfoCount(s.store);
  if (n == 0) {
    OpenWindow(11, 11, 71, 16, 0, frames, s.Color(kWindowTexts), "Area list");
    Cputs("\r\n Area list hasn't been taken with the message packet!\r\n");
    Cputs(" Once taken, the list will be saved until taken next time.");
    PutText(13, 16, " Press any key to continue ", frames, 1);
    WaitKey();
    CloseWindow();
    return;
  }

  // The bottom edge follows the screen's height: with 25 rows the list ends at row 22.
  ListClass list(4, 4, 77, ScreenRows() - 3, s.Color(kWindowHightexts), s.Color(kWindowHightexts),
                 true);
  OpenAreaWindow(s, "Area list");
  char row[kAreaRowWidth + 1];
  const UnreadByName unread = UnreadByAreaName(s);
  AddRowsWithSpinner(s, list, 73, 1, n, [&](int i) {
    BuildAreaRow(s, i, false, row, &unread);
    return row;
  });
  list.DrawList();
  PutText(60, 3, StringPrintf(" Total %d areas ", n).c_str(), frames, 1);

  RunListKeys(list, nullptr);
}
