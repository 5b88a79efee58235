// The operations list on the headless screen: the record view and its menu, moving between
// records, and every change written back in place.
#include "commands/operations_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "commands/area_fixture.h"
#include "config/config.h"
#include "disk_full.h"
#include "packet/operations_fixture.h"
#include "platform/files.h"
#include "scoped_env.h"
#include "session_fixture.h"
#include "tui/headless_screen.h"
#include "viewer/app_state.h"

namespace {

class OperationsListTest : public ScreenDialogTest {
 protected:
  void SetUp() override {
    StartScreen("/tmp/nobrak_oplist_XXXXXX", 25);
    TestSession().app.packetName = "P";
    SetDefaultConfig(&TestSession().config);
    SetIdleHook(TakeSnapshot);
  }

  // Runs the list with the keys queued (text as typed characters); every key is used.
  static void Run(std::initializer_list<int> keys) {
    g_snaps.clear();
    HeadlessPushKeys(keys);
    OperationsList(TestSession());
    EXPECT_EQ(HeadlessPendingKeys(), 0);
    EXPECT_EQ(WindowDepth(), 0);
  }
  // Rows 8-12 of the "Operations" window (under its counter) and rows 17-22 of the menu,
  // interiors only, trimmed.
  static std::vector<std::string> View(const Snapshot& s) {
    std::vector<std::string> rows;
    auto add = [&](int y, int x1, int x2) {
      std::string r = s.text[y - 1].substr(x1 - 1, x2 - x1 + 1);
      while (!r.empty() && r.back() == ' ') r.pop_back();
      rows.push_back(r);
    };
    for (int y = 8; y <= 12; ++y) add(y, 12, 69);
    for (int y = 17; y <= 22; ++y) add(y, 27, 54);
    return rows;
  }
  static std::string Counter(const Snapshot& s) {
    std::string r = s.text[6].substr(61, 8);
    while (!r.empty() && r.back() == ' ') r.pop_back();
    return r;
  }
};

TEST_F(OperationsListTest, NoRecordGivesTheNoOperationsWindow) {
  for (const char* bytes : {static_cast<const char*>(nullptr), "half a record"}) {
    SCOPED_TRACE(bytes ? bytes : "no file");
    ::mkdir(kMessageDir, 0755);
    if (bytes) {
      FILE* f = std::fopen("MSGS/P.nob", "wb");
      std::fputs(bytes, f);
      std::fclose(f);
    }
    Run({'x'});
    ASSERT_EQ(g_snaps.size(), 1u);
    const Snapshot& s = g_snaps[0];
    EXPECT_EQ(s.text[10].substr(24, 31), "\xda\xc4 Operations " + std::string(16, '\xc4') + "\xbf");
    EXPECT_EQ(s.text[12].substr(25, 29), " No operations made!" + std::string(9, ' '));
    EXPECT_EQ(s.text[14].substr(24, 31), "\xc0\xc4 Press any key to continue \xc4\xd9");
    EXPECT_EQ(s.attr[12][26], TestSession().Color(kWindowTexts));
    EXPECT_EQ(s.attr[14][27], TestSession().Color(kWindowFrames));
  }
}

// After a pack that failed, the operations are in the reply packet: L says that it waits,
// where "No operations made!" would tell the user that the work is gone.
TEST_F(OperationsListTest, AReplyPacketWaitingToBePackedIsNamed) {
  ::mkdir(kMessageDir, 0755);
  FILE* f = std::fopen("P.tr", "wb");
  std::fputs("Command: Join\r\nArea: X\r\nLines: 0\r\n", f);
  std::fclose(f);
  Run({'x'});
  ASSERT_EQ(g_snaps.size(), 1u);
  const Snapshot& s = g_snaps[0];
  auto row = [&](int y) {
    std::string r = s.text[y - 1].substr(13, 53);
    r.erase(r.find_last_not_of(' ') + 1);
    return r;
  };
  EXPECT_EQ(s.text[9].substr(12, 14), "\xda\xc4 Operations ");
  EXPECT_EQ(row(12), " No new operations. The reply packet");
  EXPECT_EQ(row(13), " P.tr");
  EXPECT_EQ(row(14), " holds the earlier ones and waits to be packed:");
  EXPECT_EQ(row(15), " the next quit and save (Alt-Q) sends it along.");
  EXPECT_EQ(s.attr[12][14], TestSession().Color(kWindowHightexts));
  EXPECT_EQ(s.text[16].substr(12, 30), "\xc0\xc4 Press any key to continue \xc4");
  // An empty one holds nothing.
  f = std::fopen("P.tr", "wb");
  std::fclose(f);
  Run({'x'});
  ASSERT_EQ(g_snaps.size(), 1u);
  EXPECT_EQ(g_snaps[0].text[12].substr(25, 29), " No operations made!" + std::string(9, ' '));
}

// Each kind of record as the list shows it, with the menu it offers.
TEST_F(OperationsListTest, RecordViewsAndTheirMenus) {
  Operation with_status = Post(1, "General", 0, "Hello", "All");
  with_status.status = "Private";
  Operation unknown = Request("Vote", "General");
  const std::string long_area(40, 'L');
  WriteOperations("P", {Post(3, "General", 12, "Re: news", "Joe Smith"), with_status,
                        Request("Join", "Chat"), Request("Resign", long_area.c_str()),
                        Deleted(Request("Join", "Chat")), unknown});
  WriteMessageText("P", 3, "0123456789");

  const std::vector<std::string> message_menu = {
      " A  edit Area", " R  edit Receiver", " S  edit Subject", " T  edit message Text",
      " D  Delete operation", " Q  Quit"};
  const std::vector<std::string> undelete_menu = {" U  Undelete operation", " Q  Quit"};
  auto with_menu = [](std::vector<std::string> rows, const std::vector<std::string>& menu) {
    rows.resize(5);
    rows.insert(rows.end(), menu.begin(), menu.end());
    rows.resize(11);
    return rows;
  };
  const std::vector<std::vector<std::string>> views = {
      with_menu({" Reply to message #12 on area General", " Receiver: Joe Smith",
                 " Subject:  Re: news", " Message text in file P.003 (10 bytes)"},
                message_menu),
      with_menu({" New message to area General", " Message status: Private", " Receiver: All",
                 " Subject:  Hello", " Message text in file P.001 (??? bytes)"},
                message_menu),
      with_menu({" Joined area Chat"}, {" A  edit Area", " D  Delete operation", " Q  Quit"}),
      // A value longer than its row is cut before the window's last column.
      with_menu({" Resigned from area " + long_area.substr(0, 37)},
                {" A  edit Area", " D  Delete operation", " Q  Quit"}),
      with_menu({" (deleted operation)"}, undelete_menu),
      with_menu({}, undelete_menu),
  };
  Run({kKeyRight, kKeyRight, kKeyRight, kKeyRight, kKeyRight, kKeyEsc});
  ASSERT_EQ(g_snaps.size(), views.size());
  for (size_t i = 0; i < views.size(); ++i) {
    SCOPED_TRACE(i);
    const Snapshot& s = g_snaps[i];
    EXPECT_EQ(View(s), views[i]);
    EXPECT_EQ(Counter(s), std::to_string(i + 1) + "/6");
  }
  // The frames and the colours of labels and values.
  const Snapshot& s = g_snaps[0];
  EXPECT_EQ(s.text[5].substr(10, 16), "\xda\xc4 Operations \xc4\xc4");
  EXPECT_EQ(s.text[12][69], '\xd9');
  EXPECT_EQ(s.attr[5][10], TestSession().Color(kWindowFrames));
  EXPECT_EQ(s.attr[7][12], TestSession().Color(kWindowTexts));       // " Reply to message #"
  EXPECT_EQ(s.attr[7][31], TestSession().Color(kWindowHightexts));   // 12
  EXPECT_EQ(s.attr[7][34], TestSession().Color(kWindowTexts));       // " on area "
  EXPECT_EQ(s.attr[7][42], TestSession().Color(kWindowHightexts));   // General
  EXPECT_EQ(s.attr[10][32], TestSession().Color(kWindowTexts));      // " Message text in file "
  EXPECT_EQ(s.attr[10][33], TestSession().Color(kWindowHightexts));  // P.003 (10 bytes)
  EXPECT_EQ(s.attr[6][61], TestSession().Color(kWindowTexts));       // the counter
  EXPECT_EQ(s.text[15].substr(25, 2), "\xda\xc4");
  EXPECT_EQ(s.text[22].substr(53, 2), "\xc4\xd9");
  EXPECT_EQ(s.attr[15][25], TestSession().Color(kWindow2Frames));
  EXPECT_EQ(s.attr[16][28], TestSession().Color(kWindow2Texts));
}

TEST_F(OperationsListTest, MovingBetweenRecords) {
  WriteOperations("P", {Request("Join", "A"), Request("Join", "B"), Request("Join", "C")});
  // Left on the first and Right on the last stay; the vertical keys do nothing.
  Run({kKeyLeft, kKeyRight, kKeyRight, kKeyRight, kKeyUp, kKeyDown, kKeyPgUp, kKeyPgDn, kKeyHome,
       kKeyEnd, kKeyLeft, 'x', 'q'});
  std::vector<std::string> counters;
  for (const Snapshot& s : g_snaps) counters.push_back(Counter(s));
  EXPECT_EQ(counters, (std::vector<std::string>{"1/3", "1/3", "2/3", "3/3", "3/3", "3/3", "3/3",
                                                "3/3", "3/3", "1/3", "3/3", "2/3", "2/3"}));
  // Enter and Q end the list as Esc does; the next call starts at the first record again.
  for (int key : {int{kKeyEnter}, int{'Q'}}) {
    Run({kKeyEnd, key});
    EXPECT_EQ(Counter(g_snaps[0]), "1/3");
  }
}

// Each edit stores its field only when it is not empty and changed (the receiver ignoring
// case), and writes only its own record back.
TEST_F(OperationsListTest, EditsAreWrittenInPlace) {
  const Operation reply = Post(4, "General", 12, "Re: news", "smith");
  const Operation other = Request("Join", "Chat");
  auto with = [&](void (*change)(Operation*)) {
    Operation op = reply;
    if (change) change(&op);
    return op;
  };
  struct Case {
    const char* name;
    int key;
    const char* typed;  // replaces the field (the first key clears it), then Enter
    int end;
    Operation expected;
  } cases[] = {
      {"new area", 'a', "Other Area", kKeyEnter,
       with([](Operation* o) { o->area = "Other Area"; })},
      {"area unchanged", 'A', "", kKeyEnter, reply},
      {"area emptied", 'A', "\x7f", kKeyEnter, reply},
      {"area cancelled", 'A', "Elsewhere", kKeyEsc, reply},
      {"receiver in other case", 'R', "Smith", kKeyEnter, reply},
      {"new receiver", 'r', "Smyth", kKeyEnter,
       with([](Operation* o) { o->receiver = "Smyth"; })},
      {"new subject", 'S', "About the news", kKeyEnter,
       with([](Operation* o) { o->subject = "About the news"; })},
      {"subject cancelled", 's', "x", kKeyEsc, reply},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteOperations("P", {other, reply});
    HeadlessPushKeys({kKeyRight, c.key});
    HeadlessPushText(c.typed);
    Run({c.end, kKeyEsc});
    EXPECT_EQ(FileBytes("MSGS/P.nob"), OperationRecords({other, c.expected}));
  }
}

TEST_F(OperationsListTest, EditWindowsAskWithTheFieldsValue) {
  WriteOperations("P", {Post(4, "General", 12, "Re: news", "smith")});
  struct Case {
    int key;
    int x1, x2;
    std::string title, prompt, value;
  } cases[] = {
      {'A', 13, 68, "Edit area", " Area name: ", "General"},
      {'R', 16, 65, "Edit receiver", " Receiver: ", "smith"},
      {'S', 4, 77, "Edit subject", " Subject: ", "Re: news"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Run({c.key, kKeyEsc, kKeyEsc});
    ASSERT_EQ(g_snaps.size(), 3u);
    const Snapshot& s = g_snaps[1];
    EXPECT_EQ(s.text[11].substr(c.x1 - 1, c.title.size() + 4), "\xda\xc4 " + c.title + " ");
    EXPECT_EQ(s.text[11][c.x2 - 1], '\xbf');
    EXPECT_EQ(s.text[15][c.x1 - 1], '\xc0');
    EXPECT_EQ(s.text[13].substr(c.x1, c.prompt.size() + c.value.size()), c.prompt + c.value);
    EXPECT_EQ(s.attr[13][c.x1], TestSession().Color(kWindowTexts));
    EXPECT_EQ(s.attr[13][c.x1 + c.prompt.size()], TestSession().Color(kWindowHightexts));
    EXPECT_EQ(s.attr[11][c.x1 - 1], TestSession().Color(kWindowFrames));
  }
}

// A Join offers only its own menu entries: R, S and T do nothing on it.
TEST_F(OperationsListTest, JoinIgnoresTheMessageKeys) {
  WriteOperations("P", {Request("Join", "Chat")});
  const std::string before = FileBytes("MSGS/P.nob");
  Run({'R', 'S', 'T', kKeyEsc});
  ASSERT_EQ(g_snaps.size(), 4u);
  for (const Snapshot& s : g_snaps) EXPECT_EQ(View(s), View(g_snaps[0]));
  EXPECT_EQ(FileBytes("MSGS/P.nob"), before);
}

TEST_F(OperationsListTest, DeleteAsksUndeleteDoesNot) {
  const Operation post = Post(2, "General", 0, "Hello", "All");
  WriteOperations("P", {post});
  // N, Esc and Enter keep the record; other keys leave the question open.
  Run({'D', 'x', 'n', 'D', kKeyEsc, 'D', kKeyEnter, kKeyEsc});
  EXPECT_EQ(FileBytes("MSGS/P.nob"), OperationRecords({post}));
  const Snapshot& ask = g_snaps[1];
  EXPECT_EQ(ask.text[11].substr(23, 2), "\xda\xc4");
  EXPECT_EQ(ask.text[11][56], '\xbf');
  EXPECT_EQ(ask.text[15][23], '\xc0');
  EXPECT_EQ(ask.text[13].substr(24, 31), " Delete this operation (y/N)?  ");
  EXPECT_EQ(ask.attr[13][25], TestSession().Color(kWindowTexts));
  EXPECT_EQ(g_snaps[2].text[13], ask.text[13]);  // still asking after 'x'

  // y marks it; D on a deleted record asks nothing; U restores it without asking.
  Run({'D', 'y', 'D', 'U', kKeyEsc});
  ASSERT_EQ(g_snaps.size(), 5u);
  EXPECT_EQ(View(g_snaps[2])[0], " (deleted operation)");
  EXPECT_EQ(View(g_snaps[3]), View(g_snaps[2]));
  EXPECT_EQ(View(g_snaps[4]), View(g_snaps[0]));
  EXPECT_EQ(FileBytes("MSGS/P.nob"), OperationRecords({post}));

  Run({'D', 'Y', kKeyEsc});
  EXPECT_EQ(FileBytes("MSGS/P.nob"), OperationRecords({Deleted(post)}));
  // The deleted message keeps its text number.
  EXPECT_EQ(NextTextNumber("P"), 2);
}

// The text goes to the editor; the backup it leaves is deleted and the record is unchanged.
// A damaged kind names no file, so the editor is not started for it.
TEST_F(OperationsListTest, EditTextRunsTheEditorOnTheMessageFile) {
  ScopedEnv comspec("COMSPEC", "/bin/sh");
  FILE* f = std::fopen("edit.sh", "w");
  std::fputs("printf 'edited\\r\\n' >> \"$1\"; : > MSGS/P.bak; echo \"$1\" >> ran\n", f);
  std::fclose(f);
  TestSession().config.editorCommand = "sh edit.sh";
  Operation damaged = Post(1, "General", 0, "Hello", "All");
  damaged.kind = "MSG1x";
  WriteOperations("P", {Post(5, "General", 0, "Hello", "All"), damaged});
  WriteMessageText("P", 5, "text\r\n");
  const std::string before = FileBytes("MSGS/P.nob");

  Run({'T', kKeyRight, 't', kKeyEsc});
  EXPECT_EQ(FileBytes("MSGS/P.005"), "text\r\nedited\r\n");
  EXPECT_EQ(FileBytes("ran"), "MSGS/P.005\n");
  EXPECT_FALSE(PathExists("MSGS/P.bak"));
  EXPECT_EQ(FileBytes("MSGS/P.nob"), before);
  // The list is drawn again after the editor, with the new size of the text.
  EXPECT_EQ(View(g_snaps[0])[3], " Message text in file P.005 (6 bytes)");
  EXPECT_EQ(View(g_snaps[1])[3], " Message text in file P.005 (14 bytes)");
  EXPECT_EQ(View(g_snaps[3])[3], " Message text in file P.1x (??? bytes)");
}

// An editor that removes or empties a recorded text leaves it as it was: the operation must
// not lose its text (the next quit and save would stop on it).
TEST_F(OperationsListTest, EditTextThatLeavesNothingKeepsTheRecordedText) {
  ScopedEnv comspec("COMSPEC", "/bin/sh");
  for (const char* editor : {"rm -f \"$1\"", ": > \"$1\""}) {
    SCOPED_TRACE(editor);
    FILE* f = std::fopen("edit.sh", "w");
    std::fputs(editor, f);
    std::fclose(f);
    TestSession().config.editorCommand = "sh edit.sh";
    WriteOperations("P", {Post(5, "General", 0, "Hello", "All")});
    WriteMessageText("P", 5, "text\r\n");
    Run({'T', kKeyEsc});
    EXPECT_EQ(FileBytes("MSGS/P.005"), "text\r\n");
  }
  // One saved with lone CRs keeps its lines.
  FILE* f = std::fopen("edit.sh", "w");
  std::fputs("printf 'one\\rtwo\\r' > \"$1\"", f);
  std::fclose(f);
  Run({'T', kKeyEsc});
  EXPECT_EQ(FileBytes("MSGS/P.005"), "one\r\ntwo\r\n");
}

// Lone CRs that cannot be written back as CR LF (a full disk) are told in the "Error" window,
// and the text stays as the editor saved it.
TEST_F(OperationsListTest, LineEndsThatCannotBeWrittenAreToldAndTheTextKept) {
  ScopedEnv comspec("COMSPEC", "/bin/sh");
  std::string lone;
  for (int i = 0; i < 20; ++i) lone += "123456789\r";
  ASSERT_EQ(lone.size(), 200u);
  FILE* f = std::fopen("lone.txt", "wb");
  std::fwrite(lone.data(), 1, lone.size(), f);
  std::fclose(f);
  TestSession().config.editorCommand = "cp lone.txt";
  WriteOperations("P", {Post(5, "General", 0, "Hello", "All")});
  WriteMessageText("P", 5, "text\r\n");
  // A file-size limit that the editor's file fits and its CR LF form does not.
  EXPECT_EXIT(
      {
        LimitFileSize(200);
        Run({'T', ' ', kKeyEsc});
        bool told = false;
        for (const Snapshot& snap : g_snaps)
          for (const std::string& row : snap.text)
            told = told || row.find("while writing the line ends of") != std::string::npos;
        std::fprintf(stderr, "%s %s", told ? "told" : "silent",
                     FileBytes("MSGS/P.005") == lone ? "kept" : "changed");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "told kept");
}

}  // namespace
