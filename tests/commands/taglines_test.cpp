// Taglines: the file's lines, the random pick, the line under the text, the picker after the
// editor (once per message) and Alt-G.
#include "commands/taglines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/new_message.h"
#include "commands/writing_fixture.h"
#include "config/options.h"
#include "platform/headless.h"

namespace {

// Tests the string functions behind taglines directly, then drives the picker and the save command
// with scripted keys on the headless screen. The fixture writes a taglines.txt of three lines,
// turns the option on and replaces the session's random source, so the picks are known beforehand.
// RunKeys plays the keys, after which the tests read the message files, the snapshots taken while
// waiting for a key, and the notices. Options and random source belong to the shared session, so
// they are put back after the test.
const std::vector<TestArea> kAreas = {{"GENERAL", ""}};
// New messages end with a blank line and this one; a tagline has to land above both.
const std::string kSignature = "(Using Nobrak/2 1.45!)";

TEST(TaglinesTest, TheFilesLines) {
  const std::string long_line(90, 'x');
  // CR LF, a lone LF and a lone CR all end a line, and the last line needs no end. Blanks around a
  // line are trimmed, blank lines are skipped, the control character is dropped, and the 90 x's
  // are cut to kMaxTagline.
  EXPECT_EQ(ParseTaglines("One\r\nTwo\n\n   \r\nThree\rFour  \t\n  Five\x07!\n" + long_line),
            (std::vector<std::string>{"One", "Two", "Three", "Four", "Five!",
                                      std::string(kMaxTagline, 'x')}));
  EXPECT_TRUE(ParseTaglines("").empty());
  std::string many;
  for (int i = 0; i < 4100; ++i) many += "t" + std::to_string(i) + "\n";
  EXPECT_EQ(ParseTaglines(many).size(), kMaxTaglines);
}

TEST(TaglinesTest, RandomIndexAndTheLineUnderTheText) {
  auto fixed = [](uint32_t v) { return [v] { return v; }; };
  EXPECT_EQ(RandomTaglineIndex(3, fixed(7)), 1u);
  EXPECT_EQ(RandomTaglineIndex(3, fixed(0)), 0u);
  EXPECT_EQ(RandomTaglineIndex(1, fixed(7)), 0u);
  struct Case {
    const char* text;
    const char* with;
  } cases[] = {
      {"Hi\n", "Hi\n... Wit\n"},
      {"Hi\n\n\n", "Hi\n... Wit\n"},
      {"Hi", "Hi\n... Wit\n"},
      {"", "... Wit\n"},
  };
  // Blank lines at the end of the text are removed before the tagline goes in, and a missing line
  // end is added, so "Hi" and "Hi\n\n\n" give the same result.
  for (const Case& c : cases) EXPECT_EQ(WithTagline(c.text, "Wit"), c.with) << c.text;
  // Blank lines at the end are passed over, but the last line with text must be the tagline, and
  // the three dots need the space after them.
  EXPECT_TRUE(EndsWithTagline("Hi\r\n... Wit\r\n\r\n"));
  EXPECT_FALSE(EndsWithTagline("... Wit\r\nHi\r\n"));
  EXPECT_FALSE(EndsWithTagline("...Wit\n"));
}

TEST(TaglinesTest, TheTaglineOfAMessageAndTheFile) {
  // Here lines may follow the tagline. The last match wins, without its dots and trailing blanks;
  // dots with nothing behind them count as no tagline.
  EXPECT_EQ(FindTagline({"Hi", "... First", "text", "... Last one  ", "--- Tavro"}), "Last one");
  EXPECT_EQ(FindTagline({"Hi", "...", "... ", "..No"}), "");
  EXPECT_EQ(FindTagline({}), "");
  std::string file;
  EXPECT_TRUE(AddTagline(&file, "Wit"));
  EXPECT_EQ(file, "Wit\r\n");
  EXPECT_FALSE(AddTagline(&file, "Wit"));
  // The comparison ignores blanks at the end of the file's line, and a last line without a line
  // end still counts as present.
  file = "Old\nWit  ";
  EXPECT_FALSE(AddTagline(&file, "Wit"));
  file = "Old";
  // An unfinished last line is closed with CR LF first, or the new tagline would be joined to
  // "Old".
  EXPECT_TRUE(AddTagline(&file, "New"));
  EXPECT_EQ(file, "Old\r\nNew\r\n");
  Options o;
  EXPECT_EQ(TaglinesPath(o), "taglines.txt");
  o.taglinesFile = "tags/mine.txt";
  EXPECT_EQ(TaglinesPath(o), "tags/mine.txt");
}

class TaglinePickerTest : public WritingTest {
 protected:
  void SetUp() override {
    WritingTest::SetUp();
    saved_ = TestSession().options;
    TestSession().options.taglines = true;
    WriteFile("taglines.txt", "First wit\r\nSecond wit\r\nThird wit\r\n");
    OpenAreaPacket(kAreas, {TestMsg{}});
    // The random source gives 1, then 2, then 0, ...
    static uint32_t next;
    // The raw values are 1, 2, 3 and so on; over three taglines they become 1, 2, 0. The static
    // outlives a test, so it has to be set again here.
    next = 1;
    TestSession().taglineRandom = [] { return next++; };
  }
  void TearDown() override {
    TestSession().taglineRandom = nullptr;
    TestSession().options = saved_;
    WritingTest::TearDown();
  }
  static std::vector<int> UpToTheEditor() { return {kKeyEnter, kKeyEnter, 's', kKeyEnter}; }
  // Counts waits for a key with the picker's title on row 3, not openings: a picker answered with
  // r and Enter would count twice.
  static int PickerWaits() {
    int n = 0;
    for (const WaitSnapshot& s : Snapshots())
      if (s.Text(3, 3, 13) == "\xDA\xC4 Tagline ") ++n;
    return n;
  }
  Options saved_;
};

TEST_F(TaglinePickerTest, EnterAddsTheTaglineUnderTheBarBeforeTheSignature) {
  struct Case {
    const char* name;
    std::vector<int> keys;  // in the picker
    const char* tagline;    // nullptr: none
  } cases[] = {
      {"the random one", {kKeyEnter}, "Second wit"},
      {"r picks another", {'r', kKeyEnter}, "Third wit"},
      {"moved by hand", {'R', kKeyHome, kKeyDown, kKeyEnter}, "Second wit"},
      {"Esc adds none", {kKeyEsc}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh directory lets the message of each case be named P.001 again.
    std::filesystem::remove_all("MSGS");
    std::filesystem::create_directory("MSGS");
    // The first pick gives the second tagline, every later one the third.
    static int picks;
    picks = 0;
    TestSession().taglineRandom = [] { return picks++ == 0 ? 1u : 2u; };
    // The picker's keys come right after the editor, and the y answers the save question that
    // follows the picker.
    RunKeys(WriteNewMessage, Keys({UpToTheEditor(), c.keys, {'y'}}));
    const std::string tag = c.tagline ? std::string("... ") + c.tagline + "\r\n" : "";
    EXPECT_EQ(ReadFile("MSGS/P.001"), "Line one\r\nLine two\r\n" + tag + "\r\n" + kSignature + "\r\n");
    // The last snapshot belongs to the y and those before it to the picker's keys, so the picker's
    // first wait is found from the end: with r and Enter it is the third from last.
    ASSERT_GE(Snapshots().size(), 1u);
    // The picker: its window, the random tagline under the bar, the keys on the frame.
    const WaitSnapshot& first = Snapshots()[Snapshots().size() - c.keys.size() - 1];
    EXPECT_EQ(first.Text(3, 3, 13), "\xDA\xC4 Tagline ");
    EXPECT_EQ(Trimmed(first, 5, 4, 77), " Second wit");
    // Attr takes the column first while Text takes the row first. Row 5 holds the second tagline,
    // under the bar; row 4 above it holds the first, in the normal colour.
    EXPECT_EQ(first.Attr(4, 5), 0x10 + kSelectionBars);
    EXPECT_EQ(first.Attr(4, 4), 0x10 + kWindowHightexts);
    EXPECT_NE(first.Text(23, 3, 78).find(" Enter: add it  R: another one  Esc: none "), std::string::npos);
  }
}

TEST_F(TaglinePickerTest, OpensOncePerMessage) {
  // E at the save question runs the editor again; the tagline is in the text already.
  RunKeys(WriteNewMessage, Keys({UpToTheEditor(), {kKeyEnter, 'e', 'y'}}));
  EXPECT_EQ(PickerWaits(), 1);
  // The editor adds its two lines again below the tagline, so the text no longer ends with one,
  // and still no second picker opens.
  EXPECT_EQ(ReadFile("MSGS/P.001"), "Line one\r\nLine two\r\n... Second wit\r\nLine one\r\nLine two\r\n\r\n" +
                                        kSignature + "\r\n");
  // A draft edited again that ends with its tagline gets no second picker either.
  WriteFile("MSGS/P.002", "Text\r\n... Mine\r\n");
  // This editor leaves the file alone, so the draft still ends with its tagline when the picker
  // would be due.
  WriteEditor("exit 0\n");
  static Edit edit;
  RunKeys([](ReaderSession& s) { edit = EditAndConfirm(s, "MSGS/P.002"); }, {'y'});
  EXPECT_EQ(edit, Edit::kSaved);
  EXPECT_EQ(PickerWaits(), 0);
  // Off, nothing is offered.
  TestSession().options.taglines = false;
  // This draft has no tagline, so only the switched-off option keeps the picker away.
  WriteFile("MSGS/P.003", "Text\r\n");
  RunKeys([](ReaderSession& s) { edit = EditAndConfirm(s, "MSGS/P.003"); }, {'y'});
  EXPECT_EQ(PickerWaits(), 0);
  EXPECT_EQ(ReadFile("MSGS/P.003"), "Text\r\n");
}

TEST_F(TaglinePickerTest, AMissingFileIsToldAndTheQuestionFollows) {
  std::remove("taglines.txt");
  HeadlessOnWait(RecordSnapshot);
  // No key is meant for a picker here: the y must reach the save question.
  RunKeys(WriteNewMessage, Keys({UpToTheEditor(), {'y'}}));
  HeadlessOnWait(nullptr);
  EXPECT_NE(ShotWith("No taglines in taglines.txt."), nullptr);
  EXPECT_EQ(PickerWaits(), 0);
  EXPECT_EQ(ReadFile("MSGS/P.001"), "Line one\r\nLine two\r\n\r\n" + kSignature + "\r\n");
}

// Alt-G: the last "... " line of the message on screen goes into the file, once.
TEST_F(TaglinePickerTest, AltGSavesTheMessagesTagline) {
  TestMsg m;
  m.lines = {"Hi", "... Not this one", "text", "... Carpe diem  ", "--- Tavro"};
  TestMsg plain;
  plain.lines = {"Hi"};
  OpenAreaPacket(kAreas, {m, plain});
  TestSession().options.taglinesFile = "mine.txt";
  // The file has no final line end, so saving must add one before the new tagline.
  WriteFile("mine.txt", "Old wit");
  HeadlessOnWait(RecordSnapshot);
  RunKeys(SaveTagline, {});
  EXPECT_NE(ShotWith("Tagline saved to mine.txt."), nullptr);
  EXPECT_EQ(ReadFile("mine.txt"), "Old wit\r\nCarpe diem\r\n");
  // The same message again: the tagline is found in the file, which stays as it was.
  RunKeys(SaveTagline, {});
  EXPECT_NE(ShotWith("The tagline is in mine.txt already."), nullptr);
  EXPECT_EQ(ReadFile("mine.txt"), "Old wit\r\nCarpe diem\r\n");
  Show(2);
  RunKeys(SaveTagline, {});
  EXPECT_NE(ShotWith("No tagline in this message."), nullptr);
  HeadlessOnWait(nullptr);
}

}  // namespace
