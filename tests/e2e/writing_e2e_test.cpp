// Writing a reply in a real terminal on the demo, with an editor stand-in found the way the
// demo's configuration finds the user's editor ($EDITOR): the files it leaves, byte for byte,
// and a hangup while the save question waits.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/e2e_fixture.h"
#include "e2e/tmux_harness.h"
#include "packet/editor_leftovers.h"

namespace {

// The first demo message quoted as a reply gives it, with the line the editor adds.
const char* const kReplyLines[] = {
    "> Hello everybody,",
    "",
    "> this packet shows what the reader can do. Page through it with the keys",
    "> below; every message here was written for the demonstration.",
    "",
    "> Moving around",
    "> -------------",
    "> Enter            next page, or the next message at the end",
    "> Space            next page",
    "> Left             previous message",
    "> Right            next message",
    "> Up/Down          one line",
    "> Home/End         start or end of the text",
    "> Ctrl-Left/Right  previous or next area",
    "",
    "> Following a discussion",
    "> ----------------------",
    "> < and >          the message this one answers, and a reply to it",
    "> =                the next reply to the same message",
    "> N                the next message from or to you",
    "> T                the discussion around the message as a tree",
    "",
    "> Bookmarks",
    "> ---------",
    "> Alt-1..9         set or clear a bookmark",
    "> 1..9             jump to a bookmark",
    "> 0                clear a bookmark from a list",
    "",
    "> Bookmarks are kept with the packet, so they are still there when you",
    "> open the packet again after Q.",
    "",
    "> The screen",
    "> ----------",
    "> Alt-R switches between the 25-row and the 50-row layout, Alt-T turns",
    "> the 7-bit Scandinavian translation on and off (try it on the message",
    "> from Timo in OS2.PROGRAMMING), and F1 shows the list of all keys.",
    "",
    "> Quoted lines are shown in their own colour:",
    "",
    "> AK> Is there a way to read the packet without being on line?",
    "> AK> The phone bill is getting long.",
    "",
    "> Yes, Anna: that is what this reader is for.",
    "",
    "> Greetings from the sysop,",
    "> Pekka",
    "",
    "> -+- Tavro Mail 2.1",
    "> + Origin: Northern Lights BBS, Oulu (2:222/101)",
    "Thanks, Pekka!",
    "",
    "(Using Nobrak/2 1.45!)",
};

std::string ExpectedText() {
  std::string out;
  for (const char* line : kReplyLines) (out += line) += "\r\n";
  return out;
}

// The 192-byte record of the reply, field by field at the offsets of the file format.
std::string ExpectedOperation() {
  std::string r(192, '\0');
  auto put = [&r](size_t offset, const char* text) { r.replace(offset, std::strlen(text), text); };
  put(0, "MSG001");
  put(21, "NOBRAK.SUPPORT");
  r[83] = 1;  // the answered message's number, little-endian
  put(85, "Welcome to the offline reader");
  put(156, "Pekka Niemi");
  return r;
}

class WritingE2E : public e2e::ScratchDirTest {
 protected:
  WritingE2E() : e2e::ScratchDirTest("nobrak-writing-e2e") {}
  void SetUp() override {
    e2e::ScratchDirTest::SetUp();
    if (HasFatalFailure()) return;
    CopyDemo();
    // The editor stand-in adds a line, as a person would, and goes.
    editor_ = dir_ + "/editor.sh";
    e2e::WriteFile(editor_, "#!/bin/sh\nprintf 'Thanks, Pekka!\\n' >> \"$1\"\n");
    ::chmod(editor_.c_str(), 0755);
  }

  // Starts the demo with $EDITOR naming the stand-in and waits for its first message.
  void StartDemo(e2e::TmuxSession& s) {
    e2e::Options o;
    o.dir = dir_;
    o.args = {"DEMO"};
    o.env = {{"EDITOR", editor_}};
    ASSERT_TRUE(s.Start(o));
    ASSERT_TRUE(s.WaitFor("Welcome to the offline reader")) << s.Capture();
    ASSERT_TRUE(s.WaitFor("Total: 1/")) << s.Capture();
  }

  // Starts the demo and waits for the text (a window shown before the reader goes on).
  void StartDemoUntil(e2e::TmuxSession& s, const std::string& text) {
    e2e::Options o;
    o.dir = dir_;
    o.args = {"DEMO"};
    o.env = {{"EDITOR", editor_}};
    ASSERT_TRUE(s.Start(o));
    ASSERT_TRUE(s.WaitFor(text)) << s.Capture();
  }

  // R on the first message; every proposal taken with Enter, up to the save question.
  static void ReplyUpToTheSaveQuestion(e2e::TmuxSession& s) {
    e2e::ReplyToTheDemoUpToTheEditor(s);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(s.WaitFor("Save the message (Y/n/edit)?")) << s.Capture();
  }

  // The coloured screen below the status bar with the clock.
  static std::string ColouredBelowRow1(e2e::TmuxSession& s) {
    const std::string all = s.Capture(true);
    return all.substr(all.find('\n') + 1);
  }

  std::string editor_;
};

TEST_F(WritingE2E, ReplyWrittenWithTheEditorIsRecordedAndTheScreenComesBack) {
  e2e::TmuxSession s;
  StartDemo(s);
  const std::string before = e2e::WithoutClock(s), coloured = ColouredBelowRow1(s);
  ReplyUpToTheSaveQuestion(s);
  // The editor has been and gone: the reader's screen is under the question.
  EXPECT_NE(s.Row(2).find("NOBRAK.SUPPORT msg# 1"), std::string::npos) << s.Capture();
  s.SendKey("y");
  ASSERT_TRUE(s.WaitGone("Save the message")) << s.Capture();

  EXPECT_EQ(e2e::ReadFile(dir_ + "/MSGS/DEMO.001"), ExpectedText());
  EXPECT_EQ(e2e::ReadFile(dir_ + "/MSGS/DEMO.nob"), ExpectedOperation());
  EXPECT_EQ(e2e::WithoutClock(s), before);
  EXPECT_EQ(ColouredBelowRow1(s), coloured);

  s.SendKey("q");
  EXPECT_EQ(s.WaitExit(), 0);
  // The recorded reply waits in MSGS for the reply packet.
  EXPECT_EQ(e2e::ReadFile(dir_ + "/MSGS/DEMO.nob"), ExpectedOperation());
}

// A hangup at the save question records nothing: the reply stays as a draft beside its
// text, and the next start in the packet offers it before the reader goes on.
TEST_F(WritingE2E, HangUpWhileTheSaveQuestionWaitsKeepsTheReplyAsADraft) {
  {
    e2e::TmuxSession s;
    StartDemo(s);
    ReplyUpToTheSaveQuestion(s);
    const int pid = s.Pid();
    ASSERT_GT(pid, 0);
    e2e::Run("kill -HUP " + std::to_string(pid));
    EXPECT_EQ(s.WaitExit(), 128 + 1);
  }
  // The text as the editor left it, not yet finished with the signature.
  const std::string left = e2e::ReadFile(dir_ + "/MSGS/DEMO.001");
  EXPECT_EQ(left.rfind("> Hello everybody,", 0), 0u) << left;
  EXPECT_NE(left.find("Thanks, Pekka!"), std::string::npos) << left;
  EXPECT_EQ(left.find("(Using"), std::string::npos) << left;
  EXPECT_FALSE(e2e::Exists(dir_ + "/MSGS/DEMO.nob"));
  EXPECT_EQ(e2e::ReadFile(dir_ + "/MSGS/DEMO.001.draft"), ExpectedOperation());

  e2e::TmuxSession s;
  StartDemoUntil(s, "Record it, edit it again or delete it (r/e/d)?");
  EXPECT_TRUE(s.WaitFor(" To: Pekka Niemi")) << s.Capture();
  EXPECT_TRUE(s.WaitFor(" Subject: Welcome to the offline reader")) << s.Capture();
  EXPECT_TRUE(s.WaitFor("  > Hello everybody,")) << s.Capture();
  s.SendKey("r");
  ASSERT_TRUE(s.WaitGone("(r/e/d)?")) << s.Capture();
  ASSERT_TRUE(s.WaitFor("Total: 1/")) << s.Capture();
  EXPECT_EQ(e2e::ReadFile(dir_ + "/MSGS/DEMO.001"), ExpectedText());
  EXPECT_EQ(e2e::ReadFile(dir_ + "/MSGS/DEMO.nob"), ExpectedOperation());
  EXPECT_FALSE(e2e::Exists(dir_ + "/MSGS/DEMO.001.draft"));
  s.SendKey("q");
  EXPECT_EQ(s.WaitExit(), 0);
}

// An editor killed by a signal (vim after kill -9) leaves its swap and backup files: the
// question says how it ended and defaults to No; N takes the text and every leftover with it,
// so the next reply gets the name again with nothing of the old one beside it. Alt-Q then
// sends the reply and leaves nothing in MSGS.
TEST_F(WritingE2E, AKilledEditorIsAskedAboutAndItsLeftoversNeverOutliveTheText) {
  e2e::WriteFile(editor_,
                 "#!/bin/sh\n"
                 "d=$(dirname \"$1\"); n=$(basename \"$1\")\n"
                 "ls -a \"$d\" > \"$d/../seen.$(ls \"$d/..\" | grep -c '^seen')\"\n"
                 "for f in \"$n~\" \".$n.swp\" \".$n.swo\" \".$n.swn\" \"#$n#\" \"$n.bak\"; do\n"
                 "  echo left > \"$d/$f\"; done\n"
                 "ln -s user@host.4711 \"$d/.#$n\"\n"
                 "printf 'Thanks, Pekka!\\n' >> \"$1\"\n"
                 "[ -e \"$d/../killed\" ] && exit 0\n"
                 "touch \"$d/../killed\"; kill -9 $$\n");
  e2e::TmuxSession s;
  StartDemo(s);
  e2e::ReplyToTheDemoUpToTheEditor(s);
  ASSERT_TRUE(s.WaitFor("The editor was ended by signal 9: save the message anyway (y/N/edit)?"))
      << s.Capture();
  s.SendKey("n");
  ASSERT_TRUE(s.WaitGone("save the message anyway")) << s.Capture();
  EXPECT_TRUE(std::filesystem::is_empty(dir_ + "/MSGS")) << e2e::Run("ls -a " + e2e::Quote(dir_ + "/MSGS")).second;

  ReplyUpToTheSaveQuestion(s);
  // The second reply is DEMO.001 again, and its editor finds nothing of the first.
  const std::string seen = e2e::ReadFile(dir_ + "/seen.1");
  EXPECT_NE(seen.find("DEMO.001\n"), std::string::npos) << seen;
  for (const std::string& name : EditorLeftoverNames("DEMO.001"))
    EXPECT_EQ(seen.find(name), std::string::npos) << name << " in " << seen;
  s.SendKey("y");
  ASSERT_TRUE(s.WaitGone("Save the message")) << s.Capture();
  EXPECT_EQ(ExistingEditorLeftovers(dir_ + "/MSGS/DEMO.001").size(), 7u);

  s.SendKey("M-q");
  ASSERT_TRUE(s.WaitFor("Really want to quit and save (y/N)?")) << s.Capture();
  s.SendKey("y");
  EXPECT_EQ(s.WaitExit(20000), 0) << s.Capture();
  EXPECT_TRUE(e2e::Exists(dir_ + "/DEMO.tra"));
  EXPECT_TRUE(std::filesystem::is_empty(dir_ + "/MSGS")) << e2e::Run("ls -a " + e2e::Quote(dir_ + "/MSGS")).second;
}

// A paste into the subject field is typed into it as text: its line end ends nothing, and the
// pasted text replaces the proposal as typing does.
TEST_F(WritingE2E, PasteIntoTheSubjectFieldIsText) {
  e2e::TmuxSession s;
  StartDemo(s);
  s.SendKey("r");
  ASSERT_TRUE(s.WaitFor(" Area for message ")) << s.Capture();
  s.SendKey("Enter");
  ASSERT_TRUE(s.WaitFor(" Receiver: Pekka Niemi")) << s.Capture();
  s.SendKey("Enter");
  ASSERT_TRUE(s.WaitFor(" Subject: Welcome to the offline reader")) << s.Capture();
  s.Tmux("set-buffer -b clip " + e2e::Quote("Pasted subject\nsecond line"));
  s.Tmux("paste-buffer -p -d -b clip -t 0");  // -p: bracketed, as the program asked for it
  ASSERT_TRUE(s.WaitFor(" Subject: Pasted subjectsecond line")) << s.Capture();
  s.SendKey("Enter");
  ASSERT_TRUE(s.WaitFor("Save the message (Y/n/edit)?")) << s.Capture();
  s.SendKey("y");
  ASSERT_TRUE(s.WaitGone("Save the message")) << s.Capture();
  EXPECT_NE(e2e::ReadFile(dir_ + "/MSGS/DEMO.nob").find("Pasted subjectsecond line"), std::string::npos);
  // Outside the field a paste is keys as ever: no paste mode is left on.
  s.SendKey("q");
  EXPECT_EQ(s.WaitExit(), 0);
}

}  // namespace
