// The area list view on the headless screen: the notice without a list, the bar-less view.
#include "setup/area_list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "commands/area_fixture.h"
#include "commands/area_picker.h"
#include "config/colors.h"
#include "packet/read_marks.h"
#include "packet/records.h"
#include "packet/store.h"
#include "session_fixture.h"
#include "tui/headless_screen.h"
#include "tui/keyboard.h"
#include "tui/screen.h"
#include "tui/window.h"

namespace {

// A test sets the area list, queues its keys, calls ShowAreaList and then compares g_snaps, which
// gains one snapshot at each wait for a key. A snapshot thus shows the screen before its key is
// acted on, and the last one is the screen the closing key found.
class AreaListTest : public ScreenDialogTest {
 protected:
  // The height is an argument of Init, so that AreaListHeightTest can start the same screen with
  // another number of rows.
  void SetUp() override { Init(25); }
  void Init(int rows) {
    StartScreen("/tmp/nobrak_arealist_XXXXXX", rows);
    FillBackground();
    SetIdleHook(TakeSnapshot);
  }
  // The first 24 columns of a row: one for the unread mark, blank here, and 23 for the name.
  // NameCell(7) is " Area 7" and 17 spaces.
  static std::string NameCell(int i) {
    std::string s = " Area " + std::to_string(i);
    return s + std::string(24 - s.size(), ' ');
  }
};

TEST_F(AreaListTest, WithoutAListANoticeWaitsForAnyKey) {
  HeadlessPushKeys({'x'});
  ShowAreaList(TestSession());
  EXPECT_EQ(HeadlessPendingKeys(), 0);
  ASSERT_EQ(g_snaps.size(), 1u);
  const Snapshot& s = g_snaps[0];
  // Rows and columns of a snapshot count from 0, so text[10] is screen row 11. The width adds up
  // as 2 for the corner and line, 11 for the title, 47 for the line and 1 for the corner, 61 in
  // all.
  EXPECT_EQ(s.text[10].substr(10, 61), "\xda\xc4 Area list " + std::string(47, '\xc4') + "\xbf");
  EXPECT_EQ(s.text[11].substr(11, 59), std::string(59, ' '));
  EXPECT_EQ(s.text[12].substr(11, 59),
            " Area list hasn't been taken with the message packet!      ");
  EXPECT_EQ(s.text[13].substr(11, 59), " Once taken, the list will be saved until taken next time. ");
  EXPECT_EQ(s.text[15].substr(10, 61),
            "\xc0\xc4 Press any key to continue " + std::string(31, '\xc4') + "\xd9");
  EXPECT_EQ(s.attr[15][12], TestSession().Color(kWindowFrames));
  EXPECT_EQ(s.attr[12][12], TestSession().Color(kWindowTexts));
  ExpectBackground();
}

TEST_F(AreaListTest, RowsAreThePickersRowsWithoutMarkOrManualRow) {
  std::vector<AreaInfoRecord> areas(3);
  areas[0].name = "abcdefghijklmnopqrstuvwxyz0123";
  // 2 and 4 together must show as "Net Mail" and 2048 as "W". The 30-character name must be cut
  // after its 23rd letter, w, so that the flag columns stay in place.
  areas[0].flags = 2 | 4 | 2048;
  areas[1].name = "General";
  areas[1].flags = 0;
  areas[2].name = "Local";
  // The low twelve bits are all set, which fills every flag column of the row.
  areas[2].flags = 0x0FFF;
  SetAreaList(areas);
  HeadlessPushKeys({kKeyEsc});
  ShowAreaList(TestSession());
  ASSERT_EQ(g_snaps.size(), 1u);
  const Snapshot& s = g_snaps[0];
  EXPECT_EQ(s.text[3].substr(3, 74),
            " abcdefghijklmnopqrstuvw     Net Mail                                   W ");
  EXPECT_EQ(s.text[4].substr(3, 74), " General" + std::string(66, ' '));
  EXPECT_EQ(s.text[5].substr(3, 74),
            " Local                  Must Net Mail Priv NoRe AFix NFix Res Fil Mem R W ");
  // No bar: every row in the list colour.
  for (int y = 4; y <= 6; ++y)
    EXPECT_EQ(s.attr[y - 1][3], TestSession().Color(kWindowHightexts)) << y;
  // The count starts at column 59 and leaves three line characters before the corner; the
  // 4100-area test needs exactly those three for its longer number.
  EXPECT_EQ(s.text[2].substr(2, 76), "\xda\xc4 Area list " + std::string(44, '\xc4') +
                                         " Total 3 areas " + std::string(3, '\xc4') + "\xbf");
  EXPECT_EQ(s.attr[2][60], TestSession().Color(kWindowFrames));
  ExpectBackground();
}

TEST_F(AreaListTest, EnterEscAndQEndOtherKeysAreIgnored) {
  SetAreaList(Numbered(3));
  // The list is typed as int because it mixes key constants with plain characters. Four snapshots
  // prove that x, F1 and Left were each read without closing the view.
  for (int key : std::initializer_list<int>{kKeyEnter, kKeyEsc, 'q', 'Q'}) {
    g_snaps.clear();
    HeadlessPushKeys({'x', kKeyF1, kKeyLeft, key});
    ShowAreaList(TestSession());
    EXPECT_EQ(g_snaps.size(), 4u) << key;
    EXPECT_EQ(HeadlessPendingKeys(), 0);
    ExpectBackground();
  }
}

TEST_F(AreaListTest, EveryAreaOfALongListIsListed) {
  SetAreaList(Numbered(4100));
  HeadlessPushKeys({kKeyEnd, kKeyEsc});
  ShowAreaList(TestSession());
  ASSERT_EQ(g_snaps.size(), 2u);
  EXPECT_EQ(g_snaps[0].text[2].substr(59, 19), " Total 4100 areas \xbf");
  // With 25 rows the view shows 19 areas, on text rows 3 to 21, so after End the last area must be
  // on row 21.
  EXPECT_EQ(g_snaps[1].text[21].substr(3, 24), NameCell(4100));
}

// The runs of this packet mark the areas of the list that have unread messages with "+" in the
// first column; the name keeps every one of its 23 columns.
TEST_F(AreaListTest, AreasWithUnreadMessagesInThePacketAreMarked) {
  SetAreaList({Area("abcdefghijklmnopqrstuvwxyz0123", 2048), Area("General"), Area("Local", 1),
               Area("Quiet"), Area("Elsewhere")});
  // Records 1-3 General, 4-15 LOCAL, 16-17 General again, 18 Quiet; Elsewhere has none.
  auto run = [](const char* name, int first, int count) {
    AreaEntry e{};
    e.name = name;
    e.first = static_cast<uint16_t>(first);
    e.count = static_cast<uint16_t>(count);
    return e;
  };
  // LOCAL must mark the area listed as Local, so case may not matter, and General has two runs.
  // Message 18 is the long-named area's, whose whole name must match although its row shows it
  // cut.
  TestSession().store.areaTable = {run("General", 1, 3), run("LOCAL", 4, 12), run("General", 16, 2),
                                   run("abcdefghijklmnopqrstuvwxyz0123", 18, 1),
                                   run("Quiet", 19, 1)};
  LoadReadMarks(TestSession().store.marks, "T", 19, 0, nullptr);
  // General stays marked, as 1, 3, 16 and 17 are still unread. Message 19 is the only one of
  // Quiet, so reading it takes that area's mark away.
  MarkRead(TestSession().store.marks, 2);
  MarkRead(TestSession().store.marks, 19);
  HeadlessPushKeys({kKeyEsc});
  ShowAreaList(TestSession());
  ASSERT_EQ(g_snaps.size(), 1u);
  const Snapshot& s = g_snaps[0];
  const std::string blanks50(50, ' ');
  EXPECT_EQ(s.text[3].substr(3, 74), "+abcdefghijklmnopqrstuvw " + std::string(47, ' ') + "W ");
  EXPECT_EQ(s.text[4].substr(3, 74), "+General                 " + std::string(49, ' '));
  EXPECT_EQ(s.text[5].substr(3, 74), "+Local                  Must " + std::string(45, ' '));
  EXPECT_EQ(s.text[6].substr(3, 74), " Quiet" + std::string(68, ' '));
  EXPECT_EQ(s.text[7].substr(3, 74), " Elsewhere" + std::string(64, ' '));
  // The session is shared by the whole test program, so the marks would otherwise still be there
  // for the next test.
  ResetReadMarks(TestSession().store.marks);
  ExpectBackground();
}

class AreaListHeightTest : public AreaListTest, public ::testing::WithParamInterface<int> {
 protected:
  // Replaces the base SetUp instead of calling it, so the screen is started once, at the height
  // under test.
  void SetUp() override { Init(GetParam()); }
};

TEST_P(AreaListHeightTest, KeysScrollTheView) {
  const int rows = GetParam();
  // The rows less six: three above the first area and three from the bottom frame down.
  const int visible = rows == 25 ? 19 : 44;
  const int n = 100;
  SetAreaList(Numbered(n));
  // Ten keys give ten snapshots, the first taken before any key has acted. With 19 visible rows
  // the tops are 1, 2, 3, 2, 21, 82, 82, 63, 1, 1: Down at the end and Up at the start must not
  // move the view.
  HeadlessPushKeys({kKeyDown, kKeyDown, kKeyUp, kKeyPgDn, kKeyEnd, kKeyDown, kKeyPgUp, kKeyHome,
                    kKeyUp, kKeyEsc});
  ShowAreaList(TestSession());
  // The first area shown after each key (the view's top).
  const int top[] = {1, 2, 3, 2, 2 + visible, n - visible + 1, n - visible + 1,
                     n - 2 * visible + 1, 1, 1};
  ASSERT_EQ(g_snaps.size(), std::size(top));
  for (size_t i = 0; i < std::size(top); ++i) {
    const Snapshot& s = g_snaps[i];
    EXPECT_EQ(s.text[3].substr(3, 24), NameCell(top[i])) << i;
    EXPECT_EQ(s.text[3 + visible - 1].substr(3, 24), NameCell(top[i] + visible - 1)) << i;
    EXPECT_EQ(s.text[rows - 3][2], '\xc0') << i;
  }
  ExpectBackground();
}

// The choice of visible rows in the test knows these two heights; another one needs its own number
// there.
INSTANTIATE_TEST_SUITE_P(AreaListRows, AreaListHeightTest, ::testing::Values(25, 50));

}  // namespace
