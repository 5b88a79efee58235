// The thread view: the tree of a small branching discussion with a loop, a link to itself and
// links to numbers that are not there; the window, its keys and Enter through the reader.
#include "commands/thread_view.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "frame/reader_fixture.h"
#include "packet/indexer.h"
#include "packet/store.h"
#include "session_fixture.h"
#include "tui/keyboard.h"

namespace {

struct Link {
  const char* area;
  int number, reply, next, nreply;
};

// Record numbers in packet order (1-based):
//   1 A#1                      the discussion's first message
//   2 A#2  reply 1
//   3 A#3  reply 1, next 10    (its reply 10 has no REPLY line of its own)
//   4 A#4  reply 2
//   5 A#5  reply 99            (the number is not in the packet: a thread of its own)
//   6 A#6  reply 2, next 77, nreply 88 (both missing)
//   7 A#7  reply 8             7 and 8 answer each other: a loop
//   8 A#8  reply 7
//   9 A#9  reply 9             answers itself
//  10 A#10 nreply 11           (11 is the next reply to 3, found only through this link)
//  11 A#11
//  12 A#12 reply 8             hangs from the loop
//  13 B#2  reply 1             another area: its 1 is not A's 1
//  14 A#13 reply 1             another run of A: links stay inside a run
const Link kLinks[] = {
    {"A", 1, 0, 0, 0},  {"A", 2, 1, 0, 0},   {"A", 3, 1, 10, 0}, {"A", 4, 2, 0, 0},
    {"A", 5, 99, 0, 0}, {"A", 6, 2, 77, 88}, {"A", 7, 8, 0, 0},  {"A", 8, 7, 0, 0},
    {"A", 9, 9, 0, 0},  {"A", 10, 0, 0, 11}, {"A", 11, 0, 0, 0}, {"A", 12, 8, 0, 0},
    {"B", 2, 1, 0, 0},  {"A", 13, 1, 0, 0},
};

std::vector<TestMsg> Discussion() {
  std::vector<TestMsg> msgs;
  for (const Link& l : kLinks) {
    TestMsg m;
    m.area = l.area;
    m.number = l.number;
    m.from = "Sender " + std::to_string(l.number);
    m.subject = std::string("Subject ") + l.area + std::to_string(l.number);
    if (l.reply) m.extra += "Reply: " + std::to_string(l.reply) + "\n";
    if (l.next) m.extra += "Next: " + std::to_string(l.next) + "\n";
    if (l.nreply) m.extra += "NReply: " + std::to_string(l.nreply) + "\n";
    msgs.push_back(m);
  }
  return msgs;
}

using Tree = std::vector<std::pair<int, int>>;  // record, depth

Tree AsPairs(const std::vector<ThreadLine>& lines) {
  Tree out;
  for (const ThreadLine& t : lines) out.emplace_back(t.record, t.depth);
  return out;
}

class ThreadViewTest : public ReaderRunTest {};

TEST_F(ThreadViewTest, TreeOfABranchingDiscussionWithLoopsAndMissingLinks) {
  OpenPacket(Discussion());
  const Tree main = {{1, 0}, {2, 1}, {4, 2}, {6, 2}, {3, 1}, {10, 2}, {11, 2}};
  struct Case {
    int current;
    Tree tree;
  } cases[] = {
      {1, main}, {4, main}, {11, main},
      {5, {{5, 0}}},
      {9, {{9, 0}}},
      // The loop is cut where it would come round again, from wherever it is entered.
      {7, {{8, 0}, {7, 1}, {12, 1}}},
      {12, {{7, 0}, {8, 1}, {12, 2}}},
      {13, {{13, 0}}},
      {14, {{14, 0}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AsPairs(BuildThread(TestSession(), c.current)), c.tree) << c.current;
  EXPECT_TRUE(BuildThread(TestSession(), 0).empty());
  EXPECT_TRUE(BuildThread(TestSession(), 15).empty());
}

TEST_F(ThreadViewTest, ADiscussionDeeperThanTheStackIsBuiltWithoutRecursion) {
  // Every message answers the one before; the first answers the last (a loop of all of them).
  std::vector<TestMsg> msgs;
  const int n = 3000;
  for (int i = 1; i <= n; ++i) {
    TestMsg m;
    m.area = "A";
    m.number = i;
    m.extra = "Reply: " + std::to_string(i == 1 ? n : i - 1) + "\n";
    msgs.push_back(m);
  }
  OpenPacket(msgs);
  const std::vector<ThreadLine> lines = BuildThread(TestSession(), n);
  ASSERT_EQ(lines.size(), static_cast<size_t>(n));
  // Up from 3000 the loop closes at 1, so 1 is where the tree starts.
  EXPECT_EQ(lines.front().record, 1);
  EXPECT_EQ(lines.back().record, n);
  EXPECT_EQ(lines.back().depth, n - 1);
}

TEST_F(ThreadViewTest, TheWindowShowsTheTreeWithTheCurrentMessageUnderTheBar) {
  WriteFile("P.td", PacketText(Discussion()));
  // Message 1 is shown first, then 2 and 3 with Right, and 4: those four are read.
  RunReaderWith({kKeyRight, kKeyRight, kKeyRight, 't', kKeyDown, kKeyEnter, 'T', kKeyHome,
                 kKeyEsc, 'T', kKeyEnd, kKeyUp, 'q', 'Q'});
  const auto& s = Snapshots();
  ASSERT_EQ(s.size(), 14u);
  const WaitSnapshot& w = s[4];
  EXPECT_EQ(w.Text(3, 3, 14), "\xDA\xC4 Thread \xC4\xC4");
  EXPECT_EQ(w.Text(3, 78, 78), "\xBF");
  const char* rows[] = {
      "  Sender 1            Subject A1",
      "    Sender 2            Subject A2",
      "      Sender 4            Subject A4",
      "+     Sender 6            Subject A6",
      "    Sender 3            Subject A3",
      "+     Sender 10           Subject A10",
      "+     Sender 11           Subject A11",
  };
  for (int i = 0; i < 7; ++i) {
    const std::string want = rows[i] + std::string(74 - std::strlen(rows[i]), ' ');
    EXPECT_EQ(w.Text(4 + i, 4, 77), want) << i;
  }
  EXPECT_EQ(w.Text(11, 4, 77), std::string(74, ' '));
  // Message 4 is under the bar.
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(w.Attr(4, 4 + i),
              i == 2 ? TestSession().Color(kSelectionBars) : TestSession().Color(kWindowHightexts))
        << i;
  EXPECT_EQ(w.Text(23, 69, 76), "\xC4\xC4\xC4 3/7 ");
  // Down and Enter show message 6 from its top.
  EXPECT_EQ(s[6].current, 6);
  EXPECT_EQ(s[6].windows, 0);
  EXPECT_NE(s[6].Row(4).find("Subject A6"), std::string::npos);
  // Opened on 6 the bar is on its row; Home moves it to the first, Esc closes and stays.
  EXPECT_EQ(s[7].Text(23, 69, 76), "\xC4\xC4\xC4 4/7 ");
  EXPECT_EQ(s[8].Text(23, 69, 76), "\xC4\xC4\xC4 1/7 ");
  EXPECT_EQ(s[9].current, 6);
  EXPECT_EQ(s[9].windows, 0);
  EXPECT_EQ(s[9].rows, s[6].rows);
  // End and Up, then q: nothing moves.
  EXPECT_EQ(s[12].Text(23, 69, 76), "\xC4\xC4\xC4 6/7 ");
  EXPECT_EQ(s[13].current, 6);
  EXPECT_EQ(s[13].windows, 0);
}

TEST_F(ThreadViewTest, ADiscussionOfMoreThanFourThousandMessagesIsListedWhole) {
  // Every message answers the first; the last one is current.
  std::vector<TestMsg> msgs;
  const int n = 4500;
  for (int i = 1; i <= n; ++i) {
    TestMsg m;
    m.area = "A";
    m.number = i;
    m.from = "Sender " + std::to_string(i);
    if (i > 1) m.extra = "Reply: 1\n";
    msgs.push_back(m);
  }
  WriteFile("P.td", PacketText(msgs));
  RunReaderWith({kKeyCtrlEnd, 't', kKeyHome, kKeyEnd, kKeyEnter, 'Q'});
  const auto& s = Snapshots();
  ASSERT_EQ(s.size(), 6u);
  // Opened on message 4500, its row is under the bar, and End reaches it again after Home.
  for (int k : {2, 4}) {
    EXPECT_EQ(s[k].Text(23, 63, 76), "\xC4\xC4\xC4 4500/4500 ") << k;
    bool found = false;
    for (int row = 4; row <= 22; ++row)
      if (s[k].Attr(4, row) == TestSession().Color(kSelectionBars))
        found = s[k].Text(row, 4, 77).find("Sender 4500 ") != std::string::npos;
    EXPECT_TRUE(found) << k;
  }
  EXPECT_EQ(s[3].Text(23, 66, 76), "\xC4\xC4\xC4 1/4500 ");
  EXPECT_EQ(s[5].current, n);
  EXPECT_EQ(s[5].windows, 0);
}

}  // namespace
