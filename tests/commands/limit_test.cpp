// |: the reading limited to the messages that hold a text, in the headers, the texts or both,
// and the moves, Tab, M and C inside it.
#include "commands/limit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/reading_fixture.h"
#include "packet/limit.h"

namespace {

class LimitTest : public ReadingTest {
 protected:
  void SetUp() override {
    ReadingTest::SetUp();
    Write({{"GENERAL", "Alice", "Hello", {"nothing"}},
           {"GENERAL", "Bob", "Linux news", {"text"}},
           {"GENERAL", "Carl", "Other", {"all about linux here"}},
           {"OTHER", "Dan", "LINUX", {"x"}},
           {"OTHER", "Eve", "Misc", {"y"}},
           {"THIRD", "Fay", "z", {"L", "I", "linux"}}});
  }
  // The keys of a limit: |, the scope letter, the text and Enter.
  static std::vector<int> Limit(char scope, const std::string& text) {
    std::vector<int> keys = {'|', scope};
    for (char c : text) keys.push_back(static_cast<unsigned char>(c));
    keys.push_back(kKeyEnter);
    return keys;
  }
  static std::vector<int> Then(std::vector<int> keys, std::initializer_list<int> more) {
    keys.insert(keys.end(), more);
    return keys;
  }
  static void Fresh() {
    std::remove("P.mrk");
    std::remove("P.idx");
  }
};

TEST_F(LimitTest, EachScopeLimitsTheMovesToTheMatchingMessages) {
  const struct {
    char scope;
    std::vector<int> trail;  // after the limit: Right, Right, Right, Left, Ctrl-Right, Ctrl-Left
  } cases[] = {
      {'h', {2, 4, 4, 4, 2, 4, 2}},
      {'T', {3, 6, 6, 6, 3, 6, 3}},
      {'b', {2, 3, 4, 6, 4, 6, 4}},
      {kKeyEnter, {2, 3, 4, 6, 4, 6, 4}},  // Enter is Both
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scope);
    Fresh();
    std::vector<int> keys = {'|', c.scope};
    for (char ch : std::string("linux")) keys.push_back(ch);
    keys.push_back(kKeyEnter);
    Run(Then(keys, {kKeyRight, kKeyRight, kKeyRight, kKeyLeft, kKeyCtrlRight, kKeyCtrlLeft}));
    std::vector<int> trail = Trail();
    trail.erase(trail.begin(), trail.begin() + 8);  // the reader, the scope, 5 letters, Enter
    EXPECT_EQ(trail, c.trail);
    EXPECT_EQ(LastRow(25).substr(0, 14), "  Limit: linux");
  }
}

TEST_F(LimitTest, TheStatusBarShowsTheFirstTwentyCharactersAndTheCountersStay) {
  Run(Limit('H', "Linux news"));
  const std::string row = LastRow(25);
  EXPECT_EQ(row.substr(0, 20), "  Limit: Linux news ");
  EXPECT_NE(row.find("Area: 2/3   Total: 2/6"), std::string::npos) << row;
  EXPECT_EQ(Snapshots().back().Attr(3, 25), TestSession().Color(kLowerStatusBar));
  EXPECT_EQ(LimitLabel("abcdefghijklmnopqrstuvwxyz0123"), "Limit: abcdefghijklmnopqrst");
  // The window asks as F does.
  const WaitSnapshot& ask = Snapshots()[1];
  EXPECT_EQ(ask.Text(13, 11, 51), " Limit to Header, Text or Both (h/t/B)?  ");
}

TEST_F(LimitTest, NoMatchLeavesTheReadingAndAnEmptyTextEndsTheLimit) {
  // Made read, message 3 shows "(read)" again; after no match the screen is as it was.
  Run({kKeyRight, kKeyRight, kKeyLeft, kKeyRight});
  // Then * draws the header alone: it still says "read".
  Run(Then(Limit('b', "zzz"), {'*'}));
  EXPECT_EQ(InfoTexts(), std::vector<std::string>{"No message matches."});
  ASSERT_GE(Snapshots().size(), 3u);
  const WaitSnapshot& after = Snapshots()[Snapshots().size() - 2];
  for (int y = 2; y <= 25; ++y) EXPECT_EQ(after.Row(y), Snapshots().front().Row(y)) << y;
  EXPECT_NE(after.Row(2).find("(read)"), std::string::npos) << after.Row(2);
  EXPECT_NE(Snapshots().back().Row(2).find("(read,tagged)"), std::string::npos)
      << Snapshots().back().Row(2);

  Fresh();
  Run(Then(Limit('b', "zzz"), {kKeyRight}));
  EXPECT_EQ(Trail().back(), 2);
  EXPECT_EQ(LastRow(25).substr(0, 10), "  Test BBS");

  Fresh();
  std::vector<int> keys = Then(Limit('h', "linux"), {kKeyRight});  // 2, then 4
  keys = Then(keys, {'|', 'b', kKeyEnter, kKeyRight});
  Run(keys);
  EXPECT_EQ(Trail().back(), 5);
  EXPECT_EQ(LastRow(25).substr(0, 10), "  Test BBS");
  EXPECT_FALSE(TestSession().limit.active);
  // A second limit with no match keeps the first one.
  Fresh();
  Run(Then(Then(Limit('h', "linux"), {}), {'|', 'h', 'q', 'q', kKeyEnter, kKeyRight}));
  EXPECT_EQ(Trail().back(), 4);
}

TEST_F(LimitTest, TabMAndCWorkOnTheMatchingMessagesOnly) {
  // Tab inside the limit: 3, 6, then nothing unread in the limit.
  Run(Then(Limit('t', "linux"), {kKeyTab, kKeyTab}));
  EXPECT_EQ(Trail().back(), 6);
  EXPECT_EQ(InfoTexts(), std::vector<std::string>{"No unread messages."});

  // M lists the matching messages only; Enter on the second row goes to record 6.
  Fresh();
  Run(Then(Limit('t', "linux"), {'M', kKeyDown, kKeyEnter}));
  const WaitSnapshot& list = Snapshots()[Snapshots().size() - 3];
  EXPECT_EQ(list.Text(4, 3, 12), "*(GENERAL)");
  EXPECT_EQ(list.Text(5, 3, 10), "+(THIRD)");  // unread
  EXPECT_EQ(list.Text(6, 3, 10), "        ");
  EXPECT_NE(list.Row(list.screenRows - 2).find(" 1/2 "), std::string::npos);
  EXPECT_EQ(Trail().back(), 6);

  // C marks only the area's matching messages, then goes on as Tab does.
  Fresh();
  Run(Then(Limit('b', "linux"), {'C', 'y'}));
  EXPECT_EQ(Trail().back(), 4);
  EXPECT_EQ(MarkFile(6), "rrrr--");
}

TEST_F(LimitTest, MsRowsInsideTheLimitFollowTheOrderThatSChooses) {
  TestSession().messageOrder = MessageOrderState();
  // Subject order is the third after packet order: LINUX, Linux news, Other, z.
  Run(Then(Limit('b', "linux"), {'M', 'S', 'S', 'S', kKeyDown, kKeyEnter}));
  TestSession().messageOrder = MessageOrderState();
  const WaitSnapshot& list = Snapshots()[Snapshots().size() - 3];
  const char* const senders[] = {"Dan", "Bob", "Carl", "Fay"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(senders[i]);
    EXPECT_NE(list.Row(4 + i).find(std::string(") ") + senders[i] + " -> "), std::string::npos)
        << list.Row(4 + i);
  }
  EXPECT_EQ(list.Text(8, 3, 10), "        ");
  EXPECT_NE(list.Row(list.screenRows - 2).find(" Subject "), std::string::npos);
  // The bar stays on the current message (Bob's, the first match) in the new order.
  EXPECT_NE(list.Row(list.screenRows - 2).find(" 2/4 "), std::string::npos);
  EXPECT_EQ(Trail().back(), 3);  // Carl's, the row below
}

TEST_F(LimitTest, NGoesToTheUsersMessagesInsideTheLimit) {
  Write({{"A", "Bob Tester", "linux 1"},
         {"A", "Bob Tester", "other"},
         {"A", "Ann", "linux 2"},
         {"A", "Bob Tester", "linux 3"}});
  Run(Then(Limit('h', "linux"), {'N', 'N'}));
  EXPECT_EQ(Trail().back(), 1);
  const std::vector<int> trail = Trail();
  EXPECT_EQ(trail[trail.size() - 2], 4);
}

}  // namespace
