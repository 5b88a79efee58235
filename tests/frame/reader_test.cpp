#include "frame/reader.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "frame/reader_fixture.h"
#include "packet/indexer.h"
#include "packet/store.h"
#include "session_fixture.h"
#include "tui/window.h"
#include "scoped_env.h"
#include "viewer/session.h"

namespace {

constexpr int kBeep = 500;

class ReaderTest : public ReaderRunTest {
 protected:
  // Writes P.td (the reader builds the index itself).
  void WritePacket(const std::vector<TestMsg>& msgs) { WriteFile("P.td", PacketText(msgs)); }

  // Runs the reader with the keys, each typed when the program waits for a key (so that an
  // info box waits its full second); every key must be used up.
  void Run(std::initializer_list<int> keys) {
    HeadlessClearBeeps();
    RunReaderWith(keys);
  }

  // Indexes of the key waits that followed an info box (its second passed in between).
  static std::vector<int> InfoBoxesBefore() {
    std::vector<int> out;
    for (size_t i = 1; i < Snapshots().size(); ++i)
      if (Snapshots()[i].now - Snapshots()[i - 1].now >= 1000) out.push_back(static_cast<int>(i));
    return out;
  }
  static int Beeps() {
    int n = 0;
    for (const auto& b : HeadlessBeeps()) n += b.first == kBeep && b.second == 50;
    return n;
  }
};

std::vector<TestMsg> Areas(std::initializer_list<const char*> areas, int lines = 3) {
  std::vector<TestMsg> msgs;
  int number = 1;
  for (const char* a : areas) {
    TestMsg m;
    m.area = a;
    m.has_area = *a != '\0';
    m.number = number++;
    m.lines = NumberedLines(lines);
    msgs.push_back(m);
  }
  return msgs;
}

TEST_F(ReaderTest, OpensAtTheLastReadMessageAndKeepsThePacket) {
  WritePacket(Areas({"A", "A", "B"}));
  Run({kKeyRight, kKeyRight, 'Q'});
  EXPECT_EQ(Trail(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Snapshots()[0].Row(2).substr(0, 9), "A msg# 1,");
  EXPECT_EQ(SavedState().lastRead, 3);
  EXPECT_TRUE(Exists("P.td"));

  // Leaving restored the screen: cleared in the normal colour, cursor back.
  EXPECT_EQ(Row(2), "");
  EXPECT_EQ(HeadlessAttr(1, 2), 0x07);
  EXPECT_EQ(HeadlessCursorShape(), 1);
  EXPECT_TRUE(TestSession().store.areaTable.empty());

  Run({'q'});  // the index is reused, lower case quits too
  EXPECT_EQ(Trail(), (std::vector<int>{3}));
  EXPECT_EQ(Snapshots()[0].Row(2).substr(0, 9), "B msg# 3,");
}

// A second reader on the packet says who has it and what to do, and touches none of its
// files (instead of stopping with a create error of the area list).
TEST_F(ReaderTest, APacketOpenInAnotherReaderIsLeftToIt) {
  WritePacket(Areas({"A", "A"}));
  int ready[2], go[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  const pid_t other = ::fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    // The other reader builds the index afresh and holds the packet.
    ::close(go[1]);
    ::close(ready[0]);
    ResetPacketStore(TestSession().store);
    BuildIndex(TestSession().store, TestSession().config, "P");
    char c = 'r';
    if (::write(ready[1], &c, 1) != 1 || ::read(go[0], &c, 1) < 0) std::_Exit(2);
    std::_Exit(0);
  }
  ::close(ready[1]);
  ::close(go[0]);
  char c;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  const std::string idx_before = ReadFile("P.idx");
  Run({'x'});
  ASSERT_EQ(Snapshots().size(), 1u);
  const WaitSnapshot& s = Snapshots()[0];
  bool said = false;
  for (int y = 1; y + 2 <= 25; ++y)
    said = said || (s.Row(y).rfind("Message file P.td is open in another Nobrak/2 (process " +
                                       std::to_string(other) + ")!", 0) == 0 &&
                    s.Row(y + 1).rfind("Leave the packet there first, then open it here again.", 0) == 0 &&
                    s.Row(y + 2).rfind("Press any key to continue...", 0) == 0);
  EXPECT_TRUE(said);
  EXPECT_EQ(ReadFile("P.idx"), idx_before);
  ::close(go[1]);
  ::waitpid(other, nullptr, 0);
  ::close(ready[0]);
  // Once it has gone, the packet opens here.
  Run({'Q'});
  EXPECT_EQ(Snapshots()[0].Row(2).substr(0, 9), "A msg# 1,");
}

TEST_F(ReaderTest, EnterPagesThenMovesOnAndStopsAtTheLastMessage) {
  std::vector<TestMsg> msgs = Areas({"A", "A"}, 25);
  msgs[1].lines = NumberedLines(3);
  WritePacket(msgs);
  Run({kKeyEnter, kKeyEnter, kKeyEnter, kKeyLeft, ' ', ' ', 'Q'});
  const auto& s = Snapshots();
  ASSERT_EQ(s.size(), 7u);
  EXPECT_EQ(s[1].current, 1);  // first Enter: a page down
  EXPECT_EQ(s[1].top, 5);
  EXPECT_EQ(s[2].current, 2);  // on the last page: the next message
  EXPECT_EQ(s[2].top, 0);
  EXPECT_EQ(s[3].current, 2);  // the last message of the packet: nothing
  EXPECT_EQ(s[4].current, 1);
  EXPECT_EQ(s[5].top, 5);  // Space pages
  EXPECT_EQ(s[6].top, 5);  // and not past the end
  EXPECT_TRUE(InfoBoxesBefore().empty());
}

TEST_F(ReaderTest, RightIntoANewAreaShowsTheNextAreaBox) {
  WritePacket(Areas({"A", "A", "B", "B"}));
  Run({kKeyRight, kKeyRight, kKeyRight, kKeyRight, kKeyCtrlEnd, kKeyCtrlHome, kKeyLeft, 'Q'});
  EXPECT_EQ(Trail(), (std::vector<int>{1, 2, 3, 4, 4, 4, 1, 1}));
  // Only the step from 2 to 3 enters a new area.
  EXPECT_EQ(InfoBoxesBefore(), (std::vector<int>{2}));
  // The box is gone again and the counters show the new run.
  EXPECT_EQ(Snapshots()[2].Text(25, 57, 78), "Area: 1/2   Total: 3/4");
  EXPECT_EQ(Snapshots()[2].Text(21, 30, 50), std::string(21, ' '));
}

TEST_F(ReaderTest, PreviousAndNextAreaWrap) {
  WritePacket(Areas({"A", "A", "B", "B", "C"}));
  Run({kKeyCtrlLeft,    // first of the first run: the last run
       kKeyCtrlRight,   // after the last run: the first
       kKeyCtrlRight,   // 3
       kKeyRight,       // 4, inside B
       kKeyCtrlLeft,    // back to the first of B
       kKeyCtrlLeft,    // first of B: first of A
       kKeyRight,       // 2
       kKeyCtrlRight,   // 3
       'Q'});
  EXPECT_EQ(Trail(), (std::vector<int>{1, 5, 1, 3, 4, 3, 1, 2, 3}));
  EXPECT_TRUE(InfoBoxesBefore().empty());  // only Right shows "Next area"
}

TEST_F(ReaderTest, AreaKeysDoNothingWithOneRun) {
  WritePacket(Areas({"A", "A"}));
  Run({kKeyRight, kKeyCtrlLeft, kKeyCtrlRight, 'Q'});
  EXPECT_EQ(Trail(), (std::vector<int>{1, 2, 2, 2}));
}

TEST_F(ReaderTest, MessagesOutsideEveryRun) {
  // Records 1 and 4 had no area line: they belong to no run.
  WritePacket(Areas({"", "A", "B", "", "C"}));
  Run({kKeyCtrlLeft,                 // 1: no run starts before it: the last run
       kKeyCtrlHome, kKeyCtrlRight,  // 1: the first run after it
       kKeyCtrlEnd, kKeyLeft,        // 4
       kKeyCtrlLeft,                 // the last run before 4
       kKeyRight, kKeyCtrlRight,     // from 4: the run after it
       kKeyCtrlRight,                // from C, the last run: wraps to A
       'Q'});
  EXPECT_EQ(Trail(), (std::vector<int>{1, 5, 1, 2, 5, 4, 3, 4, 5, 2}));
  EXPECT_EQ(Snapshots()[0].Text(25, 69, 78), "Total: 1/5");
  EXPECT_EQ(Snapshots()[0].Text(25, 40, 68), std::string(29, ' '));
  EXPECT_EQ(Snapshots()[5].Text(25, 69, 78), "Total: 4/5");
}

TEST_F(ReaderTest, BookmarkKeysBeepAndSurviveQuitting) {
  WritePacket(Areas({"A", "A", "A"}));
  Run({kKeyAlt1 + 4,  // Alt-5 on 1: set
       kKeyAlt1 + 2,  // Alt-3 on 1, which carries 5: beep
       kKeyAlt1 + 4,  // Alt-5 again: cleared
       kKeyAlt1 + 4,  // and set again
       kKeyRight,
       kKeyAlt1 + 4,  // Alt-5 on 2 while slot 5 holds 1: beep
       kKeyAlt1 + 2,  // Alt-3 on 2: set
       '9',           // empty slot: beep
       '5',           // to message 1
       '5',           // the current one: shown again
       'Q', 'Y'});
  const auto& s = Snapshots();
  ASSERT_EQ(s.size(), 12u);
  EXPECT_EQ(s[1].Text(4, 74, 80), "<Mark5>");
  EXPECT_EQ(s[1].Attr(74, 4), TestSession().Color(kBookmarks));
  EXPECT_EQ(s[2].Text(4, 74, 80), "<Mark5>");
  EXPECT_EQ(s[3].Text(4, 74, 80), "       ");
  EXPECT_EQ(s[4].Text(4, 74, 80), "<Mark5>");
  EXPECT_EQ(s[5].Text(4, 74, 80), "       ");  // message 2
  EXPECT_EQ(s[7].Text(4, 74, 80), "<Mark3>");
  EXPECT_EQ(s[9].current, 1);
  EXPECT_EQ(s[9].Text(4, 74, 80), "<Mark5>");
  EXPECT_EQ(Beeps(), 3);
  EXPECT_EQ(s[9].now, s[0].now);  // the refusals' beeps kept no key waiting
  EXPECT_NE(s[11].Row(9).find("Reminder"), std::string::npos);

  PacketState saved = SavedState();
  EXPECT_EQ(saved.bookmarks[5], 1);
  EXPECT_EQ(saved.bookmarks[3], 2);
  EXPECT_EQ(saved.lastRead, 1);

  // A new run opens at message 1 with its mark; 3 jumps to message 2.
  Run({'3', '0', '3', '0', '5', 'Q'});
  EXPECT_EQ(Snapshots()[0].Text(4, 74, 80), "<Mark5>");
  EXPECT_EQ(Trail(), (std::vector<int>{1, 2, 2, 2, 2, 2}));
  EXPECT_EQ(Snapshots()[2].Text(4, 74, 80), "<Mark3>");  // the list is open
  EXPECT_EQ(Snapshots()[3].Text(4, 74, 80), "       ");  // slot 3 cleared from it
  EXPECT_FALSE(SavedState().bookmarks[3] || SavedState().bookmarks[5]);
}

TEST_F(ReaderTest, QuitReminderForBookmarksOrAnAlarm) {
  WritePacket(Areas({"A", "A"}));
  // No bookmark, no alarm: Q quits at once.
  Run({'Q'});
  EXPECT_EQ(Snapshots().size(), 1u);

  // A bookmark: Enter and N keep reading, other keys are ignored, y quits.
  Run({kKeyAlt1, 'Q', kKeyEnter, 'Q', 'x', kKeyRight, 'N', kKeyRight, 'Q', 'y'});
  const auto& s = Snapshots();
  ASSERT_EQ(s.size(), 10u);
  EXPECT_EQ(s[2].Text(9, 15, 30), "\xDA\xC4 Reminder \xC4\xC4\xC4\xC4");
  EXPECT_EQ(s[2].Text(11, 16, 65), " Bookmark(s) and/or alarm set, quit anyway (y/N)? ");
  EXPECT_EQ(s[2].Text(12, 16, 46), " (they are automatically saved)");
  EXPECT_EQ(s[2].Attr(15, 9), TestSession().Color(kWindowFrames));
  EXPECT_EQ(s[2].Attr(17, 11), TestSession().Color(kWindowTexts));
  EXPECT_EQ(s[3].current, 1);               // Enter was "no": still reading
  EXPECT_EQ(s[3].Text(9, 15, 30), s[0].Text(9, 15, 30));
  EXPECT_EQ(s[6].current, 1);               // the question ignored x and Right
  EXPECT_EQ(s[7].current, 1);
  EXPECT_EQ(s[8].current, 2);               // after N, Right is a reader key again
  EXPECT_EQ(SavedState().bookmarks[1], 1);

  // An alarm alone reminds as well; the bookmark from above is cleared first.
  TestSession().alarm.hour = 7;
  TestSession().alarm.minute = 30;
  Run({'0', '1', 'Q', kKeyEsc, 'Q', 'Y'});
  EXPECT_EQ(Snapshots().size(), 6u);
  EXPECT_NE(Snapshots()[3].Row(9).find("Reminder"), std::string::npos);
}

TEST_F(ReaderTest, LinkSearchesStayInTheRun) {
  std::vector<TestMsg> m(5);
  m[0].number = 10;
  m[0].extra = "Next: 11\n";
  m[1].number = 11;
  m[1].extra = "Reply: 10\nNReply: 12\n";
  m[2].number = 12;
  m[2].extra = "Reply: 10\n";
  m[3].area = "B";
  m[3].number = 30;
  m[3].extra = "Reply: 10\n";  // 10 is in another area
  m[4].number = 40;
  m[4].extra = "Reply: 11\n";  // 11 is in another stretch of the same area
  WritePacket(m);
  Run({'>', '=', '<',             // 1 -> 2 -> 3 -> 1
       '<',                       // 1 answers nothing
       kKeyCtrlEnd, '<',          // 5: not in its stretch
       kKeyLeft, '<',             // 4: not in its area
       kKeyLeft, '>',             // 3 has no NEXT link
       'Q'});
  EXPECT_EQ(Trail(), (std::vector<int>{1, 2, 3, 1, 1, 5, 5, 4, 4, 3, 3}));
  EXPECT_EQ(InfoBoxesBefore(), (std::vector<int>{4, 6, 8, 10}));
  EXPECT_EQ(WindowDepth(), 0);
}

TEST_F(ReaderTest, NextPersonalMessage) {
  std::vector<TestMsg> m = Areas({"A", "A", "A"});
  m[0].from = "BOB TESTER";
  WritePacket(m);
  // Only the current message is personal: "Not found."; from 2 it wraps to 1.
  Run({'N', kKeyRight, 'n', 'Q'});
  EXPECT_EQ(Trail(), (std::vector<int>{1, 1, 2, 1}));
  EXPECT_EQ(InfoBoxesBefore(), (std::vector<int>{1}));
}

TEST_F(ReaderTest, NoticesOfTheKeysAreCentredInTheInfoBox) {
  WritePacket(Areas({"A", "B"}));
  InfoBoxes().clear();
  HeadlessOnWait(RecordInfoBox);
  Run({'<', kKeyRight, kKeyAltT, kKeyAltT, 'Q'});
  HeadlessOnWait(nullptr);
  const std::string texts[] = {"Not found.", "Next area", "SF7 conversion on.",
                               "SF7 conversion off."};
  ASSERT_EQ(InfoBoxes().size(), std::size(texts));
  for (size_t i = 0; i < std::size(texts); ++i) {
    SCOPED_TRACE(texts[i]);
    const WaitSnapshot& s = InfoBoxes()[i];
    const int len = static_cast<int>(texts[i].size()), c = (80 - len) / 2;
    const std::string bar(static_cast<size_t>(len + 2), '\xC4');
    EXPECT_EQ(s.Text(20, c - 2, c + len + 1), "\xDA" + bar + "\xBF");
    EXPECT_EQ(s.Text(21, c - 2, c + len + 1), "\xB3 " + texts[i] + " \xB3");
    EXPECT_EQ(s.Text(22, c - 2, c + len + 1), "\xC0" + bar + "\xD9");
    EXPECT_EQ(s.Attr(c - 2, 20), TestSession().Color(kInfoMessages));
    EXPECT_EQ(s.Attr(c, 21), TestSession().Color(kInfoMessages));
    EXPECT_EQ(s.Attr(c + len, 21), TestSession().Color(kInfoMessages));
  }
}

// E, R and Alt-N reach the writing commands, in either letter case.
TEST_F(ReaderTest, WritingKeysStartTheirCommands) {
  WritePacket(Areas({"A"}));  // no area list, no origin line
  InfoBoxes().clear();
  HeadlessOnWait(RecordInfoBox);
  Run({'e', kKeyEsc, 'R', kKeyEsc, 'E', kKeyEsc, 'r', kKeyEsc, kKeyAltN, 'Q'});
  HeadlessOnWait(nullptr);
  const auto& s = Snapshots();
  ASSERT_EQ(s.size(), 10u);
  for (size_t i : {1u, 5u}) EXPECT_EQ(s[i].Text(10, 3, 21), "\xda\xc4 Enter message \xc4\xc4") << i;
  for (size_t i : {3u, 7u}) EXPECT_EQ(s[i].Text(10, 3, 24), "\xda\xc4 Reply to message \xc4\xc4") << i;
  ASSERT_EQ(InfoBoxes().size(), 1u);
  EXPECT_NE(InfoBoxes()[0].Row(21).find(" No address. "), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists("MSGS"));  // nothing was written
}

TEST_F(ReaderTest, TogglingRowsKeepsTheTopLineAndLeavingRestoresTheMode) {
  HeadlessInit(80, 50);
  UpdateScreenLayout(TestSession().app);
  TestSession().app.startupMode = GetTextMode();
  ASSERT_EQ(TestSession().app.textRows, 45);
  WritePacket(Areas({"A"}, 100));
  Run({kKeyPgDn, kKeyAltR, kKeyAltR, kKeyAltR, 'Q'});
  const auto& s = Snapshots();
  ASSERT_EQ(s.size(), 5u);
  EXPECT_EQ(s[1].top, 45);
  EXPECT_EQ(s[2].textRows, 20);
  EXPECT_EQ(s[2].screenRows, 25);
  EXPECT_EQ(s[2].Row(49), std::string(80, ' '));  // the rows left out keep no old text
  EXPECT_EQ(s[2].top, 45);
  EXPECT_EQ(s[2].Text(5, 1, 7), "line 45");
  EXPECT_EQ(s[2].Text(24, 1, 7), "line 64");
  EXPECT_EQ(s[2].Attr(1, 25), TestSession().Color(kLowerStatusBar));
  EXPECT_EQ(s[3].textRows, 45);
  EXPECT_EQ(s[3].screenRows, 50);
  EXPECT_EQ(s[3].top, 45);
  EXPECT_EQ(s[3].Text(49, 1, 7), "line 89");
  EXPECT_EQ(s[3].Attr(1, 50), TestSession().Color(kLowerStatusBar));
  EXPECT_EQ(s[4].textRows, 20);  // quit in the 25-row mode
  // Leaving went back to the mode the run started in.
  EXPECT_EQ(GetTextMode(), kTextMode50);
  EXPECT_EQ(ScreenRows(), 50);
  EXPECT_EQ(TestSession().app.textRows, 45);
  EXPECT_TRUE(TestSession().app.fiftyRows);
}

TEST_F(ReaderTest, Sf7ToggleRedrawsFromTheSameLine) {
  std::vector<TestMsg> m = Areas({"A"}, 40);
  m[0].from = "J{rvi";
  WritePacket(m);
  Run({kKeyDown, kKeyDown, kKeyAltT, kKeyAltT, 'Q'});
  const auto& s = Snapshots();
  EXPECT_EQ(s[3].top, 2);
  EXPECT_EQ(s[3].Text(3, 1, 5), "J\x84rvi");
  EXPECT_EQ(s[4].Text(3, 1, 5), "J{rvi");
  EXPECT_EQ(InfoBoxesBefore(), (std::vector<int>{3, 4}));
  EXPECT_FALSE(TestSession().app.sf7);
}

// The translation belongs to the run, not to the packet: the next packet opens translated.
TEST_F(ReaderTest, Sf7StaysOnForTheNextPacketOfTheRun) {
  std::vector<TestMsg> m = Areas({"A"});
  m[0].from = "J{rvi";
  WritePacket(m);
  WriteFile("P2.td", PacketText(m));
  Run({kKeyAltT, 'Q'});
  ASSERT_TRUE(TestSession().app.sf7);
  TestSession().app.packetName = "P2";
  Run({'Q'});
  ASSERT_FALSE(Snapshots().empty());
  EXPECT_EQ(Snapshots()[0].Text(3, 1, 5), "J\x84rvi");
  EXPECT_TRUE(TestSession().app.sf7);
}

TEST_F(ReaderTest, HelpWindowAndAnyKeyClosesIt) {
  WritePacket(Areas({"A"}));
  Run({kKeyF1, kKeyRight, 'Q'});
  const auto& s = Snapshots();
  ASSERT_EQ(s.size(), 3u);
  const WaitSnapshot& h = s[1];
  EXPECT_EQ(h.Text(3, 3, 4), "\xDA\xC4");
  EXPECT_EQ(h.Text(3, 5, 42), " Help for Nobrak/2 1.45 \xFE 02-Jul-1995 ");
  EXPECT_EQ(h.Text(4, 4, 77),
            " Enter  Read messages     \x19\x18/PgDn/PgUp/Home/End  Browse message" +
                std::string(11, ' '));
  EXPECT_EQ(h.Text(8, 4, 10), "       ");
  EXPECT_EQ(h.Text(17, 4, 76),
            " Alt-F  Continue find       Alt-N   Save name and address to ADDRBOOK.NET");
  EXPECT_EQ(h.Text(21, 4, 56), " Alt-Q  Quit and save       0          Clear selected");
  EXPECT_EQ(h.Text(22, 4, 77),
            " Tab    Next unread msg     C       Catch up area   T  Thread of message  ");
  EXPECT_EQ(h.Text(23, 5, 31), " Press any key to continue ");
  EXPECT_EQ(h.Attr(5, 23), TestSession().Color(kWindowFrames));
  EXPECT_EQ(h.Attr(5, 4), TestSession().Color(kWindowHightexts));
  EXPECT_EQ(h.Attr(3, 3), TestSession().Color(kWindowFrames));
  // The key that closed the window did nothing else; the screen is back.
  EXPECT_EQ(s[2].current, 1);
  EXPECT_EQ(s[2].rows, s[0].rows);
}

TEST_F(ReaderTest, ResizeIsPickedUpInTheKeyLoop) {
  HeadlessInit(80, 50);
  UpdateScreenLayout(TestSession().app);
  TestSession().app.startupMode = GetTextMode();
  WritePacket(Areas({"A"}, 100));
  struct Resizer {
    static void Hook() {
      RecordSnapshot();
      if (Snapshots().size() == 2) HeadlessResize(80, 40);
    }
  };
  HeadlessPushKeys({kKeyDown, kKeyDown, kKeyDown, 'Q'});
  Snapshots().clear();
  SetIdleHook(Resizer::Hook);
  RunReader(TestSession());
  SetIdleHook(nullptr);
  const auto& s = Snapshots();
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[2].screenRows, 40);
  EXPECT_EQ(s[2].textRows, 35);
  EXPECT_EQ(s[2].top, 2);  // redrawn at its top line, then the key moved on
  EXPECT_EQ(s[2].Text(5, 1, 6), "line 2");
  EXPECT_EQ(s[2].Text(39, 1, 7), "line 36");
  EXPECT_EQ(s[2].Attr(1, 40), TestSession().Color(kLowerStatusBar));
}

// The screen at every moment the reader blocked, as the user saw it then.
class ReaderWaitTest : public ReaderTest {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    HeadlessInit(80, 50);
    UpdateScreenLayout(TestSession().app);
    TestSession().app.startupMode = GetTextMode();
    WritePacket(Areas({"A"}, 100));
    t0_ = HeadlessNow();
  }
  void RunWatched() {
    Snapshots().clear();
    HeadlessOnWait(RecordSnapshot);
    RunReader(TestSession());
    HeadlessOnWait(nullptr);
    EXPECT_EQ(HeadlessPendingKeys(), 0);
    EXPECT_FALSE(ResizeHook());
  }
  int64_t t0_ = 0;
};

TEST_F(ReaderWaitTest, ResizeWhileWaitingIsDrawnBeforeTheNextKey) {
  HeadlessPushKey(kKeyDown);
  HeadlessResizeAt(t0_ + 1000, 80, 40);
  HeadlessPushBytesAt(t0_ + 5000, "Q");
  RunWatched();
  const auto& s = Snapshots();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].now, t0_);
  EXPECT_EQ(s[0].screenRows, 50);
  // Still waiting for the Q: laid out for 40 rows, from the same top line.
  EXPECT_EQ(s[1].now, t0_ + 1000);
  ASSERT_EQ(s[1].rows.size(), 40u);
  EXPECT_EQ(s[1].screenRows, 40);
  EXPECT_EQ(s[1].textRows, 35);
  EXPECT_EQ(s[1].top, 1);
  EXPECT_EQ(s[1].Text(5, 1, 6), "line 1");
  EXPECT_EQ(s[1].Text(39, 1, 7), "line 35");
  EXPECT_EQ(s[1].Attr(1, 40), TestSession().Color(kLowerStatusBar));
}

TEST_F(ReaderWaitTest, WindowCommandsWaitWhileTheTerminalIsSmallerThanTheLayout) {
  // Go to area, go to message and the area list on a terminal of three rows.
  HeadlessResizeAt(t0_ + 1000, 80, 3);
  HeadlessPushBytesAt(t0_ + 2000, "G");
  HeadlessPushBytesAt(t0_ + 3000, "m");
  HeadlessPushBytesAt(t0_ + 4000, "\x1bl");
  HeadlessPushBytesAt(t0_ + 4500, "\x1b" "1");  // a bookmark: now Q would ask in a window too
  HeadlessPushBytesAt(t0_ + 5000, "Q");
  HeadlessResizeAt(t0_ + 6000, 80, 50);
  HeadlessPushBytesAt(t0_ + 7000, "q");
  HeadlessPushBytesAt(t0_ + 8000, "y");  // the reminder of the bookmark
  RunWatched();
  const auto& s = Snapshots();
  ASSERT_GE(s.size(), 3u);
  EXPECT_EQ(WindowDepth(), 0);
  // Meanwhile the terminal shows only its too-small line, and no command opened a window
  // that would wait there unseen.
  for (const WaitSnapshot& w : s)
    if (w.now >= t0_ + 2000 && w.now < t0_ + 6000) {
      SCOPED_TRACE(w.now - t0_);
      EXPECT_EQ(w.windows, 0);
      EXPECT_EQ(w.rows.size(), 3u);
      EXPECT_NE(w.rows[1].find("Terminal too small"), std::string::npos);
    }
  // The reader went on, and ended on the keys given once the terminal fitted again.
  EXPECT_EQ(s.back().now, t0_ + 7000);
  EXPECT_NE(s.back().Row(11).find("quit anyway (y/N)?"), std::string::npos);
  EXPECT_EQ(s.back().screenRows, 50);
  EXPECT_EQ(SavedState().lastRead, 1);
}

// With nothing to remind of, Q asks nothing, so it quits on a terminal that is too small too.
TEST_F(ReaderWaitTest, QuitWithoutQuestionsWorksOnATooSmallTerminal) {
  HeadlessResizeAt(t0_ + 1000, 80, 3);
  HeadlessPushBytesAt(t0_ + 2000, "q");
  RunWatched();
  EXPECT_EQ(Snapshots().back().now, t0_ + 1000);
  EXPECT_EQ(WindowDepth(), 0);
}

TEST_F(ReaderWaitTest, ResizeUnderAWindowIsDrawnWhenItCloses) {
  HeadlessPushKey(kKeyF1);
  HeadlessResizeAt(t0_ + 1000, 80, 40);
  HeadlessPushBytesAt(t0_ + 2000, "x");  // closes the help
  HeadlessPushBytesAt(t0_ + 3000, "Q");
  RunWatched();
  const auto& s = Snapshots();
  ASSERT_EQ(s.size(), 3u);
  // The help window is left as it is while it waits.
  EXPECT_EQ(s[0].Text(3, 3, 4), "\xDA\xC4");
  EXPECT_EQ(s[1].now, t0_ + 1000);
  EXPECT_EQ(s[1].screenRows, 50);
  EXPECT_EQ(s[1].Text(3, 3, 4), "\xDA\xC4");
  EXPECT_EQ(s[1].Text(23, 5, 31), " Press any key to continue ");
  // Back in the reader the new size is laid out before its key wait.
  EXPECT_EQ(s[2].now, t0_ + 2000);
  EXPECT_EQ(s[2].screenRows, 40);
  EXPECT_EQ(s[2].Text(3, 1, 18), "Alice Smith => All");  // where the help's frame was
  EXPECT_EQ(s[2].Text(39, 1, 7), "line 34");
  EXPECT_EQ(s[2].Attr(1, 40), TestSession().Color(kLowerStatusBar));
}

TEST_F(ReaderTest, MissingPacketAnsweredNo) {
  TestSession().config.downloadDir = "dl/";
  ScopedEnv home("HOME", std::filesystem::current_path().string().c_str());
  Run({'x', 'n'});
  EXPECT_EQ(Snapshots().size(), 2u);
  std::string screen = ScreenRowsText(4);
  // Where the packet was looked for, and under which names, comes before the offer.
  EXPECT_NE(screen.find("Message file (P.td) not found!\nNo packet (P.td) in ~, nor (P.lzh, "
                        "P.zip, P.arj, P.qwk) in ~/dl.\nDo you want to create an empty message file "
                        "(Y/N)?"),
            std::string::npos)
      << screen;
  EXPECT_EQ(TestSession().app.missingPacket, "P");
  EXPECT_FALSE(Exists("P.td"));
  EXPECT_FALSE(Exists("P.idx"));
  EXPECT_FALSE(Exists("P.dat"));
}

TEST_F(ReaderTest, MissingPacketAnsweredYesGetsTheEmptyMessageFile) {
  TestSession().config.defaultNameExt = kPackerZIP;
  Run({'y', 'Q'});
  ASSERT_TRUE(Exists("P.td"));
  ASSERT_EQ(Snapshots().size(), 2u);
  const WaitSnapshot& s = Snapshots()[1];
  EXPECT_EQ(s.Text(2, 1, 16), "Nobrak msg# 1, d");
  EXPECT_EQ(s.Text(3, 1, 29), "Nobrak Reader => Bob Tester  ");
  EXPECT_EQ(s.Attr(18, 3), TestSession().Color(kSpecialHeader));
  EXPECT_EQ(s.Text(4, 1, 35), "Subject: empty message file        ");
  EXPECT_EQ(s.Text(5, 1, 57), "This is an empty message file for P, created by Nobrak.  ");
  EXPECT_EQ(SavedState().lastRead, 1);
  // The archiver type of a packet that had none is the configured default.
  EXPECT_EQ(SavedState().archiverType, "ZIP");
}

TEST_F(ReaderTest, PacketThatCannotBeReadIsReportedAndNeverReplaced) {
  struct Case {
    const char* name;
    std::function<void()> make;  // turns the written P.td into one that cannot be read
    const char* text;
  } cases[] = {
      // Another program holds it for writing (the share mode refuses the reader).
      {"locked", [] {}, "\nError 13 (Permission denied)\nwhile trying to open P.td!\n"
                        "Press any key to continue..."},
      // Text positions of the index are 32-bit.
      {"2 GiB",
       [] { ASSERT_EQ(::truncate("P.td", int64_t{1} << 31), 0); },
       "\nMessage file P.td is too large (2 GiB or more) to be read!\nPress any key to continue..."},
      // A directory would read as a packet without messages.
      {"directory",
       [] {
         std::filesystem::remove("P.td");
         std::filesystem::create_directory("P.td");
       },
       "\nError 21 (Is a directory)\nwhile trying to open P.td!\nPress any key to continue..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClrScr();
    WritePacket(Areas({"A"}));
    c.make();
    FILE* holder = std::string(c.name) == "locked" ? OpenLocked("P.td", "r+b") : nullptr;
    struct stat before;
    ASSERT_EQ(::stat("P.td", &before), 0);
    // A 'y' here would have replaced the packet with the empty message file.
    Run({'y'});
    if (holder) std::fclose(holder);
    EXPECT_NE(ScreenRowsText(4).find(c.text), std::string::npos) << ScreenRowsText(4);
    EXPECT_EQ(ScreenRowsText(4).find("not found"), std::string::npos);
    struct stat after;
    ASSERT_EQ(::stat("P.td", &after), 0);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_FALSE(Exists("P.idx"));
    EXPECT_FALSE(Exists("P.dat"));
    std::filesystem::remove("P.td");
  }
}

TEST_F(ReaderTest, ArchiverTypeFoundByThePreparationIsKept) {
  WritePacket(Areas({"A"}));
  TestSession().config.defaultNameExt = kPackerZIP;
  TestSession().store.state.archiverType = "arj";
  Run({'Q'});
  EXPECT_EQ(SavedState().archiverType, "arj");
}

}  // namespace

namespace {

// Alt-G and Alt-W are the reader's keys for saving a tagline and forwarding.
TEST_F(ReaderTest, AltGAndAltWStartTheirCommands) {
  TestMsg m;
  m.lines = {"Hi", "... Carpe diem"};
  WritePacket({m});
  HeadlessOnWait(RecordInfoBox);
  // Alt-G saves the tagline; Alt-W opens the forward's window (this packet has no area
  // list, so it asks about the current area first), which Esc leaves.
  Run({kKeyAltG, kKeyAltW, kKeyEsc, 'q'});
  EXPECT_EQ(InfoTexts(), std::vector<std::string>{"Tagline saved to taglines.txt."});
  EXPECT_EQ(ReadFile("taglines.txt"), "Carpe diem\r\n");
  bool picker = false;
  for (const WaitSnapshot& s : Snapshots())
    picker = picker || s.Row(10).find(" Forward message ") != std::string::npos;
  EXPECT_TRUE(picker);
}

// Raw terminal bytes typed one string per key wait.
std::deque<std::string>& ByteScript() {
  static std::deque<std::string> script;
  return script;
}
void TypeScriptedBytes() {
  RecordSnapshot();
  if (ByteScript().empty()) return;
  HeadlessPushBytes(ByteScript().front());
  ByteScript().pop_front();
}

}  // namespace

// With mouse reports on, the wheel scrolls the message text three lines a notch; a click, on
// the status bar or in the text, does nothing (its release gives no key either).
TEST_F(ReaderTest, TheWheelScrollsThreeLinesAndAClickDoesNothing) {
  WritePacket(Areas({"A", "A"}, 40));
  const std::string down = "\x1b[<65;30;12M", up = "\x1b[<64;30;12M";
  ByteScript() = {down, down, up, "\x1b[<0;40;1M\x1b[<0;40;1m", "\x1b[<0;20;24M\x1b[<0;20;24m",
                  "\x1b[<2;30;10M", "Q"};
  Snapshots().clear();
  SetIdleHook(TypeScriptedBytes);
  RunReader(TestSession());
  SetIdleHook(nullptr);
  EXPECT_TRUE(ByteScript().empty());
  const auto& s = Snapshots();
  ASSERT_EQ(s.size(), 7u);
  const int tops[] = {0, 3, 6, 3, 3, 3, 3};
  for (size_t i = 0; i < s.size(); ++i) {
    EXPECT_EQ(s[i].top, tops[i]) << i;
    EXPECT_EQ(s[i].current, 1) << i;
    EXPECT_EQ(s[i].windows, 0) << i;
  }
  EXPECT_EQ(HeadlessBeeps().size(), 0u);
}
