/*
 * Checks the dialog that clears a bookmark, and the test for whether one is set, against a packet
 * of two messages with the first on screen. The tests write message numbers straight into the
 * session's bookmark slots, queue the keys and then run the dialog. What it showed is read from
 * the snapshot of each wait for a key, and what it left behind from the slots and the screen. Keys
 * must be queued before the call, because the dialog reads them while it runs.
 */
#include "commands/bookmarks.h"

#include <gtest/gtest.h>

#include "session_fixture.h"
#include "tui/window.h"
#include "viewer/viewer_fixture.h"

namespace {

class BookmarksTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    TestMsg a, b;
    a.lines = NumberedLines(3);
    b.lines = NumberedLines(3);
    OpenPacket({a, b});
    Show(1);
    SetIdleHook(RecordSnapshot);
  }
  // Indexed by the bookmark's digit, 1 to 9. A slot holds a message number, and 0 means that it is
  // free.
  uint16_t* Slots() { return TestSession().store.state.bookmarks; }
};

TEST_F(BookmarksTest, AnyBookmarkSetLooksAtAllNineSlots) {
  EXPECT_FALSE(AnyBookmarkSet(TestSession()));
  // One slot at a time is set and freed again, so a slot left out of the search fails under its
  // own number.
  for (int k = 1; k <= 9; ++k) {
    Slots()[k] = 2;
    EXPECT_TRUE(AnyBookmarkSet(TestSession())) << k;
    Slots()[k] = 0;
  }
  EXPECT_FALSE(AnyBookmarkSet(TestSession()));
}

TEST_F(BookmarksTest, ListsTheSetSlotsAndClearsTheChosenOne) {
  Slots()[2] = 2;
  Slots()[7] = 2;
  HeadlessPushKeys({'x', 0x148, '7'});  // other keys are ignored
  ClearBookmark(TestSession());

  // One snapshot for each key: the two ignored ones leave the window waiting, and '7' ends it.
  ASSERT_EQ(Snapshots().size(), 3u);
  const WaitSnapshot& s = Snapshots()[0];
  EXPECT_EQ(s.Text(10, 20, 38), "\xDA\xC4 Clear bookmark \xC4");
  EXPECT_EQ(s.Text(12, 21, 55), " Following bookmarks have been set:");
  // Each set slot takes three columns, two blanks and its digit; free slots leave no gap.
  EXPECT_EQ(s.Text(13, 21, 27), "  2  7 ");
  EXPECT_EQ(s.Text(14, 21, 46), " Clear which marker (1-9)?");
  EXPECT_EQ(Slots()[2], 2);
  EXPECT_EQ(Slots()[7], 0);
  EXPECT_EQ(WindowDepth(), 0);
  // The message screen below is back.
  EXPECT_EQ(HeadlessText(13, 20, 61), std::string(42, ' '));
  EXPECT_EQ(HeadlessAttr(20, 13), TestSession().Color(kNormalMsg));
}

TEST_F(BookmarksTest, ListedDigitsAreHighlit) {
  Slots()[4] = 2;
  HeadlessPushKeys({27});
  ClearBookmark(TestSession());
  EXPECT_EQ(Snapshots()[0].Text(13, 21, 23), "  4");
  EXPECT_EQ(Snapshots()[0].Attr(23, 13), TestSession().Color(kWindowHightexts));
  EXPECT_EQ(Snapshots()[0].Attr(22, 12), TestSession().Color(kWindowTexts));
  EXPECT_EQ(Snapshots()[0].Attr(22, 14), TestSession().Color(kWindowTexts));
  EXPECT_EQ(Snapshots()[0].Attr(20, 10), TestSession().Color(kWindowFrames));
  EXPECT_EQ(Slots()[4], 2);  // Esc changes nothing
}

TEST_F(BookmarksTest, EnterEscAndEmptySlotsChangeNothing) {
  // A digit whose slot is free closes the window just as Enter and Esc do, unlike the ignored keys
  // above, which keep it waiting.
  for (int key : {int{kKeyEnter}, int{kKeyEsc}, int{'5'}}) {
    SCOPED_TRACE(key);
    Slots()[1] = 1;
    Slots()[3] = 2;
    HeadlessPushKeys({key});
    ClearBookmark(TestSession());
    EXPECT_EQ(Slots()[1], 1);
    EXPECT_EQ(Slots()[3], 2);
    EXPECT_EQ(Slots()[5], 0);
    EXPECT_EQ(WindowDepth(), 0);
    EXPECT_EQ(HeadlessPendingKeys(), 0);
  }
}

TEST_F(BookmarksTest, ClearingTheShownMessagesSlotRemovesItsMark) {
  Slots()[1] = 1;  // the message on screen
  Slots()[3] = 2;
  // SetUp drew the message before the slots were set, so it is shown again to get the mark into
  // its header.
  Show(1);
  ASSERT_EQ(HeadlessText(4, 74, 80), "<Mark1>");

  HeadlessPushKeys({'3'});
  ClearBookmark(TestSession());
  EXPECT_EQ(HeadlessText(4, 74, 80), "<Mark1>");  // another message's slot

  HeadlessPushKeys({'1'});
  ClearBookmark(TestSession());
  EXPECT_EQ(HeadlessText(4, 74, 80), "       ");
  // The mark's seven columns must be blanked in the header's colour, not just overwritten with
  // spaces.
  EXPECT_EQ(HeadlessAttr(74, 4), TestSession().Color(kNormalHeader));
  EXPECT_FALSE(AnyBookmarkSet(TestSession()));
}

TEST_F(BookmarksTest, NoBookmarksSetWaitsForAnyKey) {
  // A digit serves as the key here to show that it only closes the notice when there is nothing to
  // clear.
  HeadlessPushKeys({'7'});
  ClearBookmark(TestSession());
  ASSERT_EQ(Snapshots().size(), 1u);
  const WaitSnapshot& s = Snapshots()[0];
  EXPECT_EQ(s.Text(12, 21, 38), " No bookmarks set!");
  EXPECT_EQ(s.Text(16, 22, 48), " Press any key to continue ");
  EXPECT_EQ(WindowDepth(), 0);
  EXPECT_EQ(HeadlessPendingKeys(), 0);
  EXPECT_EQ(HeadlessText(12, 20, 61), std::string(42, ' '));
}

}  // namespace
