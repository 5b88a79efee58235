#include "commands/programs.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config/colors.h"
#include "config/config.h"
#include "packet/store.h"
#include "platform/files.h"
#include "platform/process.h"
#include "tui/clock.h"
#include "tui/console.h"
#include "tui/keyboard.h"
#include "tui/screen.h"
#include "tui/window.h"
#include "viewer/message_screen.h"

bool RunEditor(const char* file) {
  const int cols = ScreenCols(), rows = ScreenRows();
  std::vector<uint8_t> saved(static_cast<size_t>(cols) * rows * 2);
  SaveRect(1, 1, cols, rows, saved.data());
  const uint8_t attr = GetTextAttr();
  SetCursorShape(1);
  const std::string dir = CurrentDirectory();

  // What was typed before the editor belongs to no one: it must neither reach the editor as
  // text nor, once the editor ends, answer the question that follows.
  DiscardTypeAhead();
  int rc = RunProgram(g_config.editorCommand, ShellQuote(file ? file : "").c_str());
  int err = errno;
  DiscardTypeAhead();

  // The editor may have gone elsewhere; the message files are found from here.
  ChangeDirectory(dir.c_str());
  SetCursorShape(0);
  SetTextAttr(attr);
  RestoreRect(1, 1, cols, rows, saved.data());

  // The command processor's own answers for an editor that is missing (127) or cannot be run
  // (126): the editor never had the file, so that is no text written either.
  const char* why = rc == 127 ? "command not found" : rc == 126 ? "cannot be run" : nullptr;
  if (rc != -1 && why == nullptr) return true;
  OpenWindow(21, 11, 60, 17, 0, Color(kWindowFrames), Color(kWindowHightexts), "Error");
  if (why)
    Cprintf("\r\n Exit code %d (%s)\r\n", rc, why);
  else
    Cprintf("\r\n Error %d (%s)\r\n", err, std::strerror(err));
  Cputs(" while trying to run program\r\n");
  Cprintf(" %s!\r\n", g_config.editorCommand);
  PutText(23, 17, " Press any key to continue ", Color(kWindowFrames), 1);
  WaitKey();
  CloseWindow();
  return false;
}

void OsShell() {
  // A POSIX shell knows only the lower-case exit.
  static const char kHint[] = "Enter exit to return to Nobrak.\r\n\n";
  FreeMessageText();
  SetWindow(1, 1, ScreenCols(), ScreenRows());
  SetTextAttr(0x07);
  ClrScr();
  Cputs(kHint);
  SetCursorShape(1);
  const std::string dir = CurrentDirectory();

  // The shell works on the terminal's own screen: the hint must be written there as well.
  bool full = FullScreenActive();
  if (full) {
    LeaveFullScreen();
    WriteCp437(stdout, kHint);
    std::fflush(stdout);
  }
  DiscardTypeAhead();
  int rc = RunProgram("", "");
  int err = errno;
  DiscardTypeAhead();
  if (full) EnterFullScreen();
  ChangeDirectory(dir.c_str());

  if (rc == -1) {
    Cprintf("\r\nError %d (%s) while trying\r\n", err, std::strerror(err));
    Cprintf("to execute %s!\r\n", CommandProcessor());
    Cputs("Press any key to continue...");
    ClockOff();
    WaitKey();
    Cputs("\r\n");
  }
  ShowMessage(g_pos.top);
}
