// The text search on the headless screen, over indexes built from small packets.
#include "commands/text_search.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "config/colors.h"
#include "frame/reader_fixture.h"
#include "packet/message_text.h"
#include "packet/store.h"
#include "platform/files.h"
#include "session_fixture.h"
#include "tui/headless_screen.h"
#include "tui/keyboard.h"
#include "tui/line_editor.h"
#include "tui/text.h"
#include "tui/window.h"

namespace {

constexpr int kBoth = kScopeText | kScopeHeader;
const std::string kQuestion = " Search from Header, Text of Both (h/t/B)? ";

class TextSearchTest : public ReaderRunTest {
 protected:
  void SetUp() override {
    ReaderRunTest::SetUp();
    TestSession().search.LastSearchText.clear();
    TestSession().search.SearchScope = kBoth;
    HeadlessClearBeeps();
  }
  void TearDown() override {
    TestSession().search.LastSearchText.clear();
    TestSession().search.SearchScope = kBoth;
    ReaderRunTest::TearDown();
  }

  // Searches for text in scope from record n, top line top, without the questions.
  static void SearchFrom(int n, int top, const char* text, int scope) {
    Show(n, top);
    TestSession().search.SearchScope = scope;
    HeadlessClearBeeps();
    SearchText(TestSession(), text);
  }
  static int MissBeeps() {
    int n = 0;
    for (const auto& b : HeadlessBeeps()) n += b.first == 100 && b.second == 50;
    return n;
  }
};

// Five records with the text spread over lines and headers so that the order of the walk shows.
std::vector<TestMsg> WalkPacket() {
  std::vector<TestMsg> m(5);
  m[0].subject = "Alpha";
  m[0].lines = {"zero", "MARKER one", "two", "marker three"};
  m[1].subject = "Marker in subject";
  m[1].lines = {"plain", "marker in text"};
  m[2].subject = "Quiet";
  m[2].from = "Quiet Person";
  m[2].lines = {};
  m[3].subject = "Delta";
  // \x8E\x84 are Ä ä: ÄRRÄ on line 0, ÄrRä on line 1.
  m[3].lines = {"\x8ERR\x8E big", "\x8Er\x52\x84 mixed", "tail"};
  m[4].subject = "Omega";
  m[4].from = "Zed Zulu";
  m[4].to = "Ann Other";
  m[4].lines = {"last message", std::string(77, '.') + "cutoff"};
  return m;
}

TEST_F(TextSearchTest, TheWalkGoesFromTheLineAfterTheTopRoundToTheTopLine) {
  OpenPacket(WalkPacket());
  struct Case {
    const char* what;
    int start, top;
    const char* text;
    int scope;
    int current, line;  // current 0: not found
  } cases[] = {
      {"the line after the top line comes first", 1, 0, "marker", kScopeText, 1, 1},
      {"then the lines after it", 1, 1, "marker", kScopeText, 1, 3},
      {"then the next messages, headers left out", 1, 3, "marker", kScopeText, 2, 1},
      {"a header hit shows the message from line 0", 1, 3, "marker", kBoth, 2, 0},
      {"the current header comes only after wrapping", 2, 0, "MARKER", kBoth, 2, 1},
      {"the current header is found after wrapping", 2, 1, "subject", kBoth, 2, 0},
      {"wraps from the last record to the first", 2, 1, "marker", kScopeText, 1, 1},
      {"the top line is looked at last", 1, 1, "one", kScopeText, 1, 1},
      {"lines before the top line after wrapping", 1, 3, "zero", kScopeText, 1, 0},
      {"headers only", 1, 0, "marker", kScopeHeader, 2, 0},
      {"ärrä finds ÄRRÄ", 1, 0, "\x84rr\x84", kScopeText, 4, 0},
      {"and ÄrRä", 4, 0, "\x84RR\x84", kScopeText, 4, 1},
      {"a message without lines has its header compared", 2, 1, "quiet", kBoth, 3, 0},
      {"and is passed over for the text", 3, 0, "last", kScopeText, 5, 0},
      {"the sender is a header field", 1, 0, "zulu", kScopeHeader, 5, 0},
      {"and the addressee", 1, 0, "ann other", kScopeHeader, 5, 0},
      {"the area is not", 1, 0, "general", kScopeHeader, 0, 0},
      {"nor the date", 1, 0, "1995", kScopeHeader, 0, 0},
      {"nor a header in text scope", 1, 0, "quiet", kScopeText, 0, 0},
      {"within the first 80 characters of a line", 1, 0, "cut", kScopeText, 5, 1},
      {"and past them across the row break", 1, 0, "cutoff", kScopeText, 5, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SearchFrom(c.start, c.top, c.text, c.scope);
    if (c.current == 0) {
      EXPECT_EQ(MissBeeps(), 1);
      EXPECT_EQ(TestSession().pos.current, c.start);
      EXPECT_EQ(TestSession().pos.top, c.top);
    } else {
      EXPECT_EQ(MissBeeps(), 0);
      EXPECT_EQ(TestSession().pos.current, c.current);
      EXPECT_EQ(TestSession().pos.top, c.line);
    }
    EXPECT_EQ(WindowDepth(), 0);
  }
}

// The lines searched are the ones the screen shows: CRs dropped, whole however long, ended by a
// NUL, every one of them, however long the text.
TEST_F(TextSearchTest, TheLinesAreThoseOfTheLoadedText) {
  std::vector<TestMsg> m(4);
  m[0].lines = {std::string("before\0after", 12), "sp\rlit", std::string(40, '.') + "\r" +
                std::string(37, '.') + "tip", "tab\there"};
  m[1].lines.assign(5001, "filler");
  m[1].lines[4999] = "last kept";
  m[1].lines[5000] = "past 5000";
  m[2].lines.assign(5001, std::string(220, 'y') + "\r");
  m[2].lines[10] = "deep hit";
  m[2].lines[4998] = "deep end";
  m[2].lines[5000] = "deep last";
  m[3].lines = {"a CR near the end", "ta\rble"};
  OpenPacket(m);
  IndexRecord long_one;
  ASSERT_TRUE(ReadIndexRecord(TestSession().store, 3, &long_one));
  ASSERT_GT(long_one.textLen, 1 << 20);  // more than the search takes in one piece
  struct Case {
    const char* text;
    int current, line;  // current 0: not found
  } cases[] = {
      {"before", 1, 0}, {"after", 0, 0},     {"split", 1, 1},     {"tip", 1, 2},
      {"b\th", 1, 3},   {"table", 4, 1},   {"last kept", 2, 4999}, {"past 5000", 2, 5000}, {"deep hit", 3, 10},
      {"deep end", 3, 4998}, {"deep last", 3, 5000},  {"yyyyyyyyyyz", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SearchFrom(1, 3, c.text, kScopeText);
    EXPECT_EQ(MissBeeps(), c.current == 0 ? 1 : 0);
    EXPECT_EQ(TestSession().pos.current, c.current == 0 ? 1 : c.current);
    EXPECT_EQ(TopLine(TestSession()), c.current == 0 ? 3 : c.line);
  }
}

TEST_F(TextSearchTest, AHitIsShownWithItsLineAtTheTop) {
  std::vector<TestMsg> m(2);
  m[1].lines = NumberedLines(40);
  m[1].lines[30] = "the needle";
  OpenPacket(m);
  SearchFrom(1, 0, "NEEDLE", kBoth);
  EXPECT_EQ(TestSession().pos.current, 2);
  EXPECT_EQ(TestSession().pos.top, 30);
  EXPECT_EQ(Row(5), "the needle");
  EXPECT_EQ(Row(6), "line 31");
  EXPECT_EQ(Row(25, 57, 78).substr(0, 14), "Area: 2/2   To");
}

TEST_F(TextSearchTest, AHitFarInALongLineBringsItsRowToTheTop) {
  std::vector<TestMsg> m(2);
  std::string words;
  for (int i = 0; i < 30; ++i) words += "word" + std::to_string(100 + i) + " ";  // 10 a row
  m[1].lines = {"first", words + "lastword", "after"};
  OpenPacket(m);
  SearchFrom(1, 0, "LASTWORD", kScopeText);
  EXPECT_EQ(TestSession().pos.current, 2);
  EXPECT_EQ(TopLine(TestSession()), 1);
  EXPECT_EQ(TestSession().pos.top, 1 + 3);  // the fourth row of the line
  EXPECT_EQ(Row(5), "lastword");
  EXPECT_EQ(Row(6), "after");
  // A word that runs across a row break is found all the same.
  SearchFrom(1, 0, "word119 word120", kScopeText);
  EXPECT_EQ(TopLine(TestSession()), 1);
  EXPECT_EQ(TestSession().pos.top, 2);
  EXPECT_EQ(Row(5, 73, 80), "word119");
}

TEST_F(TextSearchTest, OneRecordWithAHitOnlyInItsTopLine) {
  std::vector<TestMsg> m(1);
  m[0].lines = {"alpha", "beta", "gamma", "delta"};
  OpenPacket(m);
  SearchFrom(1, 2, "GAMMA", kScopeText);
  EXPECT_EQ(MissBeeps(), 0);
  EXPECT_EQ(TestSession().pos.current, 1);
  EXPECT_EQ(TestSession().pos.top, 2);
  // Lines after the top and, after wrapping, the ones before it are looked at too.
  SearchFrom(1, 2, "alpha", kScopeText);
  EXPECT_EQ(TestSession().pos.top, 0);
  SearchFrom(1, 0, "delta", kScopeText);
  EXPECT_EQ(TestSession().pos.top, 3);
}

TEST_F(TextSearchTest, AMissBeepsAndNamesTheTextUpperCased) {
  OpenPacket(WalkPacket());
  HeadlessOnWait(RecordInfoBox);
  const int64_t t0 = HeadlessNow();
  SearchFrom(2, 1, "n\x84rgens", kBoth);
  EXPECT_EQ(MissBeeps(), 1);
  EXPECT_EQ(InfoTexts(), std::vector<std::string>{"'N\x8ERGENS' not found."});
  // The notice is on screen with the bell, not after the tone's length.
  ASSERT_FALSE(InfoBoxes().empty());
  EXPECT_EQ(InfoBoxes().front().now, t0);
  EXPECT_EQ(InfoBoxes().front().beeps, 1);
  EXPECT_EQ(TestSession().search.LastSearchText, "N\x8ERGENS");
  // The message on screen and the loaded one are still the one searched from.
  EXPECT_EQ(TestSession().pos.current, 2);
  EXPECT_EQ(TestSession().pos.top, 1);
  EXPECT_EQ(TestSession().store.header.subject, "Marker in subject");
  EXPECT_EQ(TestSession().store.text.Count(), 2);
  EXPECT_EQ(Row(4), "Subject: Marker in subject");
}

TEST_F(TextSearchTest, TheQuestionsSetScopeAndText) {
  OpenPacket(WalkPacket());
  Show(1);
  TestSession().search.LastSearchText = "OLD";
  SetIdleHook(RecordSnapshot);
  // Keys other than the answers are ignored; h in lower case is H.
  HeadlessPushKeys({'x', kKeyF1, 'h'});
  HeadlessPushText("zulu");
  HeadlessPushKey(kKeyEnter);
  SearchText(TestSession(), "");
  SetIdleHook(nullptr);

  const auto& s = Snapshots();
  ASSERT_EQ(s.size(), 8u);  // three keys at the question, five in the field
  EXPECT_EQ(s[0].Text(11, 10, 37), "\xDA\xC4 Case insensitive search \xC4");
  EXPECT_EQ(s[0].Text(11, 70, 71), "\xC4\xBF");
  EXPECT_EQ(s[0].Text(16, 10, 11), "\xC0\xC4");
  EXPECT_EQ(s[0].Text(16, 70, 71), "\xC4\xD9");
  EXPECT_EQ(s[0].Text(12, 11, 70), std::string(60, ' '));
  EXPECT_EQ(s[0].Text(13, 11, 10 + kQuestion.size()), kQuestion);
  EXPECT_EQ(s[0].Attr(10, 11), TestSession().Color(kWindowFrames));
  EXPECT_EQ(s[0].Attr(12, 13), TestSession().Color(kWindowTexts));
  // The answer is echoed; the field starts with the last text, in Window hightexts.
  EXPECT_EQ(s[3].Text(13, 11 + kQuestion.size(), 12 + kQuestion.size()), " H");
  EXPECT_EQ(s[3].Text(14, 11, 41), " Enter text to be searched: OLD");
  EXPECT_EQ(s[3].Attr(39, 14), TestSession().Color(kWindowHightexts));
  EXPECT_EQ(s[3].Attr(38, 14), TestSession().Color(kWindowTexts));
  EXPECT_EQ(s[4].Text(14, 39, 43), "z    ");  // the first key replaced it

  EXPECT_EQ(TestSession().search.SearchScope, kScopeHeader);
  EXPECT_EQ(TestSession().search.LastSearchText, "ZULU");
  EXPECT_EQ(TestSession().pos.current, 5);
  EXPECT_EQ(WindowDepth(), 0);
}

TEST_F(TextSearchTest, EnterAtTheScopeQuestionIsBoth) {
  OpenPacket(WalkPacket());
  Show(1, 3);
  TestSession().search.SearchScope = kScopeText;
  SetIdleHook(RecordSnapshot);
  HeadlessPushKeys({kKeyEnter});
  HeadlessPushText("marker");
  HeadlessPushKey(kKeyEnter);
  SearchText(TestSession(), "");
  SetIdleHook(nullptr);
  EXPECT_EQ(Snapshots()[1].Text(13, 11 + kQuestion.size(), 12 + kQuestion.size()), " B");
  EXPECT_EQ(TestSession().search.SearchScope, kBoth);
  EXPECT_EQ(TestSession().pos.current, 2);  // the header hit
  EXPECT_EQ(TestSession().pos.top, 0);
}

TEST_F(TextSearchTest, LeavingTheQuestionsSearchesNothing) {
  OpenPacket(WalkPacket());
  struct Case {
    const char* what;
    std::vector<int> keys;
    int scope;          // afterwards
    const char* text;   // afterwards
  } cases[] = {
      {"Esc at the scope question changes nothing", {kKeyEsc}, kBoth, "OLD"},
      {"Esc in the field: the scope is changed all the same", {'t', kKeyEsc}, kScopeText, ""},
      {"an emptied field", {'h', kKeyCtrlBackspace, kKeyEnter}, kScopeHeader, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Show(2, 1);
    TestSession().search.SearchScope = kBoth;
    TestSession().search.LastSearchText = "OLD";
    HeadlessClearBeeps();
    for (int k : c.keys) HeadlessPushKey(k);
    SearchText(TestSession(), "");
    EXPECT_EQ(HeadlessPendingKeys(), 0);
    EXPECT_EQ(TestSession().search.SearchScope, c.scope);
    EXPECT_EQ(TestSession().search.LastSearchText, c.text);
    EXPECT_EQ(MissBeeps(), 0);  // no search ran
    EXPECT_EQ(TestSession().pos.current, 2);
    EXPECT_EQ(TestSession().pos.top, 1);
    EXPECT_EQ(WindowDepth(), 0);
  }
}

TEST_F(TextSearchTest, EscDuringTheSearchStopsItAndOtherKeysAreKeptInOrder) {
  std::vector<TestMsg> m(40);
  m[30].lines = {"the needle"};
  OpenPacket(m);
  Show(3, 0);
  HeadlessOnWait(RecordInfoBox);
  HeadlessPushKeys({'t'});
  HeadlessPushText("needle");
  // Typed while the search runs.
  HeadlessPushKeys({kKeyEnter, 'x', kKeyEsc, kKeyRight, 'y'});
  SearchText(TestSession(), "");
  EXPECT_EQ(MissBeeps(), 1);
  EXPECT_EQ(TestSession().pos.current, 3);
  // The keys typed beside the Esc wait for what comes next, in their order: the first of them
  // ended the notice's wait at once.
  EXPECT_EQ(InfoBoxes().size(), 0u);
  ASSERT_EQ(KeysBuffered(), 3);
  EXPECT_EQ(ReadKeyDirect(), 'x');
  EXPECT_EQ(ReadKeyDirect(), kKeyRight);
  EXPECT_EQ(ReadKeyDirect(), 'y');
  // Without Esc the same search finds it.
  SearchText(TestSession(), TestSession().search.LastSearchText.c_str());
  EXPECT_EQ(TestSession().pos.current, 31);
}

TEST_F(TextSearchTest, KeysTypedDuringASearchActAfterItInTheReader) {
  std::vector<TestMsg> m(40);
  for (size_t i = 0; i < m.size(); ++i) m[i].subject = "Message " + std::to_string(i + 1);
  m[30].lines = {"the needle"};
  WriteFile("P.td", PacketText(m));
  // All typed ahead: F, its answers and Enter are read by the question and the field; the
  // rest is waiting when the search starts. Right twice and Q act after the hit on 31.
  HeadlessPushKeys({'F', 't'});
  HeadlessPushText("needle");
  HeadlessPushKeys({kKeyEnter, kKeyRight, kKeyRight, 'Q'});
  SetIdleHook(RecordSnapshot);
  RunReader(TestSession());
  SetIdleHook(nullptr);
  EXPECT_EQ(HeadlessPendingKeys(), 0);
  ASSERT_FALSE(Snapshots().empty());
  EXPECT_EQ(Snapshots().back().current, 33);
  EXPECT_EQ(Snapshots().back().Row(4).substr(0, 19), "Subject: Message 33");
}

// What the "Searching" window showed each time the search pushed the screen to the terminal.
std::vector<std::vector<std::string>>& SearchWindows() {
  static std::vector<std::vector<std::string>> shown;
  return shown;
}
void RecordSearchWindow() {
  if (HeadlessText(11, 34, 48).find("Searching") == std::string::npos) return;
  std::vector<std::string> rows;
  for (int y = 11; y <= 15; ++y) rows.push_back(HeadlessText(y, 34, 48));
  SearchWindows().push_back(rows);
}

TEST_F(TextSearchTest, TheSearchingWindowIsShownWholeWithFiveDigitNumbers) {
  std::vector<TestMsg> m(10010);
  m[10008].lines = {"the needle", "another needle"};
  OpenPacket(m);
  HeadlessOnFlush(RecordSearchWindow);
  struct Case {
    const char* what;
    int start;
    const char* text;
    int found;
    std::vector<std::string> window;  // empty: never shown
  } cases[] = {
      {"a search through other messages", 10003, "needle", 10009,
       {"\xDA\xC4 Searching \xC4\xBF", "\xB3  Message    \xB3", "\xB3  10004      \xB3",
        "\xB3  Esc stops  \xB3", "\xC0" + std::string(13, '\xC4') + "\xD9"}},
      {"a hit in the message on screen is shown without the window ever flashing", 10009,
       "needle", 10009, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SearchWindows().clear();
    SearchFrom(c.start, 0, c.text, kScopeText);
    EXPECT_EQ(TestSession().pos.current, c.found);
    if (c.window.empty()) {
      EXPECT_TRUE(SearchWindows().empty());
    } else {
      ASSERT_FALSE(SearchWindows().empty());
      for (const auto& shown : SearchWindows()) EXPECT_EQ(shown, c.window);
    }
  }
  HeadlessOnFlush(nullptr);
}

// A text or header field that the packet carries as UTF-8 is searched in its letters, folded
// as code page 437 ones are; code page 437 texts full of bytes of 128 or more stay what they are.
TEST_F(TextSearchTest, UTF8MessagesAreSearchedInTheirLetters) {
  std::vector<TestMsg> m(7);
  m[0].lines = {"nothing here"};
  // Grüße aus Köln / GRÜßE, in UTF-8.
  m[1].lines = {"Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln", "GR\xC3\x9C\xC3\x9F" "E"};
  m[2].subject = "J\xC3\xBCrgen";  // Jürgen
  m[2].lines = {"plain"};
  // äöü ┌─┐ ░▒▓ in code page 437: never well-formed UTF-8.
  m[3].lines = {"\x84\x94\x81 \xDA\xC4\xBF \xB0\xB1\xB2"};
  // 70 ü and a word: 145 bytes, but 75 letters, all within the 80 kept of the line.
  std::string long_line;
  for (int i = 0; i < 70; ++i) long_line += "\xC3\xBC";
  m[4].lines = {long_line + " word"};
  // A lone CR sends the search through the loaded lines: Kölner Dom.
  m[5].lines = {"x", "K\xC3\xB6ln\rer Dom"};
  m[6].lines = {"the end"};
  OpenPacket(m);
  struct Case {
    const char* what;
    const char* text;  // as typed, code page 437
    int scope;
    int current, line;  // current 0: not found
  } cases[] = {
      {"a national letter typed in lower case", "gr\x81", kScopeText, 2, 0},
      {"another one", "k\x94ln", kScopeText, 2, 0},
      {"a whole word with \xE1", "gr\x81\xE1" "e", kScopeText, 2, 0},
      {"upper case in the text", "GR\x9A\xE1" "E", kScopeText, 2, 0},
      {"a header field in UTF-8", "j\x81rgen", kScopeHeader, 3, 0},
      {"code page 437 letters", "\x8E\x99\x9A", kScopeText, 4, 0},
      {"code page 437 blocks", "\xB0\xB1\xB2", kScopeText, 4, 0},
      {"the bytes of a UTF-8 letter are not code page 437 glyphs", "\xC3", kBoth, 0, 0},
      {"an ASCII word past the 80th byte but within the 80th letter", "word", kScopeText, 5, 0},
      {"through the loaded lines", "k\x94lner", kScopeText, 6, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SearchFrom(1, 0, c.text, c.scope);
    if (c.current == 0) {
      EXPECT_EQ(MissBeeps(), 1);
      EXPECT_EQ(TestSession().pos.current, 1);
    } else {
      EXPECT_EQ(MissBeeps(), 0);
      EXPECT_EQ(TestSession().pos.current, c.current);
      EXPECT_EQ(TestSession().pos.top, c.line);
    }
  }
}

// The walk as described, pass by pass over the loaded lines, for comparing with the search.
struct Expected {
  int current = 0;  // 0: not found
  int top = 0;
};
bool Holds(const char* text, const std::string& upper) {
  std::string line = text;  // up to a NUL, however long
  return std::strstr(StrUpper437(line.data()), upper.c_str()) != nullptr;
}
Expected ReferenceWalk(int start, int start_line, const std::string& upper, int scope) {
  const int count = RecordCount(TestSession().store);
  LoadMessageText(TestSession().store, start);
  int m = start, l = start_line;
  for (;;) {
    ++l;
    if (l >= TestSession().store.text.Count()) {
      l = 0;
      m = m % count + 1;
      LoadMessageText(TestSession().store, m);
      const MessageHeader& h = TestSession().store.header;
      if ((scope & kScopeHeader) &&
          (Holds(h.subject.c_str(), upper) || Holds(h.from.c_str(), upper) ||
           Holds(h.to.c_str(), upper)))
        return {m, 0};
    }
    if ((scope & kScopeText) && l < TestSession().store.text.Count() &&
        Holds(TestSession().store.text.lines[static_cast<size_t>(l)].c_str(), upper))
      return {m, l};
    if (m == start && l == start_line) return {};
  }
}

// Random texts over a small alphabet, so that hits are many and fall everywhere: both cases of
// letters and national letters, CRs before LFs and inside lines, tabs, NULs and lines longer
// than the 80 characters kept. Together several times the packet's read window, with a
// message of more than 5000 lines and one of more than a megabyte.
TEST_F(TextSearchTest, FindsWhatTheLoadedLinesHold) {
  uint64_t seed = 0x5eed;
  auto next = [&seed](int n) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<int>((seed >> 33) % static_cast<uint64_t>(n));
  };
  const char alphabet[] = {'a', 'b', 'A', 'B', ' ', '\x84', '\x8E', 'x', 'X', '.', '\t'};
  auto random_text = [&](int len) {
    std::string t;
    for (int i = 0; i < len; ++i) t += alphabet[next(static_cast<int>(sizeof alphabet))];
    return t;
  };
  std::vector<TestMsg> msgs(70);
  for (size_t i = 0; i < msgs.size(); ++i) {
    TestMsg& m = msgs[i];
    m.subject = random_text(3 + next(20));
    m.from = random_text(3 + next(10));
    m.number = static_cast<int>(i + 1);
    const int lines = i == 40 ? 5100 : next(4) == 0 ? 0 : 1 + next(40);
    for (int l = 0; l < lines; ++l) {
      std::string line = random_text(next(8) == 0 ? 81 + next(60) : next(70));
      auto somewhere = [&] { return static_cast<size_t>(next(static_cast<int>(line.size()) + 1)); };
      if (next(9) == 0) line += '\r';  // a CR LF line end
      if (next(15) == 0) line.insert(somewhere(), "\r");
      if (next(15) == 0) line.insert(somewhere(), 1, '\0');
      m.lines.push_back(line);
    }
  }
  msgs[50].lines.assign(5001, std::string(220, 'y') + "\r");
  msgs[50].lines[10] = "a hit BAX in a long text";
  // Only in the 5001st line of the long message: never found.
  msgs[40].lines[5000] = "qqq";
  OpenPacket(msgs);
  IndexRecord long_one;
  ASSERT_TRUE(ReadIndexRecord(TestSession().store, 51, &long_one));
  ASSERT_GT(long_one.textLen, 1 << 20);

  const char* fixed[] = {"qqq", "bax", "xb", "\x84\x61", "A.", "bbb", "x\tX"};
  for (int round = 0; round < 120; ++round) {
    std::string needle = round < 7 ? fixed[round] : random_text(1 + next(3));
    char upper[kSearchTextMax + 1];
    CopyField(upper, needle.c_str(), sizeof upper);
    StrUpper437(upper);
    const int scope = 1 + next(3);
    const int start = 1 + next(RecordCount(TestSession().store));
    Show(start, next(8) == 0 ? 0 : next(50));
    // The walk starts after the line of the top row; a long line has several rows.
    const int start_row = TestSession().pos.top;
    const int start_line = TopLine(TestSession());
    const Expected want = ReferenceWalk(start, start_line, upper, scope);
    Show(start, start_row);
    SCOPED_TRACE("'" + needle + "' from " + std::to_string(start) + "/" +
                 std::to_string(start_line) + " scope " + std::to_string(scope));
    TestSession().search.SearchScope = scope;
    HeadlessClearBeeps();
    SearchText(TestSession(), needle.c_str());
    if (want.current == 0) {
      EXPECT_EQ(MissBeeps(), 1);
      EXPECT_EQ(TestSession().pos.current, start);
      EXPECT_EQ(TestSession().pos.top, start_row);
    } else {
      EXPECT_EQ(MissBeeps(), 0);
      EXPECT_EQ(TestSession().pos.current, want.current);
      EXPECT_EQ(TopLine(TestSession()), want.top);
    }
  }
}

// --- the reader's keys ---

class TextSearchReaderTest : public TextSearchTest {
 protected:
  void SetUp() override {
    TextSearchTest::SetUp();
    WriteFile("P.td", PacketText(WalkPacket()));
  }
};

TEST_F(TextSearchReaderTest, FAsksAndAltFGoesOnWithoutAsking) {
  RunReaderWith({'f', 't'}, "marker", {kKeyEnter, kKeyAltF, kKeyAltF, 'Q'});
  const auto& s = Snapshots();
  ASSERT_EQ(s.size(), 12u);  // the reader's key, the question, seven keys in the field, ...
  EXPECT_NE(s[1].Row(11).find("Case insensitive search"), std::string::npos);
  EXPECT_EQ(s[9].current, 1);
  EXPECT_EQ(s[9].top, 1);
  EXPECT_EQ(s[10].current, 1);
  EXPECT_EQ(s[10].top, 3);
  EXPECT_EQ(s[10].Row(11).find("Case insensitive search"), std::string::npos);
  EXPECT_EQ(s[11].current, 2);
  EXPECT_EQ(s[11].top, 1);
}

TEST_F(TextSearchReaderTest, AltFBeforeAnySearchAsks) {
  RunReaderWith({kKeyAltF, kKeyEsc, 'Q'});
  ASSERT_EQ(Snapshots().size(), 3u);
  EXPECT_EQ(Snapshots()[1].Text(13, 11, 10 + kQuestion.size()), kQuestion);
  EXPECT_EQ(Snapshots()[2].Row(13).find("Search from"), std::string::npos);
}

TEST_F(TextSearchReaderTest, TheTextAndScopeOutliveThePacket) {
  RunReaderWith({'F', 'h'}, "zed", {kKeyEnter, 'Q'});
  EXPECT_EQ(Snapshots().back().current, 5);
  // The next packet of the run continues the same search at once.
  ResetPacketStore(TestSession().store);
  std::vector<TestMsg> other(3);
  other[2].from = "Zed Again";
  WriteFile("P.td", PacketText(other));
  RemovePath("P.idx");
  RunReaderWith({kKeyAltF, 'Q'});
  EXPECT_EQ(Snapshots().back().current, 3);
  EXPECT_EQ(TestSession().search.SearchScope, kScopeHeader);
}

}  // namespace
