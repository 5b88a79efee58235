// A small program for the e2e tests of the external programs: it enters full screen, draws a
// known screen, and on the key "e" runs the editor command given as its first argument on
// "MSGS/my note;1.txt" in text colour 0x1E; then it shows whether the editor could be
// started, the current directory and the text colour. The key "x" ends it.
#include <cstdio>

#include "commands/programs.h"
#include "config/colors.h"
#include "config/config.h"
#include "platform/files.h"
#include "tui/console.h"
#include "tui/keyboard.h"
#include "tui/screen.h"
#include "tui/terminal_restore.h"
#include "tui/text.h"
#include "viewer/session.h"

int main(int argc, char** argv) {
  ReaderSession s;
  SetDefaultConfig(&s.config);
  SetDefaultColors(&s.colors);
  s.config.editorCommand = argc > 1 ? argv[1] : "";
  MakeDirectory("MSGS");
  InstallTerminalRestore();
  ScreenInit();
  if (!EnterFullScreen()) {
    std::fprintf(stderr, "no terminal\n");
    return 2;
  }
  SetCursorShape(0);
  DrawFrame(1, 1, 40, 10, 0x1F, 0);
  PutText(3, 1, " Program test ", 0x1E, 1);
  PutText(3, 3, "Before the editor", 0x0A, 1);
  SetWindow(2, 11, 79, 12);
  SetTextAttr(0x07);
  Cputs("READY\r\n");
  for (;;) {
    KeyCode k = ReadKey();
    if (k == 'x') break;
    if (k != 'e') continue;
    SetTextAttr(0x1E);
    bool started = RunEditor(s, "MSGS/my note;1.txt");
    uint8_t attr = GetTextAttr();
    SetTextAttr(0x07);
    Cprintf("EDITED %d IN %s ATTR %02X", started ? 1 : 0, CurrentDirectory().c_str(), attr);
    ClrEol();
    Cputs("\r");
  }
  LeaveFullScreen();
  return 0;
}
