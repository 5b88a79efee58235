/*
 * Hands the message on screen to a shell command the user types. PipeMessage asks for the command,
 * then passes the printout through PipeInputText, which cuts the banner and converts the rest to
 * the locale's charset. It then gives up the screen, runs the shell and reports a failure or a
 * nonzero exit code. After a key press it shows the message again from the same top row.
 */
#include "commands/pipe.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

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
#include "tui/terminal_restore.h"
#include "tui/text.h"
#include "tui/window.h"
#include "viewer/message_screen.h"
#include "viewer/session.h"

namespace {

constexpr int kCommandMax = 66;

// The first n lines of a printout are its banner.
constexpr int kBannerLines = 3;

// The command typed, the last one offered again; nothing for Esc or an empty line.
std::optional<std::string> AskCommand(ReaderSession& s) {
  OpenWindow(5, 10, 76, 15, 0, s.Color(kWindowFrames), s.Color(kWindowTexts), "Pipe message");
  Cputs("\r\n Command to read the message on its standard input:\r\n ");
  std::optional<std::string> text =
      EditLine(s.pipeCommand, kCommandMax, WhereX(), WhereY(), s.Color(kWindowHightexts));
  CloseWindow();
  // Both cases return before s.pipeCommand is touched, so the earlier command stays on offer.
  if (!text || text->empty()) return std::nullopt;
  return text;
}

}  // namespace

std::string PipeInputText(std::string_view printout, const std::string& charset) {
  size_t start = 0;
  // Each pass moves start just past the next LF: "a\nb\nc\nd" ends with start at 6, leaving "d".
  // With fewer than three LFs, start becomes npos and the result is empty.
  for (int i = 0; i < kBannerLines && start != std::string_view::npos; ++i) {
    start = printout.find('\n', start);
    if (start != std::string_view::npos) ++start;
  }
  if (start == std::string_view::npos) start = printout.size();
  const std::string converted = Cp437ToCharset(printout.substr(start), charset, true);
  std::string out;
  out.reserve(converted.size());
  for (size_t i = 0; i < converted.size(); ++i) {
    // Drops a CR only when an LF follows, so "a\r\nb\rc" becomes "a\nb\rc".
    if (converted[i] == '\r' && i + 1 < converted.size() && converted[i + 1] == '\n') continue;
    out += converted[i];
  }
  return out;
}

void PipeMessage(ReaderSession& s) {
  const std::optional<std::string> command = AskCommand(s);
  if (!command) return;
  s.pipeCommand = *command;
  // Must come before FreeMessageText below, because MessagePrintout reads the lines held in
  // s.store.
  const std::string input = PipeInputText(MessagePrintout(s), LocaleCharset());
  // The command line was typed in code page 437; the shell reads the locale's set.
  const std::string line = Cp437ToLocale(*command, false);

  FreeMessageText(s.store);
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
  // Saved at once, since later calls may overwrite errno; it is used only when rc is -1.
  const int err = errno;
  const std::string said =
      rc == -1  ? StringPrintf("\r\nError %d (%s) while trying to run %s.\r\n", err,
                               std::strerror(err), UserShell())
      : rc != 0 ? StringPrintf("\r\nExit code %d.\r\n", rc)
                : std::string("\r\n");
  const std::string prompt = said + "Press any key to continue...";
  ClockOff();
  if (full) {
    WriteCp437(stdout, prompt.c_str());
    // The prompt ends without a newline, so buffered output could stay unseen during the key wait.
    std::fflush(stdout);
    PlainTerminalKeys(true);
    WaitKey();
    PlainTerminalKeys(false);
    EnterFullScreen();
  } else {
    Cputs(prompt.c_str());
    WaitKey();
  }
  DiscardTypeAhead();
  ChangeDirectory(dir.c_str());
  SetCursorShape(0);
  ShowMessage(s, s.pos.top);
}
