// The reader on the bundled demo packet, in a real terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "e2e/tmux_harness.h"

namespace {

// One screen cell of a coloured capture: its UTF-8 text and its ANSI colours.
struct Cell {
  std::string ch;
  int fg = 7;
  int bg = 0;
};
using ColorScreen = std::vector<std::vector<Cell>>;

// Reads the SGR sequences of `capture-pane -e` (the colours carry over from row to row).
ColorScreen ParseColored(const std::string& text) {
  ColorScreen rows(1);
  int fg = 7, bg = 0;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
      size_t end = text.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", i + 2);
      if (end == std::string::npos) break;
      if (text[end] == 'm') {
        std::vector<int> p;
        std::string params = text.substr(i + 2, end - i - 2);
        size_t pos = 0;
        do {
          size_t semi = params.find(';', pos);
          p.push_back(std::atoi(params.substr(pos, semi - pos).c_str()));
          pos = semi == std::string::npos ? semi : semi + 1;
        } while (pos != std::string::npos);
        for (size_t k = 0; k < p.size(); ++k) {
          int v = p[k];
          if (v == 0) fg = 7, bg = 0;
          else if (v >= 30 && v <= 37) fg = v - 30;
          else if (v == 39) fg = 7;
          else if (v >= 40 && v <= 47) bg = v - 40;
          else if (v == 49) bg = 0;
          else if (v >= 90 && v <= 97) fg = v - 90 + 8;
          else if (v >= 100 && v <= 107) bg = v - 100 + 8;
          else if ((v == 38 || v == 48) && k + 2 < p.size() && p[k + 1] == 5) {
            (v == 38 ? fg : bg) = p[k + 2];
            k += 2;
          }
        }
      }
      i = end + 1;
      continue;
    }
    if (c == '\n') {
      rows.emplace_back();
      ++i;
      continue;
    }
    size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    rows.back().push_back({text.substr(i, len), fg, bg});
    i += len;
  }
  return rows;
}

// The ANSI colour number of a PC colour: bits 0 and 2 swap.
int Ansi(int pc) { return (pc & 0x0A) | ((pc & 1) << 2) | ((pc & 4) >> 2); }

// Expects the PC attribute at (x, y) of a coloured screen.
void ExpectAttr(const ColorScreen& s, int x, int y, int attr) {
  ASSERT_LE(static_cast<size_t>(y), s.size()) << "row " << y;
  const auto& row = s[static_cast<size_t>(y - 1)];
  ASSERT_LE(static_cast<size_t>(x), row.size()) << "column " << x << " of row " << y;
  const Cell& c = row[static_cast<size_t>(x - 1)];
  EXPECT_EQ(c.fg, Ansi(attr & 0x0F)) << "foreground at " << x << "," << y;
  EXPECT_EQ(c.bg, Ansi(attr >> 4)) << "background at " << x << "," << y;
}

// The default colours of the roles the message screen uses.
constexpr int kUpperBar = 0x1F, kLowerBar = 0x1F, kNormalHeader = 0x17, kHighlitHeader = 0x1F,
              kSpecialHeader = 0x1E, kNormalMsg = 0x07, kQuotedMsg = 0x03, kOriginLines = 0x06,
              kBookmarks = 0x4F;

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

class ReaderE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(e2e::TmuxAvailable()) << "tmux is needed for the e2e tests";
    dir_ = e2e::MakeScratchDir();
    ASSERT_FALSE(dir_.empty());
    for (const char* f : {"DEMO.td", "Nobrak2.cfg"})
      e2e::WriteFile(dir_ + "/" + f, e2e::ReadFile(std::string(NOBRAK_SOURCE_DIR) + "/examples/demo/" + f));
  }
  void TearDown() override { e2e::RemoveTree(dir_); }

  bool Start(e2e::TmuxSession& s, const char* packet = "DEMO", int rows = 25) {
    e2e::Options o;
    o.dir = dir_;
    o.rows = rows;
    o.args = {packet};
    // The program's clock shows the local time the test sees.
    if (const char* tz = std::getenv("TZ")) o.env.emplace_back("TZ", tz);
    return s.Start(o);
  }
  // Quits the reader and expects a normal end.
  static void Quit(e2e::TmuxSession& s, bool confirm = false) {
    s.SendKey("q");
    if (confirm) {
      ASSERT_TRUE(s.WaitFor("quit anyway (y/N)?"));
      s.SendKey("y");
    }
    EXPECT_EQ(s.WaitExit(), 0);
  }

  std::string dir_;
};

TEST_F(ReaderE2E, DemoFilesMatchTheirGenerator) {
  auto [rc, out] = e2e::Run(e2e::Quote(e2e::ProgramPath("make_demo")) + " " + e2e::Quote(dir_));
  ASSERT_EQ(rc, 0) << out;
  for (const char* f : {"DEMO.td", "Nobrak2.cfg"})
    EXPECT_EQ(e2e::ReadFile(dir_ + "/" + f),
              e2e::ReadFile(std::string(NOBRAK_SOURCE_DIR) + "/examples/demo/" + f))
        << f;
}

TEST_F(ReaderE2E, FirstScreenTextsAndColours) {
  e2e::TmuxSession s;
  ASSERT_TRUE(Start(s));
  ASSERT_TRUE(s.WaitFor("Subject: Welcome to the offline reader"));
  auto lines = s.Lines();
  ASSERT_GE(lines.size(), 25u);
  EXPECT_EQ(lines[0].substr(67, 10), "  0% of 49");
  EXPECT_EQ(Trimmed(lines[1]), "NOBRAK.SUPPORT msg# 1, dated 28-Jun-1995, 09:15   >2");
  EXPECT_EQ(Trimmed(lines[2]), "Pekka Niemi => All");
  EXPECT_EQ(Trimmed(lines[3]), "Subject: Welcome to the offline reader");
  EXPECT_EQ(Trimmed(lines[4]), "Hello everybody,");
  EXPECT_EQ(Trimmed(lines[24]),
            "  Northern Lights BBS                      Unread: 1   Area: 1/2   Total: 1/11");
  EXPECT_EQ(lines[24].size(), 80u);  // the counters end at column 78

  ColorScreen c = ParseColored(s.Capture(true));
  ExpectAttr(c, 1, 1, kUpperBar);
  ExpectAttr(c, 70, 1, kUpperBar);
  ExpectAttr(c, 1, 2, kHighlitHeader);   // area
  ExpectAttr(c, 15, 2, kNormalHeader);   // " msg# "
  ExpectAttr(c, 21, 2, kHighlitHeader);  // 1
  ExpectAttr(c, 23, 2, kNormalHeader);   // ", dated "
  ExpectAttr(c, 30, 2, kHighlitHeader);  // date
  ExpectAttr(c, 1, 3, kHighlitHeader);   // From
  ExpectAttr(c, 13, 3, kNormalHeader);   // " => "
  ExpectAttr(c, 1, 4, kNormalHeader);    // "Subject: "
  ExpectAttr(c, 10, 4, kHighlitHeader);  // subject
  ExpectAttr(c, 1, 5, kNormalMsg);
  ExpectAttr(c, 3, 25, kLowerBar);
  ExpectAttr(c, 78, 25, kLowerBar);
  Quit(s);
}

TEST_F(ReaderE2E, PagingToTheEndAndOnIntoTheNextArea) {
  e2e::TmuxSession s;
  ASSERT_TRUE(Start(s));
  ASSERT_TRUE(s.WaitFor("Subject: Welcome"));
  s.SendKey("Space");
  ASSERT_TRUE(s.WaitFor(" 69% of 49"));
  s.SendKey("PageDown");
  ASSERT_TRUE(s.WaitFor("100% of 49"));
  EXPECT_EQ(Trimmed(s.Row(24)), " * Origin: Northern Lights BBS, Oulu (2:222/101)");
  s.SendKey("Space");  // nothing further down
  s.SendKey("Enter");  // the last page: on to the next message
  ASSERT_TRUE(s.WaitFor("Subject: Re: Welcome to the offline reader"));
  EXPECT_EQ(s.Capture().find("Next area"), std::string::npos);
  ColorScreen c = ParseColored(s.Capture(true));
  ExpectAttr(c, 2, 7, kQuotedMsg);     // " PN> this packet ..."
  ExpectAttr(c, 1, 14, kOriginLines);  // "---" second-last
  ExpectAttr(c, 2, 15, kOriginLines);  // " * Origin:" last
  ExpectAttr(c, 1, 9, kNormalMsg);
  s.SendKey("Right");
  ASSERT_TRUE(s.WaitFor("Next area"));
  EXPECT_NE(s.Row(21).find("\u2502 Next area \u2502"), std::string::npos) << s.Row(21);
  ASSERT_TRUE(s.WaitGone("Next area"));
  EXPECT_EQ(Trimmed(s.Row(2)).substr(0, 20), "LOCAL.CHAT msg# 101,");
  EXPECT_EQ(Trimmed(s.Row(4)), "Subject: Kes\u00e4tapaaminen / summer meeting");
  EXPECT_NE(s.Row(25).find("Area: 1/4   Total: 3/11"), std::string::npos);
  Quit(s);
}

TEST_F(ReaderE2E, HelpWindowClosesOnAnyKey) {
  e2e::TmuxSession s;
  ASSERT_TRUE(Start(s));
  ASSERT_TRUE(s.WaitFor("Subject: Welcome"));
  s.SendKey("F1");
  ASSERT_TRUE(s.WaitFor("Help for Nobrak/2 1.45 \u25a0 02-Jul-1995"));
  EXPECT_NE(s.Row(4).find("\u2502 Enter  Read messages     \u2193\u2191/PgDn/PgUp/Home/End  Browse message"),
            std::string::npos)
      << s.Row(4);
  EXPECT_NE(s.Row(21).find(" Alt-Q  Quit and save       0          Clear selected bookmark"),
            std::string::npos);
  EXPECT_NE(s.Row(23).find("\u2514\u2500 Press any key to continue \u2500"), std::string::npos);
  s.SendKey("x");
  ASSERT_TRUE(s.WaitGone("Help for Nobrak/2"));
  EXPECT_EQ(Trimmed(s.Row(5)), "Hello everybody,");
  EXPECT_EQ(Trimmed(s.Row(2)).substr(0, 21), "NOBRAK.SUPPORT msg# 1");
  Quit(s);
}

TEST_F(ReaderE2E, BookmarkSurvivesQuitAndRestart) {
  {
    e2e::TmuxSession s;
    ASSERT_TRUE(Start(s));
    ASSERT_TRUE(s.WaitFor("Subject: Welcome"));
    s.SendKey("C-Right");
    ASSERT_TRUE(s.WaitFor("LOCAL.CHAT msg# 101"));
    s.SendKey("M-4");
    ASSERT_TRUE(s.WaitFor("<Mark4>"));
    EXPECT_TRUE(EndsWith(s.Row(4), "<Mark4>")) << s.Row(4);  // columns 74-80
    ColorScreen c = ParseColored(s.Capture(true));
    ExpectAttr(c, 74, 4, kBookmarks);
    Quit(s, /*confirm=*/true);
  }
  e2e::TmuxSession s;
  ASSERT_TRUE(Start(s));
  ASSERT_TRUE(s.WaitFor("LOCAL.CHAT msg# 101"));
  EXPECT_TRUE(EndsWith(s.Row(4), "<Mark4>")) << s.Row(4);  // columns 74-80
  s.SendKey("C-Home");
  ASSERT_TRUE(s.WaitFor("NOBRAK.SUPPORT msg# 1,"));
  EXPECT_EQ(s.Capture().find("<Mark4>"), std::string::npos);
  s.SendKey("4");
  ASSERT_TRUE(s.WaitFor("<Mark4>"));
  EXPECT_NE(s.Row(2).find("LOCAL.CHAT msg# 101"), std::string::npos);
  // The demo user's own reply is marked in the header's special colour.
  s.SendKey(">");
  ASSERT_TRUE(s.WaitFor("Mikko Laine => Anna Korhonen"));
  ExpectAttr(ParseColored(s.Capture(true)), 1, 3, kSpecialHeader);
  Quit(s, /*confirm=*/true);
}

// A second reader on the packet in use says which process has it, leaves its files alone and
// ends; once the first one has quit, the packet opens as always.
TEST_F(ReaderE2E, ASecondReaderOnThePacketIsToldWhoHasIt) {
  e2e::TmuxSession first;
  ASSERT_TRUE(Start(first));
  ASSERT_TRUE(first.WaitFor("Subject: Welcome"));
  {
    e2e::TmuxSession second;
    ASSERT_TRUE(Start(second));
    const std::string told =
        "Message file DEMO.td is open in another Nobrak/2 (process " + std::to_string(first.Pid()) + ")!";
    ASSERT_TRUE(second.WaitFor("Press any key to continue...")) << second.Capture();
    EXPECT_NE(second.Capture().find(told), std::string::npos) << second.Capture();
    EXPECT_NE(second.Capture().find("Leave the packet there first, then open it here again."),
              std::string::npos);
    EXPECT_EQ(second.Capture().find("FATAL"), std::string::npos);
    second.SendKey("x");
    EXPECT_EQ(second.WaitExit(), 0);
  }
  // The first reader goes on undisturbed.
  first.SendKey("Right");
  ASSERT_TRUE(first.WaitFor("msg# 2,"));
  Quit(first);
  e2e::TmuxSession again;
  ASSERT_TRUE(Start(again));
  ASSERT_TRUE(again.WaitFor("msg# 2,"));
  Quit(again);
}

// Readers started at the same instant (held at a gate until all are waiting): exactly one
// opens the packet, every other one is told who has it, in each round.
TEST_F(ReaderE2E, ReadersStartedAtOnceOpenThePacketOnce) {
  constexpr int kReaders = 10, kRounds = 2;
  const std::string gate = dir_ + "/gate";
  for (int round = 0; round < kRounds; ++round) {
    ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
    std::vector<std::unique_ptr<e2e::TmuxSession>> readers;
    for (int i = 0; i < kReaders; ++i) {
      readers.push_back(std::make_unique<e2e::TmuxSession>());
      e2e::Options o;
      o.dir = dir_;
      o.program = "/bin/sh";
      o.args = {"-c", "read x < gate; exec \"$0\" DEMO", e2e::ProgramPath()};
      ASSERT_TRUE(readers.back()->Start(o));
    }
    // Each reader waits in its open of the gate; one writer lets all of them go at once.
    const int fd = ::open(gate.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    // A line for each: a shell late at the gate finds it open and goes on as well.
    const std::string lines = [&] {
      std::string l;
      for (int i = 0; i < kReaders; ++i) l += "go\n";
      return l;
    }();
    ASSERT_EQ(::write(fd, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    // Each reader ends up on one of the two screens; a loaded machine may take a while.
    int opened = 0, refused = 0;
    std::vector<bool> told(readers.size(), false);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (opened + refused < kReaders && std::chrono::steady_clock::now() < deadline) {
      for (size_t i = 0; i < readers.size(); ++i) {
        if (told[i]) continue;
        const std::string screen = readers[i]->Capture();
        if (screen.find("Subject: Welcome") != std::string::npos) {
          ++opened;
          told[i] = true;
        } else if (screen.find("is open in another Nobrak/2 (process ") != std::string::npos &&
                   screen.find("Press any key to continue...") != std::string::npos) {
          ++refused;
          told[i] = true;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ::close(fd);
    for (size_t i = 0; i < readers.size(); ++i)
      if (!told[i]) ADD_FAILURE() << "reader " << i << " shows:\n" << readers[i]->Capture();
    EXPECT_EQ(opened, 1) << "round " << round;
    EXPECT_EQ(refused, kReaders - 1) << "round " << round;
    for (auto& r : readers) r->Kill();
    ::unlink(gate.c_str());
  }
}

TEST_F(ReaderE2E, TogglingRowsInAFiftyRowWindow) {
  e2e::TmuxSession s;
  ASSERT_TRUE(Start(s, "DEMO", 50));
  ASSERT_TRUE(s.WaitFor("Subject: Welcome"));
  auto lines = s.Lines();
  ASSERT_EQ(lines.size(), 50u);
  // 45 text rows: rows 5 to 49, the lower bar on row 50.
  EXPECT_EQ(Trimmed(lines[48]), "Greetings from the sysop,");
  EXPECT_NE(lines[49].find("Total: 1/11"), std::string::npos);
  EXPECT_EQ(lines[0].substr(67, 10), "  0% of 49");
  ColorScreen c = ParseColored(s.Capture(true));
  ExpectAttr(c, 2, 44, kQuotedMsg);  // " AK> Is there a way ..."
  ExpectAttr(c, 1, 50, kLowerBar);

  s.SendKey("M-r");
  ASSERT_TRUE(s.WaitFor("  0% of 49"));
  ASSERT_TRUE(s.WaitGone("Greetings from the sysop,"));
  lines = s.Lines();
  EXPECT_NE(lines[24].find("Total: 1/11"), std::string::npos) << lines[24];
  EXPECT_EQ(Trimmed(lines[23]), "    N                the next message from or to you");
  for (size_t y = 25; y < lines.size(); ++y) EXPECT_EQ(Trimmed(lines[y]), "") << y + 1;

  s.SendKey("M-r");
  ASSERT_TRUE(s.WaitFor("Greetings from the sysop,"));
  lines = s.Lines();
  EXPECT_EQ(Trimmed(lines[48]), "Greetings from the sysop,");
  EXPECT_NE(lines[49].find("Total: 1/11"), std::string::npos);
  s.SendKey("End");
  ASSERT_TRUE(s.WaitFor("100% of 49"));
  EXPECT_EQ(Trimmed(s.Row(49)), " * Origin: Northern Lights BBS, Oulu (2:222/101)");
  ExpectAttr(ParseColored(s.Capture(true)), 2, 49, kOriginLines);
  Quit(s);
}

// A terminal resized while the reader waits for a key is laid out anew at once: no key is
// sent. It starts in the 50-row mode, so both sizes get their own layout.
TEST_F(ReaderE2E, ResizeWhileWaitingIsDrawnWithoutAKey) {
  e2e::TmuxSession s;
  ASSERT_TRUE(Start(s, "DEMO", 50));
  ASSERT_TRUE(s.WaitFor("Greetings from the sysop,"));
  // Waits until the screen has rows lines, the lower bar on the last one, the text on the one
  // above it and message 1 still at its top.
  auto laid_out = [&s](size_t rows, const std::string& above_bar) {
    std::vector<std::string> lines;
    for (int tries = 0; tries < 250; ++tries) {
      lines = s.Lines();
      if (lines.size() == rows && lines[rows - 1].find("Total: 1/11") != std::string::npos &&
          Trimmed(lines[rows - 2]) == above_bar && lines[0].substr(67, 10) == "  0% of 49")
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    std::string screen;
    for (const std::string& l : lines) screen += Trimmed(l) + "\n";
    ADD_FAILURE() << "not laid out for " << rows << " rows:\n" << screen;
    return false;
  };
  s.Resize(80, 25);
  ASSERT_TRUE(laid_out(25, "    N                the next message from or to you"));
  ExpectAttr(ParseColored(s.Capture(true)), 1, 25, kLowerBar);
  s.Resize(80, 50);
  ASSERT_TRUE(laid_out(50, "Greetings from the sysop,"));
  ExpectAttr(ParseColored(s.Capture(true)), 1, 50, kLowerBar);
  Quit(s);
}

TEST_F(ReaderE2E, MissingPacketQuestion) {
  {
    e2e::TmuxSession s;
    ASSERT_TRUE(Start(s, "NOPE"));
    ASSERT_TRUE(s.WaitFor("Message file (NOPE.td) not found!"));
    EXPECT_TRUE(s.WaitFor("Do you want to create an empty message file (Y/N)?"));
    s.SendKey("x");  // ignored
    s.SendKey("n");
    EXPECT_EQ(s.WaitExit(), 0);
    EXPECT_FALSE(e2e::Exists(dir_ + "/NOPE.td"));
    EXPECT_FALSE(e2e::Exists(dir_ + "/NOPE.idx"));
  }
  e2e::TmuxSession s;
  ASSERT_TRUE(Start(s, "NOPE"));
  ASSERT_TRUE(s.WaitFor("(Y/N)?"));
  s.SendKey("y");
  ASSERT_TRUE(s.WaitFor("Subject: empty message file"));
  EXPECT_EQ(Trimmed(s.Row(3)), "Nobrak Reader => Mikko Laine");
  EXPECT_EQ(Trimmed(s.Row(5)), "This is an empty message file for NOPE, created by Nobrak.");
  EXPECT_TRUE(e2e::Exists(dir_ + "/NOPE.td"));
  Quit(s);
  EXPECT_TRUE(e2e::Exists(dir_ + "/NOPE.td"));
  EXPECT_TRUE(e2e::Exists(dir_ + "/NOPE.dat"));
}

// The local time as the clock shows it, "hh:mm"; away from a minute's change, so that the
// program and the test read the same minute.
std::string ClockNow() {
  for (;;) {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    if (local.tm_sec >= 1 && local.tm_sec <= 57) {
      char text[8];
      std::snprintf(text, sizeof text, "%02d:%02d", local.tm_hour, local.tm_min);
      return text;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
}

// Waits until row y shows text from column x on.
bool RowShows(e2e::TmuxSession& s, int y, int x, const std::string& text) {
  for (int tries = 0; tries < 250; ++tries) {
    if (s.Row(y).compare(static_cast<size_t>(x - 1), text.size(), text) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  return false;
}

TEST_F(ReaderE2E, ClockOnRowOneShowsTheLocalTime) {
  e2e::TmuxSession s;
  ASSERT_TRUE(Start(s));
  ASSERT_TRUE(s.WaitFor("Subject: Welcome"));
  const std::string now = ClockNow();
  EXPECT_TRUE(RowShows(s, 1, 1, "  " + now + "  ")) << s.Row(1);
  ColorScreen c = ParseColored(s.Capture(true));
  ExpectAttr(c, 3, 1, kUpperBar);
  ExpectAttr(c, 7, 1, kUpperBar);
  Quit(s);
}

// Alt-A sets the alarm: the clock marks it, Nobrak.ala keeps it over a restart, and Q reminds
// of it; an empty answer resets it.
TEST_F(ReaderE2E, AlarmSetWithAltAIsMarkedAndSurvivesARestart) {
  // Far from now, so that it does not ring while the test runs.
  const bool late = ClockNow().substr(0, 2) >= "22";
  const std::string alarm = late ? "11:59" : "23:59";
  const char hour = late ? 11 : 23;
  {
    e2e::TmuxSession s;
    ASSERT_TRUE(Start(s));
    ASSERT_TRUE(s.WaitFor("Subject: Welcome"));
    s.SendKey("M-a");
    ASSERT_TRUE(s.WaitFor(" Set alarm time ")) << s.Capture();
    EXPECT_NE(s.Row(13).find("\u2502 Enter time (hh:mm) (Enter=reset): "), std::string::npos) << s.Capture();
    s.SendText(alarm);
    s.SendKey("Enter");
    ASSERT_TRUE(s.WaitGone(" Set alarm time "));
    EXPECT_TRUE(RowShows(s, 1, 8, " *")) << s.Row(1);
    EXPECT_EQ(e2e::ReadFile(dir_ + "/Nobrak.ala"), (std::string{hour, 0, 59, 0}));
    Quit(s, /*confirm=*/true);
  }
  e2e::TmuxSession s;
  ASSERT_TRUE(Start(s));
  ASSERT_TRUE(s.WaitFor("Subject: Welcome"));
  EXPECT_TRUE(RowShows(s, 1, 8, " *")) << s.Row(1);
  s.SendKey("M-a");
  ASSERT_TRUE(s.WaitFor(" Current alarm time: " + alarm)) << s.Capture();
  s.SendKey("Enter");
  ASSERT_TRUE(s.WaitFor("Alarm reset.")) << s.Capture();
  EXPECT_TRUE(RowShows(s, 1, 8, "  ")) << s.Row(1);
  EXPECT_FALSE(e2e::Exists(dir_ + "/Nobrak.ala"));
  ASSERT_TRUE(s.WaitGone("Alarm reset."));
  Quit(s);  // nothing to remind of any more
}

// Alt-S: Right on the first role (Upper status bar) turns its white on blue into black on blue;
// X saves Nobrak.col and the restarted reader draws with it.
TEST_F(ReaderE2E, ColourEditorChangeIsSavedAndUsedAfterARestart) {
  {
    e2e::TmuxSession s;
    ASSERT_TRUE(Start(s));
    ASSERT_TRUE(s.WaitFor("Subject: Welcome"));
    s.SendKey("M-s");
    ASSERT_TRUE(s.WaitFor(" Edit screen colors ")) << s.Capture();
    EXPECT_NE(s.Row(3).find("\u2502   Upper status bar  "), std::string::npos) << s.Capture();
    s.SendKey("Right");
    s.SendKey("x");
    ASSERT_TRUE(s.WaitGone(" Edit screen colors "));
    ExpectAttr(ParseColored(s.Capture(true)), 70, 1, 0x10);
    Quit(s);
  }
  std::string col = e2e::ReadFile(dir_ + "/Nobrak.col");
  ASSERT_EQ(col.size(), 19u);
  EXPECT_EQ(col[0], '\x10');
  EXPECT_EQ(col.substr(1, 5), "\x1f\x17\x1f\x1e\x07");
  e2e::TmuxSession s;
  ASSERT_TRUE(Start(s));
  ASSERT_TRUE(s.WaitFor("Subject: Welcome"));
  ColorScreen c = ParseColored(s.Capture(true));
  ExpectAttr(c, 1, 1, 0x10);
  ExpectAttr(c, 70, 1, 0x10);
  ExpectAttr(c, 3, 25, kLowerBar);
  Quit(s);
}

}  // namespace

namespace {

// A message of a long line of words, control lines and ANSI colour, in a packet of its own.
std::string DisplayPacket(const std::string& words) {
  std::string td = "Command: Info\nSystem: Display BBS\nLines: 0\n";
  td += "Command: Message\nArea: GENERAL\nNumber: 1\nFrom: Ann\nTo: All\nSubject: Rows\n"
        "Date: 19950705140300\nLines: 5\n";
  td += "\x01MSGID: 1:2/3 abcd\n" + words + "\n\x1b[1;31mRed\x1b[0m and \x1b[2Jplain\n";
  td += "SEEN-BY: 1/2 3/4\nlast line\n";
  return td;
}

TEST_F(ReaderE2E, LongLinesWrapAndTheDisplayOptionsSurviveARestart) {
  std::string words;
  for (int i = 0; words.size() < 300; ++i) words += "word" + std::to_string(100 + i) + " ";
  words.pop_back();
  e2e::WriteFile(dir_ + "/ROWS.td", DisplayPacket(words));
  {
    e2e::TmuxSession s;
    ASSERT_TRUE(Start(s, "ROWS"));
    ASSERT_TRUE(s.WaitFor("Subject: Rows")) << s.Capture();
    // The control line shows as its glyph; the long line takes four rows, each word whole.
    EXPECT_EQ(Trimmed(s.Row(5)), "\u263aMSGID: 1:2/3 abcd");
    std::string joined;
    for (int y = 6; y <= 9; ++y) joined += Trimmed(s.Row(y)) + (y < 9 ? " " : "");
    EXPECT_EQ(joined, words) << s.Capture();
    EXPECT_EQ(Trimmed(s.Row(10)).substr(0, 5), "\u2190[1");  // ESC as its glyph
    s.SendKey("x");
    ASSERT_TRUE(s.WaitFor("Control lines hidden.")) << s.Capture();
    ASSERT_TRUE(s.WaitGone("Control lines hidden.")) << s.Capture();
    EXPECT_EQ(Trimmed(s.Row(5)).substr(0, 8), "word100 ") << s.Capture();
    EXPECT_EQ(s.Capture().find("SEEN-BY"), std::string::npos) << s.Capture();
    s.SendKey("v");
    ASSERT_TRUE(s.WaitFor("ANSI colour on.")) << s.Capture();
    ASSERT_TRUE(s.WaitGone("ANSI colour on.")) << s.Capture();
    EXPECT_EQ(Trimmed(s.Row(9)), "Red and plain") << s.Capture();
    ExpectAttr(ParseColored(s.Capture(true)), 1, 9, 0x0C);  // bright red on the text's black
    ExpectAttr(ParseColored(s.Capture(true)), 5, 9, kNormalMsg);
    Quit(s);
  }
  EXPECT_EQ(e2e::ReadFile(dir_ + "/Nobrak2.opt"),
            "HideControlLines=on\r\nAnsiColour=on\r\nQuoteStyle=char\r\nAttribution=\r\n"
            "RewrapWidth=0\r\nTaglines=off\r\nTaglinesFile=\r\nMouse=off\r\n");
  // Both are there again at the next start.
  e2e::TmuxSession s;
  ASSERT_TRUE(Start(s, "ROWS"));
  ASSERT_TRUE(s.WaitFor("Subject: Rows")) << s.Capture();
  ASSERT_TRUE(s.WaitFor("Red and plain")) << s.Capture();
  EXPECT_EQ(Trimmed(s.Row(5)).substr(0, 8), "word100 ");
  Quit(s);
}

}  // namespace
