/*
 * Tests and clears bookmark slots 1 to 9 in the store's state, where 0 marks an empty slot.
 * ClearBookmark shows its window first, then either reports that AnyBookmarkSet found none and
 * waits for a key, or lists the set slots and reads keys until one ends the dialog.
 */
#include "commands/bookmarks.h"

#include "config/colors.h"
#include "packet/store.h"
#include "tui/console.h"
#include "tui/keyboard.h"
#include "tui/screen.h"
#include "tui/window.h"
#include "viewer/message_screen.h"
#include "viewer/session.h"

bool AnyBookmarkSet(ReaderSession& s) {
  for (int k = 1; k <= 9; ++k)
    if (s.store.state.bookmarks[k] != 0) return true;
  return false;
}

void ClearBookmark(ReaderSession& s) {
  OpenWindow(20, 10, 61, 16, 0, s.Color(kWindowFrames), s.Color(kWindowTexts), "Clear bookmark");
  if (!AnyBookmarkSet(s)) {
    Cputs("\r\n No bookmarks set!");
    PutText(22, 16, " Press any key to continue ", s.Color(kWindowFrames), 1);
    WaitKey();
    CloseWindow();
    return;
  }
  Cputs("\r\n Following bookmarks have been set:\r\n");
  SetTextAttr(s.Color(kWindowHightexts));
  for (int k = 1; k <= 9; ++k)
    if (s.store.state.bookmarks[k] != 0) Cprintf("  %d", k);
  SetTextAttr(s.Color(kWindowTexts));
  Cputs("\r\n Clear which marker (1-9)?");
  for (;;) {
    KeyCode key = ReadKey();
    // Enter leaves without clearing, as Esc does; keys other than 1-9 are ignored.
    if (key == kKeyEsc || key == kKeyEnter) break;
    if (key >= '1' && key <= '9') {
      // An empty slot is cleared all the same: nothing changes.
      s.store.state.bookmarks[key - '0'] = 0;
      DrawBookmarkMark(s);
      break;
    }
  }
  CloseWindow();
}
