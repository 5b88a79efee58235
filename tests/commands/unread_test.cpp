// Tab to the next unread message and C to catch up on an area, run through the reader's key
// loop on the headless screen; the unread counter of the status bar and the header's "(read)".
#include "commands/unread.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/reader_fixture.h"
#include "packet/read_marks.h"
#include "packet/store.h"
#include "session_fixture.h"
#include "tui/keyboard.h"

namespace {

class UnreadTest : public ReaderRunTest {
 protected:
  // One message per area name, numbered from 1; those listed in read are marked READ by the
  // packet.
  void Write(std::initializer_list<const char*> areas, std::vector<int> read = {}) {
    std::vector<TestMsg> msgs;
    int n = 1;
    for (const char* a : areas) {
      TestMsg m;
      m.area = a;
      m.number = n;
      m.subject = "S" + std::to_string(n);
      for (int r : read)
        if (r == n) m.extra = "Status: Read\n";
      msgs.push_back(m);
      ++n;
    }
    WriteFile("P.td", PacketText(msgs));
  }
  // Runs the reader with the keys and Q, each typed as the reader waits; the notices shown
  // are kept.
  static void Run(std::vector<int> keys) { RunKeysThenQuit(std::move(keys)); }
  // A new packet for the next case: its index and marks are made afresh.
  static void NextCase() {
    std::remove("P.mrk");
    std::remove("P.idx");
  }
};

TEST_F(UnreadTest, TabGoesToTheNextUnreadMessageAcrossAreasAndRound) {
  struct Case {
    const char* name;
    std::initializer_list<const char*> areas;
    std::vector<int> read;             // marked READ by the packet
    std::vector<int> keys;             // before Q
    std::vector<int> trail;            // current message at each key wait
    std::vector<std::string> notices;
  } cases[] = {
      {"over the end of an area", {"A", "A", "B", "B"}, {}, {kKeyTab, kKeyTab, kKeyTab},
       {1, 2, 3, 4}, {}},
      {"messages the packet marks read are passed", {"A", "A", "A", "B"}, {2, 3}, {kKeyTab},
       {1, 4}, {}},
      {"round from the last area to the first", {"A", "A", "B"}, {}, {kKeyCtrlEnd, kKeyTab, kKeyTab},
       {1, 3, 2, 2}, {"No unread messages."}},
      {"at the last unread message", {"A", "B"}, {2}, {kKeyTab, kKeyTab}, {1, 1, 1},
       {"No unread messages.", "No unread messages."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(c.areas, c.read);
    Run(c.keys);
    EXPECT_EQ(Trail(), c.trail);
    EXPECT_EQ(InfoTexts(), c.notices);
    NextCase();
  }
}

TEST_F(UnreadTest, SpaceStillPagesAndTabDoesNotScroll) {
  std::vector<TestMsg> msgs(2);
  msgs[0].lines = NumberedLines(60);
  msgs[1].number = 2;
  WriteFile("P.td", PacketText(msgs));
  Run({' ', kKeyTab});
  ASSERT_EQ(Snapshots().size(), 3u);
  EXPECT_EQ(Snapshots()[1].current, 1);
  EXPECT_EQ(Snapshots()[1].top, 20);
  EXPECT_EQ(Snapshots()[2].current, 2);
  EXPECT_EQ(Snapshots()[2].top, 0);
}

TEST_F(UnreadTest, CatchUpAsksThenMarksTheAreaAndMovesOn) {
  struct Case {
    const char* name;
    std::initializer_list<const char*> areas;
    std::vector<int> keys;  // before Q
    bool asked;
    std::vector<int> trail;
    std::string marks;  // after leaving: r = read
    std::vector<std::string> notices;
  } cases[] = {
      {"yes", {"A", "A", "A", "B"}, {'C', 'y'}, true, {1, 1, 4}, "rrrr", {}},
      {"lower-case c, Y", {"A", "A", "A", "B", "B"}, {'c', 'Y'}, true, {1, 1, 4}, "rrrr-", {}},
      {"no", {"A", "A", "B"}, {'C', 'n'}, true, {1, 1, 1}, "r--", {}},
      {"Esc", {"A", "A", "B"}, {'C', kKeyEsc}, true, {1, 1, 1}, "r--", {}},
      {"nothing unread in the area: no question", {"A", "B", "B"}, {'C'}, false, {1, 2}, "rr-", {}},
      {"every run of the area", {"A", "B", "A", "C"}, {'C', 'y'}, true, {1, 1, 2}, "rrr-", {}},
      {"the last unread area", {"A", "A", "B", "B"}, {kKeyTab, kKeyTab, 'C', 'y'}, true,
       {1, 2, 3, 3, 3}, "rrrr", {"No unread messages."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(c.areas);
    Run(c.keys);
    EXPECT_EQ(Trail(), c.trail);
    EXPECT_EQ(MarkFile(static_cast<int>(c.areas.size())), c.marks);
    EXPECT_EQ(InfoTexts(), c.notices);
    // The question is the one the key C asked, in the style of the other (y/N) questions.
    bool asked = false;
    for (const WaitSnapshot& s : Snapshots())
      if (s.Text(11, 16, 62) == " Mark all messages of this area as read (y/N)? ") {
        asked = true;
        EXPECT_EQ(s.Text(9, 15, 27), "\xDA\xC4 Catch up \xC4");
        EXPECT_EQ(s.Attr(15, 9), TestSession().Color(kWindowFrames));
        EXPECT_EQ(s.Attr(17, 11), TestSession().Color(kWindowTexts));
      }
    EXPECT_EQ(asked, c.asked);
    NextCase();
  }
}

TEST_F(UnreadTest, TheStatusBarCountsTheUnreadMessagesOfTheArea) {
  Write({"A", "A", "A", "B", "B"});
  Run({kKeyRight, kKeyTab, kKeyTab, kKeyTab});
  const std::vector<std::string> bars = {
      "Unread: 2   Area: 1/3   Total: 1/5", "Unread: 1   Area: 2/3   Total: 2/5",
      "Area: 3/3   Total: 3/5", "Unread: 1   Area: 1/2   Total: 4/5", "Area: 2/2   Total: 5/5"};
  ASSERT_EQ(Snapshots().size(), bars.size());
  for (size_t i = 0; i < bars.size(); ++i) {
    const WaitSnapshot& s = Snapshots()[i];
    // The counters stay where they always end; the count stands three columns before them.
    const int x = 79 - static_cast<int>(bars[i].size());
    EXPECT_EQ(s.Text(25, x, 78), bars[i]) << i;
    EXPECT_EQ(s.Text(25, x - 3, x - 1), "   ") << i;
    EXPECT_EQ(s.Attr(x, 25), TestSession().Color(kLowerStatusBar)) << i;
  }
}

TEST_F(UnreadTest, TheUnreadCountStaysOffALongSystemName) {
  // 1,000 messages, the last 900 marked READ by the packet: on the last one 99 are unread, and
  // three blanks before "Area: 1000/1000   Total: 1000/1000" would reach the name's column 32.
  std::vector<TestMsg> msgs;
  for (int n = 1; n <= 1000; ++n) {
    TestMsg m;
    m.area = "A";
    m.number = n;
    if (n > 100) m.extra = "Status: Read\n";
    msgs.push_back(m);
  }
  const std::string system = "Northern Lights BBS of Helsink";  // 30 characters
  WriteFile("P.td", PacketText(msgs, system));
  Run({kKeyCtrlEnd});
  ASSERT_EQ(Snapshots().size(), 2u);
  const WaitSnapshot& s = Snapshots()[1];
  EXPECT_EQ(s.Text(25, 3, 32), system);
  EXPECT_EQ(s.Text(25, 33, 78), " Unread: 99 Area: 1000/1000   Total: 1000/1000");

  // Blanks after a shorter name are no part of it: the count keeps its three blanks.
  NextCase();
  WriteFile("P.td", PacketText(msgs, "Northern Lights" + std::string(15, ' ')));
  Run({kKeyCtrlEnd});
  ASSERT_EQ(Snapshots().size(), 2u);
  EXPECT_EQ(Snapshots()[1].Text(25, 31, 78), " Unread: 99   Area: 1000/1000   Total: 1000/1000");
}

TEST_F(UnreadTest, TheHeaderSaysReadForAMessageReadBefore) {
  Write({"A", "A", "A"}, {3});
  // A redraw of the message shown (Alt-T) keeps it new; coming back to it shows it read.
  Run({kKeyRight, kKeyAltT, kKeyAltT, kKeyLeft, kKeyRight, kKeyRight});
  const std::vector<bool> read = {false, false, false, false, true, true, true};
  ASSERT_EQ(Snapshots().size(), read.size());
  for (size_t i = 0; i < read.size(); ++i) {
    const std::string& row = Snapshots()[i].Row(2);
    EXPECT_EQ(row.find("(read)") != std::string::npos, read[i]) << i << ": " << row;
  }
}

TEST_F(UnreadTest, MarksSurviveLeavingAndStartingAgain) {
  Write({"A", "A", "A", "B"});
  Run({kKeyRight});
  Run({kKeyTab, kKeyTab});
  // Started again on message 2, the last read; 1 and 2 were read before.
  EXPECT_EQ(Trail(), (std::vector<int>{2, 3, 4}));
  Run({kKeyTab});
  EXPECT_EQ(InfoTexts(), (std::vector<std::string>{"No unread messages."}));
}

}  // namespace
