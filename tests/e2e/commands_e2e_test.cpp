// The jump lists, the area list and the signature editor in a real terminal, on the demo.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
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

std::string AreaRow(const char* name, int count, bool current) {
  char row[64];
  std::snprintf(row, sizeof row, " %-41s%4d ", name, count);
  if (current) row[0] = '*';
  return row;
}

class CommandsE2E : public e2e::ScratchDirTest {
 protected:
  CommandsE2E() : e2e::ScratchDirTest("nobrak-commands-e2e") {}
  void SetUp() override {
    e2e::ScratchDirTest::SetUp();
    if (HasFatalFailure()) return;
    const std::string demo = std::string(NOBRAK_SOURCE_DIR) + "/examples/demo/";
    for (const char* f : {"DEMO.td", "Nobrak2.cfg"}) {
      ASSERT_TRUE(e2e::Exists(demo + f)) << demo + f;
      e2e::WriteFile(dir_ + "/" + f, e2e::ReadFile(demo + f));
    }
  }

  // Starts the reader on the demo and waits for its first message.
  void StartDemo(e2e::TmuxSession& s) {
    e2e::Options o;
    o.dir = dir_;
    o.args = {"DEMO"};
    ASSERT_TRUE(s.Start(o));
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
  EXPECT_EQ(Cols(s.Row(4), 18, 64), AreaRow("NOBRAK.SUPPORT", 2, true)) << s.Capture();
  EXPECT_EQ(Cols(s.Row(5), 18, 64), AreaRow("LOCAL.CHAT", 4, false));
  EXPECT_EQ(Cols(s.Row(6), 18, 64), AreaRow("OS2.PROGRAMMING", 2, false));
  EXPECT_EQ(Cols(s.Row(23), 56, 63), kH + kH + kH + " 1/6 ") << s.Capture();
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
    EXPECT_EQ(Cols(row, 3, 3), i == 0 ? "*" : " ") << row;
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
  EXPECT_EQ(Cols(s.Row(4), 1, 9 + static_cast<int>(std::strlen(headers[target - 1].subject))),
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
      " NOBRAK.SUPPORT         Must                                      Mem R W ",
      " LOCAL.CHAT                                                       Mem R W ",
      " OS2.PROGRAMMING                                          Res     Mem R W ",
      " NETMAIL                     Net Mail Priv                        Mem R W ",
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

}  // namespace
