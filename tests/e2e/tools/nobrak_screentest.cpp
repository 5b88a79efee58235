// A small program for the e2e tests of the screen and keyboard layer: it enters full screen,
// draws a style-0 frame with a title in known attributes, then shows each key code it reads
// until the key "x" ends it.
//   --glyphs     also draws the code page 437 bytes 0-255, 32 a row, on rows 14-21
//   --console    writes a line to stdout before and after full screen
//   --crash      ends with SIGSEGV on the key "c"
#include <csignal>
#include <cstdio>
#include <cstring>

#include "tui/console.h"
#include "tui/keyboard.h"
#include "tui/screen.h"
#include "tui/terminal_restore.h"
#include "tui/window.h"

int main(int argc, char** argv) {
  bool glyphs = false, console = false, crash = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--glyphs") == 0) glyphs = true;
    if (std::strcmp(argv[i], "--console") == 0) console = true;
    if (std::strcmp(argv[i], "--crash") == 0) crash = true;
  }
  InstallTerminalRestore();
  ScreenInit();
  if (console) Cputs("Before full screen \x84\r\n");
  if (!EnterFullScreen()) {
    std::fprintf(stderr, "no terminal\n");
    return 2;
  }
  SetCursorShape(0);
  // White on blue frame, yellow on blue title, light grey on black interior.
  DrawFrame(1, 1, 40, 10, 0x1F, 0);
  PutText(3, 1, " Screen test ", 0x1E, 1);
  PutText(3, 3, "Bright bg", 0xC0, 1);  // black on light red (blink bit as bright background)
  PutText(3, 4, "\x84\xB0\xDB\x01\x7F", 0x0A, 1);
  if (glyphs) {
    for (int b = 0; b < 256; ++b) PutCell(1 + b % 32, 14 + b / 32, static_cast<uint8_t>(b), 0x07, 1);
  }
  SetWindow(2, 11, 79, 12);
  SetTextAttr(0x07);
  Cputs("READY\r\n");
  int count = 0;
  for (;;) {
    KeyCode k = ReadKey();
    ++count;
    Cprintf("KEY %d #%d", k, count);
    ClrEol();
    Cputs("\r");
    if (k == 'x') break;
    if (crash && k == 'c') std::raise(SIGSEGV);
  }
  LeaveFullScreen();
  if (console) Cputs("After full screen \x94\r\n");
  return 0;
}
