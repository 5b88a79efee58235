// Text search, printing and the clip file in a real terminal: on the demo packet, with a
// stand-in print spooler, and on a large generated packet whose search progress must reach the
// terminal while the search runs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "e2e/e2e_fixture.h"
#include "e2e/tmux_harness.h"
#include "platform/cp437.h"

namespace {

// Columns x1..x2 (1-based) of a captured line, as the code page 437 bytes that it shows.
std::string Cols(const std::string& line, int x1, int x2) {
  const std::string cells = Utf8ToCp437(line);
  if (x1 < 1 || static_cast<size_t>(x1) > cells.size()) return std::string();
  return cells.substr(static_cast<size_t>(x1 - 1), static_cast<size_t>(x2 - x1 + 1));
}

std::vector<std::string> Split(const std::string& screen) {
  std::vector<std::string> rows;
  size_t start = 0;
  for (size_t nl; (nl = screen.find('\n', start)) != std::string::npos; start = nl + 1)
    rows.push_back(screen.substr(start, nl - start));
  return rows;
}

class SearchPrintE2E : public e2e::ScratchDirTest {
 protected:
  SearchPrintE2E() : e2e::ScratchDirTest("nobrak-search-e2e") {}
  void SetUp() override {
    e2e::ScratchDirTest::SetUp();
    if (HasFatalFailure()) return;
    const std::string demo = std::string(NOBRAK_SOURCE_DIR) + "/examples/demo/";
    for (const char* f : {"DEMO.td", "Nobrak2.cfg"}) {
      ASSERT_TRUE(e2e::Exists(demo + f)) << demo + f;
      e2e::WriteFile(dir_ + "/" + f, e2e::ReadFile(demo + f));
    }
  }
  void Start(e2e::TmuxSession& s, const char* packet, std::vector<std::pair<std::string, std::string>> env = {}) {
    e2e::Options o;
    o.dir = dir_;
    o.args = {packet};
    o.env = std::move(env);
    ASSERT_TRUE(s.Start(o));
  }
  void StartDemo(e2e::TmuxSession& s, std::vector<std::pair<std::string, std::string>> env = {}) {
    Start(s, "DEMO", std::move(env));
    ASSERT_TRUE(s.WaitFor("Welcome to the offline reader")) << s.Capture();
    ASSERT_TRUE(s.WaitFor("Total: 1/")) << s.Capture();
  }
  // Asks for a text search: the scope letter, then the text and Enter.
  static void Find(e2e::TmuxSession& s, const char* scope, const std::string& text) {
    s.SendKey("f");
    ASSERT_TRUE(s.WaitFor("Search from Header, Text of Both (h/t/B)?")) << s.Capture();
    s.SendKey(scope);
    ASSERT_TRUE(s.WaitFor("Enter text to be searched:")) << s.Capture();
    s.SendText(text);
    s.SendKey("Enter");
  }
};

TEST_F(SearchPrintE2E, FindsAWordInALaterAreaAndShowsItsLineAtTheTop) {
  e2e::TmuxSession s;
  StartDemo(s);
  Find(s, "t", "Eighth");
  ASSERT_TRUE(s.WaitFor("Subject: Tab stops in text mode")) << s.Capture();
  EXPECT_EQ(s.Row(2).rfind("OS2.PROGRAMMING msg# 55", 0), 0u) << s.Capture();
  EXPECT_EQ(s.Row(5).rfind("Tabs stop at every eighth column.", 0), 0u) << s.Capture();
  EXPECT_NE(s.Row(25).find("Total: 7/"), std::string::npos) << s.Capture();
  // A word that is nowhere: the message stays, the notice names it upper-cased.
  Find(s, "b", "nowhere");
  ASSERT_TRUE(s.WaitFor("'NOWHERE' not found.")) << s.Capture();
  EXPECT_EQ(s.Row(5).rfind("Tabs stop at every eighth column.", 0), 0u) << s.Capture();
}

TEST_F(SearchPrintE2E, PrnFeedsTheSpoolerAndAltPAppendsToTheClipFile) {
  // A spooler that also talks: what it says must not land on the screen.
  ::mkdir((dir_ + "/bin").c_str(), 0755);
  e2e::WriteFile(dir_ + "/bin/lpr", "#!/bin/sh\ncat > \"$PWD/printed\"\necho request id is lp-1\n");
  ::chmod((dir_ + "/bin/lpr").c_str(), 0755);
  const char* path = std::getenv("PATH");
  e2e::TmuxSession s;
  StartDemo(s, {{"PATH", dir_ + "/bin:" + (path ? path : "/usr/bin:/bin")}});
  s.SendKey("p");
  ASSERT_TRUE(s.WaitFor("Give filename (PRN = printer; remember to")) << s.Capture();
  s.SendText("Prn");
  s.SendKey("Enter");
  ASSERT_TRUE(s.WaitGone("Give filename")) << s.Capture();
  // The spooler has ended when the program reads keys again: Right moves on then.
  s.SendKey("Right");
  ASSERT_TRUE(s.WaitFor("Total: 2/")) << s.Capture();
  const std::string printed = e2e::ReadFile(dir_ + "/printed");
  EXPECT_EQ(printed.rfind("-----------------------\r\n Clipped from DEMO\r\n----------------------- (49 "
                          "lines in message)\r\nNOBRAK.SUPPORT msg# 1, dated 28-Jun-1995, 09:15   >2\r\n"
                          "Pekka Niemi => All\r\nSubject: Welcome to the offline reader\r\n\r\n"
                          "Hello everybody,\r\n",
                          0),
            0u)
      << printed;
  EXPECT_EQ(s.Capture().find("request id"), std::string::npos) << s.Capture();

  s.SendKey("Left");
  ASSERT_TRUE(s.WaitFor("Total: 1/")) << s.Capture();
  s.SendKey("M-p");
  ASSERT_TRUE(s.WaitFor("Message saved to DEMO.clp.")) << s.Capture();
  ASSERT_TRUE(s.WaitGone("Message saved to DEMO.clp.")) << s.Capture();
  s.SendKey("Right");
  ASSERT_TRUE(s.WaitFor("Total: 2/")) << s.Capture();
  s.SendKey("M-p");
  ASSERT_TRUE(s.WaitFor("Message saved to DEMO.clp.")) << s.Capture();
  const std::string clip = e2e::ReadFile(dir_ + "/DEMO.clp");
  EXPECT_EQ(clip.rfind("-----------------------\r\n Clipped from DEMO\r\n", 0), 0u) << clip;
  const size_t second = clip.find("-----------------------\r\n Clipped from DEMO\r\n", 10);
  ASSERT_NE(second, std::string::npos) << clip;
  EXPECT_NE(clip.find("Subject: Re: Welcome to the offline reader", second), std::string::npos);
  EXPECT_EQ(clip.substr(second - 4, 4), "\r\n\r\n");
}

TEST_F(SearchPrintE2E, AFileThatCannotBeOpenedIsReportedAndReadingGoesOn) {
  e2e::TmuxSession s;
  StartDemo(s);
  s.SendKey("p");
  ASSERT_TRUE(s.WaitFor("Give filename")) << s.Capture();
  s.SendText("no/such/dir.txt");
  s.SendKey("Enter");
  ASSERT_TRUE(s.WaitFor("Error 2 (No such file or directory)")) << s.Capture();
  EXPECT_NE(s.Capture().find("Cannot write the message to"), std::string::npos) << s.Capture();
  EXPECT_NE(s.Capture().find(" no/such/dir.txt "), std::string::npos) << s.Capture();
  EXPECT_NE(s.Capture().find(" Press any key to continue "), std::string::npos) << s.Capture();
  s.SendKey("Space");
  ASSERT_TRUE(s.WaitGone("Cannot write")) << s.Capture();
  s.SendKey("Right");
  ASSERT_TRUE(s.WaitFor("Total: 2/")) << s.Capture();
  s.SendKey("q");
  EXPECT_EQ(s.WaitExit(), 0);
}

// The screen is read while a search for an absent word runs over 65,000 messages: the
// "Searching" window and the record number in it must be seen then, not only afterwards.
TEST_F(SearchPrintE2E, SearchProgressIsSeenWhileTheSearchRuns) {
  const std::string gen = e2e::ProgramPath("nobrak_genpacket");
  auto [rc, out] = e2e::Run(e2e::Quote(gen) + " " + e2e::Quote(dir_ + "/BIG.td") + " 65000 200 1");
  ASSERT_EQ(rc, 0) << out;
  e2e::TmuxSession s;
  Start(s, "BIG");
  ASSERT_TRUE(s.WaitFor("Total: 1/65006", 60000)) << s.Capture();

  Find(s, "b", "zqxjvbnq");
  using Clock = std::chrono::steady_clock;
  const auto give_up = Clock::now() + std::chrono::seconds(60);
  std::set<std::string> numbers;
  Clock::time_point first{}, last{};
  std::string screen;
  while (Clock::now() < give_up) {
    screen = s.Capture();
    if (screen.find("'ZQXJVBNQ' not found.") != std::string::npos) break;
    const std::vector<std::string> rows = Split(screen);
    if (rows.size() < 15 || Cols(rows[10], 34, 48) != "\xDA\xC4 Searching \xC4\xBF") continue;
    last = Clock::now();
    if (numbers.empty()) first = last;
    EXPECT_EQ(Cols(rows[14], 34, 48), "\xC0" + std::string(13, '\xC4') + "\xD9");
    for (int y = 12; y <= 14; ++y) {
      const std::string inner = Cols(rows[static_cast<size_t>(y - 1)], 35, 47);
      if (inner.find_first_not_of(' ') != std::string::npos) numbers.insert(inner);
    }
  }
  ASSERT_NE(screen.find("'ZQXJVBNQ' not found."), std::string::npos) << screen;
  ASSERT_FALSE(numbers.empty()) << "the Searching window was never seen during the search";
  // The record number moves on while the search runs: pushed at least every 100 ms.
  if (last - first >= std::chrono::milliseconds(400)) {
    EXPECT_GE(numbers.size(), 2u);
  }
  EXPECT_NE(screen.find("Total: 1/65006"), std::string::npos) << screen;
}

}  // namespace
