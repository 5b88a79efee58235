// The area picker on the headless screen: its rows, geometry, counter, keys and results.
#include "commands/area_picker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/area_fixture.h"
#include "config/colors.h"
#include "packet/read_marks.h"
#include "packet/store.h"
#include "session_fixture.h"
#include "tui/headless_screen.h"
#include "tui/keyboard.h"
#include "tui/screen.h"
#include "tui/window.h"

namespace {

// Three bytes of the horizontal frame line in code page 437. They lead the expected counter, so a
// comparison also proves that the frame runs on unbroken up to it.
const std::string kDash3 = "\xc4\xc4\xc4";

class AreaPickerTest : public ScreenDialogTest {
 protected:
  void SetUp() override { Init(25); }
  // Kept apart from SetUp so that a derived fixture can start the same screen at another height.
  // The hook is set once the screen is up, and StopScreen takes it off again.
  void Init(int rows) {
    StartScreen("/tmp/nobrak_picker_XXXXXX", rows);
    SetIdleHook(TakeSnapshot);
  }
  // The counter text as it stands on the bottom frame, ending in column 76.
  static std::string Counter(const Snapshot& s, int index, int total) {
    // The slice is as long as the wanted text, so it ends in column 76 whatever the digits. "1/3"
    // gives 8 characters, read from columns 69 to 76.
    std::string want = kDash3 + " " + std::to_string(index) + "/" + std::to_string(total) + " ";
    int rows = static_cast<int>(s.text.size());
    // The bottom frame stands two rows above the last screen row: with 25 rows, text[22] is screen
    // row 23.
    return s.text[rows - 3].substr(76 - want.size(), want.size());
  }
  static std::string CounterText(int index, int total) {
    return kDash3 + " " + std::to_string(index) + "/" + std::to_string(total) + " ";
  }
};

// An empty store has no area file. The picker must return before it opens a window or asks for a
// key, so the pushed Enter is still pending afterwards.
TEST_F(AreaPickerTest, NoAreaListGivesMinusTwoAndShowsNothing) {
  HeadlessPushKeys({kKeyEnter});
  EXPECT_EQ(PickArea(TestSession(), "Select area", "General"), -2);
  EXPECT_EQ(HeadlessPendingKeys(), 1);  // no key was read
  EXPECT_TRUE(g_snaps.empty());
  EXPECT_EQ(WindowDepth(), 0);
  EXPECT_EQ(HeadlessText(3), std::string(80, ' '));
}

TEST_F(AreaPickerTest, EnterAtOnceGivesManualSelectOrTheCurrentArea) {
  SetAreaList({Area("General"), Area("Local Chat"), Area("Netmail", 6)});
  struct Case {
    // The result is the area's number in the list counted from 1, and 0 stands for the manual
    // entry. Names match without regard to case, and a name not in the list falls back to 0.
    const char* current;
    int result;
  } cases[] = {{"", 0}, {"local CHAT", 2}, {"Netmail", 3}, {"Nowhere", 0}};
  for (const Case& c : cases) {
    g_snaps.clear();
    HeadlessPushKeys({kKeyEnter});
    EXPECT_EQ(PickArea(TestSession(), "Select area", c.current), c.result) << c.current;
    ASSERT_EQ(g_snaps.size(), 1u);
    const Snapshot& s = g_snaps[0];
    // With Enter as the only key there is one snapshot, taken before the key is handled, so it
    // shows where the picker put the bar by itself.
    EXPECT_EQ(Counter(s, c.result, 3), CounterText(c.result, 3)) << c.current;
    // The bar is on the chosen row; only the current area carries the mark.
    const int bar_y = 4 + c.result;
    EXPECT_EQ(s.attr[bar_y - 1][3], TestSession().Color(kSelectionBars)) << c.current;
    for (int i = 1; i <= 3; ++i) {
      // Area i is in screen row 4 + i, below the manual entry in row 4, and text counts from 0:
      // area 2 is text[5]. For result 0 no row may carry the mark.
      const char mark = s.text[4 + i - 1][3];
      EXPECT_EQ(mark, i == c.result ? '*' : ' ') << c.current << " row " << i;
    }
    EXPECT_EQ(WindowDepth(), 0);
  }
}

TEST_F(AreaPickerTest, WindowFrameTitleAndColours) {
  SetAreaList({Area("General")});
  HeadlessPushKeys({kKeyEsc});
  PickArea(TestSession(), "Select area for reply", "");
  ASSERT_EQ(g_snaps.size(), 1u);
  const Snapshot& s = g_snaps[0];
  // The window spans columns 3 to 78, 76 in all: corner and dash (2), the title with its spaces
  // (23), 50 dashes and the right corner.
  EXPECT_EQ(s.text[2].substr(2, 76), "\xda\xc4 Select area for reply " + std::string(50, '\xc4') + "\xbf");
  EXPECT_EQ(s.text[22][2], '\xc0');
  EXPECT_EQ(s.text[22][77], '\xd9');
  EXPECT_EQ(s.attr[2][2], TestSession().Color(kWindowFrames));
  EXPECT_EQ(s.attr[22][70], TestSession().Color(kWindowFrames));  // the counter
  EXPECT_EQ(s.text[3].substr(3, 74), " <manual select>" + std::string(58, ' '));
  EXPECT_EQ(s.attr[3][3], TestSession().Color(kSelectionBars));
  // The row of "General" is not under the bar, so it shows the list's ordinary colour.
  EXPECT_EQ(s.attr[4][3], TestSession().Color(kWindowHightexts));
  // After the window closes the screen below is back.
  EXPECT_EQ(HeadlessText(3), std::string(80, ' '));
}

TEST_F(AreaPickerTest, CounterFollowsTheBar) {
  SetAreaList(Numbered(30));
  HeadlessPushKeys({kKeyDown, kKeyDown, kKeyUp, kKeyEnd, kKeyPgUp, kKeyHome, kKeyPgDn, kKeyEnter});
  EXPECT_EQ(PickArea(TestSession(), "Select area", ""), 18);
  // Entry i is the counter before key i is handled. The 31 entries, manual select included, show
  // 19 at a time: End goes to 30, PgUp from there to 30 - 18 = 12, and PgDn from the top to 18,
  // which Enter then returns.
  const int expected[] = {0, 1, 2, 1, 30, 12, 0, 18};
  ASSERT_EQ(g_snaps.size(), std::size(expected));
  for (size_t i = 0; i < g_snaps.size(); ++i)
    EXPECT_EQ(Counter(g_snaps[i], expected[i], 30), CounterText(expected[i], 30)) << i;
  // A shorter counter after a longer one leaves no remains: "0/30" after "30/30".
  EXPECT_EQ(g_snaps[6].text[22].substr(66, 10), std::string("\xc4") + CounterText(0, 30));
}

TEST_F(AreaPickerTest, QAndEscCancelOtherKeysDoNothing) {
  SetAreaList(Numbered(3));
  for (int key : std::initializer_list<int>{'q', 'Q', kKeyEsc}) {
    // The bar is moved first, so that the result must be -1 even when it stands on an area.
    HeadlessPushKeys({kKeyDown, key});
    EXPECT_EQ(PickArea(TestSession(), "Select area", ""), -1) << key;
    EXPECT_EQ(WindowDepth(), 0);
  }
  // The snapshots of the cancelled runs show other counters and would fail the check below.
  g_snaps.clear();
  HeadlessPushKeys({'x', 'a', 'j', int{kKeyF1}, int{kKeyLeft}, int{kKeyRight}, int{kKeyIns}, kKeyEnter});
  EXPECT_EQ(PickArea(TestSession(), "Select area", "Area 2"), 2);
  for (const Snapshot& s : g_snaps) EXPECT_EQ(Counter(s, 2, 3), CounterText(2, 3));
}

// Areas with unread messages in this packet (found by name, case-blind) have "+" in the first
// column, and the bottom frame tells the count of the area under the bar; no name is cut for it.
TEST_F(AreaPickerTest, AreasWithUnreadMessagesAreMarkedAndCountedOnTheFrame) {
  // One name fills the 23 columns exactly and two are longer, so the rows show both the limit and
  // the cut.
  const std::string n23 = "ABCDEFGHIJKLMNOPQRSTUVW", n30 = "abcdefghijklmnopqrstuvwxyz0123",
                    n40 = "A234567890123456789012345678901234567890";
  SetAreaList({Area("general", 1), Area("Chat"), Area(n23), Area(n30), Area(n40)});
  std::vector<AreaEntry> runs;
  // Adds one area's run of messages to the packet: its name, its first message and how many follow
  // on from there.
  auto run = [&runs](const std::string& name, int first, int count) {
    AreaEntry e{};
    e.name = name.c_str();
    e.first = first;
    e.count = count;
    runs.push_back(e);
  };
  // The runs join without gaps: 1 to 3, 4 and 5, 6 to 17, and 18. "GENERAL" differs in case from
  // the list's name, and "Chat" gets no run, so it must show neither mark nor count.
  run("GENERAL", 1, 3);
  run(n23, 4, 2);
  run(n30, 6, 12);
  run(n40, 18, 1);
  TestSession().store.areaTable = runs;
  // 18 is the sum of the four runs. No message has been read yet, so each area's unread count
  // equals the length of its run.
  LoadReadMarks(TestSession().store.marks, "T", 18, 0, nullptr);
  HeadlessPushKeys({kKeyDown, kKeyDown, kKeyDown, kKeyEsc});
  EXPECT_EQ(PickArea(TestSession(), "Select area", "General"), -1);
  ASSERT_EQ(g_snaps.size(), 4u);
  const Snapshot& s = g_snaps[0];
  EXPECT_EQ(s.text[4].substr(3, 29), "*general                Must ");  // the current keeps "*"
  EXPECT_EQ(s.text[5].substr(3, 74), " Chat" + std::string(69, ' '));
  EXPECT_EQ(s.text[6].substr(3, 25), "+" + n23 + " ");
  EXPECT_EQ(s.text[7].substr(3, 25), "+" + n30.substr(0, 23) + " ");
  EXPECT_EQ(s.text[8].substr(3, 25), "+" + n40.substr(0, 23) + " ");
  // The frame: the count of the bar's area left of the counter, nothing for one without.
  const int rows = static_cast<int>(s.text.size());
  // Columns 40 to 76, up to the counter's end. " Unread: 3 " takes 11 and "1/5" with its dashes
  // and spaces 8, which leaves 18 dashes; the two digits of 12 leave 17.
  auto frame = [rows](const Snapshot& snap) { return snap.text[rows - 3].substr(39, 37); };
  EXPECT_EQ(frame(g_snaps[0]), std::string(18, '\xc4') + " Unread: 3 " + CounterText(1, 5));
  EXPECT_EQ(frame(g_snaps[1]), std::string(29, '\xc4') + CounterText(2, 5));
  EXPECT_EQ(frame(g_snaps[2]), std::string(18, '\xc4') + " Unread: 2 " + CounterText(3, 5));
  EXPECT_EQ(frame(g_snaps[3]), std::string(17, '\xc4') + " Unread: 12 " + CounterText(4, 5));
  // The marks were loaded into the session's store, which the tests share.
  ResetReadMarks(TestSession().store.marks);
}

// Each flag has a fixed column, and an unset one leaves blanks there, so the columns stay aligned
// from row to row. 0x0FFF sets all twelve; the next two cases use alternating sets, and the last
// shows that the bits of 0xF000 print nothing.
TEST_F(AreaPickerTest, RowsHoldTheCutNameAndTheFlagColumns) {
  const std::string name23 = "ABCDEFGHIJKLMNOPQRSTUVW";
  const std::string name30 = "abcdefghijklmnopqrstuvwxyz0123";
  struct Case {
    std::string name;
    uint16_t flags;
    std::string row;
  } cases[] = {
      {name23, 0, std::string(" ") + name23 + std::string(50, ' ')},
      {name30, 0, std::string(" ") + name30.substr(0, 23) + std::string(50, ' ')},
      {"Short", 0x0FFF,
       " Short                  Must Net Mail Priv NoRe AFix NFix Res Fil Mem R W "},
      {"Netmail", 2 | 4 | 512 | 2048,
       " Netmail                     Net Mail                             Mem   W "},
      {"Fixes", 1 | 16 | 64 | 256 | 1024,
       " Fixes                  Must               NoRe      NFix     Fil     R   "},
      {"Top bits", 0xF000 | 8 | 32 | 128,
       " Top bits                             Priv      AFix      Res             "},
  };
  std::vector<AreaInfoRecord> areas;
  for (const Case& c : cases) areas.push_back(Area(c.name, c.flags));
  SetAreaList(areas);
  HeadlessPushKeys({kKeyEsc});
  // The current area is given by its full 30 characters: it has to be found although its row shows
  // only 23 of them.
  PickArea(TestSession(), "Select area", name30.c_str());
  ASSERT_EQ(g_snaps.size(), 1u);
  for (size_t i = 0; i < std::size(cases); ++i) {
    std::string want = cases[i].row;
    // Guards the hand-typed rows: a literal of the wrong width stops here rather than as a
    // puzzling mismatch below.
    ASSERT_EQ(want.size(), 74u) << i;
    if (i == 1) want[0] = '*';
    EXPECT_EQ(g_snaps[0].text[4 + i].substr(3, 74), want) << i;
  }
}

TEST_F(AreaPickerTest, SpinnerRunsOnWithoutRestarting) {
  const std::string cycle = "-\\|/";
  // The modulo wraps the last character round to the first: '/' is at 3, and (3 + 1) % 4 gives
  // '-'.
  auto next_of = [&](char c) { return cycle[(cycle.find(c) + 1) % 4]; };
  // The spinner keeps its place between calls, so the test starts from whatever character comes
  // and checks only the order.
  char c = NextSpinnerChar();
  for (int i = 0; i < 5; ++i) {
    char n = NextSpinnerChar();
    EXPECT_EQ(n, next_of(c));
    c = n;
  }
  // 25 areas spin twice (after areas 10 and 20); the next call goes on from there.
  SetAreaList(Numbered(25));
  HeadlessPushKeys({kKeyEsc});
  PickArea(TestSession(), "Select area", "");
  // Three steps on from c: two taken while the list was filled and one by this call. If c is '-',
  // the picker shows '\' and '|', and this gives '/'.
  EXPECT_EQ(NextSpinnerChar(), next_of(next_of(next_of(c))));
  // The gap in the top frame is closed again once the list is filled.
  EXPECT_EQ(g_snaps[0].text[2].substr(73, 3), kDash3);
}

TEST_F(AreaPickerTest, EveryAreaOfALongListIsListed) {
  SetAreaList(Numbered(4100));
  HeadlessPushKeys({kKeyEnd, kKeyEnter});
  EXPECT_EQ(PickArea(TestSession(), "Select area", ""), 4100);
  EXPECT_EQ(Counter(g_snaps[0], 0, 4100), CounterText(0, 4100));
  EXPECT_EQ(Counter(g_snaps[1], 4100, 4100), CounterText(4100, 4100));
  const int rows = static_cast<int>(g_snaps[1].text.size());
  // The last list row lies right above the bottom frame; after End it must hold the last area,
  // with its four digits uncut.
  EXPECT_EQ(g_snaps[1].text[rows - 4].substr(3, 10), " Area 4100");
}

class AreaPickerHeightTest : public AreaPickerTest, public ::testing::WithParamInterface<int> {
 protected:
  // Replaces the 25-row set-up instead of adding to it, so the screen is started once, at the
  // height under test.
  void SetUp() override { Init(GetParam()); }
};

TEST_P(AreaPickerHeightTest, ListFillsTheWindowsInside) {
  const int rows = GetParam();
  // Six rows of the screen are not list rows: three above the list and three below it.
  const int visible = rows == 25 ? 19 : 44;
  SetAreaList(Numbered(60));
  // PgDn puts the bar on the last visible row; Down then scrolls by one.
  HeadlessPushKeys({kKeyPgDn, kKeyDown, kKeyEnter});
  // The manual entry takes the first row, so PgDn lands on area visible - 1 and Down on area
  // visible: 19 or 44. Sixty areas are enough to scroll at both heights.
  EXPECT_EQ(PickArea(TestSession(), "Select area", ""), visible);
  ASSERT_EQ(g_snaps.size(), 3u);
  const Snapshot& first = g_snaps[0];
  EXPECT_EQ(first.text[3].substr(3, 16), " <manual select>");
  const std::string last = " Area " + std::to_string(visible - 1) + " ";
  EXPECT_EQ(first.text[3 + visible - 1].substr(3, last.size()), last);
  EXPECT_EQ(first.text[rows - 3][2], '\xc0');  // the bottom frame right below the last row
  EXPECT_EQ(Counter(g_snaps[1], visible - 1, 60), CounterText(visible - 1, 60));
  EXPECT_EQ(g_snaps[1].attr[3 + visible - 1][3], TestSession().Color(kSelectionBars));
  const Snapshot& scrolled = g_snaps[2];
  // Scrolling by one pushes the manual entry out at the top and brings area number visible in at
  // the bottom.
  EXPECT_EQ(scrolled.text[3].substr(3, 8), " Area 1 ");
  EXPECT_EQ(scrolled.text[3 + visible - 1].substr(3, 8), " Area " + std::to_string(visible));
}

// The test tells only these two heights apart when it sets visible; another one needs its own
// value there.
INSTANTIATE_TEST_SUITE_P(AreaPickerRows, AreaPickerHeightTest, ::testing::Values(25, 50));

}  // namespace
