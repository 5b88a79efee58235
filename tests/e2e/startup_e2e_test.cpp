// The program's start-up checks and usage text, in a real terminal.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "e2e/e2e_fixture.h"
#include "e2e/tmux_harness.h"

namespace {

// Starts the real program, mostly in a tmux terminal and otherwise through a plain shell command,
// and judges each start by its exit status, the text it leaves and what it creates on disk. A
// typical test fills Options, calls Start, then WaitExit, and only then Capture, so the screen is
// read in its final state. Looking for MSGS, or for an empty directory, shows whether a refused or
// purely informative start ended before the program set up its working directory. The tests near
// the end separate the directory the program is started in from the one it is to work in.
class StartupE2E : public e2e::ScratchDirTest {};

// The screen with the blanks at the ends of its rows dropped, so that lines can be matched
// one after the other.
std::string TrimmedRows(const std::string& screen) {
  std::string out;
  for (char c : screen) {
    if (c == '\n')
      while (!out.empty() && out.back() == ' ') out.pop_back();
    out += c;
  }
  return out;
}

// Waits until the rows, trimmed, hold the text; false after 8 seconds.
bool WaitForRows(e2e::TmuxSession& s, const std::string& text) {
  for (int i = 0; i < 8000 / 30; ++i) {
    if (TrimmedRows(s.Capture()).find(text) != std::string::npos) return true;
    ::usleep(30 * 1000);
  }
  return false;
}

TEST_F(StartupE2E, UsageTextForBothSwitches) {
  for (const char* arg : {"?", "/?"}) {
    e2e::TmuxSession s;
    e2e::Options o;
    o.dir = dir_;
    o.args = {arg};
    ASSERT_TRUE(s.Start(o));
    EXPECT_EQ(s.WaitExit(), 0) << arg;
    std::string screen = s.Capture();
    EXPECT_NE(screen.find("  Nobrak/2 -Tavroreader 1.45 \u25a0 02-Jul-1995"), std::string::npos)
        << screen;
    EXPECT_NE(screen.find("  Usage: NOBRAK2 [packetname]  (directory and extension are removed)"),
              std::string::npos);
    EXPECT_NE(screen.find("      or NOBRAK2 /C            (just configures Nobrak and quits)"),
              std::string::npos);
  }
  // An ordinary start makes MSGS, so its absence shows that the usage text is answered before that
  // step.
  EXPECT_FALSE(e2e::Exists(dir_ + "/MSGS"));
}

TEST_F(StartupE2E, NarrowScreenIsRefusedBeforeAnythingElse) {
  e2e::TmuxSession s;
  e2e::Options o;
  o.dir = dir_;
  // One column below the required 80, so this also pins the exact limit.
  o.cols = 79;
  o.comspec = false;  // the width is checked first
  // This processor is unusable too, so two checks could fail. The screen must show the width
  // message and nothing about the processor, which proves the order of the checks.
  o.env = {{"COMSPEC", "/nonexistent/cmd"}};
  ASSERT_TRUE(s.Start(o));
  EXPECT_EQ(s.WaitExit(), 1);
  std::string screen = s.Capture();
  // The searched text contains newlines, so the places where the message breaks its lines are
  // tested along with the words.
  EXPECT_NE(screen.find("The screen width must\nbe at least 80 columns!\nEnlarge the terminal window\n"
                        "to at least 80 x 24."),
            std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("command processor"), std::string::npos);
  EXPECT_FALSE(e2e::Exists(dir_ + "/MSGS"));
  EXPECT_FALSE(e2e::Exists(dir_ + "/OLDMSGS"));
}

TEST_F(StartupE2E, LowScreenIsRefused) {
  e2e::TmuxSession s;
  e2e::Options o;
  o.dir = dir_;
  // One row below the required 24.
  o.rows = 23;
  ASSERT_TRUE(s.Start(o));
  EXPECT_EQ(s.WaitExit(), 1);
  EXPECT_NE(s.Capture().find("be at least 24 rows!\nEnlarge the terminal window\nto at least 80 x 24."),
            std::string::npos);
  EXPECT_FALSE(e2e::Exists(dir_ + "/MSGS"));
}

// A plain POSIX shell session has no COMSPEC: SHELL, or else /bin/sh, runs the programs.
TEST_F(StartupE2E, WithoutComspecTheShellIsTheCommandProcessor) {
  // With a configuration in place the first-run editor stays away. The program then finds no
  // packet and ends by itself, so WaitExit needs no key press.
  e2e::WriteFile(dir_ + "/Nobrak2.cfg",
                 e2e::ReadFile(std::string(NOBRAK_SOURCE_DIR) + "/examples/demo/Nobrak2.cfg"));
  const std::vector<std::pair<std::string, std::string>> envs[] = {
      {{"SHELL", "/bin/sh"}},
      {},  // neither: /bin/sh
  };
  for (const auto& env : envs) {
    SCOPED_TRACE(env.empty() ? "no SHELL" : "SHELL=/bin/sh");
    e2e::TmuxSession s;
    e2e::Options o;
    o.dir = dir_;
    o.comspec = false;
    o.env = env;
    ASSERT_TRUE(s.Start(o));
    EXPECT_EQ(s.WaitExit(), 0);
    // This note comes from the packet selection, which lies beyond the command processor check, so
    // seeing it means that the processor was accepted.
    EXPECT_NE(s.Capture().find("No files found."), std::string::npos) << s.Capture();
  }
}

// The first case makes both variables unusable and expects COMSPEC in the message, so COMSPEC must
// win over SHELL. The second sets only SHELL and expects that name instead.
TEST_F(StartupE2E, CommandProcessorThatIsNoProgramIsRefused) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> env;
    const char* text;
  } cases[] = {
      {{{"COMSPEC", "/nonexistent/cmd"}, {"SHELL", "/nonexistent/sh"}},
       "The command processor /nonexistent/cmd\nnamed by COMSPEC is not an executable file!"},
      {{{"SHELL", "/nonexistent/sh"}},
       "The command processor /nonexistent/sh\nnamed by SHELL is not an executable file!"},
      // A directory is no program either.
      {{{"COMSPEC", "/tmp"}}, "The command processor /tmp\nnamed by COMSPEC is not an executable file!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    e2e::TmuxSession s;
    e2e::Options o;
    o.dir = dir_;
    o.comspec = false;
    o.env = c.env;
    ASSERT_TRUE(s.Start(o));
    EXPECT_EQ(s.WaitExit(), 1);
    std::string screen = s.Capture();
    // The case's text and the advice are joined into one search string, so the advice must follow
    // directly below the complaint.
    EXPECT_NE(screen.find(std::string(c.text) +
                          "\nSet COMSPEC or SHELL to the shell that runs\n"
                          "the editor and the archivers, for example:\n"
                          "  export COMSPEC=/bin/sh"),
              std::string::npos)
        << screen;
    EXPECT_FALSE(e2e::Exists(dir_ + "/MSGS"));
    // No configuration was copied here, so a file found now could only come from the program
    // having gone on to its first-run setup.
    EXPECT_FALSE(e2e::Exists(dir_ + "/Nobrak2.cfg"));
  }
}

// --help and --version answer anywhere: a narrow terminal, no usable processor, or a pipe.
TEST_F(StartupE2E, HelpAndVersion) {
  for (const char* arg : {"--help", "--version"}) {
    SCOPED_TRACE(arg);
    e2e::TmuxSession s;
    e2e::Options o;
    o.dir = dir_;
    // 70 columns and an unusable processor would each end a normal start with status 1. Status 0
    // below therefore shows that these options are answered before both checks.
    o.cols = 70;
    o.comspec = false;
    o.env = {{"COMSPEC", "/nonexistent/cmd"}};
    o.args = {arg};
    ASSERT_TRUE(s.Start(o));
    EXPECT_EQ(s.WaitExit(), 0);
    std::string screen = s.Capture();
    EXPECT_NE(screen.find(std::string(arg) == "--help"
                              ? "  Usage: NOBRAK2 [packetname]  (directory and extension"
                              : "Nobrak/2 1.45 (02-Jul-1995)"),
              std::string::npos)
        << screen;
  }
  // With /dev/null as input and a pipe as output, the program has no terminal on either side.
  auto [rc, out] = e2e::Run(e2e::Quote(e2e::ProgramPath()) + " --version </dev/null | cat");
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(out, "Nobrak/2 1.45 (02-Jul-1995)\n");
  for (const char* arg : {"--help", "-h"}) {
    SCOPED_TRACE(arg);
    // The echo puts the program's own exit status into the captured text. The status of the whole
    // command line is that of echo, so rc2 alone would not show it.
    auto [rc2, out2] = e2e::Run("cd " + e2e::Quote(dir_) + " && LC_ALL=C.UTF-8 " +
                                e2e::Quote(e2e::ProgramPath()) + " " + arg +
                                " </dev/null; echo \"rc=$?\"");
    EXPECT_EQ(rc2, 0);
    // The complete help text is compared, so a change to any option or wording must be repeated
    // here. Its lines end in CR LF, unlike the bare newline after --version, and the three escaped
    // bytes are the UTF-8 form of U+25A0.
    EXPECT_EQ(out2,
              "\r\n  Nobrak/2 -Tavroreader 1.45 \xe2\x96\xa0 02-Jul-1995\r\n\r\n"
              "  Usage: NOBRAK2 [packetname]  (directory and extension are removed)\r\n"
              "      or NOBRAK2 /C            (just configures Nobrak and quits)\r\n"
              "\r\n  Options, before the packet name:\r\n"
              "    -d DIR, --dir DIR  work in the directory DIR\r\n"
              "    -h, --help         show this help and quit\r\n"
              "    /?, ?              show the usage text and quit\r\n"
              "    --version          show the version and quit\r\n"
              "    --                 ends the options: a packet name may then start with -\r\n"
              "\r\n  The directory: DIR of -d or --dir, else $NOBRAK2_DIR, else the current one;\r\n"
              "  when that has no Nobrak2.cfg but $XDG_DATA_HOME/nobrak2 has one, that one\r\n"
              "  (~/.local/share/nobrak2 when XDG_DATA_HOME is not set).\r\n"
              "\r\n  In the program F1 shows the keys. The manual: man nobrak2\r\nrc=0\n");
  }
  EXPECT_FALSE(e2e::Exists(dir_ + "/MSGS"));
}

TEST_F(StartupE2E, OverlongPacketNameIsRefused) {
  e2e::TmuxSession s;
  e2e::Options o;
  o.dir = dir_;
  // Letters only, with no slash or dot, so removing directory and extension cannot shorten the
  // name.
  o.args = {std::string(84, 'p')};
  ASSERT_TRUE(s.Start(o));
  EXPECT_EQ(s.WaitExit(), 1);
  EXPECT_NE(s.Capture().find("The packet name is too long"), std::string::npos);
}

TEST_F(StartupE2E, NoPacketsLeavesItsNoteAboveTheLogo) {
  e2e::WriteFile(dir_ + "/Nobrak2.cfg",
                 e2e::ReadFile(std::string(NOBRAK_SOURCE_DIR) + "/examples/demo/Nobrak2.cfg"));
  e2e::TmuxSession s;
  e2e::Options o;
  o.dir = dir_;
  ASSERT_TRUE(s.Start(o));
  EXPECT_EQ(s.WaitExit(), 0);
  std::string screen = s.Capture();
  size_t note = screen.find("No files found.");
  size_t logo = screen.find("Version 1.45");
  ASSERT_NE(note, std::string::npos) << screen;
  ASSERT_NE(logo, std::string::npos) << screen;
  EXPECT_LT(note, logo);
  // Where the program looked and for what stays with it (HOME is the scratch directory; the
  // demo's configuration has download/ as its download directory).
  EXPECT_NE(TrimmedRows(screen).find(
                "No files found.\nNo packet (*.td) in ~, nor (*.lzh, *.zip, *.arj, *.qwk) in ~/download.\n"),
            std::string::npos)
      << screen;
}

TEST_F(StartupE2E, MissingNamedPacketDeclinedLeavesWhereItLooked) {
  e2e::WriteFile(dir_ + "/Nobrak2.cfg",
                 e2e::ReadFile(std::string(NOBRAK_SOURCE_DIR) + "/examples/demo/Nobrak2.cfg"));
  e2e::TmuxSession s;
  e2e::Options o;
  o.dir = dir_;
  o.args = {"DEMO"};
  ASSERT_TRUE(s.Start(o));
  // The screen breaks the long line at a blank; after the exit the terminal's own width cuts
  // it, so that check takes the line up to the break.
  const std::string said = "Message file (DEMO.td) not found!\nNo packet (DEMO.td) in ~, nor "
                           "(DEMO.lzh, DEMO.zip, DEMO.arj, DEMO.qwk) in";
  ASSERT_TRUE(WaitForRows(s, said + "\n~/download.")) << s.Capture();
  ASSERT_TRUE(s.WaitFor("(Y/N)?")) << s.Capture();
  s.SendKey("n");
  EXPECT_EQ(s.WaitExit(), 0);
  // Said again on the terminal, above the logo, once the screen is gone.
  const std::string screen = TrimmedRows(s.Capture());
  const size_t note = screen.find(said);
  ASSERT_NE(note, std::string::npos) << screen;
  EXPECT_LT(note, screen.find("Version 1.45")) << screen;
  EXPECT_EQ(screen.find("create an empty message file"), std::string::npos) << screen;
  EXPECT_FALSE(e2e::Exists(dir_ + "/DEMO.td"));
}

// make demo's script: the demo arrives as a download, its archive stays in OLDMSGS after
// Alt-Q has removed the packet, and the next run brings a fresh copy.
TEST_F(StartupE2E, DemoComesAsADownloadAndBackAfterQuitAndSave) {
  if (e2e::Run("command -v zip >/dev/null 2>&1").first != 0)
    GTEST_SKIP() << "zip is missing: tools/deps.sh installs it";
  const std::string demo = dir_ + "/demo";
  e2e::Options o;
  o.dir = dir_;
  o.program = "bash";
  o.args = {std::string(NOBRAK_SOURCE_DIR) + "/tools/demo.sh", e2e::ProgramPath(), demo};
  {
    e2e::TmuxSession s;
    ASSERT_TRUE(s.Start(o));
    ASSERT_TRUE(s.WaitFor("Subject: Welcome to the offline reader")) << s.Capture();
    // Unpacked from download/, its archive kept as the one old generation.
    EXPECT_TRUE(e2e::Exists(demo + "/DEMO.td"));
    EXPECT_FALSE(e2e::Exists(demo + "/download/DEMO.zip"));
    auto [rc, listing] = e2e::Run("unzip -Z1 " + e2e::Quote(demo + "/OLDMSGS/DEMO.1"));
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(listing, "DEMO.td\n");
    s.SendKey("M-q");
    ASSERT_TRUE(s.WaitFor("Really want to quit and save (y/N)?")) << s.Capture();
    s.SendKey("y");
    EXPECT_EQ(s.WaitExit(20000), 0) << s.Capture();
    const std::string screen = TrimmedRows(s.Capture());
    EXPECT_NE(screen.find("Alt-Q has packed the replies and removed the demo packet; make demo "
                          "brings a\nfresh copy. The archive you read stays as DEMO.1 in\n" +
                          demo + "/OLDMSGS."),
              std::string::npos)
        << screen;
  }
  EXPECT_FALSE(e2e::Exists(demo + "/DEMO.td"));
  EXPECT_TRUE(e2e::Exists(demo + "/OLDMSGS/DEMO.1"));
  {
    e2e::TmuxSession s;
    ASSERT_TRUE(s.Start(o));
    ASSERT_TRUE(s.WaitFor("Subject: Welcome to the offline reader")) << s.Capture();
    s.SendKey("q");
    EXPECT_EQ(s.WaitExit(), 0) << s.Capture();
    // Left with Q, the packet is there for the next run, and nothing more is said.
    EXPECT_EQ(s.Capture().find("removed the demo packet"), std::string::npos) << s.Capture();
  }
  EXPECT_TRUE(e2e::Exists(demo + "/DEMO.td"));
  EXPECT_FALSE(e2e::Exists(demo + "/OLDMSGS/DEMO.2"));  // one generation is kept
}

// A working directory the user may not write: as nobody when the tests run as root (root
// writes anywhere), by the mode bits otherwise.
TEST_F(StartupE2E, ReadOnlyWorkingDirectorySaysWhereAndWhyAndKeepsItOnTheTerminal) {
  const std::string ro = dir_ + "/ro";
  ASSERT_EQ(::mkdir(ro.c_str(), 0755), 0);
  e2e::Options o;
  o.dir = ro;
  o.env = {{"HOME", "/"}};  // the path in full
  if (::geteuid() == 0) {
    if (::system("command -v setpriv >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "setpriv is missing: the test needs it to run as nobody";
    // nobody passes through the scratch directory but writes nothing there.
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    o.program = "setpriv";
    o.args = {"--reuid=65534", "--regid=65534", "--clear-groups", e2e::ProgramPath()};
  } else {
    ASSERT_EQ(::chmod(ro.c_str(), 0555), 0);
  }
  e2e::TmuxSession s;
  ASSERT_TRUE(s.Start(o));
  const std::string msgs = "Error while trying to create message directory MSGS!\n" + ro +
                           "/MSGS: Permission denied\n"
                           "Please check, the directory is needed by Nobrak.\n";
  const std::string old = "Error while trying to create message storage directory OLDMSGS!\n" +
                          ro + "/OLDMSGS: Permission denied\n"
                          "Please check, the directory is needed by Nobrak.\n";
  ASSERT_TRUE(WaitForRows(s, msgs + "Press any key to continue...")) << s.Capture();
  s.SendKey("a");
  ASSERT_TRUE(WaitForRows(s, old + "Press any key to continue...")) << s.Capture();
  s.SendKey("b");
  EXPECT_EQ(s.WaitExit(), 1);
  // The screen is gone; both messages stand on the terminal, without the key prompts.
  const std::string screen = TrimmedRows(s.Capture());
  EXPECT_NE(screen.find(msgs + old), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Press any key"), std::string::npos) << screen;
  ::chmod(ro.c_str(), 0755);
  EXPECT_TRUE(std::filesystem::is_empty(ro));
}

TEST_F(StartupE2E, UsageWithoutTerminalStillPrints) {
  // The quotes keep the shell from treating the question mark as a file name pattern.
  auto [rc, out] = e2e::Run("COMSPEC=/bin/sh " + e2e::Quote(e2e::ProgramPath()) + " '/?' </dev/null | cat");
  EXPECT_EQ(rc, 0);
  EXPECT_NE(out.find("Usage: NOBRAK2 [packetname]"), std::string::npos) << out;
  // PKT is an ordinary packet name, so this start gets past the options and must stop for want of
  // a terminal. Standard error is merged in so that the message is found on either stream.
  auto [rc2, out2] = e2e::Run("COMSPEC=/bin/sh " + e2e::Quote(e2e::ProgramPath()) + " PKT </dev/null 2>&1 | cat");
  EXPECT_NE(out2.find("needs a terminal"), std::string::npos) << out2;
}

}  // namespace

namespace {

TEST_F(StartupE2E, PacketNameThatReducesToNothingIsRefused) {
  // Each would name the packet's files ".td", ".idx", ... hidden in the directory.
  for (const char* arg : {".", "/", "a/", ".hidden", ""}) {
    SCOPED_TRACE(arg);
    e2e::TmuxSession s;
    e2e::Options o;
    o.dir = dir_;
    o.args = {arg};
    ASSERT_TRUE(s.Start(o));
    EXPECT_EQ(s.WaitExit(), 1);
    // For example, "a/" is all directory and ".hidden" is all extension, so nothing is left of
    // either.
    EXPECT_NE(s.Capture().find("The packet name is empty once directory and extension are removed."),
              std::string::npos)
        << s.Capture();
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

}  // namespace

namespace {

// Shell words that run the program with its standard error into a file and print the exit
// status after what it wrote to its standard output.
std::string RunLine(const std::string& dir, const std::string& args, const std::string& err) {
  // HOME there as well: no data directory of the user's is found.
  return "cd " + e2e::Quote(dir) + " && env -u NOBRAK2_DIR -u XDG_DATA_HOME HOME=" +
         e2e::Quote(dir) + " COMSPEC=/bin/sh LC_ALL=C.UTF-8 " +
         e2e::Quote(e2e::ProgramPath()) + " " + args + " </dev/null 2>" + e2e::Quote(err) +
         "; echo \"rc=$?\"";
}

// An option the program does not know is no packet name: nothing is made in the directory.
TEST_F(StartupE2E, UnknownOptionIsRefusedWithTheUsage) {
  // The file lies outside the directory that must stay empty, and the process id keeps test
  // processes running at the same time apart.
  const std::string err = "/tmp/" + std::to_string(::getpid()) + "-nobrak-usage.err";
  const std::string here = dir_ + "/here";
  ASSERT_EQ(::mkdir(here.c_str(), 0755), 0);
  struct Case {
    const char* args;
    const char* line;
  } cases[] = {
      {"-x", "nobrak2: unknown option -x"},
      {"--verbose DEMO", "nobrak2: unknown option --verbose"},
      {"-", "nobrak2: unknown option -"},
      {"-help", "nobrak2: unknown option -help"},
      {"-d", "nobrak2: option -d needs a directory"},
      {"--dir=", "nobrak2: option -d/--dir needs a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    auto [rc, out] = e2e::Run(RunLine(here, c.args, err));
    // Standard output holds nothing but the echoed status, so the complaint and the usage must
    // both have gone to standard error.
    EXPECT_EQ(out, "rc=2\n");
    const std::string said = e2e::ReadFile(err);
    // Takes the first line with its newline. Without any newline, npos + 1 wraps to 0, the
    // substring is empty and the comparison fails.
    EXPECT_EQ(said.substr(0, said.find('\n') + 1), std::string(c.line) + "\n") << said;
    EXPECT_NE(said.find("  Usage: NOBRAK2 [packetname]  (directory and extension are removed)\r\n"
                        "      or NOBRAK2 /C            (just configures Nobrak and quits)\r\n"
                        "  Options: -d DIR, --dir DIR, -h, --help, --version, --  (see nobrak2 --help)\r\n"),
              std::string::npos)
        << said;
  }
  ::unlink(err.c_str());
  EXPECT_TRUE(std::filesystem::is_empty(here));

  // In a terminal as well, where a packet name would open the first-run configuration.
  e2e::TmuxSession s;
  e2e::Options o;
  o.dir = here;
  o.args = {"-q"};
  ASSERT_TRUE(s.Start(o));
  EXPECT_EQ(s.WaitExit(), 2);
  EXPECT_NE(s.Capture().find("nobrak2: unknown option -q"), std::string::npos) << s.Capture();
  EXPECT_TRUE(std::filesystem::is_empty(here));
}

// "--" lets a packet name start with "-": it is read as one, not refused.
TEST_F(StartupE2E, DoubleDashMakesTheNextArgumentThePacketName) {
  // Without "--" the -h would print the help and give rc=0. Getting as far as the terminal check
  // with rc=1 shows that it was taken as a packet name. Standard error is discarded, so the
  // message must arrive on standard output.
  auto [rc, out] = e2e::Run(RunLine(dir_, "-- -h", "/dev/null"));
  EXPECT_EQ(out.find("Usage"), std::string::npos) << out;
  EXPECT_NE(out.find("needs a terminal"), std::string::npos) << out;
  EXPECT_NE(out.find("rc=1"), std::string::npos) << out;
}

// -d/--dir, NOBRAK2_DIR and the data directory: the settings are read and MSGS and OLDMSGS
// are made there, and the directory the program was started in stays as it was.
class WorkDirE2E : public e2e::ScratchDirTest {
 protected:
  void SetUp() override {
    e2e::ScratchDirTest::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function, so it has to be checked
    // for here.
    if (HasFatalFailure()) return;
    here_ = dir_ + "/here";
    // The space in the name tests that the path is kept whole.
    mail_ = dir_ + "/my mail";
    // The default data directory below the HOME that RunIn sets, so no XDG_DATA_HOME is needed.
    data_ = dir_ + "/home/.local/share/nobrak2";
    ASSERT_EQ(std::system(("mkdir -p " + e2e::Quote(here_) + " " + e2e::Quote(mail_) + " " +
                           e2e::Quote(data_))
                              .c_str()),
              0);
    // Only read here; each test writes it into the directory that is to count as configured.
    cfg_ = e2e::ReadFile(std::string(NOBRAK_SOURCE_DIR) + "/examples/demo/Nobrak2.cfg");
  }
  // Runs the program in here_ up to its end; what the terminal showed then.
  std::string RunIn(std::vector<std::pair<std::string, std::string>> env,
                    std::vector<std::string> args, int expected_rc = 0) {
    e2e::TmuxSession s;
    e2e::Options o;
    o.dir = here_;
    o.cols = 200;  // the scratch paths are long: no line is wrapped
    o.env = std::move(env);
    o.env.push_back({"HOME", dir_ + "/home"});
    o.args = std::move(args);
    // EXPECT rather than ASSERT, because ASSERT can only be used in a function returning void.
    EXPECT_TRUE(s.Start(o));
    EXPECT_EQ(s.WaitExit(), expected_rc);
    return s.Capture();
  }
  // True only when both directories are there.
  bool Made(const std::string& dir) {
    return e2e::Exists(dir + "/MSGS") && e2e::Exists(dir + "/OLDMSGS");
  }

  std::string here_, mail_, data_, cfg_;
};

TEST_F(WorkDirE2E, OptionAndEnvironmentChooseTheDirectory) {
  e2e::WriteFile(mail_ + "/Nobrak2.cfg", cfg_);
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> env;
    std::vector<std::string> args;
  } cases[] = {
      {"-d", {}, {"-d", mail_}},
      {"--dir", {}, {"--dir", mail_}},
      {"--dir=", {}, {"--dir=" + mail_}},
      {"NOBRAK2_DIR", {{"NOBRAK2_DIR", mail_}}, {}},
      // The option comes first.
      {"-d over NOBRAK2_DIR", {{"NOBRAK2_DIR", here_}}, {"-d", mail_}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string screen = RunIn(c.env, c.args);
    // The demo's configuration was read: no first-run editor, the selection screen found no
    // packet and the program ended.
    EXPECT_NE(screen.find("No files found."), std::string::npos) << screen;
    EXPECT_TRUE(Made(mail_));
    // In the last case NOBRAK2_DIR names here_, so its staying empty also proves that the option
    // won.
    EXPECT_TRUE(std::filesystem::is_empty(here_));
    // Removed so that Made in the next case can only be satisfied by that case's own run. The
    // configuration stays.
    std::filesystem::remove_all(mail_ + "/MSGS");
    std::filesystem::remove_all(mail_ + "/OLDMSGS");
  }
}

TEST_F(WorkDirE2E, DirectoryThatCannotBeEnteredIsSaid) {
  const std::string missing = dir_ + "/missing";
  struct Case {
    std::vector<std::pair<std::string, std::string>> env;
    std::vector<std::string> args;
    std::string text;
  } cases[] = {
      {{}, {"-d", missing}, "nobrak2: cannot work in " + missing + ": No such file or directory"},
      {{{"NOBRAK2_DIR", missing}},
       {},
       "nobrak2: cannot work in " + missing + " (NOBRAK2_DIR): No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string screen = RunIn(c.env, c.args, 1);
    EXPECT_NE(screen.find(c.text), std::string::npos) << screen;
    // A missing directory is reported, not created.
    EXPECT_FALSE(e2e::Exists(missing));
    EXPECT_TRUE(std::filesystem::is_empty(here_));
  }
}

TEST_F(WorkDirE2E, DataDirectoryServesWhenTheCurrentOneHasNoConfiguration) {
  e2e::WriteFile(data_ + "/Nobrak2.cfg", cfg_);
  std::string screen = RunIn({}, {});
  EXPECT_NE(screen.find("Nobrak2.cfg found in " + data_ + ": working there."), std::string::npos)
      << screen;
  EXPECT_NE(screen.find("No files found."), std::string::npos) << screen;
  EXPECT_TRUE(Made(data_));
  EXPECT_TRUE(std::filesystem::is_empty(here_));

  // A configuration of its own keeps the program in the current directory, silently.
  e2e::WriteFile(here_ + "/Nobrak2.cfg", cfg_);
  screen = RunIn({}, {});
  // data_ still has its configuration, so this shows that the current directory's own one takes
  // precedence.
  EXPECT_EQ(screen.find("found in"), std::string::npos) << screen;
  EXPECT_TRUE(Made(here_));

  // So does a directory named by NOBRAK2_DIR without one: its first run begins there.
  std::filesystem::remove(here_ + "/Nobrak2.cfg");
  // RunIn does not fit here, since it waits for the program to end and this start stops at the
  // first-run screen.
  e2e::TmuxSession s;
  e2e::Options o;
  o.dir = here_;
  // here_ has no configuration again while data_ has one, so only NOBRAK2_DIR keeps the program
  // from moving to data_.
  o.env = {{"HOME", dir_ + "/home"}, {"NOBRAK2_DIR", mail_}};
  ASSERT_TRUE(s.Start(o));
  EXPECT_TRUE(s.WaitFor("Configuration file NOBRAK2.CFG not found!")) << s.Capture();
  EXPECT_TRUE(Made(mail_));
}

}  // namespace

namespace {

// Run as another user (nobody, through setpriv): settings that root owns, or that every user
// can write, are refused with the directory or file and the reason, whether the data directory
// offers them or -d or NOBRAK2_DIR names them; the user's own are taken. Needs root to make
// the owners.
TEST_F(StartupE2E, SettingsOfAnotherUserAreNotTaken) {
  if (::geteuid() != 0) GTEST_SKIP() << "root is needed to run as another user";
  if (e2e::Run("command -v setpriv >/dev/null 2>&1").first != 0) GTEST_SKIP() << "setpriv is missing";
  ::chmod(dir_.c_str(), 0755);
  const std::string here = dir_ + "/here", data = dir_ + "/xdg/nobrak2";
  ::mkdir(here.c_str(), 0755);
  ASSERT_EQ(::chown(here.c_str(), 65534, 65534), 0);
  ::mkdir((dir_ + "/xdg").c_str(), 0755);
  ::mkdir(data.c_str(), 0755);
  e2e::WriteFile(data + "/Nobrak2.cfg", "x");
  // The program is run from a copy that the other user can reach: the checkout may sit in a
  // directory of root's.
  const std::string program = dir_ + "/nobrak2";
  e2e::WriteFile(program, e2e::ReadFile(e2e::ProgramPath()));
  ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
  const auto run = [&](const std::string& args, const std::string& env) {
    return e2e::Run("cd " + e2e::Quote(here) +
                    " && setpriv --reuid=65534 --regid=65534 --clear-groups env -i PATH=/usr/bin:/bin "
                    "HOME=/nonexistent XDG_DATA_HOME=" + e2e::Quote(dir_ + "/xdg") + " " + env + " " +
                    e2e::Quote(program) + " " + args + " P 2>&1 </dev/null");
  };
  struct Case {
    const char* name;
    std::string args, env;
    std::string told;
  } cases[] = {
      {"the data directory", "", "", "nobrak2: not working in " + data + ": " + data +
                                         " is owned by another user (uid 0).\n"},
      {"-d", "-d " + e2e::Quote(data), "", "nobrak2: not working in " + data + ": " + data +
                                               " is owned by another user (uid 0).\n"},
      {"NOBRAK2_DIR", "", "NOBRAK2_DIR=" + e2e::Quote(data),
       "nobrak2: not working in " + data + " (NOBRAK2_DIR): " + data +
           " is owned by another user (uid 0).\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [code, said] = run(c.args, c.env);
    EXPECT_NE(code, 0);
    EXPECT_EQ(said, c.told);
  }
  // The user's own directory, with a link to root's file as its settings; then writable by all.
  ASSERT_EQ(::chown(data.c_str(), 65534, 65534), 0);
  ASSERT_EQ(std::rename((data + "/Nobrak2.cfg").c_str(), (dir_ + "/root.cfg").c_str()), 0);
  ASSERT_EQ(::symlink((dir_ + "/root.cfg").c_str(), (data + "/Nobrak2.cfg").c_str()), 0);
  ASSERT_EQ(::lchown((data + "/Nobrak2.cfg").c_str(), 65534, 65534), 0);
  auto [code, said] = run("", "");
  EXPECT_NE(code, 0);
  EXPECT_EQ(said, "nobrak2: not working in " + data + ": " + data +
                      "/Nobrak2.cfg (what the link names) is owned by another user (uid 0).\n");
  ::unlink((data + "/Nobrak2.cfg").c_str());
  e2e::WriteFile(data + "/Nobrak2.cfg", "x");
  ASSERT_EQ(::chown((data + "/Nobrak2.cfg").c_str(), 65534, 65534), 0);
  ::chmod(data.c_str(), 0777);
  std::tie(code, said) = run("", "");
  EXPECT_EQ(said, "nobrak2: not working in " + data + ": " + data + " is writable by every user.\n");
  // Its own settings are taken: the run goes on to need a terminal.
  ::chmod(data.c_str(), 0755);
  std::tie(code, said) = run("", "");
  EXPECT_EQ(said.find("not working in"), std::string::npos) << said;
  EXPECT_NE(said.find("Nobrak2.cfg found in " + data + ": working there."), std::string::npos) << said;
}

}  // namespace
