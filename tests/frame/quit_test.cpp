// Quit and save (Alt-Q) in the reader on the headless screen: its questions, the reply packet
// packed into the upload directory by a stand-in packer, and the packet's files removed.
#include "frame/quit.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "frame/reader.h"
#include "frame/reader_fixture.h"
#include "packet/operations_fixture.h"
#include "packet/store.h"
#include "scoped_env.h"
#include "session_fixture.h"
#include "tui/screen.h"
#include "tui/window.h"
#include "viewer/session.h"
#include "viewer/viewer_fixture.h"

namespace {

const char kReply[] =
    "Command: Join\r\nArea: Chat\r\nLines: 0\r\n"
    "Command: Post\r\nArea: GENERAL\r\nReply: 1\r\nSubject: Re: Hello\r\nTo: Alice Smith\r\n"
    "Lines: 1\r\nThanks!\r\n";

// Every row of the snapshot, one a line.
std::string ScreenText(const WaitSnapshot& s) {
  std::string out;
  for (const std::string& row : s.rows) out += row + "\n";
  return out;
}

class QuitAndSaveTest : public ReaderRunTest {
 protected:
  void SetUp() override {
    ReaderRunTest::SetUp();
    TestSession().config.defaultNameExt = kPackerZIP;
    TestSession().config.uploadDir = "up/";
    ::mkdir("up", 0755);
    // The stand-in packer is given its parameters, the reply archive and the reply packet.
    PackerString(TestSession().config, kPackerZIP, kPacker) = "sh";
    PackerString(TestSession().config, kPackerZIP, kPackerParams) = "pack.sh";
    SetPacker("mv \"$2\" \"$1\"");
    WriteFile("P.td", PacketText({TestMsg()}));
  }
  static void SetPacker(const std::string& body) { WriteFile("pack.sh", body + "\n"); }
  static void WritePending() {
    WriteOperations("P", {Request("Join", "Chat"), Post(1, "GENERAL", 1, "Re: Hello", "Alice Smith")});
    WriteMessageText("P", 1, "Thanks!\r\n");
  }
  // Runs the reader with the keys queued; every key must be used.
  static void Run(std::initializer_list<int> keys) {
    Snapshots().clear();
    HeadlessPushKeys(keys);
    SetIdleHook(RecordSnapshot);
    RunReader(TestSession());
    SetIdleHook(nullptr);
    EXPECT_EQ(HeadlessPendingKeys(), 0);
    EXPECT_EQ(WindowDepth(), 0);
  }
  static bool PacketFilesThere() {
    return Exists("P.td") && Exists("P.idx") && Exists("P.dat") && Exists("P.mrk");
  }
  // The read marks go with the index files.
  static bool PacketFilesGone() {
    return !Exists("P.td") && !Exists("P.idx") && !Exists("P.dat") && !Exists("P.mrk");
  }

  ScopedEnv comspec_{"COMSPEC", "/bin/sh"};
};

TEST_F(QuitAndSaveTest, YesPacksTheReplyAndRemovesThePacketFiles) {
  WritePending();
  testing::internal::CaptureStdout();
  Run({kKeyAltQ, 'y'});
  const std::string terminal = testing::internal::GetCapturedStdout();
  ASSERT_EQ(Snapshots().size(), 2u);
  const WaitSnapshot& ask = Snapshots()[1];
  EXPECT_EQ(ask.Text(9, 21, 23), "\xDA\xC4\xC4");
  EXPECT_EQ(ask.Text(9, 60, 60), "\xBF");
  EXPECT_EQ(ask.Text(11, 22, 59), " Really want to quit and save (y/N)?  ");
  EXPECT_EQ(ask.Text(13, 21, 21), "\xC0");
  EXPECT_EQ(ask.Attr(21, 9), TestSession().Color(kWindowFrames));
  EXPECT_EQ(ask.Attr(23, 11), TestSession().Color(kWindowTexts));

  EXPECT_EQ(ReadFile("up/P.tra"), kReply);
  EXPECT_FALSE(Exists("P.tr"));
  EXPECT_FALSE(Exists("MSGS/P.nob"));
  EXPECT_FALSE(Exists("MSGS/P.001"));
  EXPECT_TRUE(PacketFilesGone());
  EXPECT_TRUE(Exists("P.are"));  // the area list outlives the packet
  // The progress is on the terminal's own screen, where the packer writes and where it stays
  // once the program has ended; the full screen is back for whatever follows.
  EXPECT_NE(terminal.find("Making P.TR.. 2 operations.\r\n"), std::string::npos) << terminal;
  EXPECT_EQ(HeadlessText(1), std::string(80, ' '));
  EXPECT_TRUE(FullScreenActive());
}

TEST_F(QuitAndSaveTest, WithNothingToSendThePacketFilesStillGo) {
  Run({kKeyAltQ, 'Y'});
  EXPECT_TRUE(PacketFilesGone());
  EXPECT_FALSE(Exists("up/P.tra"));
  EXPECT_FALSE(Exists("P.tr"));
  EXPECT_EQ(HeadlessText(1), std::string(80, ' '));
}

// Declining any question leaves the reader running with nothing built or deleted; keys other
// than Y, N, Enter and Esc leave the question open.
TEST_F(QuitAndSaveTest, DecliningKeepsEverything) {
  struct Case {
    const char* name;
    std::vector<int> keys;  // before the final Q that leaves normally
    bool alarm, old_archive;
    std::string question;  // on row 11
  } cases[] = {
      {"Enter", {kKeyAltQ, kKeyEnter}, false, false, " Really want to quit and save (y/N)?"},
      {"Esc", {kKeyAltQ, kKeyEsc}, false, false, " Really want to quit and save (y/N)?"},
      {"other keys, then n", {kKeyAltQ, 'x', 'q', 'n'}, false, false, " Really want to quit and save (y/N)?"},
      {"bookmark reminder", {kKeyAlt1, kKeyAltQ, 'y', 'x', kKeyEnter, kKeyAlt1}, false, false,
       " Bookmark(s) and/or alarm set, exit anyway (y/N)?"},
      {"alarm reminder", {kKeyAltQ, 'y', 'N'}, true, false,
       " Bookmark(s) and/or alarm set, exit anyway (y/N)?"},
      {"old reply archive", {kKeyAltQ, 'y', 'x', 'n'}, false, true,
       " Old reply file (up/P.tra) found;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile("P.td", PacketText({TestMsg()}));
    WritePending();
    std::remove("up/P.tra");
    if (c.old_archive) WriteFile("up/P.tra", "last time's reply");
    TestSession().alarm = AlarmTime();
    if (c.alarm) TestSession().alarm.hour = 12, TestSession().alarm.minute = 30;
    Snapshots().clear();
    for (int k : c.keys) HeadlessPushKey(k);
    // A reminder is asked again at Q when an alarm is still set.
    HeadlessPushKey('Q');
    if (c.alarm) HeadlessPushKey('y');
    SetIdleHook(RecordSnapshot);
    RunReader(TestSession());
    SetIdleHook(nullptr);
    EXPECT_EQ(HeadlessPendingKeys(), 0);

    // The question is on screen while its keys are read, and stays for an ignored key.
    bool seen = false;
    for (const WaitSnapshot& s : Snapshots())
      seen = seen || s.Row(11).find(c.question) != std::string::npos;
    EXPECT_TRUE(seen);
    EXPECT_TRUE(PacketFilesThere());
    EXPECT_TRUE(Exists("MSGS/P.nob"));
    EXPECT_TRUE(Exists("MSGS/P.001"));
    EXPECT_FALSE(Exists("P.tr"));
    EXPECT_EQ(Exists("up/P.tra"), c.old_archive);
    if (c.old_archive) {
      EXPECT_EQ(ReadFile("up/P.tra"), "last time's reply");
    }
  }
}

TEST_F(QuitAndSaveTest, RemindersAndTheOldReplyArchiveAnsweredYes) {
  WritePending();
  WriteFile("up/P.tra", "last time's reply");
  TestSession().alarm.hour = 7;
  Run({kKeyAltQ, 'y', 'y', 'Y'});
  ASSERT_EQ(Snapshots().size(), 4u);
  const WaitSnapshot& reminder = Snapshots()[2];
  EXPECT_EQ(reminder.Text(9, 15, 28), "\xDA\xC4 Reminder \xC4\xC4");
  EXPECT_EQ(reminder.Text(13, 66, 66), "\xD9");
  EXPECT_EQ(reminder.Text(11, 16, 65), " Bookmark(s) and/or alarm set, exit anyway (y/N)? ");
  const WaitSnapshot& note = Snapshots()[3];
  EXPECT_EQ(note.Text(9, 11, 20), "\xDA\xC4 Note \xC4\xC4");
  EXPECT_EQ(note.Text(15, 70, 70), "\xD9");
  EXPECT_EQ(note.Text(11, 12, 45), " Old reply file (up/P.tra) found; ");
  EXPECT_EQ(note.Text(12, 12, 60), " possibly somehow left last time. Do you want to ");
  EXPECT_EQ(note.Text(13, 12, 44), " continue and delete it (y/N)?   ");
  EXPECT_EQ(ReadFile("up/P.tra"), kReply);
  EXPECT_TRUE(PacketFilesGone());
}

// The archive's name comes from a directory and a packet name, which may hold any byte: in
// the question its control bytes show as glyphs and move nothing.
TEST_F(QuitAndSaveTest, TheOldReplyFileNameShowsItsControlBytes) {
  TestSession().config.uploadDir = "u\bX/";
  ::mkdir("u\bX", 0755);
  WritePending();
  WriteFile("u\bX/P.tra", "last time's reply");
  Run({kKeyAltQ, 'y', 'n', 'Q'});
  ASSERT_GE(Snapshots().size(), 3u);
  EXPECT_EQ(Snapshots()[2].Text(11, 12, 46), " Old reply file (u\bX/P.tra) found; ");
  EXPECT_EQ(ReadFile("u\bX/P.tra"), "last time's reply");
}

// A packer that fails, or ends with 0 without making the archive, leaves the complete reply
// packet where it was written, and the user is told so after the packer's own report.
TEST_F(QuitAndSaveTest, AReplyThatWasNotPackedStaysAndIsReported) {
  struct Case {
    const char* packer;
    const char* report;
  } cases[] = {
      {"exit 3", "Program sh returned error code 3!"},
      {"true", "Program sh did not create up/P.tra!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.packer);
    WriteFile("P.td", PacketText({TestMsg()}));
    WritePending();
    SetPacker(c.packer);
    Run({kKeyAltQ, 'y', ' ', 'x'});
    ASSERT_EQ(Snapshots().size(), 4u);
    const std::string report = ScreenText(Snapshots()[2]);
    EXPECT_NE(report.find(c.report), std::string::npos) << report;
    EXPECT_NE(report.find("Press any key to continue..."), std::string::npos) << report;

    const WaitSnapshot& told = Snapshots()[3];
    EXPECT_EQ(told.Text(9, 3, 12), "\xDA\xC4 Note \xC4\xC4");
    EXPECT_EQ(told.Text(14, 78, 78), "\xD9");
    EXPECT_EQ(told.Text(11, 4, 61), " The reply packet was not packed. It is kept, complete, as");
    const std::string where = " " + CurrentDirectory() + "/P.tr";
    EXPECT_EQ(told.Text(12, 4, 3 + static_cast<int>(where.size())), where);
    EXPECT_EQ(told.Attr(6, 12), TestSession().Color(kWindowHightexts));
    EXPECT_EQ(told.Text(13, 4, 57), " The next quit and save of this packet sends it along.");
    EXPECT_EQ(told.Text(14, 5, 31), " Press any key to continue ");
    EXPECT_EQ(told.Attr(5, 14), TestSession().Color(kWindowFrames));

    EXPECT_EQ(ReadFile("P.tr"), kReply);
    EXPECT_FALSE(Exists("up/P.tra"));
    EXPECT_FALSE(Exists("MSGS/P.nob"));
    EXPECT_TRUE(PacketFilesGone());
    std::remove("P.tr");
  }
}

// A reply that was not packed goes out with the next quit and save of the packet, in front
// of what was written since; once packed it is not sent again, also by a packer that copies.
TEST_F(QuitAndSaveTest, AnUnpackedReplyGoesOutWithTheNextOne) {
  // The packer that works at the second quit and save.
  for (const char* packer : {"mv \"$2\" \"$1\"", "cp \"$2\" \"$1\""}) {
    SCOPED_TRACE(packer);
    std::remove("up/P.tra");
    WriteFile("P.td", PacketText({TestMsg()}));
    WritePending();
    SetPacker("exit 3");
    Run({kKeyAltQ, 'y', ' ', 'x'});
    ASSERT_EQ(ReadFile("P.tr"), kReply);

    // The packet again, as the next call brings it, with new work.
    WriteFile("P.td", PacketText({TestMsg()}));
    WriteOperations("P", {Request("Resign", "Chat")});
    SetPacker(packer);
    Run({kKeyAltQ, 'y'});
    EXPECT_EQ(ReadFile("up/P.tra"),
              std::string(kReply) + "Command: Resign\r\nArea: Chat\r\nLines: 0\r\n");
    EXPECT_FALSE(Exists("P.tr"));

    // Nothing pending any more: the next quit and save sends nothing.
    std::remove("up/P.tra");
    WriteFile("P.td", PacketText({TestMsg()}));
    Run({kKeyAltQ, 'y'});
    EXPECT_FALSE(Exists("up/P.tra"));
  }
}

}  // namespace
