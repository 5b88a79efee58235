// The jump lists, the area list, the signature editor, the text search and printing in a real
// terminal, on the demo; the search's progress on a large generated packet.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "e2e/e2e_fixture.h"
#include "e2e/tmux_harness.h"
#include "packet/records.h"
#include "platform/cp437.h"

namespace {

// Columns x1..x2 (1-based) of a captured line, as the code page 437 bytes that it shows.
std::string Cols(const std::string& line, int x1, int x2) {
  const std::string cells = Utf8ToCp437(line);
  if (x1 < 1 || static_cast<size_t>(x1) > cells.size()) return std::string();
  return cells.substr(static_cast<size_t>(x1 - 1), static_cast<size_t>(x2 - x1 + 1));
}

const std::string kH = "\xc4";  // the horizontal frame line

// With unread messages their number stands right before the message count.
std::string AreaRow(const char* name, int count, bool current, int unread = 0) {
  char row[64];
  std::snprintf(row, sizeof row, " %-41s%4d ", name, count);
  // The current area keeps "*"; another with unread messages has "+".
  if (current)
    row[0] = '*';
  else if (unread > 0)
    row[0] = '+';
  return row;
}

class CommandsE2E : public e2e::ScratchDirTest {
 protected:
  CommandsE2E() : e2e::ScratchDirTest("nobrak-commands-e2e") {}
  void SetUp() override {
    e2e::ScratchDirTest::SetUp();
    if (HasFatalFailure()) return;
    CopyDemo();
  }

  // Starts the reader on a packet, with further environment variables.
  void Start(e2e::TmuxSession& s, const char* packet,
             std::vector<std::pair<std::string, std::string>> env = {}) {
    e2e::Options o;
    o.dir = dir_;
    o.args = {packet};
    o.env = std::move(env);
    ASSERT_TRUE(s.Start(o));
  }
  // Starts the reader on the demo and waits for its first message.
  void StartDemo(e2e::TmuxSession& s, std::vector<std::pair<std::string, std::string>> env = {}) {
    Start(s, "DEMO", std::move(env));
    ASSERT_TRUE(s.WaitFor("Welcome to the offline reader")) << s.Capture();
    ASSERT_TRUE(s.WaitFor("Total: 1/")) << s.Capture();
  }

  // The index records the program built, for the expected rows.
  std::vector<MessageHeader> Headers() {
    std::string idx = e2e::ReadFile(dir_ + "/DEMO.idx");
    std::vector<MessageHeader> out;
    for (size_t off = kIndexRecordSize; off + kIndexRecordSize <= idx.size(); off += kIndexRecordSize) {
      IndexRecord r;
      DecodeIndexRecord(reinterpret_cast<const uint8_t*>(idx.data() + off), &r);
      out.push_back(r.header);
    }
    return out;
  }
};

TEST_F(CommandsE2E, GoToAreaJumpsToTheFirstMessageOfTheChosenArea) {
  e2e::TmuxSession s;
  StartDemo(s);
  s.SendKey("g");
  // The counter is drawn last, after the rows.
  ASSERT_TRUE(s.WaitFor("\u2500 1/6 ")) << s.Capture();
  // The current area is marked and under the bar; the counter ends in column 63.
  // The first message was shown, and the demo packet marks one chat message read.
  EXPECT_EQ(Cols(s.Row(4), 18, 64), AreaRow("NOBRAK.SUPPORT", 2, true, 1)) << s.Capture();
  EXPECT_EQ(Cols(s.Row(5), 18, 64), AreaRow("LOCAL.CHAT", 4, false, 3));
  EXPECT_EQ(Cols(s.Row(6), 18, 64), AreaRow("OS2.PROGRAMMING", 2, false, 2));
  EXPECT_EQ(Cols(s.Row(23), 56, 63), kH + kH + kH + " 1/6 ") << s.Capture();
  // The unread count of the area under the bar, left of the counter.
  EXPECT_EQ(Cols(s.Row(23), 45, 55), " Unread: 1 ") << s.Capture();
  s.SendKey("Down");
  s.SendKey("Down");
  ASSERT_TRUE(s.WaitFor("\u2500 3/6 ")) << s.Capture();
  s.SendKey("Enter");
  ASSERT_TRUE(s.WaitGone(" Go to area ")) << s.Capture();
  ASSERT_TRUE(s.WaitFor("Tab stops in text mode")) << s.Capture();
  EXPECT_EQ(s.Row(2).rfind("OS2.PROGRAMMING msg# 55", 0), 0u) << s.Capture();
  EXPECT_NE(s.Row(25).find("Area: 1/2   Total: 7/"), std::string::npos) << s.Capture();
  // q leaves the list without moving.
  s.SendKey("g");
  ASSERT_TRUE(s.WaitFor("\u2500 3/6 ")) << s.Capture();
  EXPECT_EQ(Cols(s.Row(6), 18, 18), "*");
  s.SendKey("Up");
  s.SendKey("q");
  ASSERT_TRUE(s.WaitGone(" Go to area ")) << s.Capture();
  EXPECT_NE(s.Row(25).find("Total: 7/"), std::string::npos) << s.Capture();
}

TEST_F(CommandsE2E, GoToMessageListsEveryRecordAndJumps) {
  e2e::TmuxSession s;
  StartDemo(s);
  const std::vector<MessageHeader> headers = Headers();
  ASSERT_GE(headers.size(), 3u);
  ASSERT_LE(headers.size(), 19u);  // the demo fits one page of the list
  s.SendKey("m");
  const std::string total = std::to_string(headers.size());
  ASSERT_TRUE(s.WaitFor("\u2500 1/" + total + " ")) << s.Capture();
  const std::string counter = kH + kH + kH + kH + " 1/" + total + " ";
  EXPECT_EQ(Cols(s.Row(23), 78 - static_cast<int>(counter.size()), 77), counter)
      << s.Capture();
  for (size_t i = 0; i < headers.size(); ++i) {
    const std::string row = s.Row(4 + static_cast<int>(i));
    const MessageHeader& h = headers[i];
    // The current message has "*", an unread one "+" (the first was read as it was shown).
    EXPECT_EQ(Cols(row, 3, 3), i == 0 ? "*" : (h.status & kStatusRead) ? " " : "+") << row;
    std::string start = std::string(" (") + h.area + ") " + h.from + " -> " + h.to + ": ";
    ASSERT_LE(start.size(), 53u) << "the demo's rows are not cut";
    start.resize(53, ' ');
    EXPECT_EQ(Cols(row, 4, 55), start.substr(1)) << row;
    // The subject always starts in column 54 of the row, column 56 of the screen.
    std::string subject(h.subject);
    subject.resize(23, ' ');
    EXPECT_EQ(Cols(row, 56, 78), subject) << row;
  }
  EXPECT_EQ(Cols(s.Row(4 + static_cast<int>(headers.size())), 3, 78), std::string(76, ' '));
  // To the last record and back up one: Enter shows that one.
  s.SendKey("End");
  s.SendKey("Up");
  const int target = static_cast<int>(headers.size()) - 1;
  ASSERT_TRUE(s.WaitFor(" " + std::to_string(target) + "/" + total + " ")) << s.Capture();
  s.SendKey("Enter");
  ASSERT_TRUE(s.WaitGone(" Go to message ")) << s.Capture();
  ASSERT_TRUE(s.WaitFor("Total: " + std::to_string(target) + "/" + total)) << s.Capture();
  EXPECT_EQ(Cols(s.Row(4), 1, 9 + static_cast<int>(headers[target - 1].subject.size())),
            std::string("Subject: ") + headers[target - 1].subject)
      << s.Capture();
}

TEST_F(CommandsE2E, AreaListShowsTheFlagsOfTheDemoAreas) {
  e2e::TmuxSession s;
  StartDemo(s);
  s.SendKey("M-l");
  ASSERT_TRUE(s.WaitFor(" Total 6 areas ")) << s.Capture();
  EXPECT_NE(s.Row(3).find(" Area list "), std::string::npos) << s.Capture();
  const char* rows[] = {
      // The areas that have unread messages in the packet are marked in the first column.
      "+NOBRAK.SUPPORT         Must                                      Mem R W ",
      "+LOCAL.CHAT                                                       Mem R W ",
      "+OS2.PROGRAMMING                                          Res     Mem R W ",
      "+NETMAIL                     Net Mail Priv                        Mem R W ",
      " OS2.DRIVERS                                                          R   ",
      " FILE.ANNOUNCE                             NoRe               Fil Mem R   ",
  };
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Cols(s.Row(4 + i), 4, 77), rows[i]) << s.Capture();
  EXPECT_EQ(Cols(s.Row(10), 4, 77), std::string(74, ' '));
  s.SendKey("Escape");
  ASSERT_TRUE(s.WaitGone(" Total 6 areas ")) << s.Capture();
  EXPECT_TRUE(s.WaitFor("Welcome to the offline reader"));
}

TEST_F(CommandsE2E, SignatureIsWrittenToThePacketsSigFile) {
  e2e::TmuxSession s;
  StartDemo(s);
  s.SendKey("M-i");
  ASSERT_TRUE(s.WaitFor(" Edit signature for Northern Lights BBS ")) << s.Capture();
  ASSERT_TRUE(s.WaitFor(" Signature: ")) << s.Capture();
  s.SendText("Mikko from Oulu   ");
  ASSERT_TRUE(s.WaitFor("Mikko from Oulu")) << s.Capture();
  s.SendKey("Enter");
  ASSERT_TRUE(s.WaitFor(" Signature saved. ")) << s.Capture();
  EXPECT_EQ(e2e::ReadFile(dir_ + "/DEMO.sig"), "Mikko from Oulu\r\n");
  // Emptying it deletes the file.
  s.SendKey("M-i");
  ASSERT_TRUE(s.WaitFor(" Signature: Mikko from Oulu")) << s.Capture();
  s.SendKey("C-BSpace");
  s.SendKey("Enter");
  ASSERT_TRUE(s.WaitFor(" Signature deleted. ")) << s.Capture();
  EXPECT_FALSE(e2e::Exists(dir_ + "/DEMO.sig"));
}

std::vector<std::string> Split(const std::string& screen) {
  std::vector<std::string> rows;
  size_t start = 0;
  for (size_t nl; (nl = screen.find('\n', start)) != std::string::npos; start = nl + 1)
    rows.push_back(screen.substr(start, nl - start));
  return rows;
}

// Asks for a text search: the scope letter, then the text and Enter.
void Find(e2e::TmuxSession& s, const char* scope, const std::string& text) {
  s.SendKey("f");
  ASSERT_TRUE(s.WaitFor("Search from Header, Text of Both (h/t/B)?")) << s.Capture();
  s.SendKey(scope);
  ASSERT_TRUE(s.WaitFor("Enter text to be searched:")) << s.Capture();
  s.SendText(text);
  s.SendKey("Enter");
}

TEST_F(CommandsE2E, FindsAWordInALaterAreaAndShowsItsLineAtTheTop) {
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

TEST_F(CommandsE2E, PrnFeedsTheSpoolerAndAltPAppendsToTheClipFile) {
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

TEST_F(CommandsE2E, AFileThatCannotBeOpenedIsReportedAndReadingGoesOn) {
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
// "Searching" window must reach the terminal before the search ends, and while it lasts long
// enough to be watched, the record number in it must be seen moving on, not only afterwards.
// How long the search lasts depends on the build (well under 100 ms in a release build), so
// the window is looked for in the bytes sent to the terminal as well as on the screen.
TEST_F(CommandsE2E, SearchProgressIsSeenWhileTheSearchRuns) {
  const std::string gen = e2e::ProgramPath("nobrak_genpacket");
  auto [rc, out] = e2e::Run(e2e::Quote(gen) + " " + e2e::Quote(dir_ + "/BIG.td") + " 65000 200 1");
  ASSERT_EQ(rc, 0) << out;
  e2e::TmuxSession s;
  Start(s, "BIG");
  ASSERT_TRUE(s.WaitFor("Total: 1/65006", 60000)) << s.Capture();

  const std::string log = dir_ + "/output.bin";
  s.Tmux("pipe-pane -t 0 -o " + e2e::Quote("cat > " + e2e::Quote(log)));
  Find(s, "b", "zqxjvbnq");
  using Clock = std::chrono::steady_clock;
  const auto give_up = Clock::now() + std::chrono::seconds(60);
  std::set<std::string> numbers;
  Clock::time_point first{}, last{};
  bool window_seen = false;
  std::string screen;
  while (Clock::now() < give_up) {
    screen = s.Capture();
    if (screen.find("'ZQXJVBNQ' not found.") != std::string::npos) break;
    const std::vector<std::string> rows = Split(screen);
    if (rows.size() < 15 || Cols(rows[10], 34, 48) != "\xDA\xC4 Searching \xC4\xBF") continue;
    last = Clock::now();
    if (!window_seen) first = last;
    window_seen = true;
    EXPECT_EQ(Cols(rows[14], 34, 48), "\xC0" + std::string(13, '\xC4') + "\xD9");
    for (int y = 12; y <= 14; ++y) {
      const std::string inner = Cols(rows[static_cast<size_t>(y - 1)], 35, 47);
      if (inner.find_first_not_of(' ') != std::string::npos) numbers.insert(inner);
    }
  }
  s.Tmux("pipe-pane -t 0");  // stops the pipe
  ASSERT_NE(screen.find("'ZQXJVBNQ' not found."), std::string::npos) << screen;
  const std::string sent = e2e::ReadFile(log);
  const size_t window = sent.find(" Searching ");
  ASSERT_NE(window, std::string::npos) << "the Searching window never reached the terminal";
  EXPECT_LT(window, sent.find("not found.")) << "the Searching window came only afterwards";
  // The record number moves on while the search runs: pushed at least every 100 ms.
  if (window_seen && last - first >= std::chrono::milliseconds(250)) {
    EXPECT_FALSE(numbers.empty()) << "no record number was seen during the search";
  }
  if (window_seen && last - first >= std::chrono::milliseconds(400)) {
    EXPECT_GE(numbers.size(), 2u);
  }
  EXPECT_NE(screen.find("Total: 1/65006"), std::string::npos) << screen;
}

}  // namespace
