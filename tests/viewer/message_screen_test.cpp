/*
 * Drives the message screen on the headless terminal and checks the cells it draws: status bars on
 * the first and last row, the header on rows 2 to 4 and the text from row 5. A test builds TestMsg
 * records, opens them as a packet, shows one by its position counted from 1, then scrolls or
 * changes settings and compares text, attributes and pos.top. Here R is the number of text rows on
 * screen (app.textRows) and T the number of rows the message takes after wrapping. The percentage
 * is top * 100 / (T - R), with 100 for a text that fits and stars for a top line beyond the last
 * full page.
 */
#include "viewer/message_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "session_fixture.h"
#include "viewer/viewer_fixture.h"

namespace {

using MessageScreenTest = ViewerTest;

// The header takes the number stored in the message, 42, while the counters go by position: b is
// the second of two messages in its area and the second of three in the packet.
TEST_F(MessageScreenTest, HeaderShowsPacketNumberAndCountersShowRecordPosition) {
  TestMsg a, b, c;
  a.number = 10;
  b.number = 42;
  b.from = "bob tester";  // the user, in other case
  b.to = "Carl % Jones";  // "%" is shown, not interpreted
  b.subject = "About the meeting";
  b.lines = NumberedLines(3);
  c.area = "OTHER";
  OpenPacket({a, b, c}, "Tavro Board");
  Show(2);

  EXPECT_EQ(Row(2), "GENERAL msg# 42, dated 05-Jul-1995, 14:03");
  EXPECT_EQ(Row(3), "bob tester => Carl % Jones");
  EXPECT_EQ(Row(4), "Subject: About the meeting");
  // Colour roles along the header.
  EXPECT_EQ(HeadlessAttr(1, 2), TestSession().Color(kHighlitHeader));   // area name
  // The columns follow from the text lengths: GENERAL ends at column 7, " msg# " takes 8 to 13,
  // the number 14 and 15, and the date starts at 24. Another area name or number moves them all.
  EXPECT_EQ(HeadlessAttr(8, 2), TestSession().Color(kNormalHeader));    // " msg# "
  EXPECT_EQ(HeadlessAttr(14, 2), TestSession().Color(kHighlitHeader));  // 42
  EXPECT_EQ(HeadlessAttr(16, 2), TestSession().Color(kNormalHeader));   // ", dated "
  EXPECT_EQ(HeadlessAttr(24, 2), TestSession().Color(kHighlitHeader));  // the date
  EXPECT_EQ(HeadlessAttr(60, 2), TestSession().Color(kNormalHeader));   // cleared rest of the row
  EXPECT_EQ(HeadlessAttr(1, 3), TestSession().Color(kSpecialHeader));   // From: the user
  EXPECT_EQ(HeadlessAttr(11, 3), TestSession().Color(kNormalHeader));   // " => "
  EXPECT_EQ(HeadlessAttr(15, 3), TestSession().Color(kHighlitHeader));  // To: someone else
  EXPECT_EQ(HeadlessAttr(1, 4), TestSession().Color(kNormalHeader));    // "Subject: "
  EXPECT_EQ(HeadlessAttr(10, 4), TestSession().Color(kHighlitHeader));  // the subject

  // Row 1: the line count from column 76; row 25: system name and counters ending at 78.
  EXPECT_EQ(HeadlessText(1, 76, 80), "3    ");
  EXPECT_EQ(HeadlessAttr(1, 1), TestSession().Color(kUpperStatusBar));
  EXPECT_EQ(HeadlessAttr(80, 1), TestSession().Color(kUpperStatusBar));
  EXPECT_EQ(Row(25, 1, 20), "  Tavro Board");
  const std::string counters = "Area: 2/2   Total: 2/3";
  // The counters are 22 characters long, so they start at column 57 and end at 78, with two blanks
  // after them.
  EXPECT_EQ(HeadlessText(25, 79 - static_cast<int>(counters.size()), 80), counters + "  ");
  EXPECT_EQ(HeadlessAttr(78, 25), TestSession().Color(kLowerStatusBar));
  EXPECT_EQ(HeadlessAttr(1, 25), TestSession().Color(kLowerStatusBar));
  // Text rows and their background.
  EXPECT_EQ(Row(5), "line 0");
  EXPECT_EQ(HeadlessAttr(1, 5), TestSession().Color(kNormalMsg));
  EXPECT_EQ(HeadlessAttr(40, 24), TestSession().Color(kNormalMsg));
  EXPECT_EQ(HeadlessCursorShape(), 0);
}

// Status words match in either case. The links come out as reply, next reply, next, marked "<",
// "=" and ">", whatever their order in the record.
TEST_F(MessageScreenTest, StatusWordsAndLinksInTheirOrder) {
  struct Case {
    const char* extra;
    const char* tail;  // row 2 after the date and its two blanks
  } cases[] = {
      {"", ""},
      {"Status: Private\n", "(private)"},
      {"Status: read\n", "(read)"},
      {"Status: PRIVATE READ\n", "(private,read)"},
      {"Reply: 7\n", " <7"},
      {"Next: 8\nNReply: 9\nReply: 7\nStatus: Private\n", "(private)  <7 =9 >8"},
      {"Next: 8\n", " >8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    // The loop opens a new packet in the same store on each pass, so the last one has to go first.
    ResetPacketStore(TestSession().store);
    TestMsg m;
    m.extra = c.extra;
    OpenPacket({m});
    Show(1);
    std::string expect = std::string("GENERAL msg# 1, dated 05-Jul-1995, 14:03  ") + c.tail;
    // Padding to 80 columns makes the comparison cover the whole row, so text left behind after
    // the tail would show.
    expect.resize(80, ' ');
    EXPECT_EQ(HeadlessText(2), expect);
    EXPECT_EQ(HeadlessAttr(42, 2), TestSession().Color(kHighlitHeader));  // the date's second blank
    // Column 43 is the first after the date's blanks: it belongs to the tail if there is one,
    // otherwise to the cleared rest of the row.
    EXPECT_EQ(HeadlessAttr(43, 2),
              *c.tail ? TestSession().Color(kHighlitHeader) : TestSession().Color(kNormalHeader));
  }
}

TEST_F(MessageScreenTest, Sf7TranslatesTheShownNameButColoursByTheStoredOne) {
  TestMsg m;
  m.from = "P{r Olsson";
  m.to = "Bob Tester";
  m.subject = "[rsm|te";
  OpenPacket({m});
  // Turned on after the packet was opened: the translation is made when drawing, and the stored
  // text keeps its bytes.
  TestSession().app.sf7 = true;

  // Both sides hold the untranslated "{", so the sender counts as the user. Bob Tester, to whom
  // the message goes, is now someone else.
  TestSession().config.userName = "P{r Olsson";
  Show(1);
  EXPECT_EQ(HeadlessChar(2, 3), 0x84);
  EXPECT_EQ(Row(3, 1, 10), "P\x84r Olsson");
  EXPECT_EQ(Row(4), "Subject: \x8Ersm\x94te");
  EXPECT_EQ(HeadlessAttr(1, 3), TestSession().Color(kSpecialHeader));
  EXPECT_EQ(HeadlessAttr(15, 3), TestSession().Color(kHighlitHeader));

  // The translated form of the name is not the user's name.
  TestSession().config.userName = "P\x84r Olsson";
  Show(1);
  EXPECT_EQ(HeadlessAttr(1, 3), TestSession().Color(kHighlitHeader));

  // Drawing again without the translation brings the "{" back, which shows that the stored name
  // was not changed.
  TestSession().app.sf7 = false;
  Show(1);
  EXPECT_EQ(Row(3, 1, 10), "P{r Olsson");
}

// With 20 rows the first message just fits and the second is one row too long, the smallest case
// that scrolls. T - R is 0 for the first, which shows 100, and 1 for the second, so its only two
// positions are 0% and 100%.
TEST_F(MessageScreenTest, ScrollIndicatorForRAndROnePlusLines) {
  TestMsg exact, longer;
  exact.lines = NumberedLines(20);
  longer.lines = NumberedLines(21);
  OpenPacket({exact, longer});
  ASSERT_EQ(TestSession().app.textRows, 20);

  Show(1);
  EXPECT_EQ(HeadlessText(1, 68, 75), "100% of ");
  EXPECT_EQ(HeadlessAttr(68, 1), TestSession().Color(kUpperStatusBar));
  LineDown(TestSession());  // nothing below: no change
  EXPECT_EQ(TestSession().pos.top, 0);
  EXPECT_EQ(Row(5), "line 0");

  Show(2);
  EXPECT_EQ(HeadlessText(1, 68, 75), "  0% of ");
  EXPECT_EQ(Row(24), "line 19");
  LineDown(TestSession());
  EXPECT_EQ(TestSession().pos.top, 1);
  EXPECT_EQ(HeadlessText(1, 68, 75), "100% of ");
  EXPECT_EQ(Row(5), "line 1");
  EXPECT_EQ(Row(24), "line 20");
  LineUp(TestSession());
  EXPECT_EQ(TestSession().pos.top, 0);
  EXPECT_EQ(Row(5), "line 0");
  // Row 6 is checked as well, since the old rows must move down by one and not only the first row
  // change.
  EXPECT_EQ(Row(6), "line 1");
  EXPECT_EQ(Row(24), "line 19");
  EXPECT_EQ(HeadlessText(1, 68, 75), "  0% of ");
  LineUp(TestSession());  // at the top: nothing
  EXPECT_EQ(TestSession().pos.top, 0);
}

TEST_F(MessageScreenTest, TopLineBeyondTheTextAfterAModeSwitchShowsStars) {
  // The screen starts with 50 rows because the test switches between both modes. After each switch
  // UpdateScreenLayout must run, or textRows would still hold the count of the old mode.
  HeadlessInit(80, 50);
  SetTextMode(kTextMode25);
  UpdateScreenLayout(TestSession().app);
  TestMsg longer, shorter;
  longer.lines = NumberedLines(60);
  shorter.lines = NumberedLines(30);
  OpenPacket({longer, shorter});

  for (int n : {1, 2}) {
    SCOPED_TRACE(n);
    SetTextMode(kTextMode25);
    UpdateScreenLayout(TestSession().app);
    Show(n);
    TextEnd(TestSession());
    const int top = TestSession().pos.top;
    // End stops at T - R: 60 - 20 = 40 and 30 - 20 = 10.
    EXPECT_EQ(top, n == 1 ? 40 : 10);
    // The 50-row layout is drawn from the same top line, which now lies beyond T - R.
    SetTextMode(kTextMode50);
    UpdateScreenLayout(TestSession().app);
    // The two status bars and three header rows take 5 of the 50.
    ASSERT_EQ(TestSession().app.textRows, 45);
    ShowMessage(TestSession(), TestSession().pos.top);
    // Redrawing keeps the top line it is given and does not pull it back to the last full page.
    // For the 60 lines that page would start at 15. The 30 lines would fit whole, yet with top at
    // 10 they show stars too.
    EXPECT_EQ(TestSession().pos.top, top);
    EXPECT_EQ(HeadlessText(1, 68, 75), "***% of ");
    EXPECT_EQ(Row(5), "line " + std::to_string(top));
    EXPECT_EQ(HeadlessAttr(1, 50), TestSession().Color(kLowerStatusBar));
  }
}

// The limit is the last line, T - 1, and not the last full page as for the scroll keys. With 30
// lines, 100 and 30 both become 29, while 29 itself is kept.
TEST_F(MessageScreenTest, TopLineIsClampedToTheText) {
  TestMsg m, empty;
  m.lines = NumberedLines(30);
  OpenPacket({m, empty});

  Show(1, 100);
  EXPECT_EQ(TestSession().pos.top, 29);
  EXPECT_EQ(Row(5), "line 29");
  EXPECT_EQ(Row(6), "");
  EXPECT_EQ(HeadlessText(1, 68, 75), "***% of ");
  Show(1, 30);
  EXPECT_EQ(TestSession().pos.top, 29);
  Show(1, 29);
  EXPECT_EQ(TestSession().pos.top, 29);

  // A message without lines has no last line: it shows from 0, with 100 and the count 0.
  Show(2, 5);
  // T - 1 would be -1 here, so the lower limit of 0 has to win.
  EXPECT_EQ(TestSession().pos.top, 0);
  EXPECT_EQ(HeadlessText(1, 68, 75), "100% of ");
  EXPECT_EQ(HeadlessText(1, 76, 77), "0 ");
  EXPECT_EQ(Row(5), "");
}

TEST_F(MessageScreenTest, PagingMovesOnlyAsFarAsTheLastRows) {
  TestMsg m;
  m.lines = NumberedLines(25);
  OpenPacket({m});
  Show(1);

  PageDown(TestSession());
  EXPECT_EQ(TestSession().pos.top, 5);
  EXPECT_EQ(Row(5), "line 5");
  EXPECT_EQ(Row(24), "line 24");
  EXPECT_EQ(HeadlessText(1, 68, 75), "100% of ");
  PageDown(TestSession());  // already at the end
  EXPECT_EQ(TestSession().pos.top, 5);

  PageUp(TestSession());  // R > top: back to 0
  EXPECT_EQ(TestSession().pos.top, 0);
  EXPECT_EQ(Row(5), "line 0");
  TextEnd(TestSession());
  EXPECT_EQ(TestSession().pos.top, 5);
  EXPECT_EQ(Row(24), "line 24");
  TextHome(TestSession());
  EXPECT_EQ(TestSession().pos.top, 0);
  EXPECT_EQ(Row(24), "line 19");
  EXPECT_EQ(HeadlessText(1, 68, 75), "  0% of ");
}

// A node list is shown whole: its last lines are reached however many there are.
TEST_F(MessageScreenTest, ALongTextIsShownToItsLastLine) {
  TestMsg m;
  m.lines = NumberedLines(6000);
  OpenPacket({m});
  Show(1);
  TextEnd(TestSession());
  // The percentage works on large numbers here: 5980 * 100 is 598000, beyond 16 bits.
  EXPECT_EQ(TestSession().pos.top, 6000 - 20);
  EXPECT_EQ(Row(24), "line 5999");
  EXPECT_EQ(HeadlessText(1, 68, 75), "100% of ");
  PageUp(TestSession());
  EXPECT_EQ(TestSession().pos.top, 6000 - 40);
  EXPECT_EQ(Row(5), "line 5960");
}

TEST_F(MessageScreenTest, PageUpStepsByRRowsAndRedrawsShortPages) {
  TestMsg m;
  m.lines = NumberedLines(70);
  OpenPacket({m});
  Show(1, 45);
  PageUp(TestSession());
  // One page is 20 rows: 45 - 20 = 25, halfway to the last full page at 50.
  EXPECT_EQ(TestSession().pos.top, 25);
  EXPECT_EQ(Row(5), "line 25");
  EXPECT_EQ(HeadlessText(1, 68, 75), " 50% of ");
  // A page past the end after the top line was set beyond T - R: rows after the text stay clear.
  Show(1, 65);
  EXPECT_EQ(Row(9), "line 69");
  EXPECT_EQ(Row(10), "");
}

// An origin line starts with " * Origin:" and a tear line is "---" alone or followed by a blank.
// Either gets its colour only among the last two rows of the text, so the same words further up
// stay normal.
TEST_F(MessageScreenTest, OriginAndTearLinesOnlyOnTheLastTwoRows) {
  struct Case {
    std::vector<std::string> lines;
    int row;
    bool origin;
  } cases[] = {
      {{"text", " * Origin: far (1:2/3)", "x", "y"}, 6, false},  // third-last
      {{"text", "x", " * Origin: far (1:2/3)", "y"}, 7, true},   // second-last
      {{"text", "x", "y", " * Origin: far (1:2/3)"}, 8, true},   // last
      {{"text", "---"}, 6, true},
      {{"text", "--- Editor 1.0"}, 6, true},
      {{"text", "--"}, 6, false},
      {{"text", "---a"}, 6, false},
      {{"--- "}, 5, true},
      {{"text", "---\tx"}, 6, true},  // the tab becomes blanks before the test
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.back());
    ResetPacketStore(TestSession().store);
    TestMsg m;
    m.lines = c.lines;
    OpenPacket({m});
    Show(1);
    // The row is 5 plus the index of the line under test.
    EXPECT_EQ(HeadlessAttr(1, c.row),
              c.origin ? TestSession().Color(kOriginLines) : TestSession().Color(kNormalMsg));
    // In a message of several lines the first is plain text; in the one-line case it is the tear
    // line itself.
    EXPECT_EQ(HeadlessAttr(1, 5), c.lines.size() > 1 ? TestSession().Color(kNormalMsg)
                                                     : TestSession().Color(kOriginLines));
  }
}

// A line is a quote if, after leading blanks, at most three characters without a blank stand
// before a quote character. "ABC" passes, "ABCD" is too long, and "A B" has a blank inside.
TEST_F(MessageScreenTest, QuoteDetection) {
  struct Case {
    const char* text;
    bool quoted;
  } cases[] = {
      {">", true},
      {"> quoted", true},
      {" MK> text", true},
      {"ABC\xAF text", true},
      {"     > blanks first", true},
      {"ABCD> four letters", false},
      {"A B> blank inside", false},
      {"plain text", false},
      {"", false},
      {"    ", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsQuoteLine(TestSession(), c.text), c.quoted) << c.text;

  // The configured characters count, not a fixed set.
  TestSession().config.quoteIndicators = "|";
  EXPECT_TRUE(IsQuoteLine(TestSession(), "AB| x"));
  EXPECT_FALSE(IsQuoteLine(TestSession(), "AB> x"));
}

// The quote test sees the line as it is displayed. The stored "|" turns into 0x94 only with SF7
// on, and only then does it match the configured character.
TEST_F(MessageScreenTest, QuotedLinesAreColouredAfterTabExpansionAndSf7) {
  TestMsg m;
  m.lines = {"MK> quoted", "\tTabbed", "ordinary", "AB| not quoted", "end", "end"};
  OpenPacket({m});
  TestSession().config.quoteIndicators = "\x94";  // the SF7 form of "|"
  Show(1);
  // ">" is no longer configured here, so this line is normal text too.
  EXPECT_EQ(HeadlessAttr(1, 5), TestSession().Color(kNormalMsg));
  EXPECT_EQ(Row(6), "        Tabbed");
  EXPECT_EQ(HeadlessAttr(1, 8), TestSession().Color(kNormalMsg));
  TestSession().app.sf7 = true;
  Show(1);
  EXPECT_EQ(HeadlessChar(3, 8), 0x94);
  EXPECT_EQ(HeadlessAttr(1, 8), TestSession().Color(kQuotedMsg));
}

// The long word is cut at the edge of the row instead of moving down whole: after 16 blanks 64 of
// its characters fit, and the other 9 go to the next row.
TEST_F(MessageScreenTest, LineLongerThanTheRowAfterTabsWraps) {
  TestMsg m;
  m.lines = {"\t\t" + std::string(70, 'x') + "END"};  // 16 + 73 columns
  OpenPacket({m});
  Show(1);
  EXPECT_EQ(HeadlessText(5, 17, 80), std::string(64, 'x'));
  EXPECT_EQ(Row(6), "xxxxxxEND");
  EXPECT_EQ(HeadlessAttr(1, 6), TestSession().Color(kNormalMsg));
  EXPECT_EQ(HeadlessText(1, 76, 76), "2");  // both rows count
}

TEST_F(MessageScreenTest, BookmarkMarkShowsTheHighestSlot) {
  TestMsg a, b;
  OpenPacket({a, b});
  // A slot holds the position of a message, counted from 1, and 0 means an empty slot. Slots 3 and
  // 7 both point to the first message.
  TestSession().store.state.bookmarks[3] = 1;
  TestSession().store.state.bookmarks[7] = 1;
  TestSession().store.state.bookmarks[9] = 2;
  Show(1);
  EXPECT_EQ(HeadlessText(4, 74, 80), "<Mark7>");
  EXPECT_EQ(HeadlessAttr(74, 4), TestSession().Color(kBookmarks));
  EXPECT_EQ(HeadlessAttr(80, 4), TestSession().Color(kBookmarks));

  TestSession().store.state.bookmarks[3] = TestSession().store.state.bookmarks[7] = 0;
  // Redraws only the mark, without a new Show: the seven cells of the old mark must be cleared and
  // get the header colour back.
  DrawBookmarkMark(TestSession());
  EXPECT_EQ(HeadlessText(4, 74, 80), "       ");
  EXPECT_EQ(HeadlessAttr(74, 4), TestSession().Color(kNormalHeader));
  Show(2);
  EXPECT_EQ(HeadlessText(4, 74, 80), "<Mark9>");
}

// An area entry stands for a run of neighbouring messages, not for a name: A, B, A gives three
// entries, and the second A counts from 1 again.
TEST_F(MessageScreenTest, AreaRunsAndMessagesOutsideThem) {
  TestMsg a1, b1, a2, loose;
  a1.area = "A";
  b1.area = "B";
  a2.area = "A";
  loose.has_area = false;
  OpenPacket({a1, b1, a2, loose});
  ASSERT_EQ(TestSession().store.areaTable.size(), 3u);

  // The message without an area belongs to no run, which gives index -1 and a null entry.
  const int expect[] = {0, 1, 2, -1};
  for (int n = 1; n <= 4; ++n) {
    Show(n);
    EXPECT_EQ(CurrentAreaIndex(TestSession()), expect[n - 1]) << n;
  }
  Show(3);
  EXPECT_EQ(CurrentAreaEntry(TestSession()), &TestSession().store.areaTable[2]);
  EXPECT_EQ(HeadlessText(25, 79 - 22, 78), "Area: 1/1   Total: 3/4");
  // No run: only the total, still ending at column 78.
  Show(4);
  EXPECT_EQ(CurrentAreaEntry(TestSession()), nullptr);
  EXPECT_EQ(HeadlessText(25, 79 - 10, 80), "Total: 4/4  ");
  // The row held "Area:" for the message before, so this part must have been cleared.
  EXPECT_EQ(Row(25, 40, 68), "");
}

TEST_F(MessageScreenTest, InfoBoxWaitsASecondAndLeavesTheKey) {
  TestMsg m;
  m.lines = NumberedLines(20);
  OpenPacket({m});
  Show(1);
  const std::string row21 = HeadlessText(21);

  int64_t before = HeadlessNow();
  ShowInfo(TestSession(), "Not found.");
  EXPECT_EQ(HeadlessNow() - before, 1000);
  EXPECT_EQ(HeadlessText(21), row21);  // the screen below is back

  HeadlessPushKey('x');
  before = HeadlessNow();
  ShowInfo(TestSession(), "Not found.");
  // A key that is already waiting ends the pause before it starts, and it stays in the queue for
  // the next reader.
  EXPECT_EQ(HeadlessNow(), before);
  EXPECT_EQ(HeadlessPendingKeys(), 1);
  EXPECT_EQ(ReadKey(), 'x');
}

TEST_F(MessageScreenTest, CenterTextAndSf7Display) {
  // Four characters leave 76 blanks: 37 go to the left and 39 to the right.
  CenterText(10, "abcd", 0x4E);
  EXPECT_EQ(HeadlessText(10, 38, 41), "abcd");
  EXPECT_EQ(HeadlessAttr(38, 10), 0x4E);
  EXPECT_EQ(HeadlessChar(37, 10), ' ');

  // An array and not a literal, because Sf7Display changes the text in place. Its length stays the
  // same, as one byte replaces one byte.
  char text[] = "[\\]{|}\x82x";
  Sf7Display(TestSession(), text);
  EXPECT_STREQ(text, "[\\]{|}\x82x");  // off: unchanged
  TestSession().app.sf7 = true;
  Sf7Display(TestSession(), text);
  EXPECT_STREQ(text, "\x8E\x99\x8F\x84\x94\x86`x");
}

TEST_F(MessageScreenTest, LongLinesWrapAndEveryRowCounts) {
  TestMsg m;
  const std::string words = Words('a', 30);          // 300 columns: rows of 80, 80, 80, 60
  // After "> " and seven words of ten columns the row is at 72, and the eighth word no longer
  // fits, so it starts the next row.
  const std::string quoted = "> " + Words('q', 15);  // 152 columns: rows of 72 and 80
  const std::string word(200, 'W');                  // rows of 80, 80, 40
  m.lines = {words, quoted, word};
  for (const std::string& l : NumberedLines(30)) m.lines.push_back(l);
  OpenPacket({m});
  Show(1);
  // Every word on screen, in order, each row within its 80 columns.
  EXPECT_EQ(Row(5) + " " + Row(6) + " " + Row(7) + " " + Row(8) + " ", words);
  EXPECT_EQ(HeadlessText(6, 1, 80), words.substr(80, 80));
  EXPECT_EQ(HeadlessText(9, 1, 72), quoted.substr(0, 72));
  EXPECT_EQ(HeadlessText(10, 1, 80), quoted.substr(72, 80));
  // The rows after the first of a quoted line keep its colour.
  EXPECT_EQ(HeadlessAttr(1, 9), TestSession().Color(kQuotedMsg));
  EXPECT_EQ(HeadlessAttr(1, 10), TestSession().Color(kQuotedMsg));
  EXPECT_EQ(HeadlessAttr(1, 5), TestSession().Color(kNormalMsg));
  EXPECT_EQ(HeadlessText(11, 1, 80), word.substr(0, 80));
  EXPECT_EQ(HeadlessText(12, 1, 80), word.substr(80, 80));
  EXPECT_EQ(Row(13), word.substr(160));
  EXPECT_EQ(Row(14), "line 0");
  // 9 rows of the three lines and 30 short lines: the count, the percentage and End see 39.
  EXPECT_EQ(Row(1, 68, 80), "  0% of 39");
  TextEnd(TestSession());
  // From here on top counts screen rows and not message lines: 4 + 2 + 3 + 30 = 39.
  EXPECT_EQ(TestSession().pos.top, 39 - 20);
  EXPECT_EQ(Row(24), "line 29");
  EXPECT_EQ(HeadlessText(1, 68, 75), "100% of ");
  PageUp(TestSession());
  // A page up from 19 would give -1, so it stops at 0.
  EXPECT_EQ(TestSession().pos.top, 0);
  LineDown(TestSession());
  EXPECT_EQ(HeadlessText(5, 1, 80), words.substr(80, 80));
  // Row 24 shows the row with index 20. Nine rows belong to the long lines, so it is the short
  // line with index 11.
  EXPECT_EQ(Row(24), "line 11");
  EXPECT_EQ(TopLine(TestSession()), 0);
  for (int i = 0; i < 4; ++i) LineDown(TestSession());
  // Top is now 5, the second row of the quoted line.
  EXPECT_EQ(TopLine(TestSession()), 1);
  LineUp(TestSession());
  LineUp(TestSession());
  // Two rows up from 5 is row 3, the last 60 columns of the first line.
  EXPECT_EQ(HeadlessText(5, 1, 60), words.substr(240, 60));
}

// The position is given in bytes of the stored line, where the tab is one byte: the needle is at
// byte 201 but at column 208. The rows hold the tab with 7 words, then 8 words, then the last 5
// with the needle, so it is on the third.
TEST_F(MessageScreenTest, ALineAtTheByteOfAHitShowsItsRow) {
  TestMsg m;
  m.lines = {"first", "\t" + Words('b', 20) + "needle"};  // the needle after 8 + 200 columns
  OpenPacket({m});
  // Set by hand, since no Show has chosen the message before.
  TestSession().pos.current = 1;
  ShowMessageAtLine(TestSession(), 1, 1 + 200);
  EXPECT_EQ(TestSession().pos.top, 1 + 2);  // line 1's third row
  EXPECT_EQ(Row(5).substr(Row(5).size() - 6), "needle");
  ShowMessageAtLine(TestSession(), 1, 0);
  EXPECT_EQ(TestSession().pos.top, 1);
  ShowMessageAtLine(TestSession(), 0, 3);
  EXPECT_EQ(TestSession().pos.top, 0);
}

}  // namespace
