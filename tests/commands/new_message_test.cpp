// The "Enter message" command on the headless screen with a scripted editor: its window and
// questions, the operations file and the text file it leaves, and the end of the text.
#include "commands/new_message.h"
#include "packet/message_text.h"
#include "session_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/drafts.h"
#include "commands/reply.h"
#include "commands/writing_fixture.h"
#include "config/colors.h"
#include "faults.h"
#include "platform/files.h"
#include "platform/headless.h"
#include "tui/text.h"

namespace {

const uint8_t kFrames = 0x10 + kWindowFrames, kTexts = 0x10 + kWindowTexts,
              kHigh = 0x10 + kWindowHightexts;
const std::string kSignature = "(Using Nobrak/2 1.45!)";

const std::vector<TestArea> kAreas = {
    {"GENERAL", ""},
    {"PRIVATE.MAIL", "Mail"},
    {"NETMAIL", "Netmail"},
    {"READONLY", "", "Read"},
};

TestMsg OnScreen() {
  TestMsg m;
  m.number = 7;
  m.lines = {"Hi all,", "", "--- Tavro", " * Origin: My BBS (fine point) (1:23/45)"};
  return m;
}

// The files of the message directory, by name.
std::vector<std::string> MessageFiles() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator("MSGS"))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Rows 11-16 of the message window's inside, right-trimmed, up to the last non-empty one.
std::vector<std::string> WindowRows(const WaitSnapshot& s) {
  std::vector<std::string> rows;
  for (int y = 11; y <= 16; ++y) {
    std::string t = s.Text(y, 4, 77);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    rows.push_back(t);
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

std::vector<std::string> ScreenNow() {
  std::vector<std::string> rows;
  for (int y = 1; y <= 25; ++y) rows.push_back(HeadlessText(y));
  return rows;
}

class NewMessageTest : public WritingTest {};
using NewMessageDeathTest = NewMessageTest;

TEST_F(NewMessageTest, SavedMessageIsRecordedWithItsTextAndTheScreenComesBack) {
  OpenAreaPacket(kAreas, {OnScreen()});
  const std::vector<std::string> before = ScreenNow();
  RunKeys(WriteNewMessage, Keys({{kKeyEnter, kKeyEnter}, Text("Hi there"), {kKeyEnter, 'y'}}));

  EXPECT_EQ(ReadFile("MSGS/P.001"), "Line one\r\nLine two\r\n\r\n" + kSignature + "\r\n");
  EXPECT_EQ(Nob(), OperationBytes("MSG001", "GENERAL", 0, "Hi there", "All"));
  EXPECT_EQ(MessageFiles(), (std::vector<std::string>{"P.001", "P.nob"}));  // no backup left
  EXPECT_EQ(ScreenNow(), before);

  const WaitSnapshot* s = ShotWith(" Subject: ");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Text(10, 3, 22), "\xda\xc4 Enter message \xc4\xc4\xc4");
  EXPECT_EQ(WindowRows(*s),
            (std::vector<std::string>{"", " Area name: GENERAL", " Receiver: All", " Subject:"}));
  EXPECT_EQ(s->Attr(3, 10), kFrames);
  EXPECT_EQ(s->Attr(5, 12), kTexts);
  EXPECT_EQ(s->Attr(16, 12), kHigh);  // the area name
  EXPECT_EQ(s->Attr(15, 13), kHigh);  // the receiver field

  const WaitSnapshot* q = ShotWith("Save the message");
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->Text(13, 25, 56), "\xb3 Save the message (Y/n/edit)? \xb3");
  EXPECT_EQ(q->Text(11, 25, 56), "\xda" + std::string(30, '\xc4') + "\xbf");
  EXPECT_EQ(q->Text(15, 25, 56), "\xc0" + std::string(30, '\xc4') + "\xd9");
  EXPECT_EQ(q->Attr(25, 11), kFrames);
  EXPECT_EQ(q->Attr(27, 13), kTexts);
  // The message screen is drawn again under the question.
  EXPECT_EQ(q->Row(2).rfind("GENERAL msg# 7", 0), 0u) << q->Row(2);
}

TEST_F(NewMessageTest, ReceiverStartsAsAllOutsideMailAreasAndTheAreaNotesAreShown) {
  OpenAreaPacket(kAreas, {OnScreen()});
  struct Case {
    const char* area;
    std::vector<std::string> rows;  // the window at the receiver's first key
  } cases[] = {
      {"GENERAL", {"", " Area name: GENERAL", " Receiver: All"}},
      {"private.mail", {"", " Area name: private.mail", " Receiver:"}},
      {"NETMAIL", {"", " Area name: NETMAIL", " Receiver:"}},
      {"READONLY",
       {"", " Area name: READONLY", " Warning: You are not a member of the area!",
        " Warning: You don't have write access in the area!", " Receiver: All"}},
      {"LOCAL.TEST", {"", " Area name: LOCAL.TEST", " (area not found)", " Receiver: All"}},
      // Not in the list, but netmail by its name.
      {"NetMail.Local", {"", " Area name: NetMail.Local", " (area not found)", " Receiver:"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area);
    // Esc at the receiver abandons the message before anything is written.
    RunKeys(WriteNewMessage, Keys({TypedArea(c.area), {kKeyEsc}}));
    const WaitSnapshot* s = ShotWith(" Receiver:");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(WindowRows(*s), c.rows);
    EXPECT_TRUE(MessageFiles().empty());
  }
}

TEST_F(NewMessageTest, EmptyReceiverIsAskedForAgainOnTheSameRow) {
  OpenAreaPacket(kAreas, {OnScreen()});
  // No address book: an empty receiver only asks again.
  RunKeys(WriteNewMessage, Keys({TypedArea("PRIVATE.MAIL"), {kKeyEnter, kKeyEnter},
                                 Text("bob smith"), {kKeyEnter}, Text("x"), {kKeyEnter, 'y'}}));
  int empty_rounds = 0;
  for (const WaitSnapshot& s : Snapshots()) {
    for (int y = 11; y <= 16; ++y) {
      if (s.Text(y, 4, 14) != " Receiver: ") continue;
      EXPECT_EQ(y, 13);
      empty_rounds += s.Text(y, 15, 77) == std::string(63, ' ');
    }
  }
  EXPECT_EQ(empty_rounds, 3);
  EXPECT_EQ(Nob(), OperationBytes("MSG001", "PRIVATE.MAIL", 0, "x", "Bob Smith"));
}

TEST_F(NewMessageTest, NetmailSubjectStartsWithTheDestinationAddress) {
  OpenAreaPacket(kAreas, {OnScreen()});
  const std::string book = "2:222/150           Olli Hamalainen\r\n";
  struct Case {
    const char* name;
    const char* area;
    std::vector<int> receiver_keys;
    std::vector<int> subject_keys;
    const char* subject_start;  // the field at its first key
    const char* receiver;
    const char* subject;
  } cases[] = {
      // The address of the origin line of the message on screen.
      {"origin line", "NETMAIL", Keys({Text("Sysop"), {kKeyEnter}}), Keys({{kKeyEnd}, Text(" hi")}),
       "1:23/45", "Sysop", "1:23/45 hi"},
      // The book supplies receiver and address.
      {"address book", "NETMAIL", {kKeyEnter, kKeyEnter}, Keys({{kKeyEnd}, Text(" hi")}),
       "2:222/150", "Olli Hamalainen", "2:222/150 hi"},
      // Outside netmail the book's address is not used.
      {"echomail", "GENERAL", {kKeyCtrlBackspace, kKeyEnter, kKeyEnter}, Text("hi"), "",
       "Olli Hamalainen", "hi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all("MSGS");
    std::filesystem::create_directory("MSGS");
    WriteFile("addrbook.net", book);
    RunKeys(WriteNewMessage, Keys({TypedArea(c.area), c.receiver_keys, c.subject_keys,
                                   {kKeyEnter, 'y'}}));
    const WaitSnapshot* s = ShotWith(" Subject: ");
    ASSERT_NE(s, nullptr);
    const std::vector<std::string> rows = WindowRows(*s);
    ASSERT_FALSE(rows.empty());
    std::string field = std::string(" Subject: ") + c.subject_start;
    while (field.back() == ' ') field.pop_back();  // the rows are right-trimmed
    EXPECT_EQ(rows.back(), field);
    const bool netmail = std::string(c.area) == "NETMAIL";
    EXPECT_EQ(std::count(rows.begin(), rows.end(), " Netmail-area, address needed."),
              netmail ? 1 : 0);
    EXPECT_EQ(Nob(), OperationBytes("MSG001", c.area, 0, c.subject, c.receiver));
  }
}

TEST_F(NewMessageTest, WithoutAnAreaListTheCurrentAreaIsOffered) {
  OpenPacket({OnScreen()});
  Show(1);
  struct Case {
    std::vector<int> answer;
    const char* area;  // nullptr: abandoned
  } cases[] = {
      {{'x', 'y'}, "GENERAL"},
      {{kKeyEnter}, "GENERAL"},
      {Keys({{'n'}, Text("OTHER.AREA"), {kKeyEnter}}), "OTHER.AREA"},
      {{kKeyEsc}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area ? c.area : "Esc");
    std::filesystem::remove_all("MSGS");
    std::filesystem::create_directory("MSGS");
    std::vector<int> keys = c.answer;
    if (c.area) keys = Keys({keys, {kKeyEnter, 's', kKeyEnter, 'y'}});
    RunKeys(WriteNewMessage, keys);
    ASSERT_FALSE(Snapshots().empty());
    EXPECT_EQ(Trimmed(Snapshots()[0], 12, 4, 77), " To current area (Y/n)?");
    if (!c.area) {
      EXPECT_TRUE(MessageFiles().empty());
      continue;
    }
    const WaitSnapshot* s = ShotWith(" Receiver:");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Trimmed(*s, 13, 4, 77), " (area not found)");
    EXPECT_EQ(Nob(), OperationBytes("MSG001", c.area, 0, "s", "All"));
  }
}

TEST_F(NewMessageTest, TextNumberIsOneAboveTheHighestDeletedOnesIncluded) {
  OpenAreaPacket(kAreas, {OnScreen()});
  struct Case {
    std::vector<const char*> kinds;  // already in the file
    const char* kind;
    const char* file;
  } cases[] = {
      {{}, "MSG001", "MSGS/P.001"},
      {{"MSG001", ";MSG002", "MSG003"}, "MSG004", "MSGS/P.004"},
      {{"Join", ";MSG012", "Resign"}, "MSG013", "MSGS/P.013"},
      {{"MSG099", "MSG007"}, "MSG100", "MSGS/P.100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    std::filesystem::remove_all("MSGS");
    std::filesystem::create_directory("MSGS");
    for (const char* k : c.kinds) {
      Operation op{};
      op.kind = k;
      op.area = "GENERAL";
      ASSERT_TRUE(AppendOperationRecord("P", op));
    }
    const std::string old = Nob();
    RunKeys(WriteNewMessage, {kKeyEnter, kKeyEnter, 's', kKeyEnter, 'y'});
    EXPECT_EQ(Nob(), old + OperationBytes(c.kind, "GENERAL", 0, "s", "All"));
    EXPECT_TRUE(Exists(c.file));
  }
}

TEST_F(NewMessageTest, AThousandthMessageIsRefusedBeforeAnythingIsAsked) {
  OpenAreaPacket(kAreas, {OnScreen()});
  Operation op{};
  op.kind = ";MSG999";
  ASSERT_TRUE(AppendOperationRecord("P", op));
  const std::string old = Nob();
  HeadlessOnWait(RecordSnapshot);
  for (void (*command)(ReaderSession&) : {WriteNewMessage, WriteReply}) {
    RunKeys(command, {});
    const WaitSnapshot* s = ShotWith("Message limit of 999 reached.");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(ShotWith("Area for message"), nullptr);
    EXPECT_EQ(Nob(), old);
    EXPECT_EQ(MessageFiles(), std::vector<std::string>{"P.nob"});
  }
  HeadlessOnWait(nullptr);
}

TEST_F(NewMessageTest, FinishedTextEndsWithOneLineEndAndTheSignature) {
  struct Case {
    const char* text;  // as the editor left it
    const char* packet_signature;
    const char* default_signature;
    const char* finished;
  } cases[] = {
      {"text\n\n\n\n", "", "(Using ~!)", "text\r\n\r\n(Using Nobrak/2 1.45!)\r\n"},
      {"", "", "(Using ~!)", "\r\n(Using Nobrak/2 1.45!)\r\n"},
      {"a\r\n\r\nb\r\n\r\n", "", "(Using ~!)", "a\r\n\r\nb\r\n\r\n(Using Nobrak/2 1.45!)\r\n"},
      {"no line end", "", "", "no line end\r\n"},
      {"\n\n", "", "", ""},
      {"x\n", "~", "(Using ~!)", "x\r\n\r\nNobrak/2 1.45\r\n"},  // the packet's own comes first
      {"x\n", "", "~ and ~", "x\r\n\r\nNobrak/2 1.45 and ~\r\n"},
      // A lone CR ends a line as well: an editor set to CR line ends gives lines, not one.
      {"one\rtwo\r\rthree\r", "", "", "one\r\ntwo\r\n\r\nthree\r\n"},
      {"a\r\n\rb\n\r", "", "", "a\r\n\r\nb\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    WriteFile("MSGS/P.001", c.text);
    TestSession().store.signature = c.packet_signature;
    TestSession().config.defaultSignature = c.default_signature;
    FinishMessageText(TestSession(), "MSGS/P.001");
    EXPECT_EQ(ReadFile("MSGS/P.001"), c.finished);
  }
}

TEST_F(NewMessageTest, SaveQuestionKeys) {
  OpenAreaPacket(kAreas, {OnScreen()});
  // Each run of the editor adds a line and notes that it ran.
  WriteEditor("echo run >> \"$1\"; echo ran >> runs.log\n");
  struct Case {
    std::vector<int> answers;
    bool saved;
    int runs;
  } cases[] = {
      {{'y'}, true, 1},         {{kKeyEnter}, true, 1}, {{'x', kKeyF1, 'n'}, false, 1},
      {{kKeyEsc}, false, 1},    {{'e', 'Y'}, true, 2},  {{'E', 'e', 'N'}, false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.answers));
    std::filesystem::remove_all("MSGS");
    std::filesystem::create_directory("MSGS");
    std::filesystem::remove("runs.log");
    RunKeys(WriteNewMessage, Keys({{kKeyEnter, kKeyEnter, 's', kKeyEnter}, c.answers}));
    EXPECT_EQ(ReadFile("runs.log").size(), 4u * c.runs);
    if (c.saved) {
      std::string text;
      for (int i = 0; i < c.runs; ++i) text += "run\r\n";
      EXPECT_EQ(ReadFile("MSGS/P.001"), text + "\r\n" + kSignature + "\r\n");
      EXPECT_EQ(Nob(), OperationBytes("MSG001", "GENERAL", 0, "s", "All"));
    } else {
      EXPECT_TRUE(MessageFiles().empty());
    }
  }
}

// An editor that leaves no text (its file removed, emptied, or only blank lines) has written
// nothing: the user is told, nothing is recorded, and the program goes on in its directory.
TEST_F(NewMessageTest, EditorThatLeavesNoTextRecordsNothingAndSaysSo) {
  const char* editors[] = {
      "cd /tmp && : > /dev/null\n",  // goes elsewhere and leaves the new file empty
      "rm -f \"$1\"\n",
      ": > \"$1\"\n",
      "printf '\\n\\r\\n  \\n' > \"$1\"\n",
  };
  OpenAreaPacket(kAreas, {OnScreen()});
  // The notice shows while the program waits with no key typed.
  HeadlessOnWait(RecordSnapshot);
  const std::string dir = CurrentDirectory();
  for (const char* editor : editors) {
    SCOPED_TRACE(editor);
    WriteEditor(editor);
    RunKeys(WriteNewMessage, {kKeyEnter, kKeyEnter, 's', kKeyEnter});
    EXPECT_EQ(CurrentDirectory(), dir);
    EXPECT_NE(ShotWith("Nothing written: the message is not recorded."), nullptr);
    EXPECT_EQ(ShotWith("Save the message"), nullptr);
    EXPECT_TRUE(MessageFiles().empty());
    EXPECT_EQ(HeadlessText(2).rfind("GENERAL msg# 7", 0), 0u);
  }
  // A reply whose quote the editor deleted with its file is no reply either.
  WriteEditor("rm -f \"$1\"\n");
  RunKeys(WriteReply, {kKeyEnter, kKeyEnter, kKeyEnter});
  EXPECT_NE(ShotWith("Nothing written: the message is not recorded."), nullptr);
  EXPECT_TRUE(MessageFiles().empty());
  HeadlessOnWait(nullptr);
}

// A burst typed ahead of the editor ("n", "e" and Esc arrive before it even starts) answers
// neither the editor nor the save question: the question waits for a key typed once it shows.
TEST_F(NewMessageTest, KeysTypedAheadNeverAnswerTheSaveQuestion) {
  OpenAreaPacket(kAreas, {OnScreen()});
  WriteEditor("echo ran >> runs.log; echo text >> \"$1\"\n");
  WriteFile("MSGS/P.001", "");
  HeadlessDiscardsTypeAhead(true);
  HeadlessPushKeys({'n', 'e', kKeyEsc});
  static Edit edit;
  RunKeys([](ReaderSession&) { edit = EditAndConfirm(TestSession(), "MSGS/P.001"); }, {'y'});
  EXPECT_EQ(edit, Edit::kSaved);
  EXPECT_EQ(ReadFile("runs.log"), "ran\n");
  ASSERT_NE(ShotWith("Save the message (Y/n/edit)?"), nullptr);
  EXPECT_EQ(ReadFile("MSGS/P.001"), "text\r\n");
}

TEST_F(NewMessageTest, EditorThatCannotStartRecordsNothing) {
  OpenAreaPacket(kAreas, {OnScreen()});
  ::setenv("COMSPEC", "/nonexistent/shell", 1);
  RunKeys(WriteNewMessage, {kKeyEnter, kKeyEnter, 's', kKeyEnter, 'x'});
  EXPECT_NE(ShotWith(" while trying to run program"), nullptr);
  EXPECT_TRUE(MessageFiles().empty());
  EXPECT_EQ(HeadlessText(2).rfind("GENERAL msg# 7", 0), 0u);
  EXPECT_EQ(ShotWith("Save the message"), nullptr);
}

TEST_F(NewMessageTest, EditorThatCannotStartAgainKeepsTheFirstText) {
  OpenAreaPacket(kAreas, {OnScreen()});
  // The command processor is a copy that the first editor run removes, so E cannot start it.
  std::filesystem::copy_file("/bin/sh", "sh-once");
  ::chmod("sh-once", 0755);
  ::setenv("COMSPEC", (CurrentDirectory() + "/sh-once").c_str(), 1);
  WriteEditor("echo kept >> \"$1\"; rm -f sh-once\n");
  RunKeys(WriteNewMessage, {kKeyEnter, kKeyEnter, 's', kKeyEnter, 'e', 'x', 'y'});
  EXPECT_NE(ShotWith(" while trying to run program"), nullptr);
  EXPECT_EQ(ReadFile("MSGS/P.001"), "kept\r\n\r\n" + kSignature + "\r\n");
  EXPECT_EQ(Nob(), OperationBytes("MSG001", "GENERAL", 0, "s", "All"));
}

// A hangup anywhere between the message window and the save question records nothing: the
// text stays with its draft, for the next start to offer.
TEST_F(NewMessageDeathTest, HangUpKeepsTheMessageAsADraftUnrecorded) {
  struct Case {
    const char* name;
    const char* comspec;  // empty: /bin/sh
    std::string text;     // MSGS/P.001 afterwards
  } cases[] = {
      // Back from the editor the text has the stored line ends again.
      {"at the save question", "", "Line one\r\nLine two\r\n"},
      {"at the error window of an editor that did not start", "/nonexistent/shell", ""},
  };
  OpenAreaPacket(kAreas, {OnScreen()});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all("MSGS");
    std::filesystem::create_directory("MSGS");
    ScopedEnv comspec("COMSPEC", *c.comspec ? c.comspec : "/bin/sh");
    EXPECT_EXIT(RunKeys(WriteNewMessage, {kKeyEnter, kKeyEnter, 's', kKeyEnter, kHangUpHere}),
                ::testing::ExitedWithCode(129), "");
    EXPECT_EQ(ReadFile("MSGS/P.001"), c.text);
    EXPECT_EQ(ReadFile("MSGS/P.001.draft"), OperationBytes("MSG001", "GENERAL", 0, "s", "All"));
    EXPECT_FALSE(Exists("MSGS/P.nob"));
  }
}

// A full disk while a saved message is finished or recorded stops the program, and the
// message stays: recorded as the editor left it when only its finishing failed, and in any
// case never overwritten by the next message.
TEST_F(NewMessageDeathTest, FullDiskStopsTheProgramWithoutCostingTheMessage) {
  std::string hundred_lines;
  // As stored: the editor's LF ends are CR LF again once it is done.
  for (int i = 0; i < 100; ++i) hundred_lines += "123456789\r\n";
  const std::string finished = "Line one\r\nLine two\r\n\r\n" + kSignature + "\r\n";
  const std::string next = OperationBytes("MSG002", "GENERAL", 0, "s", "All");
  // Two requests recorded before: the draft (192 bytes) and the text fit below the limit,
  // the operations file's third record does not.
  const std::string joins = OperationBytes("Join", "A", 0, "", "") + OperationBytes("Join", "B", 0, "", "");
  struct Case {
    const char* name;
    const char* editor;  // empty: the fixture's two lines
    rlim_t limit;        // room for the editor's text, not for the file written after it
    const char* fatal;
    std::string nob_before;
    std::string text;    // MSGS/P.001 afterwards
    bool draft;          // its draft is still there, to be offered
    std::string nob;     // the operations file after the next message
  } cases[] = {
      {"text file", "i=0; while [ $i -lt 100 ]; do echo 123456789; i=$((i+1)); done >> \"$1\"\n",
       1100, "FATAL: MSGS/P.001 create error", "", hundred_lines, false,
       OperationBytes("MSG001", "GENERAL", 0, "s", "All") + next},
      {"operations file", "", 500, "FATAL: MSGS/P.nob append/create error", joins, finished,
       true, joins + next},
  };
  OpenAreaPacket(kAreas, {OnScreen()});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all("MSGS");
    std::filesystem::create_directory("MSGS");
    if (*c.editor) WriteEditor(c.editor);
    if (!c.nob_before.empty()) WriteFile("MSGS/P.nob", c.nob_before);
    EXPECT_EXIT(
        {
          LimitFileSize(c.limit);
          RunKeys(WriteNewMessage, {kKeyEnter, kKeyEnter, 's', kKeyEnter, 'y'});
        },
        ::testing::ExitedWithCode(1), c.fatal);
    EXPECT_EQ(ReadFile("MSGS/P.001"), c.text);
    EXPECT_EQ(Exists("MSGS/P.001.draft"), c.draft);

    WriteEditor("printf 'Line one\\nLine two\\n' >> \"$1\"\n");
    RunKeys(WriteNewMessage, {kKeyEnter, kKeyEnter, 's', kKeyEnter, 'y'});
    EXPECT_EQ(ReadFile("MSGS/P.001"), c.text);
    EXPECT_EQ(ReadFile("MSGS/P.002"), finished);
    EXPECT_EQ(Nob(), c.nob);
    if (!c.draft) continue;
    // The next start offers the message that was not recorded; recorded now, its text keeps
    // the one signature it got before the stop.
    RunKeys(OfferUnfinishedWriting, {'r'});
    EXPECT_EQ(ReadFile("MSGS/P.001"), finished);
    EXPECT_EQ(Nob(), c.nob + OperationBytes("MSG001", "GENERAL", 0, "s", "All"));
    EXPECT_FALSE(Exists("MSGS/P.001.draft"));
  }
}

TEST_F(NewMessageTest, OriginAddressOfTheLastLine) {
  struct Case {
    std::vector<std::string> lines;
    const char* address;
  } cases[] = {
      {{"text", " * Origin: My BBS (fine point) (1:23/45)"}, "1:23/45"},
      {{" * Origin: Home (2:222/101.7)  "}, "2:222/101.7"},
      {{" * Origin: (1:2/3) trailing text"}, "1:2/3"},
      {{" * Origin: Home (1:23/45)", "after the origin"}, ""},
      {{" * Origin: no address"}, ""},
      {{" * Origin: only closes 1:2/3)"}, ""},
      {{"Origin: Home (1:23/45)"}, ""},
      {{}, ""},
  };
  for (const Case& c : cases) {
    TestSession().store.text.lines = c.lines;
    EXPECT_EQ(OriginAddress(TestSession().store), c.address) << testing::PrintToString(c.lines);
  }
}

}  // namespace
