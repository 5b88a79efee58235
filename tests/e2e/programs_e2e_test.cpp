// The editor and the OS shell in a real terminal: the child gets the terminal, and the
// screen, the text colour and the directory come back.
#include <gtest/gtest.h>

#include <string>

#include "e2e/e2e_fixture.h"
#include "e2e/tmux_harness.h"

namespace {

class ProgramsE2E : public e2e::ScratchDirTest {
 protected:
  ProgramsE2E() : e2e::ScratchDirTest("nobrak-programs-e2e") {}
};

TEST_F(ProgramsE2E, EditorGetsTheTerminalAndItsDirectoryChangeStaysItsOwn) {
  // An "editor" that goes elsewhere and reads a line from the terminal into the file.
  e2e::WriteFile(dir_ + "/ed.sh",
                 "cd /\nprintf 'type a line: '\nread line\n"
                 "printf '%s' \"$line\" > \"$OLDPWD/$1\"\npwd > \"$OLDPWD/editor_pwd.txt\"\n");
  e2e::TmuxSession s;
  e2e::Options o;
  o.dir = dir_;
  o.program = e2e::ProgramPath("nobrak_programtest");
  o.args = {"sh ./ed.sh"};
  ASSERT_TRUE(s.Start(o));
  ASSERT_TRUE(s.WaitFor("READY")) << s.Capture();
  const std::string frame_row = s.Row(1), text_row = s.Row(3);
  ASSERT_NE(text_row.find("Before the editor"), std::string::npos);

  s.SendKey("e");
  ASSERT_TRUE(s.WaitFor("type a line:")) << s.Capture();
  EXPECT_EQ(s.Capture().find("Before the editor"), std::string::npos);  // the terminal's own screen
  s.SendText("hello there");
  s.SendKey("Enter");
  ASSERT_TRUE(s.WaitFor("EDITED 1 IN " + dir_ + " ATTR 1E")) << s.Capture();
  EXPECT_EQ(s.Row(1), frame_row);
  EXPECT_EQ(s.Row(3), text_row);
  EXPECT_EQ(e2e::ReadFile(dir_ + "/MSGS/my note;1.txt"), "hello there");
  EXPECT_EQ(e2e::ReadFile(dir_ + "/editor_pwd.txt"), "/\n");

  // Ctrl-C ends the editor, not the program that started it.
  s.SendKey("e");
  ASSERT_TRUE(s.WaitFor("type a line:")) << s.Capture();
  s.SendKey("C-c");
  ASSERT_TRUE(s.WaitFor("Before the editor")) << s.Capture();
  EXPECT_EQ(s.Row(1), frame_row);
  s.SendKey("x");
  EXPECT_EQ(s.WaitExit(), 0) << s.Capture();
}

TEST_F(ProgramsE2E, ShellReturnsToTheSameScreenAndDirectory) {
  CopyDemo();
  if (HasFatalFailure()) return;
  e2e::TmuxSession s;
  e2e::Options o;
  o.dir = dir_;
  o.args = {"DEMO"};
  ASSERT_TRUE(s.Start(o));
  ASSERT_TRUE(s.WaitFor("Subject: Welcome")) << s.Capture();
  s.SendKey("Down");  // a screen that is not the first one of the message
  ASSERT_TRUE(s.WaitGone("Hello everybody,")) << s.Capture();
  const std::string before = e2e::WithoutClock(s);

  s.SendKey("M-d");
  ASSERT_TRUE(s.WaitFor("Enter exit to return to Nobrak.")) << s.Capture();
  s.SendText("cd / && pwd > " + dir_ + "/shell_pwd.txt && exit");
  s.SendKey("Enter");
  ASSERT_TRUE(s.WaitFor("Subject: Welcome")) << s.Capture();
  EXPECT_EQ(e2e::WithoutClock(s), before);
  EXPECT_EQ(e2e::ReadFile(dir_ + "/shell_pwd.txt"), "/\n");

  // The next shell starts where the reader still is.
  s.SendKey("M-d");
  ASSERT_TRUE(s.WaitFor("Enter exit to return to Nobrak.")) << s.Capture();
  s.SendText("pwd > second_pwd.txt && exit");
  s.SendKey("Enter");
  ASSERT_TRUE(s.WaitFor("Subject: Welcome")) << s.Capture();
  EXPECT_EQ(e2e::ReadFile(dir_ + "/second_pwd.txt"), dir_ + "\n");
  EXPECT_EQ(e2e::WithoutClock(s), before);
  s.SendKey("q");
  EXPECT_EQ(s.WaitExit(), 0) << s.Capture();
}

}  // namespace
