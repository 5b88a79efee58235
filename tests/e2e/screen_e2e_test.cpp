// The screen and keyboard layer on a real terminal: tmux runs the small screen test program
// (tests/e2e/tools/nobrak_screentest.cpp), sends keys and reads the screen with its colours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/e2e_fixture.h"
#include "e2e/tmux_harness.h"
#include "platform/cp437.h"

namespace {

class ScreenE2E : public e2e::ScratchDirTest {
 protected:
  e2e::Options Tool(std::vector<std::string> args = {}) {
    e2e::Options o;
    o.dir = dir_;
    o.program = e2e::ProgramPath("nobrak_screentest");
    o.args = std::move(args);
    return o;
  }

  // The tool run by a shell that afterwards reports its exit status and the tty modes, then
  // stays a while so that the terminal's state can be read (the shell itself survives a
  // Ctrl-C through its trap; the tool gets the default action back on exec).
  e2e::Options ToolInShell(const std::string& args) {
    e2e::Options o;
    o.dir = dir_;
    o.program = "/bin/sh";
    o.args = {"-c", "trap : INT; " + e2e::Quote(e2e::ProgramPath("nobrak_screentest")) + " " + args +
                        "; echo STATUS=$?; stty -a | tr ' ' '\\n' | "
                        "grep -x -e icanon -e -icanon -e echo -e -echo -e icrnl -e -icrnl | "
                        "tr '\\n' ' '; echo MODES; sleep 20"};
    return o;
  }
};

// The glyphs of bytes from..from+31 as the terminal must show them.
std::string GlyphRow(int from) {
  std::string s;
  for (int b = from; b < from + 32; ++b) s += Cp437ToUtf8(std::string(1, static_cast<char>(b)), true);
  if (from == 0) s[0] = ' ';
  return s;
}

}  // namespace

TEST_F(ScreenE2E, FrameAndTitleAreBoxDrawingInTheirColours) {
  e2e::TmuxSession s;
  ASSERT_TRUE(s.Start(Tool({"--glyphs"})));
  ASSERT_TRUE(s.WaitFor("READY")) << s.Capture();
  auto lines = s.Lines();
  ASSERT_GE(lines.size(), 21u);
  std::string h = "\u2500";
  std::string top = "\u250c" + h + " Screen test ";
  for (int i = 0; i < 24; ++i) top += h;
  top += "\u2510";
  EXPECT_EQ(lines[0].substr(0, top.size()), top);
  std::string bottom = "\u2514";
  for (int i = 0; i < 38; ++i) bottom += h;
  bottom += "\u2518";
  EXPECT_EQ(lines[9].substr(0, bottom.size()), bottom);
  EXPECT_EQ(lines[4].substr(0, 3), "\u2502");
  EXPECT_NE(lines[3].find("\u2502 \u00e4\u2591\u2588\u263a\u2302"), std::string::npos) << lines[3];
  // Every byte of code page 437 in its own cell.
  for (int r = 0; r < 8; ++r) {
    std::string want = GlyphRow(r * 32);
    EXPECT_EQ(lines[13 + r].substr(0, want.size()), want) << "row of byte " << r * 32;
  }
  // Colours: white on blue frame (PC 1 blue is ANSI 4), yellow title, bright red background.
  std::string colored = s.Capture(true);
  EXPECT_NE(colored.find("\x1b[97m\x1b[44m\u250c" + h + "\x1b[93m Screen test \x1b[97m" + h),
            std::string::npos)
      << colored.substr(0, 400);
  EXPECT_NE(colored.find("\x1b[30m\x1b[101mBright bg"), std::string::npos);
  EXPECT_NE(colored.find("\x1b[92m\u00e4\u2591"), std::string::npos);
  s.SendKey("x");
  EXPECT_EQ(s.WaitExit(), 0);
}

TEST_F(ScreenE2E, KeysArriveAsTheirPcCodes) {
  e2e::TmuxSession s;
  ASSERT_TRUE(s.Start(Tool()));
  ASSERT_TRUE(s.WaitFor("READY")) << s.Capture();
  struct Key {
    const char* name;
    int code;
  };
  const Key keys[] = {{"Up", 328},      {"C-Left", 371}, {"M-q", 272},    {"M-1", 376},
                      {"F1", 315},      {"BSpace", 8},   {"Enter", 13},   {"Escape", 27},
                      {"C-Right", 372}, {"C-Home", 375}, {"C-End", 373},  {"Home", 327},
                      {"End", 335},     {"PPage", 329},  {"NPage", 337},  {"IC", 338},
                      {"DC", 339},      {"F5", 319},     {"F10", 324},    {"M-9", 384},
                      {"M-a", 286},     {"Tab", 9},      {"C-BSpace", 127}, {"q", 'q'}};
  int n = 0;
  for (const Key& k : keys) {
    s.SendKey(k.name);
    std::string want = "KEY " + std::to_string(k.code) + " #" + std::to_string(++n);
    EXPECT_TRUE(s.WaitFor(want, 3000)) << k.name << " wanted " << want << "\n" << s.Row(12);
  }
  s.SendText("\u00e4");
  EXPECT_TRUE(s.WaitFor("KEY 132 #" + std::to_string(++n), 3000)) << s.Row(12);
  s.SendKey("x");
  EXPECT_EQ(s.WaitExit(), 0);
}

TEST_F(ScreenE2E, ConsoleTextBeforeAndAfterFullScreenStaysOnTheTerminal) {
  e2e::TmuxSession s;
  ASSERT_TRUE(s.Start(ToolInShell("--console")));
  ASSERT_TRUE(s.WaitFor("READY")) << s.Capture();
  EXPECT_EQ(s.Tmux("display-message -p -t 0 '#{alternate_on}'").second, "1\n");
  s.SendKey("x");
  ASSERT_TRUE(s.WaitFor("MODES")) << s.Capture();
  std::string screen = s.Capture();
  EXPECT_NE(screen.find("Before full screen \u00e4\nAfter full screen \u00f6\nSTATUS=0\n"),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find("icrnl icanon echo MODES"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("READY"), std::string::npos);  // the full screen is gone
}

TEST_F(ScreenE2E, TerminalIsSaneAfterSigterm) {
  e2e::TmuxSession s;
  ASSERT_TRUE(s.Start(ToolInShell("--console")));
  ASSERT_TRUE(s.WaitFor("READY")) << s.Capture();
  std::string shell = std::to_string(s.Pid());
  auto [rc, pid] = e2e::Run("pgrep -P " + shell);
  ASSERT_EQ(rc, 0);
  e2e::Run("kill -TERM " + pid);
  ASSERT_TRUE(s.WaitFor("MODES")) << s.Capture();
  std::string screen = s.Capture();
  EXPECT_NE(screen.find("STATUS=143"), std::string::npos) << screen;  // died of SIGTERM
  EXPECT_NE(screen.find("icrnl icanon echo MODES"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Before full screen \u00e4"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("READY"), std::string::npos);
  EXPECT_EQ(s.Tmux("display-message -p -t 0 '#{alternate_on} #{cursor_flag}'").second, "0 1\n");
}

// Ctrl-C is a key like any other; a SIGINT from outside ends the program in order.
TEST_F(ScreenE2E, CtrlCIsAKeyAndAnInterruptEndsInOrder) {
  e2e::TmuxSession s;
  ASSERT_TRUE(s.Start(ToolInShell("")));
  ASSERT_TRUE(s.WaitFor("READY")) << s.Capture();
  s.SendKey("C-c");
  ASSERT_TRUE(s.WaitFor("KEY 3 #1")) << s.Capture();
  auto [rc, pid] = e2e::Run("pgrep -P " + std::to_string(s.Pid()));
  ASSERT_EQ(rc, 0);
  e2e::Run("kill -INT " + pid);
  ASSERT_TRUE(s.WaitFor("MODES")) << s.Capture();
  std::string screen = s.Capture();
  EXPECT_NE(screen.find("STATUS=130"), std::string::npos) << screen;
  EXPECT_NE(screen.find("icrnl icanon echo MODES"), std::string::npos) << screen;
  EXPECT_EQ(s.Tmux("display-message -p -t 0 '#{alternate_on} #{cursor_flag}'").second, "0 1\n");
}
