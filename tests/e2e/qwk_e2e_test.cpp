// The offline cycle of a QWK packet in a real terminal with the real zip: a .qwk archive in the
// download directory is chosen, read, answered (R), written to (E) and a conference joined
// (J); Alt-Q leaves the REP packet in the upload directory.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/e2e_fixture.h"
#include "packet/qwk.h"
#include "packet/qwk_fixture.h"

namespace {

// Gives each test a scratch directory with one small QWK archive ready to be chosen. SetUp builds
// the two packet files in stage, zips them into dl under the name the test looks for, and installs
// a script as the editor, so answering needs no typing in an editor.
class QwkE2E : public e2e::ScratchDirTest {
 protected:
  QwkE2E() : ScratchDirTest("nobrak-qwk-e2e") {}

  void SetUp() override {
    ScratchDirTest::SetUp();
    // A failed ASSERT in the base SetUp returns only from that function, so the failure has to be
    // checked here before going on.
    if (HasFatalFailure()) return;
    PrepareDownload("sh edit.sh");
    if (HasFatalFailure()) return;
    // The script appends with >>, so whatever text the reader put in the file before starting it
    // stays above the added line.
    e2e::WriteFile(dir_ + "/edit.sh", "printf 'Yes, I heard it.\\n' >> \"$1\"\n");

    using namespace qwk_fixture;
    Header h;
    h.number = "70001";
    h.from = "Alice Smith";
    h.to = "Bob Tester";
    h.subject = "The news";
    e2e::WriteFile(dir_ + "/stage/CONTROL.DAT",
                   ControlDat("Test BBS", "TESTBBS", {{0, "Main Board"}, {2, "Chat"}}));
    e2e::WriteFile(dir_ + "/stage/MESSAGES.DAT",
                   MessagesDat({Message(h, "Did you hear the news?" + kE3 + "Alice" + kE3)}));
    // zip -m moves the two files into the archive, leaving no copies in stage; 2>&1 brings its
    // error text into out for the assertion.
    auto [rc, out] = e2e::Run("cd " + e2e::Quote(dir_ + "/stage") +
                              " && zip -q -m ../dl/MYBBS.qwk CONTROL.DAT MESSAGES.DAT 2>&1");
    ASSERT_EQ(rc, 0) << out;
  }
};

TEST_F(QwkE2E, DownloadReadAnswerAndUploadTheRep) {
  e2e::TmuxSession s;
  e2e::Options o;
  o.dir = dir_;
  ASSERT_TRUE(s.Start(o));
  ASSERT_TRUE(s.WaitFor("F1 gives quickhelp")) << s.Capture();
  ASSERT_NE(s.Row(2).find("MYBBS.qwk"), std::string::npos) << s.Capture();
  s.SendKey("Enter");
  ASSERT_TRUE(s.WaitFor("Did you hear the news?", 20000)) << s.Capture();

  // Each step waits for its text before the next key is sent, so no key arrives ahead of its
  // prompt. Enter accepts the offered area, receiver and subject.
  struct Step {
    std::vector<std::string> keys;
    std::string done;
  } steps[] = {
      {{"r"}, "Area for message"},
      {{"Enter"}, " Receiver: Alice Smith"},
      {{"Enter"}, " Subject: The news"},
      {{"Enter"}, "Save the message (Y/n/edit)?"},
      {{"y"}, "Did you hear the news?"},
      {{"e"}, "Area for message"},
      {{"Enter"}, " Receiver: All"},
      {{"Enter"}, " Subject:"},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.done);
    for (const std::string& k : st.keys) s.SendKey(k);
    ASSERT_TRUE(s.WaitFor(st.done)) << s.Capture();
  }
  s.SendText("Hello all");
  s.SendKey("Enter");
  ASSERT_TRUE(s.WaitFor("Save the message (Y/n/edit)?")) << s.Capture();
  s.SendKey("y");
  // The prompt must be gone first, or j could be taken as an answer to it.
  ASSERT_TRUE(s.WaitGone("Save the message (Y/n/edit)?")) << s.Capture();
  s.SendKey("j");
  ASSERT_TRUE(s.WaitFor("<manual select>")) << s.Capture();
  s.SendKey("Down");
  s.SendKey("Down");
  s.SendKey("Enter");
  ASSERT_TRUE(s.WaitFor("Joined Chat.")) << s.Capture();
  ASSERT_TRUE(s.WaitGone("Joined Chat.")) << s.Capture();

  s.SendKey("M-q");
  ASSERT_TRUE(s.WaitFor("Really want to quit and save (y/N)?")) << s.Capture();
  s.SendKey("y");
  EXPECT_EQ(s.WaitExit(20000), 0) << s.Capture();
  EXPECT_NE(s.Capture().find("No files found."), std::string::npos) << s.Capture();

  const std::string rep = dir_ + "/up/TESTBBS.REP";
  ASSERT_TRUE(e2e::Exists(rep));
  // -Z1 prints bare entry names, one a line, so the exact comparison also rules out a second
  // entry.
  auto [rc, listing] = e2e::Run("unzip -Z1 " + e2e::Quote(rep));
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(listing, "TESTBBS.MSG\n");
  auto [rc2, msg] = e2e::Run("unzip -p " + e2e::Quote(rep) + " TESTBBS.MSG");
  EXPECT_EQ(rc2, 0);
  ASSERT_GE(msg.size(), 128u);
  // The first block is the BBS id padded with spaces: 7 + 121 = 128 bytes.
  EXPECT_EQ(msg.substr(0, 128), "TESTBBS" + std::string(121, ' '));
  const QwkBlocks back = ReadQwkBlocks(msg);
  EXPECT_EQ(back.damaged, 0);
  ASSERT_EQ(back.messages.size(), 3u);
  const QwkMessage& reply = back.messages[0];
  EXPECT_EQ(reply.conference, 0);
  EXPECT_EQ(reply.number, 0u);
  // Cut to 16 bits, it would read 70001 - 65536 = 4465.
  EXPECT_EQ(reply.reference, 70001u);  // the whole number, beyond the packet format's 16 bits
  EXPECT_EQ(reply.to, "Alice Smith");
  EXPECT_EQ(reply.from, "Bob Tester");
  // The script's line feed has become the QWK line end, byte E3.
  EXPECT_NE(reply.text.find("Yes, I heard it.\xE3"), std::string::npos) << reply.text;
  const QwkMessage& fresh = back.messages[1];
  EXPECT_EQ(fresh.to, "All");
  EXPECT_EQ(fresh.subject, "Hello all");
  EXPECT_EQ(fresh.reference, 0u);
  // Joining travels as a message too: its conference field, 2, is Chat's number in CONTROL.DAT.
  const QwkMessage& join = back.messages[2];
  EXPECT_EQ(join.to, "QMAIL");
  EXPECT_EQ(join.subject, "ADD");
  EXPECT_EQ(join.conference, 2);

  // Quitting with save must also clear the working files, and the archive itself from dl.
  for (const char* gone : {"MYBBS.tr", "MYBBS.td", "MYBBS.idx", "MYBBS.dat", "MYBBS.qwi",
                           "TESTBBS.MSG", "MSGS/MYBBS.nob"})
    EXPECT_FALSE(e2e::Exists(dir_ + "/" + gone)) << gone;
  EXPECT_TRUE(std::filesystem::is_empty(dir_ + "/dl"));
}

}  // namespace
