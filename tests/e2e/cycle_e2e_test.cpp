// The whole offline cycle in a real terminal with the real zip: a packet downloaded as a ZIP
// archive is chosen on the selection screen, unpacked and read; the user records work and
// finishes the packet with Alt-Q; the upload directory then holds the packed reply.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "config/config.h"
#include "e2e/e2e_fixture.h"

namespace {

const char kPacket[] =
    "Command: Info\r\nSystem: Cycle BBS\r\n"
    "Area: GENERAL\r\nStatus: ECHO\r\nAccess: MEMBER READ WRITE\r\n"
    "Area: Local Chat\r\nStatus: LOCAL\r\nAccess: READ WRITE\r\nLines: 0\r\n"
    "Command: Message\r\nArea: GENERAL\r\nNumber: 17\r\nFrom: Alice Smith\r\nTo: Bob Tester\r\n"
    "Subject: The news\r\nDate: 19950705140300\r\nLines: 2\r\nDid you hear the news?\r\nAlice\r\n";

class CycleE2E : public e2e::ScratchDirTest {
 protected:
  CycleE2E() : ScratchDirTest("nobrak-cycle-e2e") {}

  void SetUp() override {
    ScratchDirTest::SetUp();
    if (HasFatalFailure()) return;
    // The editor stand-in writes a reply below the quoted text, as a user would.
    e2e::WriteFile(dir_ + "/edit.sh", "printf 'Yes, I heard it.\\n' >> \"$1\"\n");
    WriteDownloadedPacket("CYCLE", kPacket, "sh edit.sh", [](Config* c) { c->savedOldPackets = 1; });
  }
};

TEST_F(CycleE2E, DownloadReadWriteAndUpload) {
  e2e::TmuxSession s;
  e2e::Options o;
  o.dir = dir_;
  ASSERT_TRUE(s.Start(o));
  ASSERT_TRUE(s.WaitFor("F1 gives quickhelp")) << s.Capture();
  ASSERT_NE(s.Row(2).find("CYCLE.zip"), std::string::npos) << s.Capture();
  s.SendKey("Enter");
  ASSERT_TRUE(s.WaitFor("Did you hear the news?", 20000)) << s.Capture();

  // What the user does in the reader, one step after the other: each step's keys, then the
  // text that shows it was done. First a reply to the message in its own area (the editor
  // stand-in writes it), then a join.
  struct Step {
    std::vector<std::string> keys;
    std::string done;
  } steps[] = {
      {{"r"}, "Area for message"},
      {{"Enter"}, " Receiver: Alice Smith"},
      {{"Enter"}, " Subject: The news"},
      {{"Enter"}, "Save the message (Y/n/edit)?"},
      {{"y", "j"}, "<manual select>"},
      {{"Down", "Down", "Enter"}, "Joined Local Chat."},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.done);
    for (const std::string& k : st.keys) s.SendKey(k);
    ASSERT_TRUE(s.WaitFor(st.done)) << s.Capture();
  }
  ASSERT_TRUE(s.WaitGone("Joined Local Chat.")) << s.Capture();

  s.SendKey("M-q");
  ASSERT_TRUE(s.WaitFor("Really want to quit and save (y/N)?")) << s.Capture();
  s.SendKey("y");
  // The reply is packed and the packet removed: with nothing left to read the program ends.
  EXPECT_EQ(s.WaitExit(20000), 0) << s.Capture();
  EXPECT_NE(s.Capture().find("No files found."), std::string::npos) << s.Capture();

  ASSERT_TRUE(e2e::Exists(dir_ + "/up/CYCLE.tra"));
  auto [rc, listing] = e2e::Run("unzip -Z1 " + e2e::Quote(dir_ + "/up/CYCLE.tra"));
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(listing, "CYCLE.tr\n");
  auto [rc2, tr] = e2e::Run("unzip -p " + e2e::Quote(dir_ + "/up/CYCLE.tra") + " CYCLE.tr");
  EXPECT_EQ(rc2, 0);
  EXPECT_EQ(tr, e2e::ReadFile(std::string(NOBRAK_SOURCE_DIR) + "/tests/e2e/fixtures/CYCLE.tr"));

  // The packer moved the reply packet; the packet and its index are gone, its area list stays.
  for (const char* gone :
       {"CYCLE.tr", "CYCLE.td", "CYCLE.idx", "CYCLE.dat", "CYCLE.mrk", "MSGS/CYCLE.nob"})
    EXPECT_FALSE(e2e::Exists(dir_ + "/" + gone)) << gone;
  EXPECT_TRUE(e2e::Exists(dir_ + "/CYCLE.are"));
  EXPECT_TRUE(std::filesystem::is_empty(dir_ + "/dl"));
  EXPECT_TRUE(e2e::Exists(dir_ + "/OLDMSGS/CYCLE.1"));
}

}  // namespace
