// Letters beyond ASCII through the whole cycle in a real UTF-8 terminal: a code page 437
// message and a UTF-8 message on the screen, a reply written with an editor that works in
// UTF-8, and the bytes of the stored text and of the packed reply packet.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "config/config.h"
#include "e2e/e2e_fixture.h"

namespace {

// Message 17 in code page 437 (as BBSs have always sent), message 18 in UTF-8 (as some send
// now), with its From and Subject in UTF-8 too.
const char kPacket[] =
    "Command: Info\r\nSystem: Charset BBS\r\n"
    "Area: GENERAL\r\nStatus: ECHO\r\nAccess: MEMBER READ WRITE\r\nLines: 0\r\n"
    "Command: Message\r\nArea: GENERAL\r\nNumber: 17\r\nFrom: J\x81rgen M\x81ller\r\nTo: All\r\n"
    "Subject: Gr\x81\xe1" "e\r\nDate: 19950705140300\r\nLines: 2\r\n"
    "Viele Gr\x81\xe1" "e aus K\x94ln\r\n\xc9\xcd\xcd\xbb \xb0\xb1\xb2\r\n"
    "Command: Message\r\nArea: GENERAL\r\nNumber: 18\r\n"
    "From: \xc5\x81ukasz W\xc3\xb3jcik\r\nTo: All\r\n"
    "Subject: Gr\xc3\xbc\xc3\x9f" "e aus \xc5\x81\xc3\xb3" "d\xc5\xba\r\nDate: 19950705150000\r\nLines: 2\r\n"
    "Gr\xc3\xbc\xc3\x9f" "e aus \xc5\x81\xc3\xb3" "d\xc5\xba \xe2\x80\x93 sch\xc3\xb6n\r\n"
    "Za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87 g\xc4\x99\xc5\x9bl\xc4\x85 ja\xc5\xba\xc5\x84\r\n";

class CharsetE2E : public e2e::ScratchDirTest {
 protected:
  CharsetE2E() : ScratchDirTest("nobrak-charset-e2e") {}

  void SetUp() override {
    ScratchDirTest::SetUp();
    if (HasFatalFailure()) return;
    // The editor stand-in keeps what it was handed and adds a line in UTF-8: a letter that
    // code page 437 has (ß) and two that it lacks (ł, €).
    e2e::WriteFile(dir_ + "/edit.sh",
                   "cp \"$1\" given.txt\n"
                   "printf 'Stra\\303\\237e \\305\\202 \\342\\202\\254\\n' >> \"$1\"\n");
    WriteDownloadedPacket("CS", kPacket, "sh edit.sh");
  }
};

TEST_F(CharsetE2E, LettersSurviveTheScreenTheEditorAndTheReplyPacket) {
  e2e::TmuxSession s;
  e2e::Options o;
  o.dir = dir_;
  o.args = {"CS"};
  ASSERT_TRUE(o.utf8_locale);  // LANG=C.UTF-8
  ASSERT_TRUE(s.Start(o));
  // The code page 437 message, as it always was.
  ASSERT_TRUE(s.WaitFor("Viele Grüße aus Köln", 20000)) << s.Capture();
  EXPECT_TRUE(s.WaitFor("╔══╗ ░▒▓")) << s.Capture();
  EXPECT_TRUE(s.WaitFor("Jürgen Müller")) << s.Capture();

  // The UTF-8 message: its letters, and look-alikes for those code page 437 lacks.
  s.SendKey("Right");
  ASSERT_TRUE(s.WaitFor("Grüße aus Lódz - schön")) << s.Capture();
  EXPECT_TRUE(s.WaitFor("Zazólc gesla jazn")) << s.Capture();
  EXPECT_TRUE(s.WaitFor("Lukasz Wójcik")) << s.Capture();
  EXPECT_EQ(s.Capture().find("├"), std::string::npos) << s.Capture();

  const struct {
    const char* key;
    const char* done;
  } steps[] = {
      {"r", "Area for message"},
      {"Enter", " Receiver: Lukasz Wójcik"},
      {"Enter", " Subject: Grüße aus Lódz"},
      {"Enter", "2 characters have no form in the packet:"},
      {"Space", "Save the message (Y/n/edit)?"},
  };
  for (const auto& st : steps) {
    SCOPED_TRACE(st.done);
    s.SendKey(st.key);
    ASSERT_TRUE(s.WaitFor(st.done)) << s.Capture();
  }
  EXPECT_EQ(s.Capture().find("no form in the packet"), std::string::npos) << s.Capture();
  s.SendKey("y");
  ASSERT_TRUE(s.WaitGone("Save the message")) << s.Capture();

  // The editor was handed UTF-8 with the quoted letters, and LF line ends.
  EXPECT_EQ(e2e::ReadFile(dir_ + "/given.txt"),
            "> Gr\xc3\xbc\xc3\x9f" "e aus L\xc3\xb3" "dz - sch\xc3\xb6n\n"
            "> Zaz\xc3\xb3lc gesla jazn\n");
  // Stored in code page 437, one character set for the whole message.
  const std::string text =
      "> Gr\x81\xe1" "e aus L\xa2" "dz - sch\x94n\r\n> Zaz\xa2lc gesla jazn\r\n"
      "Stra\xe1" "e l EUR\r\n\r\n(Using Nobrak/2 1.45!)\r\n";
  EXPECT_EQ(e2e::ReadFile(dir_ + "/MSGS/CS.001"), text);

  s.SendKey("M-q");
  ASSERT_TRUE(s.WaitFor("Really want to quit and save (y/N)?")) << s.Capture();
  s.SendKey("y");
  EXPECT_EQ(s.WaitExit(20000), 0) << s.Capture();
  auto [rc, tr] = e2e::Run("unzip -p " + e2e::Quote(dir_ + "/up/CS.tra") + " CS.tr");
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(tr, "Command: Post\r\nArea: GENERAL\r\nReply: 18\r\nSubject: Gr\x81\xe1" "e aus L\xa2" "dz\r\n"
                "To: Lukasz W\xa2jcik\r\nLines: 5\r\n" + text);
}

}  // namespace
