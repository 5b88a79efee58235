// The editor's own conventions: how it ended (a failing or killed editor is asked about with
// No as the default), the LF line ends of its file, and the leftovers it makes beside the
// text, which go with the text and keep its number from being given again.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/drafts.h"
#include "commands/editor_status.h"
#include "commands/new_message.h"
#include "commands/writing_fixture.h"
#include "config/colors.h"
#include "packet/drafts.h"
#include "packet/editor_leftovers.h"
#include "packet/reply_packet.h"
#include "platform/headless.h"

namespace {

const std::vector<TestArea> kAreas = {{"GENERAL", ""}};
const std::string kSignature = "(Using Nobrak/2 1.45!)";

std::vector<std::string> MessageFiles() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator("MSGS"))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The keys of E up to the editor: the current area, the receiver All, the subject s.
std::vector<int> UpToTheEditor() { return {kKeyEnter, kKeyEnter, 's', kKeyEnter}; }

class EditorConventionsTest : public WritingTest {
 protected:
  void SetUp() override {
    WritingTest::SetUp();
    OpenAreaPacket(kAreas, {TestMsg{}});
  }
  static void FreshMessageDir() {
    std::filesystem::remove_all("MSGS");
    std::filesystem::create_directory("MSGS");
    std::filesystem::remove("runs.log");
  }
};

TEST(EditorStatusQuestionTest, TellsTheStatusOrTheSignal) {
  struct Case {
    int status;
    const char* text;
  } cases[] = {
      {0, ""},
      {1, " The editor ended with status 1: save the message anyway (y/N/edit)? "},
      {2, " The editor ended with status 2: save the message anyway (y/N/edit)? "},
      {128, " The editor ended with status 128: save the message anyway (y/N/edit)? "},
      {129, " The editor was ended by signal 1: save the message anyway (y/N/edit)? "},
      {137, " The editor was ended by signal 9: save the message anyway (y/N/edit)? "},
      {192, " The editor was ended by signal 64: save the message anyway (y/N/edit)? "},
      {255, " The editor ended with status 255: save the message anyway (y/N/edit)? "},
  };
  for (const Case& c : cases) EXPECT_EQ(EditorStatusQuestion(c.status), c.text) << c.status;
}

// vim's :cq ends with status 1, a killed editor by its signal: the question says so, No is
// its default, and Esc keeps the draft for the next start.
TEST_F(EditorConventionsTest, AnEditorThatFailsOrIsKilledIsAskedAboutWithNoAsTheDefault) {
  struct Case {
    const char* name;
    const char* ends;  // how the editor script ends
    std::vector<int> answers;
    const char* question;
    enum { kSaved, kGone, kDraft } outcome;
    int runs;
  } cases[] = {
      {"exit 1, y", "exit 1", {'y'}, "ended with status 1:", Case::kSaved, 1},
      {"exit 1, Y", "exit 1", {'Y'}, "ended with status 1:", Case::kSaved, 1},
      {"exit 1, Enter", "exit 1", {kKeyEnter}, "ended with status 1:", Case::kGone, 1},
      {"exit 1, n", "exit 1", {'n'}, "ended with status 1:", Case::kGone, 1},
      {"exit 1, other keys ignored, N", "exit 1", {'x', kKeyF1, 'N'}, "ended with status 1:",
       Case::kGone, 1},
      {"exit 1, Esc", "exit 1", {kKeyEsc}, "ended with status 1:", Case::kDraft, 1},
      {"exit 1, e then y", "exit 1", {'e', 'y'}, "ended with status 1:", Case::kSaved, 2},
      {"exit 3, E then n", "exit 3", {'E', 'n'}, "ended with status 3:", Case::kGone, 2},
      {"killed, y", "kill -9 $$", {'y'}, "was ended by signal 9:", Case::kSaved, 1},
      {"killed, Enter", "kill -9 $$", {kKeyEnter}, "was ended by signal 9:", Case::kGone, 1},
      {"killed, Esc", "kill -TERM $$", {kKeyEsc}, "was ended by signal 15:", Case::kDraft, 1},
  };
  // The notice shows while the program waits with no key typed.
  HeadlessOnWait(RecordSnapshot);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshMessageDir();
    WriteEditor(std::string("echo run >> \"$1\"; echo ran >> runs.log; ") + c.ends + "\n");
    RunKeys(WriteNewMessage, Keys({UpToTheEditor(), c.answers}));
    EXPECT_EQ(ReadFile("runs.log").size(), 4u * c.runs);
    const std::string question = std::string(" The editor ") + c.question +
                                 " save the message anyway (y/N/edit)?";
    const WaitSnapshot* s = ShotWith(question);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(ShotWith("Save the message (Y/n/edit)?"), nullptr);
    // Its own window, wider than the ordinary question's, with the text on its second row.
    EXPECT_EQ(Trimmed(*s, 13, 4, 77), question);
    EXPECT_EQ(s->Text(11, 3, 3), "\xDA");
    EXPECT_EQ(s->Text(15, 78, 78), "\xD9");
    EXPECT_EQ(s->Attr(5, 13), 0x10 + kWindowTexts);
    EXPECT_EQ(s->Attr(3, 11), 0x10 + kWindowFrames);
    std::string text;
    for (int i = 0; i < c.runs; ++i) text += "run\r\n";
    switch (c.outcome) {
      case Case::kSaved:
        EXPECT_EQ(ReadFile("MSGS/P.001"), text + "\r\n" + kSignature + "\r\n");
        EXPECT_EQ(Nob(), OperationBytes("MSG001", "GENERAL", 0, "s", "All"));
        EXPECT_EQ(MessageFiles(), (std::vector<std::string>{"P.001", "P.nob"}));
        break;
      case Case::kGone:
        EXPECT_TRUE(MessageFiles().empty());
        break;
      case Case::kDraft:
        // Left as the editor left it, with its draft, to be offered at the next start.
        EXPECT_EQ(ReadFile("MSGS/P.001"), text);
        EXPECT_EQ(ReadFile("MSGS/P.001.draft"), OperationBytes("MSG001", "GENERAL", 0, "s", "All"));
        EXPECT_EQ(MessageFiles(), (std::vector<std::string>{"P.001", "P.001.draft"}));
        EXPECT_NE(ShotWith("Kept as a draft for the next start."), nullptr);
        EXPECT_EQ(FindUnfinishedWriting("P").drafts, std::vector<int>{1});
        break;
    }
  }
  HeadlessOnWait(nullptr);
}

// A status of 0 after a failing first run asks the ordinary question again.
TEST_F(EditorConventionsTest, TheOrdinaryQuestionComesBackWhenTheEditorSucceedsAfterE) {
  WriteEditor("echo run >> \"$1\"; [ -e failed ] && exit 0; touch failed; exit 1\n");
  RunKeys(WriteNewMessage, Keys({UpToTheEditor(), {'e', kKeyEnter}}));
  EXPECT_NE(ShotWith("ended with status 1:"), nullptr);
  EXPECT_EQ(&Snapshots().back(), ShotWith("Save the message (Y/n/edit)?"));
  EXPECT_EQ(ReadFile("MSGS/P.001"), "run\r\nrun\r\n\r\n" + kSignature + "\r\n");
}

// The editor gets LF line ends; what it leaves with CR LF, LF or a mix reads the same.
TEST_F(EditorConventionsTest, LineEndsRoundTripWhateverTheEditorLeaves) {
  struct Case {
    const char* name;
    const char* writes;  // printf format of what the editor writes over the file
    std::string stored;
  } cases[] = {
      {"CR LF", "one\\r\\ntwo\\r\\n", "one\r\ntwo\r\n"},
      {"LF", "one\\ntwo\\n", "one\r\ntwo\r\n"},
      {"mixed", "one\\r\\ntwo\\n", "one\r\ntwo\r\n"},
      {"no last line end", "one\\ntwo", "one\r\ntwo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshMessageDir();
    // The reply's quoted file as the editor sees it, then the editor's own text.
    WriteFile("MSGS/P.001", "> quoted\r\n\r\n");
    WriteEditor(std::string("cp \"$1\" given.txt; printf '") + c.writes + "' > \"$1\"\n");
    static Edit edit;
    RunKeys([](ReaderSession& s) { edit = EditAndConfirm(s, "MSGS/P.001"); }, {'y'});
    EXPECT_EQ(edit, Edit::kSaved);
    EXPECT_EQ(ReadFile("given.txt"), "> quoted\n\n");
    EXPECT_EQ(ReadFile("MSGS/P.001"), c.stored);
    FinishMessageText(TestSession(), "MSGS/P.001");
    EXPECT_EQ(ReadFile("MSGS/P.001"), "one\r\ntwo\r\n\r\n" + kSignature + "\r\n");
  }
}

// The script makes every kind of leftover beside the file it is given.
const char kLeftoverEditor[] =
    "d=$(dirname \"$1\"); n=$(basename \"$1\"); echo text >> \"$1\"\n"
    "for f in \"$n~\" \".$n.swp\" \".$n.swo\" \".$n.swn\" \"#$n#\" \"$n.bak\"; do\n"
    "  echo left > \"$d/$f\"; done\n"
    "ln -s user@host.4711 \"$d/.#$n\"\n";

TEST_F(EditorConventionsTest, LeftoversGoWithTheTextWhenItIsPackedOrDeleted) {
  struct Case {
    const char* name;
    std::vector<int> answer;
  } cases[] = {{"saved, then packed", {'y'}}, {"given up", {'n'}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshMessageDir();
    WriteEditor(kLeftoverEditor);
    RunKeys(WriteNewMessage, Keys({UpToTheEditor(), c.answer}));
    if (c.answer[0] == 'y') {
      // Recorded, the text keeps them until it is sent.
      EXPECT_EQ(ExistingEditorLeftovers("MSGS/P.001").size(), 7u);
      ASSERT_TRUE(BuildReplyPacket("P"));
      EXPECT_NE(ReadFile("P.tr").find("text\r\n"), std::string::npos);
    }
    EXPECT_TRUE(MessageFiles().empty()) << testing::PrintToString(MessageFiles());
    // The next message is number 1 again, and its editor finds nothing of the old one (in
    // the C locale no charset note stands beside it).
    ScopedEnv c_locale("LC_ALL", "C");
    WriteEditor("ls -a MSGS > seen.txt; echo new >> \"$1\"\n");
    RunKeys(WriteNewMessage, Keys({UpToTheEditor(), {'y'}}));
    EXPECT_EQ(ReadFile("seen.txt"), ".\n..\nP.001\nP.001.draft\n");
  }
}

// A number whose text is gone but whose leftovers are still there is not given again: the
// editor would offer them (vim's swap file: "recover?") for the new text.
TEST_F(EditorConventionsTest, ANumberWithLeftoversIsSkipped) {
  for (const std::string& name : EditorLeftoverNames("P.001")) {
    SCOPED_TRACE(name);
    FreshMessageDir();
    if (name.rfind(".#", 0) == 0)
      ASSERT_EQ(::symlink("user@host.1", ("MSGS/" + name).c_str()), 0);
    else
      WriteFile("MSGS/" + name, "left");
    EXPECT_EQ(NewTextNumber(TestSession()), 2);
  }
  FreshMessageDir();
  EXPECT_EQ(NewTextNumber(TestSession()), 1);
}

TEST_F(EditorConventionsTest, TheDraftWindowNamesTheLeftovers) {
  struct Case {
    std::vector<std::string> files;
    const char* row;
  } cases[] = {
      {{}, " Text the editor had not saved may be in its own recovery file."},
      {{".P.001.swp"}, " The editor left beside it: .P.001.swp"},
      {{"P.001~", "#P.001#"}, " The editor left beside it: P.001~, #P.001#"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    FreshMessageDir();
    WriteFile("MSGS/P.001", "Draft line\r\nsecond\r\n");
    WriteFile("MSGS/P.001.draft", OperationBytes("MSG001", "GENERAL", 0, "s", "All"));
    for (const std::string& f : c.files) WriteFile("MSGS/" + f, "left");
    RunKeys(OfferUnfinishedWriting, {kKeyEsc});
    const WaitSnapshot* s = ShotWith("(r/e/d)?");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Trimmed(*s, 15, 4, 77), c.row);
    EXPECT_EQ(Trimmed(*s, 16, 4, 77), " Record it, edit it again or delete it (r/e/d)?");
  }
}

}  // namespace
