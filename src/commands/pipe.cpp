#include "commands/pipe.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "commands/print.h"
#include "config/colors.h"
#include "packet/store.h"
#include "platform/charset.h"
#include "platform/files.h"
#include "platform/process.h"
#include "tui/clock.h"
#include "tui/console.h"
#include "tui/keyboard.h"
#include "tui/line_editor.h"
#include "tui/screen.h"
#include "tui/window.h"
#include "viewer/message_screen.h"

namespace {

constexpr int kCommandMax = 66;
// The command of the sitting, offered again the next time.
std::string g_last_command;

// The first n lines of a printout are its banner.
constexpr int kBannerLines = 3;

std::string AskCommand() {
  char text[kCommandMax + 1] = {};
  std::snprintf(text, sizeof text, "%s", g_last_command.c_str());
  OpenWindow(5, 10, 76, 15, 0, Color(kWindowFrames), Color(kWindowTexts), "Pipe message");
  Cputs("\r\n Command to read the message on its standard input:\r\n ");
  EditLine(text, kCommandMax, WhereX(), WhereY(), Color(kWindowHightexts));
  CloseWindow();
  if (InputCancelled) return "";
  return text;
}

}  // namespace

std::string PipeInputText(std::string_view printout, const std::string& charset) {
  size_t start = 0;
  for (int i = 0; i < kBannerLines && start != std::string_view::npos; ++i) {
    start = printout.find('\n', start);
    if (start != std::string_view::npos) ++start;
  }
  if (start == std::string_view::npos) start = printout.size();
  const std::string converted = Cp437ToCharset(printout.substr(start), charset, true);
  std::string out;
  out.reserve(converted.size());
  for (size_t i = 0; i < converted.size(); ++i) {
    if (converted[i] == '\r' && i + 1 < converted.size() && converted[i + 1] == '\n') continue;
    out += converted[i];
  }
  return out;
}

void PipeMessage() {
  const std::string command = AskCommand();
  if (command.empty()) return;
  g_last_command = command;
  const std::string input = PipeInputText(MessagePrintout(), LocaleCharset());
  // The command line was typed in code page 437; the shell reads the locale's set.
  const std::string line = Cp437ToLocale(command, false);

  FreeMessageText();
  SetWindow(1, 1, ScreenCols(), ScreenRows());
  SetTextAttr(0x07);
  ClrScr();
  SetCursorShape(1);
  const std::string dir = CurrentDirectory();
  // The command's output stays on the terminal's own screen until a key is pressed.
  const bool full = FullScreenActive();
  if (full) LeaveFullScreen();
  DiscardTypeAhead();
  const int rc = RunShellWithInput(line.c_str(), input);
  const int err = errno;
  char said[160];
  if (rc == -1)
    std::snprintf(said, sizeof said, "\r\nError %d (%s) while trying to run %s.\r\n", err,
                  std::strerror(err), UserShell());
  else if (rc != 0)
    std::snprintf(said, sizeof said, "\r\nExit code %d.\r\n", rc);
  else
    std::snprintf(said, sizeof said, "\r\n");
  std::string prompt = std::string(said) + "Press any key to continue...";
  if (full) {
    WriteCp437(stdout, prompt.c_str());
    std::fflush(stdout);
    ClockOff();
    PlainTerminalKeys(true);
    WaitKey();
    PlainTerminalKeys(false);
    EnterFullScreen();
  } else {
    Cputs(prompt.c_str());
    ClockOff();
    WaitKey();
  }
  DiscardTypeAhead();
  ChangeDirectory(dir.c_str());
  SetCursorShape(0);
  ShowMessage(g_pos.top);
}
