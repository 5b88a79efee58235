// Writing on the demo in a real terminal when things go wrong: a burst of keys typed ahead
// of the editor, the terminal closing while the editor is open, and a kill -9 of the reader
// meanwhile. Nothing is recorded unconfirmed, and the next start offers what was left.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "e2e/e2e_fixture.h"
#include "e2e/tmux_harness.h"
#include "faults.h"
#include "packet/operations.h"

namespace {

class DraftsE2E : public e2e::ScratchDirTest {
 protected:
  DraftsE2E() : e2e::ScratchDirTest("nobrak-drafts-e2e") {}
  void SetUp() override {
    e2e::ScratchDirTest::SetUp();
    if (HasFatalFailure()) return;
    CopyDemo();
  }
  // The editor stand-in: the shell text, run on the file.
  void SetEditor(const std::string& body) {
    editor_ = dir_ + "/editor.sh";
    e2e::WriteFile(editor_, "#!/bin/sh\n" + body + "\n");
    ::chmod(editor_.c_str(), 0755);
  }
  void Start(e2e::TmuxSession& s, const std::string& wait_for = "Total: 1/") {
    e2e::Options o;
    o.dir = dir_;
    o.args = {"DEMO"};
    o.env = {{"EDITOR", editor_}};
    ASSERT_TRUE(s.Start(o));
    ASSERT_TRUE(s.WaitFor(wait_for)) << s.Capture();
  }
  // Waits until the file holds the text (the editor has written it).
  bool WaitForFile(const std::string& name, const std::string& text) {
    for (int i = 0; i < 400; ++i) {
      if (e2e::ReadFile(dir_ + "/" + name).find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  std::string Msgs(const char* name) { return e2e::ReadFile(dir_ + "/MSGS/" + name); }
  bool InMsgs(const char* name) { return e2e::Exists(dir_ + "/MSGS/" + name); }

  std::string editor_;
};

// E, Enter, Enter, "Sub", Enter and "note 1" in one burst, as a paste or a slow link gives
// them: the keys after the subject reach neither the editor nor the save question.
TEST_F(DraftsE2E, ABurstTypedAheadLeavesTheSaveQuestionOnTheScreen) {
  SetEditor("sleep 0.3; printf 'typed\\n' >> \"$1\"");
  e2e::TmuxSession s;
  Start(s);
  s.Tmux("send-keys -t 0 e Enter Enter S u b Enter n o t e Space 1");
  ASSERT_TRUE(s.WaitFor("Save the message (Y/n/edit)?")) << s.Capture();
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_NE(s.Capture().find("Save the message (Y/n/edit)?"), std::string::npos) << s.Capture();
  EXPECT_EQ(s.Capture().find("Area for message"), std::string::npos) << s.Capture();
  EXPECT_TRUE(InMsgs("DEMO.001"));
  s.SendKey("y");
  ASSERT_TRUE(s.WaitGone("Save the message")) << s.Capture();
  EXPECT_EQ(Msgs("DEMO.001").rfind("typed\r\n", 0), 0u) << Msgs("DEMO.001");
  EXPECT_EQ(Msgs("DEMO.001").find("note"), std::string::npos);
  EXPECT_EQ(Msgs("DEMO.nob").substr(85, 4), std::string("Sub\0", 4));
  EXPECT_FALSE(InMsgs("DEMO.001.draft"));
  s.SendKey("q");
  EXPECT_EQ(s.WaitExit(), 0);
}

// The terminal closes while the editor is open, before and after the editor saved something:
// nothing is recorded, and the next start offers the reply with its quote.
TEST_F(DraftsE2E, HangUpWhileTheEditorIsOpenKeepsADraft) {
  struct Case {
    const char* name;
    const char* editor;
  } cases[] = {
      {"unchanged", "echo started > started.log; sleep 30"},
      {"changed", "printf 'typed\\n' >> \"$1\"; echo started > started.log; sleep 30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::RemoveTree(dir_ + "/MSGS");
    ::unlink((dir_ + "/started.log").c_str());
    SetEditor(c.editor);
    {
      e2e::TmuxSession s;
      Start(s);
      e2e::ReplyToTheDemoUpToTheEditor(s);
      ASSERT_TRUE(WaitForFile("started.log", "started"));
      s.Kill();  // the terminal goes: a hangup for the reader and the editor
    }
    EXPECT_FALSE(InMsgs("DEMO.nob"));
    EXPECT_TRUE(InMsgs("DEMO.001.draft"));
    EXPECT_EQ(Msgs("DEMO.001").rfind("> Hello everybody,", 0), 0u) << Msgs("DEMO.001");

    e2e::TmuxSession s;
    SetEditor("exit 0");
    Start(s, "(r/e/d)?");
    EXPECT_TRUE(s.WaitFor(" Subject: Welcome to the offline reader")) << s.Capture();
    EXPECT_TRUE(s.WaitFor("  > Hello everybody,")) << s.Capture();
    s.SendKey("d");
    ASSERT_TRUE(s.WaitFor(" Delete this text (y/N)?")) << s.Capture();
    s.SendKey("y");
    ASSERT_TRUE(s.WaitGone("(r/e/d)?")) << s.Capture();
    ASSERT_TRUE(s.WaitFor("Total: 1/")) << s.Capture();
    EXPECT_FALSE(InMsgs("DEMO.001"));
    EXPECT_FALSE(InMsgs("DEMO.001.draft"));
    s.SendKey("q");
    EXPECT_EQ(s.WaitExit(), 0);
  }
}

// kill -9 of the reader while the editor runs: the text and its draft are on disk, and the
// next start offers them; recorded, the reply is finished and its operation appended.
TEST_F(DraftsE2E, KillNineDuringTheEditorThenTheDraftIsOfferedAndRecorded) {
  SetEditor("printf 'typed\\n' >> \"$1\"; sleep 30");
  {
    e2e::TmuxSession s;
    Start(s);
    e2e::ReplyToTheDemoUpToTheEditor(s);
    ASSERT_TRUE(WaitForFile("MSGS/DEMO.001", "typed"));
    ASSERT_TRUE(faults::KillHard(s.Pid()));
    EXPECT_EQ(s.WaitExit(), 128 + 9);
  }
  EXPECT_FALSE(InMsgs("DEMO.nob"));
  e2e::TmuxSession s;
  SetEditor("exit 0");
  Start(s, "Record it, edit it again or delete it (r/e/d)?");
  s.SendKey("r");
  ASSERT_TRUE(s.WaitGone("(r/e/d)?")) << s.Capture();
  ASSERT_TRUE(s.WaitFor("Total: 1/")) << s.Capture();
  const std::string text = Msgs("DEMO.001");
  EXPECT_NE(text.find("typed\r\n\r\n(Using Nobrak/2 1.45!)\r\n"), std::string::npos) << text;
  EXPECT_EQ(Msgs("DEMO.nob").substr(0, 7), std::string("MSG001\0", 7));
  EXPECT_FALSE(InMsgs("DEMO.001.draft"));
  s.SendKey("q");
  EXPECT_EQ(s.WaitExit(), 0);
}

// A kill -9 while the editor has the reply in UTF-8, after it saved letters of its own: the
// next start finds the text in code page 437 again, whether it is recorded as it is or
// handed to the editor once more (where it must not come in UTF-8 twice over).
TEST_F(DraftsE2E, KillNineWhileTheEditorHasUtf8LeavesCodePage437) {
  struct Case {
    const char* name;
    const char* key;
  } cases[] = {{"recorded", "r"}, {"edited again", "e"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::RemoveTree(dir_ + "/MSGS");
    SetEditor("printf 'Gr\\303\\274\\303\\237e\\n' >> \"$1\"; sleep 30");
    {
      e2e::TmuxSession s;
      Start(s);
      e2e::ReplyToTheDemoUpToTheEditor(s);
      ASSERT_TRUE(WaitForFile("MSGS/DEMO.001", "Gr\xc3\xbc"));
      ASSERT_TRUE(faults::KillHard(s.Pid()));
      EXPECT_EQ(s.WaitExit(), 128 + 9);
    }
    e2e::TmuxSession s;
    SetEditor("cp \"$1\" handed.txt");
    Start(s, "(r/e/d)?");
    // Put right before the window asks: the file holds the letters in code page 437, with
    // the stored line ends.
    EXPECT_NE(Msgs("DEMO.001").find("\nGr\x81\xe1" "e\r\n"), std::string::npos) << Msgs("DEMO.001");
    s.SendKey(c.key);
    if (std::string(c.key) == "e") {
      ASSERT_TRUE(s.WaitFor("Save the message (Y/n/edit)?")) << s.Capture();
      const std::string handed = e2e::ReadFile(dir_ + "/handed.txt");
      EXPECT_NE(handed.find("\nGr\xc3\xbc\xc3\x9f" "e\n"), std::string::npos) << handed;
      s.SendKey("y");
    }
    ASSERT_TRUE(s.WaitGone("(r/e/d)?")) << s.Capture();
    ASSERT_TRUE(s.WaitFor("Total: 1/")) << s.Capture();
    const std::string text = Msgs("DEMO.001");
    EXPECT_NE(text.find("\nGr\x81\xe1" "e\r\n"), std::string::npos) << text;
    EXPECT_FALSE(InMsgs("DEMO.001.charset"));
    EXPECT_EQ(Msgs("DEMO.nob").substr(0, 7), std::string("MSG001\0", 7));
    s.SendKey("q");
    EXPECT_EQ(s.WaitExit(), 0);
  }
}

// E on a text file that no message names hands it to the editor in the locale's character
// set, as every message text, and takes it back in code page 437.
TEST_F(DraftsE2E, ATextFileThatNoMessageNamesIsEditedInTheLocalesSet) {
  ASSERT_EQ(::mkdir((dir_ + "/MSGS").c_str(), 0755), 0);
  e2e::WriteFile(dir_ + "/MSGS/DEMO.004", "Gr\x81\xe1" "e\r\n");
  SetEditor("cp \"$1\" handed.txt; printf 'Stra\\303\\237e\\n' >> \"$1\"");
  e2e::TmuxSession s;
  Start(s, "(r/e/d)?");
  s.SendKey("e");
  ASSERT_TRUE(s.WaitFor("  Stra\xc3\x9f" "e")) << s.Capture();
  EXPECT_EQ(e2e::ReadFile(dir_ + "/handed.txt"), "Gr\xc3\xbc\xc3\x9f" "e\n");
  EXPECT_EQ(Msgs("DEMO.004"), "Gr\x81\xe1" "e\r\nStra\xe1" "e\r\n");
  s.SendKey("d");
  ASSERT_TRUE(s.WaitFor(" Delete this text (y/N)?")) << s.Capture();
  s.SendKey("y");
  ASSERT_TRUE(s.WaitFor("Total: 1/")) << s.Capture();
  s.SendKey("q");
  EXPECT_EQ(s.WaitExit(), 0);
}

}  // namespace

namespace {

// A link to a file outside MSGS as a draft's text, a FIFO as a loose text (whose open would
// block the start) and a directory as a note: the start is not held up, names each in a
// notice, shows and sends none of them, and leaves them where they are.
TEST_F(DraftsE2E, OnlyRegularFilesOfMsgsAreReadOrSent) {
  SetEditor("exit 0");
  const std::string msgs = dir_ + "/MSGS";
  ::mkdir(msgs.c_str(), 0755);
  e2e::WriteFile(dir_ + "/secret", "root:x:0:0:secret line\n");
  ASSERT_EQ(::symlink("../secret", (msgs + "/DEMO.001").c_str()), 0);
  Operation op;
  SetPostKind(&op, 1);
  op.area = "NOBRAK.SUPPORT";
  op.subject = "s";
  op.receiver = "All";
  uint8_t rec[kOperationSize];
  EncodeOperation(op, rec);
  e2e::WriteFile(msgs + "/DEMO.001.draft", std::string(reinterpret_cast<char*>(rec), sizeof rec));
  ASSERT_EQ(::mkfifo((msgs + "/DEMO.002").c_str(), 0644), 0);
  ASSERT_EQ(::mkdir((msgs + "/DEMO.003.charset").c_str(), 0755), 0);
  e2e::TmuxSession s;
  e2e::Options o;
  o.dir = dir_;
  o.args = {"DEMO"};
  o.env = {{"EDITOR", editor_}};
  ASSERT_TRUE(s.Start(o));
  for (const char* name : {"MSGS/DEMO.001", "MSGS/DEMO.002", "MSGS/DEMO.003.charset"})
    EXPECT_TRUE(s.WaitFor(std::string(name) + " is not a regular file: left alone.")) << s.Capture();
  ASSERT_TRUE(s.WaitFor("Total: 1/")) << s.Capture();
  EXPECT_TRUE(s.WaitGone("left alone.")) << s.Capture();
  EXPECT_EQ(s.Capture().find("secret line"), std::string::npos);
  EXPECT_EQ(s.Capture().find("(r/e/d)?"), std::string::npos);
  // Alt-Q has nothing to send: no reply, and nothing of the link's target anywhere.
  s.SendKey("M-q");
  ASSERT_TRUE(s.WaitFor("Really want to quit and save (y/N)?")) << s.Capture();
  s.SendKey("y");
  EXPECT_EQ(s.WaitExit(20000), 0) << s.Capture();
  EXPECT_FALSE(e2e::Exists(dir_ + "/DEMO.tr"));
  struct stat st;
  EXPECT_EQ(::lstat((msgs + "/DEMO.001").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(::lstat((msgs + "/DEMO.002").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(e2e::ReadFile(dir_ + "/secret"), "root:x:0:0:secret line\n");
}

}  // namespace
