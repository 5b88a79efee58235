// Opening a packet after a stop cut writing short: each draft (a message not yet confirmed)
// and each text file that no message names is offered before the reader goes on, and only
// what the user chooses is recorded. Also: a fatal stop keeps the reading position.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/writing_fixture.h"
#include "frame/reader.h"
#include "frame/reader_fixture.h"
#include "packet/operations.h"
#include "platform/headless.h"
#include "scoped_env.h"
#include "session_fixture.h"
#include "tui/window.h"

namespace {

const std::string kSignature = "\r\n(Using Nobrak/2 1.45!)\r\n";

class UnfinishedWritingTest : public ReaderRunTest {
 protected:
  void SetUp() override {
    ReaderRunTest::SetUp();
    ::mkdir("MSGS", 0755);
    TestSession().config.editorCommand = "./ed.sh";
    WriteFile("ed.sh", "#!/bin/sh\necho more >> \"$1\"\n");
    ::chmod("ed.sh", 0755);
    TestMsg second;
    second.number = 2;
    WriteFile("P.td", PacketWithAreas({{"GENERAL", ""}}, {TestMsg(), second}));
  }
  void TearDown() override {
    WindowStackReset();
    ReaderRunTest::TearDown();
  }
  static void WriteDraft(int n, const std::string& text, const char* subject = "s") {
    char kind[8];
    std::snprintf(kind, sizeof kind, "MSG%03d", n);
    WriteFile(MessageTextPath("P", n), text);
    WriteFile(MessageTextPath("P", n) + ".draft",
              OperationBytes(kind, "GENERAL", 0, subject, "All"));
  }
  // The first screen a key wait showed with the text, or nullptr.
  static const WaitSnapshot* ShotWith(const std::string& text) {
    for (const WaitSnapshot& s : Snapshots())
      for (const std::string& row : s.rows)
        if (row.find(text) != std::string::npos) return &s;
    return nullptr;
  }
  static std::vector<std::string> MessageFiles() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator("MSGS"))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  ScopedEnv comspec_{"COMSPEC", "/bin/sh"};
};

TEST_F(UnfinishedWritingTest, ADraftIsShownWithItsOperationAndFirstLines) {
  WriteDraft(1, "Draft line\r\nsecond\tline\r\n");
  RunReaderWith({'d', 'y', 'q'});
  const WaitSnapshot* s = ShotWith("(r/e/d)?");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Text(5, 3, 12), "\xDA\xC4 Draft \xC4");
  const char* rows[] = {"",
                        " A message that was not recorded (MSGS/P.001):",
                        " Area: GENERAL",
                        " To: All",
                        " Subject: s",
                        "",
                        "  Draft line",
                        "  second line",
                        "",
                        " Text the editor had not saved may be in its own recovery file.",
                        " Record it, edit it again or delete it (r/e/d)?"};
  for (int i = 0; i < 11; ++i) {
    std::string row = s->Text(6 + i, 4, 77);
    row.erase(row.find_last_not_of(' ') + 1);
    EXPECT_EQ(row, rows[i]) << i;
  }
  EXPECT_EQ(s->Attr(11, 8), TestSession().Color(kWindowHightexts));  // the area
  EXPECT_EQ(s->Attr(5, 12), TestSession().Color(kWindowTexts));
  EXPECT_EQ(s->Attr(3, 5), TestSession().Color(kWindowFrames));
  // The clock runs on row 1 while the window waits.
  EXPECT_EQ(s->Text(1, 3, 7), "00:00");
  EXPECT_EQ(s->Attr(3, 1), TestSession().Color(kUpperStatusBar));
}

// A reply's subject may be 70 characters long, more than its row holds: it goes on in the
// next row, one line of the text less is shown, and every other row keeps its place (it
// used to wrap at the frame and push the window's first row out).
TEST_F(UnfinishedWritingTest, ALongSubjectTakesTwoRowsOfTheDraftWindow) {
  const std::string subject = "Re: " + std::string(59, 'x') + "1234567";
  WriteDraft(1, "l1\r\nl2\r\nl3\r\nl4\r\nl5\r\n", subject.c_str());
  RunReaderWith({'d', 'y', 'q'});
  const WaitSnapshot* s = ShotWith("(r/e/d)?");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Text(5, 3, 12), "\xDA\xC4 Draft \xC4");
  const std::string rows[] = {"",
                              " A message that was not recorded (MSGS/P.001):",
                              " Area: GENERAL",
                              " To: All",
                              " Subject: " + subject.substr(0, 63),
                              "          1234567",
                              "",
                              "  l1",
                              "  l2",
                              "  l3",
                              "  l4",
                              "",
                              " Text the editor had not saved may be in its own recovery file.",
                              " Record it, edit it again or delete it (r/e/d)?"};
  for (int i = 0; i < 14; ++i) {
    std::string row = s->Text(6 + i, 4, 77);
    row.erase(row.find_last_not_of(' ') + 1);
    EXPECT_EQ(row, rows[i]) << i;
  }
  EXPECT_EQ(s->Attr(14, 11), TestSession().Color(kWindowHightexts));  // the subject's second row
}

// A packet's name may be long (up to 83 characters): the windows' first row keeps to its row
// with the end of the file name, its text number, and every other row keeps its place.
TEST_F(UnfinishedWritingTest, ALongPacketNameKeepsTheFirstRowOnItsRow) {
  const std::string packet = "a-packet-with-a-very-long-name-that-no-bbs-would-give";
  TestSession().app.packetName = packet.c_str();
  std::rename("P.td", (packet + ".td").c_str());
  WriteFile(MessageTextPath(packet.c_str(), 1), "Draft line\r\n");
  WriteFile(MessageTextPath(packet.c_str(), 1) + ".draft",
            OperationBytes("MSG001", "GENERAL", 0, "s", "All"));
  WriteFile(MessageTextPath(packet.c_str(), 2), "Orphan line\r\n");
  RunReaderWith({'d', 'y', 'd', 'y', 'q'});
  struct Case {
    const char* title;
    std::string first;
  } cases[] = {
      {"\xDA\xC4 Draft ", " A message that was not recorded (...ng-name-that-no-bbs-would-give.001):"},
      {"\xDA\xC4 Text file ", " A text that no message names (...-long-name-that-no-bbs-would-give.002):"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const WaitSnapshot* s = nullptr;
    const int end = 2 + static_cast<int>(std::strlen(c.title));
    for (const WaitSnapshot& w : Snapshots())
      if (!s && w.Text(5, 3, end) == c.title && w.Text(5, end + 1, end + 1) == "\xC4") s = &w;
    ASSERT_NE(s, nullptr);
    std::string row = s->Text(6, 4, 77), first = s->Text(7, 4, 77);
    row.erase(row.find_last_not_of(' ') + 1);
    first.erase(first.find_last_not_of(' ') + 1);
    EXPECT_EQ(row, "");
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(s->Text(7, 78, 78), "\xB3");
  }
}

TEST_F(UnfinishedWritingTest, EachAnswerToADraft) {
  struct Case {
    const char* name;
    std::string text;               // the draft's text
    std::vector<int> keys;          // typed at the question (and after)
    std::vector<std::string> left;  // MSGS afterwards
    std::string finished;           // MSGS/P.001 afterwards when recorded
  } cases[] = {
      {"record", "Draft line\n", {'x', 'r'}, {"P.001", "P.nob"}, "Draft line\r\n" + kSignature},
      {"later: kept for the next start", "Draft line\n", {kKeyEsc}, {"P.001", "P.001.draft"}, ""},
      {"record one finished before the stop", "Draft line\r\n" + kSignature, {'R'},
       {"P.001", "P.nob"}, "Draft line\r\n" + kSignature},
      {"edit again and save", "Draft line\n", {'e', 'y'}, {"P.001", "P.nob"},
       "Draft line\r\nmore\r\n" + kSignature},
      {"edit again and give up", "Draft line\n", {'e', 'n'}, {}, ""},
      {"delete", "Draft line\n", {'D', 'Y'}, {}, ""},
      {"delete declined, then record", "Draft line\n", {'d', kKeyEnter, 'r'}, {"P.001", "P.nob"},
       "Draft line\r\n" + kSignature},
      {"record one whose text is empty", "\r\n", {'r'}, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all("MSGS");
    ::mkdir("MSGS", 0755);
    WriteDraft(1, c.text);
    KeyScript().assign(c.keys.begin(), c.keys.end());
    KeyScript().push_back('q');
    Snapshots().clear();
    SetIdleHook(TypeScriptedKey);
    RunReader(TestSession());
    SetIdleHook(nullptr);
    EXPECT_TRUE(KeyScript().empty());
    EXPECT_EQ(MessageFiles(), c.left);
    if (!c.finished.empty()) {
      EXPECT_EQ(ReadFile("MSGS/P.001"), c.finished);
      EXPECT_EQ(ReadFile("MSGS/P.nob"), OperationBytes("MSG001", "GENERAL", 0, "s", "All"));
    }
  }
}

// A draft whose area holds control bytes (an escape sequence) shows them as glyphs with the
// reason, and R has the area chosen again: none of them reaches the operations file.
TEST_F(UnfinishedWritingTest, ADraftWhoseAreaHoldsControlBytesHasItChosenAgain) {
  WriteFile("MSGS/P.001", "Draft line\r\n");
  WriteFile("MSGS/P.001.draft", OperationBytes("MSG001", "AREA.001.THEY\x1b[2J", 0, "s", "All"));
  // The picker's first row types the name.
  RunReaderWith({'r', kKeyEnter, 'G', 'E', 'N', 'E', 'R', 'A', 'L', kKeyEnter, 'q'});
  const WaitSnapshot* s = ShotWith("(r/e/d)?");
  ASSERT_NE(s, nullptr);
  std::string row = s->Text(8, 4, 77);
  row.erase(row.find_last_not_of(' ') + 1);
  EXPECT_EQ(row, " Area: AREA.001.THEY\x1b[2J  (not valid: chosen again)");
  EXPECT_NE(ShotWith("Area for message"), nullptr);
  EXPECT_EQ(ReadFile("MSGS/P.nob"), OperationBytes("MSG001", "GENERAL", 0, "s", "All"));
  EXPECT_FALSE(Exists("MSGS/P.001.draft"));
}

// A recorded message whose area holds control bytes is offered as a draft with the area to
// choose again; the other operations stay as they were.
TEST_F(UnfinishedWritingTest, AnOperationWhoseAreaHoldsControlBytesIsOfferedAsADraft) {
  WriteFile("MSGS/P.001", "Draft line\r\n");
  WriteFile("MSGS/P.002", "Fine\r\n");
  const std::string join = OperationBytes("Join", "CHAT", 0, "", "");
  const std::string fine = OperationBytes("MSG002", "GENERAL", 0, "t", "All");
  WriteFile("MSGS/P.nob", join + OperationBytes("MSG001", "BAD\x1b[2J", 0, "s", "All") + fine);
  RunReaderWith({'r', kKeyEnter, 'G', 'E', 'N', 'E', 'R', 'A', 'L', kKeyEnter, 'q'});
  EXPECT_NE(ShotWith(" Area: BAD\x1b[2J  (not valid: chosen again)"), nullptr);
  EXPECT_EQ(ReadFile("MSGS/P.nob"), join + fine + OperationBytes("MSG001", "GENERAL", 0, "s", "All"));
  EXPECT_FALSE(Exists("MSGS/P.001.draft"));
  // Given up at the area (Esc), the draft is kept for the next start: nothing is lost.
  std::remove("MSGS/P.002");
  WriteFile("MSGS/P.nob", OperationBytes("MSG001", "BAD\x07", 0, "s", "All"));
  RunReaderWith({'r', kKeyEsc, kKeyEsc, 'q'});
  EXPECT_FALSE(Exists("MSGS/P.nob"));
  EXPECT_TRUE(Exists("MSGS/P.001.draft"));
  EXPECT_TRUE(Exists("MSGS/P.001"));
}

// A draft whose text is gone is not recorded and not thrown away: R says so, the draft stays.
TEST_F(UnfinishedWritingTest, ADraftWithoutItsTextIsKeptAndSaidSo) {
  WriteFile("MSGS/P.001.draft", OperationBytes("MSG001", "GENERAL", 0, "s", "All"));
  // The notice shows while the program waits with no key typed.
  HeadlessOnWait(RecordSnapshot);
  RunReaderWith({'r', 'q'});
  HeadlessOnWait(nullptr);
  EXPECT_NE(ShotWith("The draft has no text: nothing recorded."), nullptr);
  EXPECT_TRUE(Exists("MSGS/P.001.draft"));
  EXPECT_FALSE(Exists("MSGS/P.nob"));
}

// An editor that cannot start for a draft's E costs nothing: the window comes back.
TEST_F(UnfinishedWritingTest, ADraftWhoseEditorCannotStartIsAskedAboutAgain) {
  WriteDraft(1, "Draft line\n");
  TestSession().config.editorCommand = "no-such-editor";
  RunReaderWith({'e', 'x', 'r', 'q'});
  EXPECT_NE(ShotWith(" Exit code 127 (command not found)"), nullptr);
  EXPECT_EQ(ReadFile("MSGS/P.001"), "Draft line\r\n" + kSignature);
  EXPECT_EQ(ReadFile("MSGS/P.nob"), OperationBytes("MSG001", "GENERAL", 0, "s", "All"));
}

// A stop after the operation was appended, before its draft went: recorded already, so
// nothing is asked and the draft is tidied away.
TEST_F(UnfinishedWritingTest, ADraftThatWasRecordedIsNotOfferedAgain) {
  WriteDraft(1, "Draft line\r\n" + kSignature);
  WriteFile("MSGS/P.nob", OperationBytes("MSG001", "GENERAL", 0, "s", "All"));
  RunReaderWith({'q'});
  EXPECT_EQ(ShotWith("(r/e/d)?"), nullptr);
  EXPECT_EQ(MessageFiles(), (std::vector<std::string>{"P.001", "P.nob"}));
}

TEST_F(UnfinishedWritingTest, ATextThatNoMessageNamesIsOfferedAsANewMessage) {
  WriteFile("MSGS/P.003", "orphan text\n");
  WriteFile("MSGS/P.nob", OperationBytes("Join", "GENERAL", 0, "", ""));
  RunReaderWith({'r', kKeyEnter, kKeyEnter, 's', 'x', kKeyEnter, 'q'});
  const WaitSnapshot* s = ShotWith("Record it as a new message, edit it or delete it (r/e/d)?");
  ASSERT_NE(s, nullptr);
  EXPECT_NE(ShotWith(" A text that no message names (MSGS/P.003):"), nullptr);
  EXPECT_NE(ShotWith("  orphan text"), nullptr);
  EXPECT_EQ(s->Text(1, 3, 7), "00:00");  // the clock runs
  EXPECT_EQ(ReadFile("MSGS/P.003"), "orphan text\r\n" + kSignature);
  EXPECT_EQ(ReadFile("MSGS/P.nob"), OperationBytes("Join", "GENERAL", 0, "", "") +
                                        OperationBytes("MSG003", "GENERAL", 0, "sx", "All"));

  // Deleted, or edited (which comes back to the question) and then deleted; Esc, or a delete
  // declined, keeps it for the next start.
  struct Case {
    std::vector<int> keys;
    bool kept;
  } cases[] = {
      {{'d', 'y', 'q'}, false},
      {{'e', 'd', 'y', 'q'}, false},
      {{kKeyEsc, 'q'}, true},
      {{'d', 'n', kKeyEsc, 'q'}, true},
  };
  for (const Case& c : cases) {
    WriteFile("MSGS/P.004", "another\n");
    KeyScript().assign(c.keys.begin(), c.keys.end());
    SetIdleHook(TypeScriptedKey);
    RunReader(TestSession());
    SetIdleHook(nullptr);
    EXPECT_TRUE(KeyScript().empty());
    EXPECT_EQ(Exists("MSGS/P.004"), c.kept);
    std::remove("MSGS/P.004");
  }
}

// An empty file that no message names (a stop before its draft was written) holds nothing
// to offer: it goes without a question.
TEST_F(UnfinishedWritingTest, AnEmptyTextThatNoMessageNamesGoesUnasked) {
  WriteFile("MSGS/P.002", "");
  RunReaderWith({'q'});
  EXPECT_EQ(ShotWith("(r/e/d)?"), nullptr);
  EXPECT_TRUE(MessageFiles().empty());
}

// Keys typed before the window showed (a burst, a paste) choose nothing.
TEST_F(UnfinishedWritingTest, KeysTypedAheadDoNotAnswerTheOffer) {
  WriteDraft(1, "Draft line\n");
  HeadlessDiscardsTypeAhead(true);
  HeadlessPushKeys({'d', 'e'});
  RunReaderWith({'r', 'q'});
  EXPECT_EQ(ReadFile("MSGS/P.001"), "Draft line\r\n" + kSignature);
  EXPECT_EQ(ReadFile("MSGS/P.nob"), OperationBytes("MSG001", "GENERAL", 0, "s", "All"));
}

using FatalStopTest = UnfinishedWritingTest;

// A file error that ends the program still saves the sitting's reading position.
TEST_F(FatalStopTest, KeepsTheReadingPosition) {
  std::filesystem::remove_all("MSGS");
  EXPECT_EXIT(RunReaderWith({kKeyRight, 'e', kKeyEnter, kKeyEnter, 's', kKeyEnter}),
              ::testing::ExitedWithCode(1), "FATAL: MSGS/P.001 create error");
  EXPECT_EQ(SavedState().lastRead, 2);
}

}  // namespace
