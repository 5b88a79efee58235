#include "commands/programs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "config/colors.h"
#include "config/config.h"
#include "platform/files.h"
#include "platform/process.h"
#include "scoped_env.h"
#include "session_fixture.h"
#include "tui/clock.h"
#include "tui/console.h"
#include "tui/headless_screen.h"
#include "tui/keyboard.h"
#include "tui/screen.h"
#include "tui/window.h"
#include "viewer/viewer_fixture.h"

namespace {

// Viewer set-up (scratch directory, headless screen, roles 0x10 + n) with COMSPEC=/bin/sh.
class ProgramsTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    dir_real_ = CurrentDirectory();
  }
  void TearDown() override {
    ClockOff();
    ViewerTest::TearDown();
  }
  // An executable script.
  static void WriteScript(const std::string& name, const std::string& body) {
    WriteFile(name, "#!/bin/sh\n" + body);
    ::chmod(name.c_str(), 0755);
  }
  // Fills the screen with a pattern of characters and attributes.
  static void FillScreen() {
    for (int y = 1; y <= ScreenRows(); ++y)
      for (int x = 1; x <= ScreenCols(); ++x)
        PutCell(x, y, static_cast<uint8_t>('A' + (x + y) % 26), static_cast<uint8_t>(x * y), 1);
  }
  static std::vector<uint8_t> Cells() {
    const uint8_t* b = ScreenBufferData();
    return std::vector<uint8_t>(b, b + ScreenCols() * ScreenRows() * 2);
  }
  // Runs an editor command that cannot run on a filled screen: RunEditor fails, and the one
  // key wait (its "Error" window) is *shot; the screen after is the one before.
  static void RunFailingEditor(const std::string& command, WaitSnapshot* shot) {
    TestSession().config.editorCommand = command;
    FillScreen();
    std::vector<uint8_t> before = Cells();
    HeadlessPushKey('x');
    Snapshots().clear();
    SetIdleHook(RecordSnapshot);
    EXPECT_FALSE(RunEditor(TestSession(), "MSGS/P.001"));
    SetIdleHook(nullptr);
    ASSERT_EQ(Snapshots().size(), 1u);
    *shot = Snapshots()[0];
    EXPECT_EQ(WindowDepth(), 0);
    EXPECT_EQ(Cells(), before);
  }

  ScopedEnv comspec_{"COMSPEC", "/bin/sh"};  // the tests run their programs through sh
  std::string dir_real_;
};

TEST(ShellQuoteTest, QuotesOnlyWhatTheShellWouldRead) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"P", "P"},
      {"dl/P.ZIP", "dl/P.ZIP"},
      {"a_b.c/d:e-f+g,h=i@j%k", "a_b.c/d:e-f+g,h=i@j%k"},
      {"", ""},
      {"my bbs", "'my bbs'"},
      {"x;rm -rf ~", "'x;rm -rf ~'"},
      {"$HOME", "'$HOME'"},
      {"`id`", "'`id`'"},
      {"it's", "'it'\\''s'"},
      {"a\nb", "'a\nb'"},
      {"\x84.td", "'\x84.td'"},
  };
  for (const Case& c : cases) EXPECT_EQ(ShellQuote(c.in), c.out) << c.in;
}

TEST_F(ProgramsTest, RunProgramGivesTheExitStatus) {
  EXPECT_EQ(RunProgram("exit", "3"), 3);
  EXPECT_EQ(RunProgram("true", ""), 0);
  EXPECT_EQ(RunProgram("kill", "-TERM $$"), 128 + SIGTERM);
  // The screen is back in full-screen mode afterwards.
  EXPECT_TRUE(FullScreenActive());
}

TEST_F(ProgramsTest, RunProgramThatCannotStart) {
  ScopedEnv shell{"SHELL", "/nonexistent/other"};
  setenv("COMSPEC", "/nonexistent/shell", 1);
  errno = 0;
  EXPECT_EQ(RunProgram("true", ""), -1);
  EXPECT_EQ(errno, ENOENT);
  // Without COMSPEC the SHELL is the processor, and it is missing as well.
  unsetenv("COMSPEC");
  errno = 0;
  EXPECT_EQ(RunProgram("true", ""), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_TRUE(FullScreenActive());
}

TEST_F(ProgramsTest, CommandProcessorIsComspecElseShellElseBinSh) {
  struct Case {
    const char* comspec;  // nullptr: unset
    const char* shell;
    const char* chosen;
    const char* source;
  } cases[] = {
      {"/x/cmd", "/x/sh", "/x/cmd", "COMSPEC"},
      {nullptr, "/x/sh", "/x/sh", "SHELL"},
      {"", "/x/sh", "/x/sh", "SHELL"},  // set but empty names nothing
      {nullptr, nullptr, "/bin/sh", nullptr},
      {"", "", "/bin/sh", nullptr},
  };
  ScopedEnv shell{"SHELL", ""};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.comspec ? c.comspec : "(unset)") + " " + (c.shell ? c.shell : "(unset)"));
    if (c.comspec) setenv("COMSPEC", c.comspec, 1); else unsetenv("COMSPEC");
    if (c.shell) setenv("SHELL", c.shell, 1); else unsetenv("SHELL");
    const char* source = "stale";
    EXPECT_STREQ(CommandProcessor(&source), c.chosen);
    EXPECT_STREQ(source, c.source);
  }

  // RunProgram starts the one chosen: SHELL here, then /bin/sh.
  WriteScript("rec", "printf '%s' \"$*\" > args.txt\n");
  unsetenv("COMSPEC");
  setenv("SHELL", (dir_real_ + "/rec").c_str(), 1);
  EXPECT_EQ(RunProgram("edit", "F"), 0);
  EXPECT_EQ(ReadFile("args.txt"), "-c edit F");
  unsetenv("SHELL");
  EXPECT_EQ(RunProgram("exit", "5"), 5);
}

TEST_F(ProgramsTest, ExecutableFileIsARegularFileWithExecuteRightOnThePath) {
  WriteScript("script", "exit 0\n");
  WriteFile("plain", "not a program\n");
  ::chmod("plain", 0644);
  ::mkdir("dir", 0755);
  ::symlink("script", "link");
  ScopedEnv path{"PATH", ("/usr/bin:/bin:" + dir_real_).c_str()};
  struct Case {
    std::string name;
    bool executable;
  } cases[] = {
      {dir_real_ + "/script", true},
      {"./script", true},
      {dir_real_ + "/link", true},
      {dir_real_ + "/plain", false},
      {dir_real_ + "/dir", false},
      {"/nonexistent/sh", false},
      {"", false},
      {"sh", true},      // a bare name is looked up on the PATH
      {"script", true},  // in every directory of it
      {"plain", false},
      {"no-such-program-here", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsExecutableFile(c.name.c_str()), c.executable) << c.name;
}

TEST_F(ProgramsTest, ProcessorSwitchAndTheOneArgument) {
  // A command processor that records its arguments.
  WriteScript("rec", "for a in \"$@\"; do printf '[%s]' \"$a\"; done > args.txt\n");
  WriteScript("rec.Exe", "for a in \"$@\"; do printf '[%s]' \"$a\"; done > args.txt\n");
  struct Case {
    const char* comspec;
    const char* command;
    const char* args;
    const char* seen;
  } cases[] = {
      {"rec", "edit", "MSGS/P.001", "[-c][edit MSGS/P.001]"},
      {"rec.Exe", "edit", "MSGS/P.001", "[/C][edit MSGS/P.001]"},
      {"rec", "edit", "", "[-c][edit ]"},
      // An empty command starts the processor alone.
      {"rec", "", "", ""},
      {"rec.Exe", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.comspec) + " " + c.command);
    setenv("COMSPEC", (dir_real_ + "/" + c.comspec).c_str(), 1);
    std::filesystem::remove("args.txt");
    EXPECT_EQ(RunProgram(c.command, c.args), 0);
    EXPECT_EQ(ReadFile("args.txt"), c.seen);
  }
}

TEST_F(ProgramsTest, InterruptAndQuitGoToTheChildOnly) {
  struct sigaction before{};
  sigaction(SIGINT, nullptr, &before);
  // The child signals its parent, the reader: it must not end it.
  EXPECT_EQ(RunProgram("kill", "-INT $PPID; kill -QUIT $PPID; exit 4"), 4);
  // The child itself still ends by Ctrl-C as usual.
  EXPECT_EQ(RunProgram("kill", "-INT $$"), 128 + SIGINT);
  struct sigaction after{};
  sigaction(SIGINT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST_F(ProgramsTest, EditorRunsOnTheFileAndEverythingComesBack) {
  WriteScript("ed.sh", "cd / && printf 'edited in %s' \"$(pwd)\" > \"$OLDPWD/$1\"\n");
  TestSession().config.editorCommand = "./ed.sh";
  ::mkdir("MSGS", 0755);
  FillScreen();
  SetTextAttr(0x5A);
  SetCursorShape(0);
  std::vector<uint8_t> before = Cells();
  std::string file = "MSGS/my reply;x.001";
  EXPECT_TRUE(RunEditor(TestSession(), file.c_str()));
  EXPECT_EQ(ReadFile(file), "edited in /");
  EXPECT_EQ(CurrentDirectory(), dir_real_);
  EXPECT_EQ(Cells(), before);
  EXPECT_EQ(GetTextAttr(), 0x5A);
  EXPECT_EQ(HeadlessCursorShape(), 0);
  for (int x = 1; x <= 80; ++x) {
    EXPECT_EQ(HeadlessChar(x, 12), before[((11 * 80) + x - 1) * 2]);
    EXPECT_EQ(HeadlessAttr(x, 12), before[((11 * 80) + x - 1) * 2 + 1]);
  }
}

// The command processor starts but finds no editor (127) or one it cannot run (126): the
// editor never had the file, and the "Error" window says what became of the command.
TEST_F(ProgramsTest, EditorThatTheProcessorCannotRunShowsTheErrorWindow) {
  WriteFile("not-executable.sh", "exit 0\n");
  struct Case {
    const char* command;
    const char* line;
  } cases[] = {
      {"no-such-editor", " Exit code 127 (command not found)"},
      {"./not-executable.sh", " Exit code 126 (cannot be run)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    WaitSnapshot s;
    RunFailingEditor(c.command, &s);
    if (HasFatalFailure()) return;
    EXPECT_EQ(s.Text(11, 21, 29), "\xDA\xC4 Error ");
    EXPECT_EQ(s.Text(13, 22, 21 + static_cast<int>(std::strlen(c.line))), c.line);
    EXPECT_EQ(s.Text(14, 22, 49), " while trying to run program");
    EXPECT_EQ(s.Text(15, 22, 23 + static_cast<int>(std::strlen(c.command))),
              std::string(" ") + c.command + "!");
    EXPECT_EQ(s.Attr(23, 13), TestSession().Color(kWindowHightexts));
  }
  // An editor that runs and fails on its own is the user's business: the text is offered.
  TestSession().config.editorCommand = "false";
  EXPECT_TRUE(RunEditor(TestSession(), "MSGS/P.001"));
  EXPECT_EQ(WindowDepth(), 0);
}

// A command too long for the window's 38 columns (a shell line of 37 characters) stood
// broken over two rows and pushed the first row out; now the window widens, and a command
// longer than the screen allows is cut, so that each line keeps its row.
TEST_F(ProgramsTest, TheErrorWindowShowsALongEditorCommandOnItsRow) {
  const std::string demo = "sh -c '${VISUAL:-${EDITOR:-vi}} \"$0\"'";
  ScopedEnv visual("VISUAL", "no-such-editor");
  const std::string longest = "no-such-editor " + std::string(65, 'x');  // 80 characters
  struct Case {
    std::string command;
    int left, right;
    std::string shown;
  } cases[] = {
      {"no-such-editor-of-36-characters-xxxx", 20, 60, "no-such-editor-of-36-characters-xxxx"},
      {demo, 20, 61, demo},
      {longest, 1, 80, longest.substr(0, 72) + "..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    WaitSnapshot s;
    RunFailingEditor(c.command, &s);
    if (HasFatalFailure()) return;
    EXPECT_EQ(s.Text(11, c.left, c.left + 8), "\xDA\xC4 Error ");
    EXPECT_EQ(s.Text(11, c.right, c.right), "\xBF");
    EXPECT_EQ(s.Text(12, c.left + 1, c.right - 1), std::string(c.right - c.left - 1, ' '));
    EXPECT_EQ(s.Text(13, c.left + 1, c.left + 34), " Exit code 127 (command not found)");
    EXPECT_EQ(s.Text(14, c.left + 1, c.left + 28), " while trying to run program");
    const std::string row = " " + c.shown + "!";
    EXPECT_EQ(s.Text(15, c.left + 1, c.right - 1),
              row + std::string(c.right - c.left - 1 - row.size(), ' '));
    EXPECT_EQ(s.Text(16, c.left + 1, c.right - 1), std::string(c.right - c.left - 1, ' '));
    EXPECT_EQ(s.Text(17, c.left + 2, c.left + 28), " Press any key to continue ");
  }
}

// An empty command would give the processor no command: a shell would wait for the user
// where an editor was asked for. The default editor edits instead.
TEST_F(ProgramsTest, EmptyEditorCommandRunsTheDefaultEditor) {
  WriteScript("processor", "printf '%s|' \"$@\" > \"" + dir_real_ + "/args.txt\"\n");
  setenv("COMSPEC", (dir_real_ + "/processor").c_str(), 1);
  ScopedEnv path("PATH", "/nonexistent");
  ScopedEnv visual("VISUAL", "my-editor -x"), editor("EDITOR", nullptr);
  for (const char* configured : {"", "  "}) {
    SCOPED_TRACE(std::string("[") + configured + "]");
    TestSession().config.editorCommand = configured;
    EXPECT_TRUE(RunEditor(TestSession(), "MSGS/P.001"));
    EXPECT_EQ(ReadFile(dir_real_ + "/args.txt"), "-c|my-editor -x MSGS/P.001|");
  }
}

TEST_F(ProgramsTest, ProcessorThatCannotStartShowsTheErrorWindow) {
  setenv("COMSPEC", "/nonexistent/shell", 1);
  TestSession().config.editorCommand = "vi";
  FillScreen();
  SetTextAttr(0x5A);
  std::vector<uint8_t> before = Cells();
  HeadlessPushKey('x');
  Snapshots().clear();
  SetIdleHook(RecordSnapshot);
  EXPECT_FALSE(RunEditor(TestSession(), "MSGS/P.001"));
  SetIdleHook(nullptr);
  ASSERT_EQ(Snapshots().size(), 1u);
  const WaitSnapshot& s = Snapshots()[0];
  EXPECT_EQ(s.Text(11, 21, 29), "\xDA\xC4 Error ");  // the title on the top frame line
  EXPECT_EQ(s.Text(12, 22, 59), std::string(38, ' '));
  EXPECT_EQ(s.Text(13, 22, 57), " Error 2 (No such file or directory)");
  EXPECT_EQ(s.Text(14, 22, 49), " while trying to run program");
  EXPECT_EQ(s.Text(15, 22, 25), " vi!");
  EXPECT_EQ(s.Text(17, 23, 49), " Press any key to continue ");
  EXPECT_EQ(s.Attr(23, 17), TestSession().Color(kWindowFrames));
  EXPECT_EQ(s.Attr(21, 11), TestSession().Color(kWindowFrames));
  EXPECT_EQ(s.Attr(23, 13), TestSession().Color(kWindowHightexts));
  EXPECT_EQ(HeadlessPendingKeys(), 0);
  EXPECT_EQ(WindowDepth(), 0);
  EXPECT_EQ(Cells(), before);
  EXPECT_EQ(GetTextAttr(), 0x5A);
}

TEST_F(ProgramsTest, ShellReturnsToTheSameDirectoryAndTheReadersScreen) {
  TestMsg m;
  m.lines = {"first line of the text"};
  OpenPacket({m});
  TestSession().pos.current = 1;
  // The "shell" goes elsewhere and records that it ran without a command.
  WriteScript("shell", "printf '%s' \"$#\" > \"$PWD/ran.txt\"; cd /\n");
  setenv("COMSPEC", (dir_real_ + "/shell").c_str(), 1);
  ClockOn();
  OsShell(TestSession());
  EXPECT_EQ(ReadFile("ran.txt"), "0");
  EXPECT_EQ(CurrentDirectory(), dir_real_);
  EXPECT_NE(Row(5).find("first line of the text"), std::string::npos) << ScreenRowsText(25);
  EXPECT_EQ(HeadlessAttr(1, 1), TestSession().Color(kUpperStatusBar));
  EXPECT_TRUE(FullScreenActive());
}

TEST_F(ProgramsTest, ShellThatCannotStartIsReportedThenTheScreenRedrawn) {
  TestMsg m;
  m.lines = {"first line of the text"};
  OpenPacket({m});
  TestSession().pos.current = 1;
  setenv("COMSPEC", "/nonexistent/shell", 1);
  ClockOn();
  HeadlessPushKey('x');
  Snapshots().clear();
  SetIdleHook(RecordSnapshot);
  OsShell(TestSession());
  SetIdleHook(nullptr);
  ASSERT_EQ(Snapshots().size(), 1u);
  const WaitSnapshot& s = Snapshots()[0];
  EXPECT_EQ(s.Text(1, 1, 31), "Enter exit to return to Nobrak.");
  EXPECT_EQ(s.Text(2, 1, 10), std::string(10, ' '));
  EXPECT_EQ(s.Text(4, 1, 50), "Error 2 (No such file or directory) while trying  ");
  EXPECT_EQ(s.Text(5, 1, 32), "to execute /nonexistent/shell!  ");
  EXPECT_EQ(s.Text(6, 1, 28), "Press any key to continue...");
  EXPECT_EQ(s.Attr(1, 4), 0x07);
  EXPECT_FALSE(ClockDisplayOn());
  EXPECT_EQ(HeadlessPendingKeys(), 0);
  EXPECT_NE(Row(5).find("first line of the text"), std::string::npos) << ScreenRowsText(25);
}

}  // namespace
