// K, Alt-K and the twit file as the reader takes it up: messages of twits marked read when a
// packet opens, "twit" in the header, Tab passing them.
#include "commands/twit_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/reading_fixture.h"
#include "packet/twits.h"

namespace {

class TwitListTest : public ReadingTest {
 protected:
  void SetUp() override {
    ReadingTest::SetUp();
    Write({{"GENERAL", "Alice", "Hello"},
           {"GENERAL", "John Doe", "Hi"},
           {"GENERAL", "Ann", "Re: For sale"},
           {"OTHER", "Ann", "For sale"},
           {"OTHER", "JOHN DOE", "x"},
           {"OTHER", "Carl", "y"}});
  }
};

TEST_F(TwitListTest, RulesFromTheFileMarkTheirMessagesReadAndTabPassesThem) {
  WriteFile("Nobrak.twt", "F\tjohn doe\t*\r\nS\tFor sale\tGENERAL\r\n");
  Run({kKeyTab, kKeyTab, kKeyTab});
  EXPECT_EQ(Trail(), (std::vector<int>{1, 4, 6, 6}));
  EXPECT_EQ(InfoTexts(), (std::vector<std::string>{"3 messages from twits marked as read.",
                                                   "No unread messages."}));
  EXPECT_EQ(MarkFile(6), "rrrrrr");

  // Across a restart: the marks hold and are told of again, Right and Left still show the
  // twits' messages.
  Run({kKeyRight, kKeyRight, kKeyLeft});
  EXPECT_EQ(InfoTexts(), std::vector<std::string>{"3 messages from twits marked as read."});
  EXPECT_EQ(Trail(), (std::vector<int>{6, 6, 6, 5}));  // 6 is the last message
  EXPECT_NE(Snapshots()[3].Row(2).find("  (read,twit)"), std::string::npos) << Snapshots()[3].Row(2);
  EXPECT_EQ(Snapshots()[0].Row(2).find("twit"), std::string::npos);
}

TEST_F(TwitListTest, KAddsARuleAndAppliesItAtOnce) {
  const struct {
    const char* name;
    int on;                 // the message K is typed on
    std::vector<int> keys;
    const char* file;
    std::string marks;
    int count;              // the messages the new rule passes over
  } cases[] = {
      {"by sender in all areas", 2, {'k', 'f', 'a'}, "F\tJohn Doe\t*\r\n", "rr--r-", 2},
      {"by sender in this area", 2, {'K', 'F', 'T'}, "F\tJohn Doe\tGENERAL\r\n", "rr----", 1},
      {"by subject", 2, {'K', 'S', 'A'}, "S\tHi\t*\r\n", "rr----", 1},
      {"by subject without its Re:", 3, {'K', 's', 'a'}, "S\tFor sale\t*\r\n", "rrrr--", 2},
      {"by both", 2, {'K', 'B', 'A'}, "B\tJohn Doe\tHi\t*\r\n", "rr----", 1},
      {"Esc at the second question", 2, {'K', 'F', kKeyEsc}, "", "rr----", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove("Nobrak.twt");
    std::remove("P.mrk");
    std::remove("P.idx");
    TestSession().twitRules.clear();
    std::vector<int> keys(static_cast<size_t>(c.on - 1), kKeyRight);
    keys.insert(keys.end(), c.keys.begin(), c.keys.end());
    Run(keys);
    EXPECT_EQ(ReadFile("Nobrak.twt"), c.file);
    EXPECT_EQ(MarkFile(6), c.marks);
    if (*c.file) {
      EXPECT_NE(LastRow(2).find("(twit)"), std::string::npos) << LastRow(2);
      ASSERT_FALSE(InfoTexts().empty());
      EXPECT_EQ(InfoTexts().back(), std::to_string(c.count) + " messages from twits marked as read.");
    }
  }
  // The question's window.
  std::remove("Nobrak.twt");
  Run({'K', kKeyEsc});
  EXPECT_EQ(Snapshots()[1].Text(12, 21, 60), " Twit by (F)rom, (S)ubject or (B)oth?   ");
  EXPECT_EQ(Snapshots()[1].Attr(21, 12), TestSession().Color(kWindowTexts));
  EXPECT_NE(Snapshots()[1].Row(10).find("Twit"), std::string::npos);
}

TEST_F(TwitListTest, ADamagedFileIsToldOfAndItsGoodRulesStillHold) {
  const std::string file = "F\tJohn Doe\t*\r\nthis is no rule\r\nF\t*\r\n";
  WriteFile("Nobrak.twt", file);
  Run({});
  EXPECT_EQ(InfoTexts(), (std::vector<std::string>{"Nobrak.twt: 2 damaged lines passed over.",
                                                   "2 messages from twits marked as read."}));
  EXPECT_EQ(MarkFile(6), "rr--r-");
  EXPECT_EQ(ReadFile("Nobrak.twt"), file);
}

TEST_F(TwitListTest, AltKListsTheRulesAndDDeletesOne) {
  WriteFile("Nobrak.twt", "F\tJohn Doe\t*\r\n# a note\r\nS\tFor sale\tGENERAL\r\n");
  // On message 2 (a twit): the list, Down, D and yes, Esc.
  Run({kKeyRight, kKeyAltK, kKeyDown, 'd', 'y', kKeyUp, 'D', 'n', kKeyEsc});
  const WaitSnapshot& list = Snapshots()[2];
  EXPECT_NE(list.Row(3).find("Twit rules"), std::string::npos);
  EXPECT_EQ(list.Text(4, 4, 40), " From     All areas             John ");
  EXPECT_EQ(list.Text(5, 4, 40), " Subject  GENERAL               For s");
  EXPECT_EQ(list.Attr(4, 4), TestSession().Color(kSelectionBars));
  EXPECT_EQ(list.Text(23, 68, 76), "\xc4\xc4\xc4\xc4 1/2 ");
  // The rule on the subject went; the note stays.
  EXPECT_EQ(ReadFile("Nobrak.twt"), "F\tJohn Doe\t*\r\n# a note\r\n");
  // Deleting the sender's rule too ends the twit status at once.
  Run({kKeyAltK, 'D', 'Y', kKeyLeft});
  EXPECT_EQ(ReadFile("Nobrak.twt"), "# a note\r\n");
  EXPECT_EQ(Snapshots().back().current, 1);
  Run({kKeyRight});
  EXPECT_EQ(LastRow(2).find("twit"), std::string::npos) << LastRow(2);
  // With no rule left the list says so.
  Run({kKeyAltK});
  EXPECT_EQ(InfoTexts(), std::vector<std::string>{"No twit rules."});
}

}  // namespace
