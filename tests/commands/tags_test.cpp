// *, Alt-U and the tagged messages printed and saved together; the header's status words and
// the mark of M's rows.
#include "commands/tags.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/print.h"
#include "commands/reading_fixture.h"
#include "packet/tags.h"
#include "viewer/message_screen.h"

namespace {

// Checks the header's status words and the row marks as plain functions, then runs the reader with
// scripted keys over a packet of three records in two areas. Snapshot 0 is the screen before the
// first key, so snapshot n shows what the n-th key did. Tags belong to the open packet and are
// moved to keptTags when it is left, while read marks and the reading position are kept in files
// beside it. A case that needs a clean start therefore has to clear both kinds of state.
TEST(HeaderStatusWordsTest, TheWordsThatHoldInTheirOrder) {
  const struct {
    bool is_private, is_read, twit, tagged;
    const char* words;
  } cases[] = {
      {false, false, false, false, ""},
      {true, true, false, false, "(private,read) "},
      {true, false, false, false, "(private) "},
      {false, true, false, false, "(read) "},
      {false, false, true, false, "(twit) "},
      {true, true, true, false, "(private,read,twit) "},
      {false, false, false, true, "(tagged) "},
      {false, true, true, true, "(read,twit,tagged) "},
  };
  // The words are joined by commas inside one pair of brackets with a space behind; when none
  // holds, the result is empty, without brackets.
  for (const auto& c : cases)
    EXPECT_EQ(HeaderStatusWords(c.is_private, c.is_read, c.twit, c.tagged), c.words);
}

// The arguments are current, tagged and the row's own mark. The own mark, "+" or a blank, shows
// only when the first two are false.
TEST(MessageRowMarkTest, CurrentBeforeTaggedBeforeTheRowsOwn) {
  EXPECT_EQ(MessageRowMark(true, true, ' '), '*');
  EXPECT_EQ(MessageRowMark(false, true, '+'), '\xfe');
  EXPECT_EQ(MessageRowMark(false, true, ' '), '\xfe');
  EXPECT_EQ(MessageRowMark(false, false, '+'), '+');
  EXPECT_EQ(MessageRowMark(false, false, ' '), ' ');
}

class TagsTest : public ReadingTest {
 protected:
  void SetUp() override {
    ReadingTest::SetUp();
    // The area changes between records 2 and 3, which is why moving from one to the other brings
    // up the "Next area" notice.
    Write({{"GENERAL", "Alice", "S1", {"one"}},
           {"GENERAL", "Bob", "S2", {"two"}},
           {"OTHER", "Carl", "S3", {"three", "3b"}}});
  }
  // The printout of record n alone, as P writes it.
  std::string PrintoutOf(int n) {
    // Opens the packet without the reader: an index already there is used, otherwise one is built.
    EXPECT_TRUE(OpenIndex(TestSession().store, "P") || BuildIndex(TestSession().store, TestSession().config, "P"));
    LoadPacketReadMarks(TestSession().store, "P");
    Show(n);
    std::string out = MessagePrintout(TestSession());
    // The printout is taken before this, while the packet is open; closing it and freeing the area
    // table leaves the session ready for the next opening.
    ClosePacket(TestSession().store, "P", false);
    FreeAreaTable(TestSession().store);
    return out;
  }
};

TEST_F(TagsTest, StarTagsAndUntagsTheMessageAndAltUClearsAll) {
  // Message 1 is tagged, then 3; on the way back 2 is tagged and untagged again. Alt-U thus finds
  // two tags, and the last key returns to message 3 to show that its tag went too, though it was
  // not on screen.
  Run({'*', kKeyRight, kKeyRight, '*', kKeyLeft, '*', '*', kKeyAltU, kKeyRight});
  const auto& s = Snapshots();
  ASSERT_EQ(s.size(), 10u);
  EXPECT_NE(s[1].Row(2).find("  (tagged) "), std::string::npos) << s[1].Row(2);
  EXPECT_NE(s[4].Row(2).find("  (tagged) "), std::string::npos) << s[4].Row(2);
  // Message 2 was shown before, so it is now read; message 1 at snapshot 1 was still on its first
  // showing and had only "(tagged)".
  EXPECT_NE(s[5].Row(2).find("  (read) "), std::string::npos) << s[5].Row(2);
  EXPECT_NE(s[6].Row(2).find("  (read,tagged) "), std::string::npos) << s[6].Row(2);
  EXPECT_EQ(s[7].Row(2).find("tagged"), std::string::npos);
  EXPECT_EQ(InfoTexts(), (std::vector<std::string>{"Next area", "2 tags cleared.", "Next area"}));
  EXPECT_EQ(s.back().Row(2).find("tagged"), std::string::npos);
  EXPECT_EQ(TagCount(TestSession().tags), 0);
}

TEST_F(TagsTest, MMarksTaggedRowsAndTheCurrentRowKeepsItsStar) {
  const struct {
    const char* name;
    std::vector<int> keys;  // M and Esc follow
    const char* marks;      // the first column of the three rows
  } cases[] = {
      // 1 and 3 tagged (read); 2 current.
      {"read rows", {'*', kKeyCtrlEnd, '*', kKeyLeft}, "\xfe*\xfe"},
      // 2 tagged and made unread again, 3 unread: the tag stands where "+" would.
      {"an unread row", {kKeyRight, 'Z', '*', kKeyLeft}, "*\xfe+"},
      // The current message tagged keeps "*".
      {"the current row", {'*'}, "*++"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove("P.mrk");
    std::remove("P.idx");  // and so the reading position: each starts on message 1
    std::vector<int> keys = c.keys;
    keys.insert(keys.end(), {'M', kKeyEsc});
    // Tags of the open packet and those kept beside it both have to go, or the previous case's
    // tags would show up in this one.
    ClearTags(TestSession().tags);
    TestSession().keptTags.clear();
    Run(keys);
    // The last snapshot is taken after Esc has closed the list, so the list itself is the one
    // before it.
    const WaitSnapshot& list = Snapshots()[Snapshots().size() - 2];
    ASSERT_NE(list.Row(3).find("Go to message"), std::string::npos);
    EXPECT_EQ(list.Text(4, 3, 3) + list.Text(5, 3, 3) + list.Text(6, 3, 3), c.marks);
  }
}

TEST_F(TagsTest, TagsComeBackWithTheirPacketForTheRestOfTheRun) {
  Run({'*', kKeyRight});
  EXPECT_EQ(TagCount(TestSession().tags), 0);  // the packet is left: kept beside it
  // The reading position was kept too: the run starts on message 2, and Left goes back to the
  // tagged message 1.
  Run({kKeyLeft});
  ASSERT_GE(Snapshots().size(), 2u);
  EXPECT_NE(Snapshots()[1].Row(2).find("(read,tagged)"), std::string::npos) << Snapshots()[1].Row(2);
  // A packet indexed anew with other records has other messages: its old tags go.
  Write({{"GENERAL", "Alice", "S1"}, {"GENERAL", "Ann", "S0"}, {"GENERAL", "Bob", "S2"},
         {"OTHER", "Carl", "S3"}});
  Run({});
  EXPECT_EQ(Snapshots()[0].Row(2).find("tagged"), std::string::npos) << Snapshots()[0].Row(2);
  Run({});
  // Leaving a packet without tags keeps nothing, so the old entry is really gone and not just
  // unmatched.
  EXPECT_TRUE(TestSession().keptTags.empty());
}

TEST_F(TagsTest, PWritesTheTaggedMessagesIntoOneFileInPacketOrder) {
  // These are made before the run because PrintoutOf opens and closes the packet itself.
  const std::string one = PrintoutOf(1), two = PrintoutOf(2), three = PrintoutOf(3);
  ASSERT_NE(one, three);
  // Removes what the three openings left behind, so that the run starts on message 1 with nothing
  // read.
  std::remove("P.mrk");
  std::remove("P.dat");
  std::remove("P.idx");
  // Tagged 3, then 1; printed from message 2.
  std::vector<int> keys = {kKeyCtrlEnd, '*', kKeyCtrlHome, '*', kKeyRight, 'P', 'a'};
  for (char c : std::string("out.txt")) keys.push_back(c);
  keys.push_back(kKeyEnter);
  Run(keys);
  const std::string file = ReadFile("out.txt");
  // Each with its header: read, as messages 1 and 3 were shown before.
  auto read = [](std::string p) {
    // The status words follow the two blanks at the end of the row with " msg# ", so the insertion
    // point is two past the match, just before its CR LF.
    const size_t row_end = p.find("  \r\n", p.find(" msg# "));
    return p.insert(row_end + 2, "(read) ");
  };
  // Message 1 comes first although 3 was tagged first, and message 2, the one on screen, is left
  // out.
  EXPECT_EQ(file, read(one) + read(three));
  // Six keys up to and including P lead here: the wait for the answer to the question.
  const WaitSnapshot& ask = Snapshots()[6];
  EXPECT_EQ(ask.Text(12, 18, 57), " (O)ne message or (A)ll 2 tagged ones?  ");
  EXPECT_NE(ask.Row(10).find("Tagged messages"), std::string::npos);
  // The printouts made beforehand carry no "(read)" themselves, which is why the expected text has
  // to have it inserted.
  EXPECT_EQ(two.find("(read)"), std::string::npos);
}

TEST_F(TagsTest, AltPWithTagsSavesAllOrOne) {
  // Alt-P is answered three ways: A saves messages 1 and 2, O saves only message 2, which is on
  // screen, and Esc saves nothing and gives no notice.
  Run({'*', kKeyRight, '*', kKeyAltP, 'A', kKeyAltP, 'O', kKeyAltP, kKeyEsc});
  EXPECT_EQ(InfoTexts(), (std::vector<std::string>{"2 messages saved to P.clp.",
                                                   "Message saved to P.clp."}));
  const std::string clp = ReadFile("P.clp");
  size_t banners = 0;
  for (size_t at = clp.find("Clipped from P"); at != std::string::npos;
       at = clp.find("Clipped from P", at + 1))
    ++banners;
  // Two banners from A and one from O: the second save is added to the file and does not replace
  // it.
  EXPECT_EQ(banners, 3u);
  EXPECT_LT(clp.find("Subject: S1"), clp.find("Subject: S2"));
}

}  // namespace
