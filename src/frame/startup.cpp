#include "frame/startup.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "config/config.h"
#include "config/options.h"
#include "frame/alarm.h"
#include "frame/command_line.h"
#include "frame/idle.h"
#include "frame/packet_select.h"
#include "frame/reader.h"
#include "packet/archivers.h"
#include "platform/current_backend.h"
#include "platform/files.h"
#include "platform/process.h"
#include "setup/settings.h"
#include "tui/console.h"
#include "tui/keyboard.h"
#include "tui/screen.h"
#include "tui/terminal_restore.h"
#include "tui/text.h"
#include "viewer/app_state.h"
#include "viewer/session.h"

namespace {

constexpr int kMinColumns = 80;
constexpr int kMinRows = 24;

// The user sizes the terminal window; the program never does.
const char kWidthMessage[] =
    "The screen width must\r\nbe at least 80 columns!\r\nEnlarge the terminal window\r\n"
    "to at least 80 x 24.\r\n";
const char kHeightMessage[] =
    "The screen height must\r\nbe at least 24 rows!\r\nEnlarge the terminal window\r\n"
    "to at least 80 x 24.\r\n";
const char kNeedTerminal[] = "Nobrak/2 needs a terminal to run in.\r\n";

// Plain console text before full screen.
void Say(const char* text) {
  WriteCp437(stdout, text);
  std::fflush(stdout);
}

// A terminal that cannot move its cursor would show a full screen as a stream of text.
void SayCannotMoveCursor() {
  const char* term = std::getenv("TERM");
  Say("Terminal '");
  // The name comes from the environment: data, shown as its glyphs.
  WriteCp437(stdout, term ? term : "", true);
  Say("' cannot move the cursor: Nobrak/2 needs a full-screen terminal; try TERM=xterm or vt100\r\n");
}

// A line of data (paths, names): its control bytes show as glyphs.
void SayData(const std::string& line) {
  WriteCp437(stdout, line.c_str(), true);
  Say("\r\n");
}

// The command processor (COMSPEC, SHELL or /bin/sh) runs the editor, the archivers and the
// shell; one that cannot run would fail only later, in the middle of the user's work.
bool CommandProcessorUsable() {
  const char* source = nullptr;
  const char* processor = CommandProcessor(&source);
  if (IsExecutableFile(processor)) return true;
  Say("The command processor ");
  // The name comes from the environment: data, shown as its glyphs.
  WriteCp437(stdout, processor, true);
  std::string text = "\r\n";
  text += source ? std::string("named by ") + source : std::string("(the default)");
  text +=
      " is not an executable file!\r\n"
      "Set COMSPEC or SHELL to the shell that runs\r\n"
      "the editor and the archivers, for example:\r\n"
      "  export COMSPEC=/bin/sh\r\n";
  Say(text.c_str());
  return false;
}

// Goes to the directory chosen for the settings and packets; false (with the reason on
// stderr) when it cannot be entered. The data directory is named, since the user did not.
bool EnterWorkDir(const CommandLine& line) {
  const WorkDir choice = ChooseWorkDir(line);
  if (choice.source == WorkDir::Source::kCurrent) return true;
  const std::string dir = PrintableArgument(choice.dir.c_str());
  // Settings that another user can change would let that user choose the commands run here.
  const std::string refusal = SettingsRefusal(choice.dir, static_cast<unsigned>(::geteuid()));
  if (!refusal.empty()) {
    std::fprintf(stderr, "nobrak2: not working in %s%s: %s.\n", dir.c_str(),
                 choice.source == WorkDir::Source::kEnvironment ? " (NOBRAK2_DIR)" : "",
                 refusal.c_str());
    return false;
  }
  if (ChangeDirectory(choice.dir.c_str()) != 0) {
    int err = errno;
    std::fprintf(stderr, "nobrak2: cannot work in %s%s: %s\n", dir.c_str(),
                 choice.source == WorkDir::Source::kEnvironment ? " (NOBRAK2_DIR)" : "",
                 std::strerror(err));
    return false;
  }
  if (choice.source == WorkDir::Source::kDataHome) {
    std::printf("Nobrak2.cfg found in %s: working there.\n", dir.c_str());
    std::fflush(stdout);
  }
  return true;
}

}  // namespace

const char* VersionText() {
  static const std::string text = StringPrintf("Nobrak/2 %s (%s)\n", kVersionText, kDateText);
  return text.c_str();
}

const char* UsageText() {
  static const std::string text = StringPrintf(
      "\r\n  Nobrak/2 -Tavroreader %s \xfe %s"
      "\r\n\r\n  Usage: NOBRAK2 [packetname]  (directory and extension are removed)\r\n"
      "      or NOBRAK2 /C            (just configures Nobrak and quits)\r\n",
      kVersionText, kDateText);
  return text.c_str();
}

std::string HelpText() {
  return std::string(UsageText()) +
         "\r\n  Options, before the packet name:\r\n"
         "    -d DIR, --dir DIR  work in the directory DIR\r\n"
         "    -h, --help         show this help and quit\r\n"
         "    /?, ?              show the usage text and quit\r\n"
         "    --version          show the version and quit\r\n"
         "    --                 ends the options: a packet name may then start with -\r\n"
         "\r\n  The directory: DIR of -d or --dir, else $NOBRAK2_DIR, else the current one;\r\n"
         "  when that has no Nobrak2.cfg but $XDG_DATA_HOME/nobrak2 has one, that one\r\n"
         "  (~/.local/share/nobrak2 when XDG_DATA_HOME is not set).\r\n"
         "\r\n  In the program F1 shows the keys. The manual: man nobrak2\r\n";
}

std::string ShortUsageText() {
  return std::string(UsageText()) +
         "  Options: -d DIR, --dir DIR, -h, --help, --version, --  (see nobrak2 --help)\r\n";
}

const char* LogoText() {
  static const std::string text = StringPrintf(
      "\r\n\r\n"
      "                  \xDB\xDC  \xDB         \xDB                    \xDB\r\n"
      "                  \xDB\xDB\xDC \xDB  \xDC\xDF\xDF\xDF\xDC  \xDB\xDC\xDC\xDC   \xDB\xDC\xDF\xDF\xDC   "
      "\xDF\xDF\xDF\xDC  \xDB  \xDC\xDF\r\n"
      "                  \xDB \xDF\xDC\xDB  \xDB   \xDB  \xDB   \xDB  \xDB      \xDC\xDC\xDC\xDC\xDB  "
      "\xDB\xDC\xDF\r\n"
      "                  \xDB  \xDF\xDB  \xDB   \xDB  \xDB   \xDB  \xDB      \xDB   \xDB  \xDB \xDF\xDC\r\n"
      "                  \xDB   \xDB  \xDB   \xDB  \xDB   \xDB  \xDB      \xDB   \xDB  \xDB   \xDB/2\r\n"
      "                  \xDF   \xDF   \xDF\xDF\xDF   \xDF\xDF\xDF\xDF   \xDF       \xDF\xDF\xDF\xDF  \xDF   "
      "\xDF  Version %s\r\n"
      "\r\n",
      kVersionText);
  return text.c_str();
}

namespace {

int RunProgram(ReaderSession& s, int argc, char** argv) {
  // The options every POSIX program answers, wherever it is started: no screen is needed.
  const CommandLine line = ParseCommandLine(argc, argv);
  switch (line.action) {
    case CommandLine::Action::kHelp:
      Say(HelpText().c_str());
      return 0;
    case CommandLine::Action::kVersion:
      Say(VersionText());
      return 0;
    case CommandLine::Action::kBadOption:
      // Refused before anything is looked at: no directory is made, no file touched.
      std::fprintf(stderr, "nobrak2: %s\n", line.error.c_str());
      WriteCp437(stderr, ShortUsageText().c_str());
      std::fflush(stderr);
      return 2;
    case CommandLine::Action::kRun:
      break;
  }
  if (!EnterWorkDir(line)) return 1;

  // The console: size, text mode, layout.
  UpdateScreenLayout(s.app);
  s.app.startupMode = GetTextMode();

  // Screen checks come before anything else is looked at or touched.
  if (TerminalCols() < kMinColumns) {
    Say(kWidthMessage);
    return 1;
  }
  if (TerminalRows() < kMinRows) {
    Say(kHeightMessage);
    return 1;
  }
  if (!CommandProcessorUsable()) return 1;
  // Only the first argument that is no option counts.
  const bool has_argument = line.argument != nullptr;
  const char* arg = has_argument ? line.argument : "";
  if (std::strlen(arg) > static_cast<size_t>(kPacketNameMax)) {
    Say("The packet name is too long (at most 83 characters).\r\n");
    return 1;
  }
  s.app.packetName = arg;
  if (std::strcmp(arg, "/?") == 0 || std::strcmp(arg, "?") == 0) {
    Say(UsageText());
    return 0;
  }
  bool configure_only = CompareNoCase(arg, "/C") == 0;
  // ".", "a/" or ".hidden" leave no name: the packet's files would be ".td", ".idx", ...
  if (has_argument && !configure_only && PacketBaseName(arg).empty()) {
    Say("The packet name is empty once directory and extension are removed.\r\n");
    return 1;
  }
  // A file-size limit is then a write error like a full disk, not the end of the program.
  std::signal(SIGXFSZ, SIG_IGN);

  // From here on everything is drawn on the full screen.
  if (!isatty(STDOUT_FILENO) || !isatty(STDIN_FILENO)) {
    Say(kNeedTerminal);
    return 1;
  }
  if (!CurrentBackend().CanMoveCursor()) {
    SayCannotMoveCursor();
    return 1;
  }
  InstallTerminalRestore();
  if (!EnterFullScreen()) {
    Say(kNeedTerminal);
    return 1;
  }
  ConsoleReset();
  SetTextAttr(0x07);
  ClrScr();

  BuildSf7Table(s.app.sf7Table);
  // Directories, colours, settings and the alarm (a configure-only run ends in LoadSettings).
  EnsureMessageDirs();
  LoadSettings(s, configure_only, LoadAlarm);
  // The options ask for mouse reports, or not.
  SetMouseReports(s.options.mouse);
  // The screen saver picks its places at random.
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  // From here on every key wait runs the clock, the alarm and the screen saver.
  InstallIdleWork(s);

  if (has_argument) {
    ReadPacket(s);
  } else {
    for (;;) {
      SelectPacket(s, &s.app.packetName);
      if (s.app.packetName.empty()) break;
      ReadPacket(s);
    }
  }

  // The logo goes out after the terminal is restored, so it stays visible.
  SetTextAttr(0x07);
  LeaveFullScreen();
  // The console lines of the full screen go with it; this one must stay readable.
  if (!has_argument && NoPacketsFound()) {
    Say("\r\nNo files found.\r\n");
    SayData(s.app.noFilesLine);
  }
  const std::string& missing = s.app.missingPacket;
  if (has_argument && !missing.empty()) {
    Say("\r\n");
    SayData("Message file (" + missing + ".td) not found!");
    SayData(NoPacketLine(PacketPatterns(s.config.downloadDir.c_str()), missing));
  }
  Say(LogoText());
  // The reply went out, but a text of it is still on disk.
  return s.app.textsLeft ? 3 : 0;
}

}  // namespace

int NobrakMain(int argc, char** argv) {
  // The one session of the run: the packets opened one after another share its settings,
  // search and alarm.
  ReaderSession session;
  return RunProgram(session, argc, argv);
}
