#include "tui/headless_screen.h"

#include <cstdint>

#include "tui/console.h"
#include "tui/keyboard.h"
#include "tui/screen.h"
#include "tui/window.h"

void HeadlessInit(int cols, int rows) {
  HeadlessInstall(cols, rows);
  ConsoleReset();
  WindowStackReset();
  KeyboardReset();
  // A fresh start: the text mode is chosen again from the terminal's rows.
  SetTextMode(rows > kTextMode25 ? kTextMode50 : kTextMode25);
  ScreenInit();
  // A fresh screen is blank in light grey on black, as a console starts.
  uint8_t* cells = ScreenBufferData();
  for (int i = 0; i < ScreenCols() * ScreenRows(); ++i) {
    cells[2 * i] = ' ';
    cells[2 * i + 1] = 0x07;
  }
  ConsoleReset();
  SetCursorShape(1);
  EnterFullScreen();
}

int HeadlessPendingKeys() { return HeadlessQueuedInput() + KeysBuffered(); }
