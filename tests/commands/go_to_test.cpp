// Go to area and go to message on the headless screen, over indexes built from small packets.
#include "commands/go_to.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "commands/area_fixture.h"
#include "commands/message_order.h"
#include "config/colors.h"
#include "config/config.h"
#include "packet/indexer.h"
#include "packet/read_marks.h"
#include "packet/store.h"
#include "session_fixture.h"
#include "tui/headless_screen.h"
#include "tui/keyboard.h"
#include "tui/screen.h"
#include "tui/window.h"
#include "viewer/app_state.h"
#include "viewer/message_screen.h"

namespace {

// The defaults make a complete record, so a test sets just the fields it looks at. The default
// number is 1 for every item, so many packets here hold duplicate numbers; the tests tell messages
// apart by their position in the packet, counted from 1.
struct Item {
  std::string command;  // "Message", "Bulletin"
  std::string area;     // no Area line when empty
  std::string from = "Ann Author";
  std::string to = "All";
  std::string subject = "Hello";
  // Gives both the Lines header and the number of text lines written. Tests that check the scroll
  // position use 40, so that there is text to scroll through.
  int lines = 1;
  int number = 1;
  std::string date = "19950705140300";
  std::string extra;  // further header lines, each ended by CR LF
};

Item Msg(const std::string& area, const std::string& subject = "Hello") {
  Item i;
  i.command = "Message";
  i.area = area;
  i.subject = subject;
  return i;
}

// A test builds its packet with Index, sets pos.current, calls Run and then compares g_snaps with
// the strings the helpers build. The expected strings hold one code page 437 byte per column, so
// their sizes are also screen widths.
class GoToTest : public ScreenDialogTest {
 protected:
  void SetUp() override { Init(25); }
  // Kept apart from SetUp so that GoToHeightTest can start at another height. The screen is
  // started before the layout is worked out, and the packet name T belongs to the T.td that Index
  // writes.
  void Init(int rows) {
    StartScreen("/tmp/nobrak_goto_XXXXXX", rows);
    UpdateScreenLayout(TestSession().app);
    TestSession().config.userName = "Bob Tester";
    TestSession().app.packetName = "T";
    TestSession().pos = ReaderPosition();
  }

  // Writes T.td with the items, indexes it and puts a known screen below the dialogs.
  void Index(const std::vector<Item>& items) {
    std::string td;
    for (const Item& it : items) {
      td += "Command: " + it.command + "\r\n";
      if (!it.area.empty()) td += "Area: " + it.area + "\r\n";
      // The extra lines stand before Lines, because the text follows directly after that header.
      // The count and the loop below use the same field and so agree.
      td += "Number: " + std::to_string(it.number) + "\r\nFrom: " + it.from + "\r\nTo: " + it.to +
            "\r\nSubject: " + it.subject + "\r\nDate: " + it.date + "\r\n" + it.extra +
            "Lines: " + std::to_string(it.lines) + "\r\n";
      for (int l = 1; l <= it.lines; ++l) td += "Line " + std::to_string(l) + "\r\n";
    }
    // The stream is a temporary that is closed at the end of this statement, so the whole file is
    // on disk before BuildIndex reads it. A failed assertion below leaves only this helper: the
    // calling test goes on, without a fresh background.
    std::ofstream("T.td", std::ios::binary) << td;
    ASSERT_TRUE(BuildIndex(TestSession().store, TestSession().config, "T"));
    FillBackground();
  }
  // The text that ends in column last of the bottom frame and is as long as want.
  static std::string At(const Snapshot& s, int last, const std::string& want) {
    // The bottom frame is the third row from the end, index 22 of 25. Last counts from 1 while the
    // string counts from 0: for 63 and the 8 characters of the counter 2/3, the piece covers
    // indexes 55 to 62. Last must not be smaller than the length of want.
    const int rows = static_cast<int>(s.text.size());
    return s.text[rows - 3].substr(last - want.size(), want.size());
  }
  // The dashes in front are part of the comparison, so a digit or text left over directly before
  // the counter makes it fail.
  static std::string AreaCounter(int n, int total) {
    return "\xc4\xc4\xc4 " + std::to_string(n) + "/" + std::to_string(total) + " ";
  }
  static std::string MessageCounter(int n, int total) {
    return "\xc4\xc4\xc4\xc4 " + std::to_string(n) + "/" + std::to_string(total) + " ";
  }
  // Gives 47 characters, the inside width of the area window: a blank, the name padded to 41, the
  // count in 4 and a blank. General with 2 messages is a blank, the name, 34 blanks, the 2
  // right-aligned in 4 columns and a blank. The helper knows only the star and the blank in the
  // first column; a test that expects "+" puts it in itself.
  static std::string AreaRow(const std::string& name, int count, bool current) {
    char row[64];
    std::snprintf(row, sizeof row, " %-41s%4d ", name.c_str(), count);
    if (current) row[0] = '*';
    return row;
  }
  // Runs a list with the keys, taking a snapshot at every key read.
  static void Run(void (*command)(ReaderSession&), std::initializer_list<int> keys) {
    // Snapshot k shows the screen before key k has acted, so the effect of a key is seen in the
    // next snapshot and the last key must be one that closes the list. The keys are queued first
    // because the command returns only when the list is left. A key still pending afterwards means
    // that the list closed too early.
    g_snaps.clear();
    HeadlessPushKeys(keys);
    SetIdleHook(TakeSnapshot);
    command(TestSession());
    SetIdleHook(nullptr);
    EXPECT_EQ(HeadlessPendingKeys(), 0);
  }
};

// --- Go to area ---

TEST_F(GoToTest, AreaRowsMarkTheRunOfTheCurrentMessage) {
  // The area table has one entry for each run of neighbouring messages, not one for each name.
  // General therefore appears twice, as records 1-2 and record 6, with Chat as 3-5 between them.
  Index({Msg("General"), Msg("General"), Msg("Chat"), Msg("Chat"), Msg("Chat"), Msg("General")});
  ASSERT_EQ(TestSession().store.areaTable.size(), 3u);
  struct Case {
    int current, row;
  } cases[] = {{1, 1}, {2, 1}, {4, 2}, {5, 2}, {6, 3}};
  for (const Case& c : cases) {
    TestSession().pos.current = static_cast<uint16_t>(c.current);
    Run(GoToArea, {kKeyEsc});
    ASSERT_EQ(g_snaps.size(), 1u);
    const Snapshot& s = g_snaps[0];
    // The window spans indexes 16 to 64: two frame characters, the title of 12, 34 dashes and the
    // corner make 49. The rows inside start at 17 and are 47 wide.
    EXPECT_EQ(s.text[2].substr(16, 49),
              "\xda\xc4 Go to area " + std::string(34, '\xc4') + "\xbf");
    EXPECT_EQ(s.text[3].substr(17, 47), AreaRow("General", 2, c.row == 1)) << c.current;
    EXPECT_EQ(s.text[4].substr(17, 47), AreaRow("Chat", 3, c.row == 2)) << c.current;
    EXPECT_EQ(s.text[5].substr(17, 47), AreaRow("General", 1, c.row == 3)) << c.current;
    for (int r = 1; r <= 3; ++r)
      EXPECT_EQ(s.attr[3 + r - 1][17], r == c.row ? TestSession().Color(kSelectionBars)
                                                  : TestSession().Color(kWindowHightexts))
          << c.current << " row " << r;
    EXPECT_EQ(At(s, 63, AreaCounter(c.row, 3)), AreaCounter(c.row, 3)) << c.current;
    EXPECT_EQ(s.attr[22][62], TestSession().Color(kWindowFrames));
    EXPECT_EQ(s.text[2].substr(60, 3), "\xc4\xc4\xc4");  // the spinner's gap is closed
    EXPECT_EQ(TestSession().pos.current, c.current);
    ExpectBackground();
  }
}

// With messages 1, 3 and 4 read, the four runs have 1, 0, 1 and 9 unread messages.
TEST_F(GoToTest, AreaRowsMarkUnreadAreasAndTheFrameCountsTheBarsArea) {
  std::vector<Item> items(14, Msg("General"));
  items[2] = Msg("Chat");
  items[3] = Msg("Chat");
  items[4] = Msg(std::string(40, 'L'));
  Index(items);
  ASSERT_EQ(TestSession().store.areaTable.size(), 4u);  // General 1-2, Chat 3-4, L... 5, General 6-14
  LoadPacketReadMarks(TestSession().store, "T");
  MarkRead(TestSession().store.marks, 1);
  MarkRead(TestSession().store.marks, 3);
  MarkRead(TestSession().store.marks, 4);
  TestSession().pos.current = 3;
  // The bar starts on Chat, the second row, so the five snapshots show it on rows 2, 1, 2, 3 and
  // 4. The third repeats the first and is not compared.
  Run(GoToArea, {kKeyUp, kKeyDown, kKeyDown, kKeyDown, kKeyEsc});
  const Snapshot& s = g_snaps[0];
  // "+" in the first column where the run has unread messages; the current one keeps "*"; no
  // name gives way, the 40-character one included.
  auto marked = [](std::string row) { return row.replace(0, 1, "+"); };
  EXPECT_EQ(s.text[3].substr(17, 47), marked(AreaRow("General", 2, false)));
  EXPECT_EQ(s.text[4].substr(17, 47), AreaRow("Chat", 2, true));
  EXPECT_EQ(s.text[5].substr(17, 47), "+" + std::string(40, 'L') + "    1 ");
  EXPECT_EQ(s.text[6].substr(17, 47), marked(AreaRow("General", 9, false)));
  // The bottom frame: the unread count of the bar's run, left of the counter (ending at 63).
  const int rows = static_cast<int>(s.text.size());
  // The piece is 33 columns wide and ends with the counter: 14 dashes, 11 characters of unread
  // text, 3 dashes and 5 of counter. A run with nothing unread shows dashes there instead of a
  // zero, which gives 28 dashes and the counter.
  auto frame = [rows](const Snapshot& snap) { return snap.text[rows - 3].substr(30, 33); };
  const std::string d = "\xc4";
  auto dashes = [&d](int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += d;
    return out;
  };
  EXPECT_EQ(frame(g_snaps[0]), dashes(28) + " 2/4 ");  // Chat: nothing unread
  EXPECT_EQ(frame(g_snaps[1]), dashes(14) + " Unread: 1 " + dashes(3) + " 1/4 ");
  EXPECT_EQ(frame(g_snaps[3]), dashes(14) + " Unread: 1 " + dashes(3) + " 3/4 ");
  EXPECT_EQ(frame(g_snaps[4]), dashes(14) + " Unread: 9 " + dashes(3) + " 4/4 ");
  // The marks live in the session's store, so they are reset before another test uses it.
  ResetReadMarks(TestSession().store.marks);
}

// Choosing the run one is already in also goes to its first message: from 4, Enter alone leads to
// 3. In the last case End and Up put the bar on the second of three rows, and the unknown key x
// must not move it.
TEST_F(GoToTest, AreaEnterShowsTheFirstMessageOfTheRunFromItsTop) {
  std::vector<Item> items = {Msg("General"), Msg("General"), Msg("Chat"), Msg("Chat"), Msg("Local")};
  // The texts must be longer than the screen, or the starting position of 5 could not be set and
  // the return to 0 would prove nothing.
  for (Item& i : items) i.lines = 40;
  Index(items);
  struct Case {
    int current;
    std::initializer_list<int> keys;
    int target;
    const char* area;
  } cases[] = {
      {1, {kKeyDown, kKeyDown, kKeyEnter}, 5, "Local"},
      {4, {kKeyEnter}, 3, "Chat"},
      {5, {kKeyHome, kKeyEnter}, 1, "General"},
      {2, {kKeyEnd, kKeyUp, 'x', kKeyEnter}, 3, "Chat"},
  };
  for (const Case& c : cases) {
    TestSession().pos.current = static_cast<uint16_t>(c.current);
    ShowMessage(TestSession(), 5);
    ASSERT_EQ(TestSession().pos.top, 5);
    Run(GoToArea, c.keys);
    EXPECT_EQ(TestSession().pos.current, c.target) << c.current;
    EXPECT_EQ(TestSession().pos.top, 0) << c.current;
    EXPECT_EQ(WindowDepth(), 0);
    // The message screen was drawn for it.
    EXPECT_EQ(HeadlessText(2, 1, static_cast<int>(std::strlen(c.area))), c.area);
    EXPECT_EQ(HeadlessText(5, 1, 6), "Line 1");
  }
}

// Down comes first so that the bar is on another row than the current message when the list is
// left. Without it, a list that wrongly jumped on leaving could go unnoticed.
TEST_F(GoToTest, AreaQAndEscLeaveWithoutMoving) {
  Index({Msg("General"), Msg("Chat"), Msg("Local")});
  for (int key : std::initializer_list<int>{'q', 'Q', kKeyEsc}) {
    TestSession().pos.current = 2;
    FillBackground();
    Run(GoToArea, {kKeyDown, key});
    EXPECT_EQ(TestSession().pos.current, 2) << key;
    ExpectBackground();
  }
}

// The bulletin is written without an Area line, yet it gets an entry and a row of its own under
// the name expected below.
TEST_F(GoToTest, AreaBulletinPseudoAreaIsAnOrdinaryRun) {
  Item bulletin;
  bulletin.command = "Bulletin";
  Index({bulletin, Msg("General"), Msg("General")});
  ASSERT_EQ(TestSession().store.areaTable.size(), 2u);
  TestSession().pos.current = 1;
  Run(GoToArea, {kKeyEsc});
  EXPECT_EQ(g_snaps[0].text[3].substr(17, 47), AreaRow("Nobrak/Bulletins", 1, true));
  EXPECT_EQ(g_snaps[0].text[4].substr(17, 47), AreaRow("General", 2, false));
  EXPECT_EQ(At(g_snaps[0], 63, AreaCounter(1, 2)), AreaCounter(1, 2));
}

// Message 3 has no area and belongs to no entry, so the table has two entries for four messages.
// No row gets the star, and the bar falls back to the first row.
TEST_F(GoToTest, AreaMessageOfNoRunMarksNothing) {
  Index({Msg("General"), Msg("General"), Msg(""), Msg("Chat")});
  ASSERT_EQ(TestSession().store.areaTable.size(), 2u);
  TestSession().pos.current = 3;
  Run(GoToArea, {kKeyEsc});
  const Snapshot& s = g_snaps[0];
  EXPECT_EQ(s.text[3].substr(17, 47), AreaRow("General", 2, false));
  EXPECT_EQ(s.text[4].substr(17, 47), AreaRow("Chat", 1, false));
  EXPECT_EQ(s.attr[3][17], TestSession().Color(kSelectionBars));
  EXPECT_EQ(At(s, 63, AreaCounter(1, 2)), AreaCounter(1, 2));
}

// The table is filled by hand, without a packet, so the test has to draw the background itself and
// leaves with Esc rather than show a message. The first run covers 1 to 12345 and the second 12346
// to 12352, which puts message 12350 on the second row. A blank, 40 letters, a blank and 5 digits
// fill the 47 columns, so the closing blank of an ordinary row has no room.
TEST_F(GoToTest, AreaLongNameAndBigCountPushTheCountRight) {
  const std::string name40(40, 'N');
  AreaEntry big{};
  big.name = name40;
  big.first = 1;
  big.count = 12345;
  AreaEntry small{};
  small.name = "Short";
  small.first = 12346;
  small.count = 7;
  TestSession().store.areaTable = {big, small};
  FillBackground();
  TestSession().pos.current = 12350;
  Run(GoToArea, {kKeyEsc});
  const Snapshot& s = g_snaps[0];
  // The row is not cut: the count follows the name after one blank.
  EXPECT_EQ(s.text[3].substr(17, 47), " " + name40 + " 12345");
  EXPECT_EQ(s.text[4].substr(17, 47), AreaRow("Short", 7, true));
  EXPECT_EQ(At(s, 63, AreaCounter(2, 2)), AreaCounter(2, 2));
}

// Each message has its own area, which gives as many rows as messages. After End the last one
// stands on the bottom row inside the window, directly above the frame.
TEST_F(GoToTest, AreaListHoldsEveryRun) {
  std::vector<Item> items;
  for (int i = 1; i <= 4100; ++i) items.push_back(Msg("Area " + std::to_string(i)));
  Index(items);
  ASSERT_EQ(TestSession().store.areaTable.size(), 4100u);
  TestSession().pos.current = 1;
  Run(GoToArea, {kKeyEnd, kKeyEnter});
  EXPECT_EQ(At(g_snaps[1], 63, AreaCounter(4100, 4100)), AreaCounter(4100, 4100));
  const int rows = static_cast<int>(g_snaps[1].text.size());
  EXPECT_EQ(g_snaps[1].text[rows - 4].substr(17, 10), " Area 4100");
  EXPECT_EQ(TestSession().pos.current, 4100);
  EXPECT_EQ(HeadlessText(2, 1, 9), "Area 4100");
}

// --- Go to message ---

TEST_F(GoToTest, MessageOnRecordOneEnterShowsItAgainFromTheTop) {
  std::vector<Item> items = {Msg("General"), Msg("General"), Msg("Chat")};
  items[0].lines = 40;
  Index(items);
  TestSession().pos.current = 1;
  ShowMessage(TestSession(), 7);
  ASSERT_EQ(TestSession().pos.top, 7);
  Run(GoToMessage, {kKeyEnter});
  ASSERT_EQ(g_snaps.size(), 1u);
  const Snapshot& s = g_snaps[0];
  // This window is wider than the area list: it spans indexes 1 to 78, and its rows start at 2 and
  // are 76 wide.
  EXPECT_EQ(s.text[2].substr(1, 78), "\xda\xc4 Go to message " + std::string(60, '\xc4') + "\xbf");
  EXPECT_EQ(s.text[3][2], '*');
  EXPECT_EQ(s.attr[3][2], TestSession().Color(kSelectionBars));
  EXPECT_EQ(s.attr[4][2], TestSession().Color(kWindowHightexts));
  EXPECT_EQ(At(s, 77, MessageCounter(1, 3)), MessageCounter(1, 3));
  EXPECT_EQ(s.text[2].substr(74, 3), "\xc4\xc4\xc4");
  EXPECT_EQ(TestSession().pos.current, 1);
  EXPECT_EQ(TestSession().pos.top, 0);
  EXPECT_EQ(HeadlessText(5, 1, 6), "Line 1");
  EXPECT_EQ(WindowDepth(), 0);
}

TEST_F(GoToTest, MessageRowsShowUtf8FieldsInCodePage437) {
  // Each field decided on its own: From and Subject in UTF-8, To in code page 437.
  std::vector<Item> items = {Msg("General", "Gr\xc3\xbc\xc3\x9f" "e \xe2\x80\x93 \xc5\x81\xc3\xb3" "d\xc5\xba")};
  items[0].from = "J\xc3\xbcrgen";
  items[0].to = "M\x81ller";
  Index(items);
  TestSession().pos.current = 1;
  Run(GoToMessage, {kKeyEsc});
  const std::string row = "*(General) J\x81rgen -> M\x81ller: ";
  // The receiver's single byte 0x81 is not valid UTF-8, so that field stays as it is, while the
  // sender's two-byte letter becomes the same 0x81. Letters missing from code page 437 get a plain
  // one, and the long dash becomes a hyphen. The literals are split because a hex escape would
  // otherwise swallow a following e or d.
  const std::string want = row + std::string(53 - row.size(), ' ') + "Gr\x81\xe1" "e - L\xa2" "dz";
  EXPECT_EQ(g_snaps[0].text[3].substr(2, want.size()), want);
}

// The part before the subject has 53 columns, its last two kept for the colon and a blank. In the
// second row the star, the brackets and the area take 44, which leaves 7 letters of the sender and
// nothing of the receiver. The subject gets the other 23 of 76 columns, so 70 characters are cut
// to 23. An empty area still shows its brackets.
TEST_F(GoToTest, MessageRowsPutTheSubjectInColumn54) {
  const std::string area40(40, 'A'), from35(35, 'F'), to35(35, 'T');
  const std::string subject70 = "S123456789012345678901234567890123456789012345678901234567890123456789";
  std::vector<Item> items = {Msg("General", "Hello there"), Msg(area40, subject70), Msg("", "No area")};
  items[1].from = from35;
  items[1].to = to35;
  items[2].from = "Al";
  items[2].to = "Bo";
  Index(items);
  TestSession().pos.current = 2;
  Run(GoToMessage, {kKeyEsc});
  // Unread messages have "+" in the first column, the current one "*".
  const std::string row1 = "+(General) Ann Author -> All: ";
  const std::string row2 = "*(" + area40 + ") " + from35.substr(0, 51 - 44) + ": ";
  const std::string row3 = "+() Al -> Bo: ";
  const std::string want[] = {
      row1 + std::string(53 - row1.size(), ' ') + "Hello there" + std::string(12, ' '),
      row2 + subject70.substr(0, 23),
      row3 + std::string(53 - row3.size(), ' ') + "No area" + std::string(16, ' '),
  };
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(want[i].size(), 76u) << i;
    EXPECT_EQ(g_snaps[0].text[3 + i].substr(2, 76), want[i]) << i;
  }
  EXPECT_EQ(g_snaps[0].text[3].substr(55, 11), "Hello there");  // column 54 of the row
  EXPECT_EQ(TestSession().pos.current, 2);
  ExpectBackground();
}

// With 19 rows visible and message 15 in the middle, the window shows 6 to 24. Page Up from 14
// therefore goes to the top row, 6, rather than back a full page, and Page Down from 1 goes to the
// bottom row, 19. The last two keys before Enter do nothing.
TEST_F(GoToTest, MessageKeysMoveTheBarAndEnterJumps) {
  std::vector<Item> items;
  for (int i = 1; i <= 30; ++i) items.push_back(Msg(i <= 12 ? "General" : "Chat"));
  Index(items);
  TestSession().pos.current = 15;
  Run(GoToMessage, {kKeyUp, kKeyPgUp, kKeyDown, kKeyEnd, kKeyHome, kKeyPgDn, 'x', kKeyF1, kKeyEnter});
  const int counter[] = {15, 14, 6, 7, 30, 1, 19, 19, 19};
  ASSERT_EQ(g_snaps.size(), std::size(counter));
  for (size_t i = 0; i < std::size(counter); ++i)
    EXPECT_EQ(At(g_snaps[i], 77, MessageCounter(counter[i], 30)), MessageCounter(counter[i], 30)) << i;
  EXPECT_EQ(TestSession().pos.current, 19);
  EXPECT_EQ(HeadlessText(2, 1, 4), "Chat");
}

TEST_F(GoToTest, MessageQAndEscLeaveWithoutMoving) {
  Index({Msg("General"), Msg("Chat"), Msg("Local")});
  for (int key : std::initializer_list<int>{'q', 'Q', kKeyEsc}) {
    TestSession().pos.current = 1;
    FillBackground();
    Run(GoToMessage, {kKeyDown, key});
    EXPECT_EQ(TestSession().pos.current, 1) << key;
    ExpectBackground();
  }
}

TEST_F(GoToTest, MessageListHoldsEveryRecord) {
  std::vector<Item> items(4100, Msg("General"));
  items[4099].subject = "The very last";
  Index(items);
  LoadPacketReadMarks(TestSession().store, "T");
  // Only the current message is read. Its row shows the star, and the row above, message 4002,
  // must show the plus.
  MarkRead(TestSession().store.marks, 4003);
  TestSession().pos.current = 4003;
  Run(GoToMessage, {kKeyUp, kKeyEnd, kKeyEnter});
  const Snapshot& s = g_snaps[0];
  // The bar starts on the current message, in the middle of the list.
  const int rows = static_cast<int>(s.text.size());
  // Of the rows, 6 lie outside the list, which leaves 19 at a height of 25. The middle one is 9
  // below the first, so the bar is expected at index 12.
  const int bar = 3 + (rows - 6 - 1) / 2;
  EXPECT_EQ(s.text[bar][2], '*');
  EXPECT_EQ(s.attr[bar][2], TestSession().Color(kSelectionBars));
  EXPECT_EQ(At(s, 77, MessageCounter(4003, 4100)), MessageCounter(4003, 4100));
  EXPECT_EQ(g_snaps[1].text[bar - 1][2], '+');  // unread
  EXPECT_EQ(At(g_snaps[2], 77, MessageCounter(4100, 4100)), MessageCounter(4100, 4100));
  EXPECT_EQ(g_snaps[2].text[rows - 4].substr(55, 13), "The very last");
  EXPECT_EQ(TestSession().pos.current, 4100);
  EXPECT_EQ(HeadlessText(4, 1, 22), "Subject: The very last");
  ResetReadMarks(TestSession().store.marks);
}

// S cycles the order of M's rows; the bar stays on its message, Enter goes to the row's one.
TEST_F(GoToTest, MessageOrdersOfS) {
  // Record numbers run through both areas: the message of Chat has number 1 but is record 6. The
  // mixed case, the repeated reply prefixes and the two equal dates are there to test the sorting.
  auto item = [](const char* area, int number, const char* from, const char* subject,
                 const char* date, const char* extra = "") {
    Item i = Msg(area, subject);
    i.number = number;
    i.from = from;
    i.date = date;
    i.extra = extra;
    return i;
  };
  // Two areas; in General 3 answers 1, 4 answers 3, 2 stands alone, 5 answers 1.
  Index({item("General", 1, "Carl", "Re: Zebra", "19950705140300"),
         item("General", 2, "anna", "apples", "19940101000000"),
         item("General", 3, "Bert", "RE: Re: mango", "19950705140200", "Reply: 1\r\n"),
         item("General", 4, "Anna", "Kiwi", "19991231235900", "Reply: 3\r\n"),
         item("General", 5, "Dora", "Re: Banana", "19950705140300", "Reply: 1\r\n"),
         item("Chat", 1, "Eve", "Mango", "19800101000000")});
  TestSession().pos.current = 3;
  // The chosen order outlives a list, so the test sets it at the start and puts it back at the
  // end. Otherwise the results would depend on which test ran before.
  CurrentMessageOrder(TestSession()) = MessageOrder::kPacket;
  ForgetMessageOrder(TestSession());
  // Five presses lead through the orders and back to packet order, which gives the six snapshots
  // compared below. The sixth press shows the discussion order again, where the row below message
  // 3 is message 4, its answer.
  Run(GoToMessage, {'s', 'S', 'S', 'S', 'S', 'S', kKeyDown, kKeyEnter});
  ASSERT_EQ(g_snaps.size(), 8u);
  const int rows = static_cast<int>(g_snaps[0].text.size());
  // The subjects of the six rows and the bar's row, shot by shot.
  struct Want {
    // Discussion puts answers below their message, so 2 comes after 1, 3, 4 and 5. Sender and
    // subject ignore case, and subject also ignores the reply prefixes: "RE: Re: mango" sorts as
    // mango, next to the Mango of the other area. Equal keys keep packet order, as 1 and 5 do by
    // date.
    const char* name;
    std::vector<std::string> subjects;
  } want[] = {
      {" Packet order ", {"Re: Zebra", "apples", "RE: Re: mango", "Kiwi", "Re: Banana", "Mango"}},
      {" Discussion ", {"Re: Zebra", "RE: Re: mango", "Kiwi", "Re: Banana", "apples", "Mango"}},
      {" Sender ", {"apples", "Kiwi", "RE: Re: mango", "Re: Zebra", "Re: Banana", "Mango"}},
      {" Subject ", {"apples", "Re: Banana", "Kiwi", "RE: Re: mango", "Mango", "Re: Zebra"}},
      {" Date ", {"Mango", "apples", "RE: Re: mango", "Re: Zebra", "Re: Banana", "Kiwi"}},
      {" Packet order ", {"Re: Zebra", "apples", "RE: Re: mango", "Kiwi", "Re: Banana", "Mango"}},
  };
  for (size_t k = 0; k < std::size(want); ++k) {
    const Snapshot& s = g_snaps[k];
    SCOPED_TRACE(want[k].name);
    EXPECT_EQ(s.text[rows - 3].substr(3, std::strlen(want[k].name)), want[k].name);
    int bar = -1;
    for (int r = 0; r < 6; ++r) {
      std::string subject = s.text[3 + r].substr(55, 20);
      // Removes the padding. For a row of blanks the search gives npos, and adding 1 makes it 0,
      // so the whole string is erased.
      subject.erase(subject.find_last_not_of(' ') + 1);
      EXPECT_EQ(subject, want[k].subjects[static_cast<size_t>(r)]) << r;
      if (s.attr[3 + r][2] == TestSession().Color(kSelectionBars)) bar = r;
    }
    // The bar stays on message 3, which keeps its "*".
    ASSERT_GE(bar, 0);
    EXPECT_EQ(s.text[3 + bar].substr(55, 13), "RE: Re: mango");
    EXPECT_EQ(s.text[3 + bar][2], '*');
  }
  // Down in packet order from 3 is 4; then, a new M keeps the order of the sitting.
  EXPECT_EQ(TestSession().pos.current, 4);
  // The order is changed here without the S key, and the next list must open with it. Its first
  // row is then record 2, by anna, not record 1.
  CurrentMessageOrder(TestSession()) = MessageOrder::kSender;
  Run(GoToMessage, {kKeyHome, kKeyEnter});
  EXPECT_EQ(g_snaps.back().text[rows - 3].substr(3, 8), " Sender ");
  EXPECT_EQ(TestSession().pos.current, 2);
  CurrentMessageOrder(TestSession()) = MessageOrder::kPacket;
  ForgetMessageOrder(TestSession());
}

class GoToHeightTest : public GoToTest, public ::testing::WithParamInterface<int> {
 protected:
  // Replaces the base version, so the screen is started once, with the height of the parameter.
  void SetUp() override { Init(GetParam()); }
};

TEST_P(GoToHeightTest, ListsFillTheWindowsInside) {
  const int rows = GetParam();
  // Six rows are not part of the list, so 25 gives 19 and 50 gives 44. The 60 messages exceed
  // both, and Page Down from the first row therefore lands on the last visible one, directly above
  // the frame.
  const int visible = rows == 25 ? 19 : 44;
  std::vector<Item> items;
  for (int i = 1; i <= 60; ++i) items.push_back(Msg("Area " + std::to_string(i)));
  Index(items);
  TestSession().pos.current = 1;
  Run(GoToMessage, {kKeyPgDn, kKeyEsc});
  const std::string start = "+(Area " + std::to_string(visible) + ") ";  // unread
  EXPECT_EQ(g_snaps[1].text[3 + visible - 1].substr(2, start.size()), start);
  EXPECT_EQ(g_snaps[1].attr[3 + visible - 1][2], TestSession().Color(kSelectionBars));
  EXPECT_EQ(g_snaps[1].text[rows - 3][1], '\xc0');
  Run(GoToArea, {kKeyPgDn, kKeyEsc});
  EXPECT_EQ(g_snaps[1].text[3 + visible - 1].substr(17, 47), AreaRow("Area " + std::to_string(visible), 1, false));
  EXPECT_EQ(g_snaps[1].attr[3 + visible - 1][17], TestSession().Color(kSelectionBars));
  EXPECT_EQ(g_snaps[1].text[rows - 3][16], '\xc0');
  EXPECT_EQ(At(g_snaps[1], 63, AreaCounter(visible, 60)), AreaCounter(visible, 60));
}

INSTANTIATE_TEST_SUITE_P(GoToRows, GoToHeightTest, ::testing::Values(25, 50));

}  // namespace
