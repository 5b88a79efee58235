// The reader on terminals other than a UTF-8 tmux, and through what terminals do to it:
// a terminal type of its own without a UTF-8 locale, another erase character, Ctrl-C and
// Ctrl-Z, hang-ups and signals, tall, shrinking and growing windows, and the bytes a scroll
// costs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_fixture.h"
#include "e2e/tmux_harness.h"

namespace {

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The rows of a `capture-pane -e` with colours dropped and the cells that tmux keeps in the
// line-drawing set (between SO and SI) shown as the box characters they draw.
std::vector<std::string> DrawnRows(const std::string& capture) {
  std::vector<std::string> rows(1);
  bool line_drawing = false;
  for (size_t i = 0; i < capture.size(); ++i) {
    char c = capture[i];
    if (c == '\x1b' && i + 1 < capture.size() && capture[i + 1] == '[') {
      i = capture.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", i + 2);
      if (i == std::string::npos) break;
      continue;
    }
    if (c == '\x0e' || c == '\x0f') {
      line_drawing = c == '\x0e';
      continue;
    }
    if (c == '\n') {
      // The set carries on into the next row: tmux sends SI there only where it changes.
      rows.emplace_back();
      continue;
    }
    static const std::string kLetters = "jklmqtuvwxn";
    static const char* const kBoxes[] = {"\u2518", "\u2510", "\u250c", "\u2514", "\u2500", "\u251c",
                                         "\u2524", "\u2534", "\u252c", "\u2502", "\u253c"};
    size_t k = kLetters.find(c);
    if (line_drawing && k != std::string::npos)
      rows.back() += kBoxes[k];
    else
      rows.back() += c;
  }
  return rows;
}

class TerminalE2E : public e2e::ScratchDirTest {
 protected:
  TerminalE2E() : ScratchDirTest("nobrak-term-e2e") {}
  void SetUp() override {
    ScratchDirTest::SetUp();
    if (HasFatalFailure()) return;
    CopyDemo();
  }

  e2e::Options Reader(int cols = 80, int rows = 25) {
    e2e::Options o;
    o.dir = dir_;
    o.cols = cols;
    o.rows = rows;
    o.args = {"DEMO"};
    return o;
  }
  // The reader started by a shell that runs a command first (stty settings).
  e2e::Options ReaderAfter(const std::string& command) {
    e2e::Options o = Reader();
    o.program = "/bin/sh";
    o.args = {"-c", command + " && exec " + e2e::Quote(e2e::ProgramPath()) + " DEMO"};
    return o;
  }

  // Waits until the process is gone, as after a hang-up nobody reports its exit.
  static bool WaitGoneProcess(int pid) {
    for (int i = 0; i < 300; ++i) {
      if (::kill(pid, 0) != 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    return false;
  }

  // Waits until the screen reads the same twice in a row, and returns it with the clock's
  // digits on the first row masked: a minute may turn while a test runs.
  static std::string Settled(e2e::TmuxSession& s) {
    std::string last = MaskClock(s.Capture(true));
    for (int i = 0; i < 100; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
      std::string now = MaskClock(s.Capture(true));
      if (now == last) return now;
      last = now;
    }
    return last;
  }
  static std::string MaskClock(std::string screen) {
    const size_t end = std::min(screen.find('\n'), screen.size());
    for (size_t i = 0; i + 5 <= end; ++i) {
      auto digit = [&](size_t k) { return screen[k] >= '0' && screen[k] <= '9'; };
      if (digit(i) && digit(i + 1) && screen[i + 2] == ':' && digit(i + 3) && digit(i + 4)) {
        screen.replace(i, 5, "??:??");
        break;
      }
    }
    return screen;
  }
};

}  // namespace

// TERM=screen without any locale: frames in the terminal's line-drawing set, letters and
// arrows as their ASCII look-alikes.
TEST_F(TerminalE2E, ScreenTerminalWithoutUtf8Locale) {
  e2e::TmuxSession s;
  e2e::Options o = Reader();
  o.term = "screen";
  o.utf8_locale = false;
  ASSERT_TRUE(s.Start(o));
  ASSERT_TRUE(s.WaitFor("Subject: Welcome"));
  s.SendKey("Right");
  s.SendKey("Right");
  ASSERT_TRUE(s.WaitFor("Subject: Kesatapaaminen / summer meeting")) << s.Capture();
  EXPECT_TRUE(s.WaitFor("\"Halsningar fran Abo!\"")) << s.Capture();
  s.SendKey("F1");
  ASSERT_TRUE(s.WaitFor("Help for Nobrak/2 1.45 # 02-Jul-1995")) << s.Capture();
  std::vector<std::string> rows = DrawnRows(s.Capture(true));
  ASSERT_GE(rows.size(), 23u);
  std::string top = "\u250c\u2500 Help for Nobrak/2 1.45 # 02-Jul-1995 ";
  for (int i = 0; i < 35; ++i) top += "\u2500";
  top += "\u2510";
  EXPECT_NE(rows[2].find(top), std::string::npos) << rows[2];
  EXPECT_NE(rows[3].find("\u2502 Enter  Read messages     v^/PgDn/PgUp/Home/End  Browse message"),
            std::string::npos)
      << rows[3];
  EXPECT_NE(rows[5].find("\u2502 ><     Reply/Original    Ctrl-><"), std::string::npos) << rows[5];
  EXPECT_NE(rows[22].find("\u2514\u2500 Press any key to continue \u2500"), std::string::npos) << rows[22];
  s.SendKey("x");
  ASSERT_TRUE(s.WaitGone("Help for"));
  // The terminal (tmux) sends UTF-8 all the same: what is typed is kept as code page 437.
  s.SendKey("M-i");
  ASSERT_TRUE(s.WaitFor("Signature:"));
  s.SendText("M\u00e4kel\u00e4");
  ASSERT_TRUE(s.WaitFor("Signature: Makela")) << s.Capture();
  s.SendKey("Enter");
  ASSERT_TRUE(s.WaitFor("Signature saved.")) << s.Capture();
  EXPECT_EQ(e2e::ReadFile(dir_ + "/DEMO.sig").substr(0, 8), "M\x84kel\x84\r\n");
  s.SendKey("q");
  EXPECT_EQ(s.WaitExit(), 0);
  // The closing logo on stdout: its blocks as "#".
  std::string after = s.Capture();
  EXPECT_NE(after.find("                  ##  #         #                    #"), std::string::npos) << after;
  EXPECT_EQ(after.find('?'), std::string::npos) << after;
}

// Byte 8 is Backspace where the terminal erases with ^H, and Ctrl-Backspace (the whole field)
// where it erases with DEL.
TEST_F(TerminalE2E, EraseCharacterDecidesWhatByte8Does) {
  const struct {
    const char* stty;
    const char* saved;
  } cases[] = {{"stty erase '^H'", "abd"}, {"stty erase '^?'", "d"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stty);
    ::unlink((dir_ + "/DEMO.sig").c_str());
    e2e::TmuxSession s;
    ASSERT_TRUE(s.Start(ReaderAfter(c.stty)));
    ASSERT_TRUE(s.WaitFor("Subject: Welcome"));
    s.SendKey("M-i");
    ASSERT_TRUE(s.WaitFor("Signature:"));
    s.SendText("abc");
    ASSERT_TRUE(s.WaitFor("Signature: abc"));
    s.Tmux("send-keys -t 0 -H 08");
    s.SendText("d");
    s.SendKey("Enter");
    ASSERT_TRUE(s.WaitFor("Signature saved.")) << s.Capture();
    EXPECT_EQ(e2e::ReadFile(dir_ + "/DEMO.sig").substr(0, std::string(c.saved).size() + 2),
              std::string(c.saved) + "\r\n");
    s.SendKey("q");
    EXPECT_EQ(s.WaitExit(), 0);
  }
}

// Ctrl-C is a key the reader has no command for: nothing happens.
TEST_F(TerminalE2E, CtrlCInTheReaderDoesNothing) {
  e2e::TmuxSession s;
  ASSERT_TRUE(s.Start(Reader()));
  ASSERT_TRUE(s.WaitFor("Subject: Welcome"));
  s.SendKey("Down");
  ASSERT_TRUE(s.WaitFor("  3% of 49"));
  std::string before = Settled(s);
  s.SendKey("C-c");
  s.SendKey("C-c");
  EXPECT_EQ(Settled(s), before);
  EXPECT_FALSE(s.Dead());
  s.SendKey("q");
  EXPECT_EQ(s.WaitExit(), 0);
}

// A closed terminal window (tmux kill-server: SIGHUP, then no more input) and SIGTERM both
// keep what was read: the next start opens at the same message with the bookmark set.
TEST_F(TerminalE2E, HangUpAndTerminateKeepTheReadingState) {
  for (const char* how : {"kill-server", "SIGTERM"}) {
    SCOPED_TRACE(how);
    ::unlink((dir_ + "/DEMO.dat").c_str());
    ::unlink((dir_ + "/DEMO.idx").c_str());
    {
      e2e::TmuxSession s;
      ASSERT_TRUE(s.Start(Reader()));
      ASSERT_TRUE(s.WaitFor("Subject: Welcome"));
      for (int i = 0; i < 4; ++i) s.SendKey("Right");
      ASSERT_TRUE(s.WaitFor("Total: 5/11")) << s.Capture();
      s.SendKey("M-3");
      ASSERT_TRUE(s.WaitFor("<Mark3>"));
      int pid = s.Pid();
      ASSERT_GT(pid, 0);
      if (std::string(how) == "kill-server") {
        s.Kill();
      } else {
        ::kill(pid, SIGTERM);
        EXPECT_EQ(s.WaitExit(), 128 + SIGTERM);
      }
      ASSERT_TRUE(WaitGoneProcess(pid));
    }
    e2e::TmuxSession s;
    ASSERT_TRUE(s.Start(Reader()));
    ASSERT_TRUE(s.WaitFor("Total: 5/11")) << s.Capture();
    EXPECT_TRUE(s.WaitFor("<Mark3>")) << s.Capture();
    s.SendKey("q");
    ASSERT_TRUE(s.WaitFor("quit anyway (y/N)?"));
    s.SendKey("y");
    EXPECT_EQ(s.WaitExit(), 0);
  }
}

// An 80 x 40 terminal is used to its last row; Alt-R goes to 25 rows and back.
TEST_F(TerminalE2E, TallTerminalUsesAllItsRows) {
  e2e::TmuxSession s;
  ASSERT_TRUE(s.Start(Reader(80, 40)));
  ASSERT_TRUE(s.WaitFor("Subject: Welcome"));
  auto bar_on = [&s](int row) {
    for (int i = 0; i < 200; ++i) {
      if (s.Row(row).find("Total: 1/11") != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    return false;
  };
  ASSERT_TRUE(bar_on(40)) << s.Capture();
  // 35 text rows: row 39 holds the text's line 35.
  EXPECT_EQ(Trimmed(s.Row(39)), "the 7-bit Scandinavian translation on and off (try it on the message");
  s.SendKey("M-r");
  ASSERT_TRUE(bar_on(25)) << s.Capture();
  EXPECT_EQ(Trimmed(s.Row(40)), "");
  s.SendKey("M-r");
  ASSERT_TRUE(bar_on(40)) << s.Capture();
  s.SendKey("q");
  EXPECT_EQ(s.WaitExit(), 0);
}

// Shrunk below 80 x 24, with a window open, the terminal shows one line; grown again it
// shows exactly what it showed before, and closing the window leaves no fragments.
TEST_F(TerminalE2E, ShrinkingAndGrowingLeavesNoFragments) {
  e2e::TmuxSession s;
  ASSERT_TRUE(s.Start(Reader()));
  ASSERT_TRUE(s.WaitFor("Subject: Welcome"));
  const std::string reader = Settled(s);
  s.SendKey("F1");
  ASSERT_TRUE(s.WaitFor("Help for Nobrak/2"));
  const std::string help = Settled(s);
  s.Resize(60, 20);
  ASSERT_TRUE(s.WaitFor("Terminal too small: 80 x 24 needed")) << s.Capture();
  std::vector<std::string> lines = s.Lines();
  ASSERT_EQ(lines.size(), 20u);
  for (size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(Trimmed(lines[i]), i == 9 ? "             Terminal too small: 80 x 24 needed" : "") << i;
  s.Resize(80, 25);
  ASSERT_TRUE(s.WaitGone("Terminal too small"));
  EXPECT_EQ(Settled(s), help);
  s.SendKey("x");
  ASSERT_TRUE(s.WaitGone("Help for"));
  EXPECT_EQ(Settled(s), reader);
  s.SendKey("q");
  EXPECT_EQ(s.WaitExit(), 0);
}

// Moving one line down costs about one row of output: the rows are moved on the terminal.
TEST_F(TerminalE2E, OneLineScrollWritesFewBytes) {
  e2e::TmuxSession s;
  ASSERT_TRUE(s.Start(Reader()));
  ASSERT_TRUE(s.WaitFor("Subject: Welcome"));
  Settled(s);
  const std::string log = dir_ + "/output.bin";
  s.Tmux("pipe-pane -t 0 -o " + e2e::Quote("cat > " + e2e::Quote(log)));
  s.SendKey("Down");
  ASSERT_TRUE(s.WaitFor("  3% of 49"));
  Settled(s);
  s.Tmux("pipe-pane -t 0");  // stops the pipe
  size_t bytes = e2e::ReadFile(log).size();
  EXPECT_GT(bytes, 0u);
  EXPECT_LT(bytes, 300u);
  EXPECT_EQ(Trimmed(s.Row(5)), "");  // line 2 of the text, blank, is at the top now
  EXPECT_EQ(Trimmed(s.Row(4)), "Subject: Welcome to the offline reader");
  s.SendKey("q");
  EXPECT_EQ(s.WaitExit(), 0);
}

// Ctrl-Z gives the terminal back to the shell that started the reader; "fg" brings it back in
// full screen, drawn anew.
TEST_F(TerminalE2E, CtrlZSuspendsAndFgRedraws) {
  e2e::TmuxSession s;
  e2e::Options o = Reader();
  o.program = "/bin/bash";
  o.args = {"--norc", "--noprofile", "-i"};
  o.env = {{"PS1", "$ "}};
  ASSERT_TRUE(s.Start(o));
  ASSERT_TRUE(s.WaitFor("$ "));
  s.SendText(e2e::Quote(e2e::ProgramPath()) + " DEMO");
  s.SendKey("Enter");
  ASSERT_TRUE(s.WaitFor("Subject: Welcome"));
  s.SendKey("Down");
  ASSERT_TRUE(s.WaitFor("  3% of 49"));
  const std::string reader = Settled(s);
  s.SendKey("C-z");
  ASSERT_TRUE(s.WaitFor("Stopped")) << s.Capture();
  EXPECT_EQ(s.Tmux("display-message -p -t 0 '#{alternate_on}'").second, "0\n");
  EXPECT_EQ(s.Capture().find("Subject: Welcome"), std::string::npos);
  s.SendText("fg");
  s.SendKey("Enter");
  ASSERT_TRUE(s.WaitFor("Subject: Welcome")) << s.Capture();
  EXPECT_EQ(Settled(s), reader);
  s.SendKey("q");
  ASSERT_TRUE(s.WaitGone("Subject: Welcome"));
  s.SendText("exit");
  s.SendKey("Enter");
  EXPECT_EQ(s.WaitExit(), 0);
}

// A terminal that cannot move its cursor gets one clear line and exit status 1, before
// anything is drawn or made.
TEST_F(TerminalE2E, TerminalWithoutCursorAddressingIsRefused) {
  for (const char* term : {"dumb", "no-such-terminal"}) {
    e2e::TmuxSession s;
    e2e::Options o = Reader(120);  // the line whole on one row
    o.term = term;
    ASSERT_TRUE(s.Start(o));
    EXPECT_EQ(s.WaitExit(), 1) << term;
    const std::string screen = s.Capture();
    EXPECT_NE(screen.find(std::string("Terminal '") + term +
                          "' cannot move the cursor: Nobrak/2 needs a full-screen terminal; try "
                          "TERM=xterm or vt100"),
              std::string::npos)
        << screen;
    EXPECT_FALSE(e2e::Exists(dir_ + "/MSGS")) << term;
    EXPECT_FALSE(e2e::Exists(dir_ + "/DEMO.idx")) << term;
  }
}

// With the Mouse option on: the wheel scrolls the text three lines, as three Downs do; in the
// go-to-area list a click moves the bar and a second click on the same row goes there. The
// reports are sent as raw bytes, as the terminal would.
TEST_F(TerminalE2E, MouseWheelAndClicksWhenTheOptionAsks) {
  e2e::WriteFile(dir_ + "/Nobrak2.opt", "Mouse=on\r\n");
  e2e::TmuxSession s;
  ASSERT_TRUE(s.Start(Reader()));
  ASSERT_TRUE(s.WaitFor("Subject: Welcome"));
  const std::string top = Settled(s);
  auto raw = [&](const std::string& report) {
    s.Tmux("send-keys -t 0 -H" + [&] {
      std::string hex;
      char b[4];
      for (unsigned char c : report) {
        std::snprintf(b, sizeof b, " %02x", c);
        hex += b;
      }
      return hex;
    }());
  };
  // The first text line, which a scroll moves away.
  const std::string first_line = s.Row(5);
  auto changed = [&] {
    for (int i = 0; i < 200; ++i) {
      if (s.Row(5) != first_line) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    return false;
  };
  raw("\x1b[<65;40;12M\x1b[<65;40;12m");
  ASSERT_TRUE(changed()) << s.Capture();
  const std::string wheeled = Settled(s);
  raw("\x1b[<64;40;12M");
  ASSERT_TRUE(s.WaitFor(first_line)) << s.Capture();
  EXPECT_EQ(Settled(s), top);
  for (int i = 0; i < 3; ++i) s.SendKey("Down");
  ASSERT_TRUE(changed());
  EXPECT_EQ(Settled(s), wheeled);
  // A click on the upper status bar does nothing.
  raw("\x1b[<0;40;1M\x1b[<0;40;1m");
  EXPECT_EQ(Settled(s), wheeled);

  s.SendKey("g");
  ASSERT_TRUE(s.WaitFor("LOCAL.CHAT")) << s.Capture();
  int row = 0;
  for (int y = 1; y <= 25 && row == 0; ++y)
    if (s.Row(y).find("LOCAL.CHAT") != std::string::npos) row = y;
  ASSERT_GT(row, 0);
  const std::string click = "\x1b[<0;30;" + std::to_string(row) + "M\x1b[<0;30;" + std::to_string(row) + "m";
  raw(click);
  Settled(s);
  EXPECT_NE(s.Row(row).find("LOCAL.CHAT"), std::string::npos);  // still open
  raw(click);
  ASSERT_TRUE(s.WaitFor("LOCAL.CHAT msg#")) << s.Capture();
  s.SendKey("q");
  EXPECT_EQ(s.WaitExit(), 0);
}
