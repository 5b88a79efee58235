// Read marks in a real terminal on the demo packet: Tab from unread to unread, the thread view
// and Enter in it, and the marks found again after the program is started anew.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/e2e_fixture.h"
#include "e2e/tmux_harness.h"

namespace {

class ReadMarksE2E : public e2e::ScratchDirTest {
 protected:
  ReadMarksE2E() : ScratchDirTest("nobrak-marks") {}
  void SetUp() override {
    ScratchDirTest::SetUp();
    if (HasFatalFailure()) return;
    CopyDemo();
  }
  bool Start(e2e::TmuxSession& s) {
    e2e::Options o;
    o.dir = dir_;
    o.args = {"DEMO"};
    if (const char* tz = std::getenv("TZ")) o.env.emplace_back("TZ", tz);
    return s.Start(o);
  }
};

TEST_F(ReadMarksE2E, TabThreadViewAndEnterThenTheMarksAfterARestart) {
  {
    e2e::TmuxSession s;
    ASSERT_TRUE(Start(s));
    ASSERT_TRUE(s.WaitFor("Subject: Welcome to the offline reader")) << s.Capture();
    s.SendKey("Tab");
    ASSERT_TRUE(s.WaitFor("NOBRAK.SUPPORT msg# 2,")) << s.Capture();
    s.SendKey("Tab");
    ASSERT_TRUE(s.WaitFor("LOCAL.CHAT msg# 101,")) << s.Capture();
    // 102 is marked read by the packet: Tab passes it.
    s.SendKey("Tab");
    ASSERT_TRUE(s.WaitFor("LOCAL.CHAT msg# 103,")) << s.Capture();
    EXPECT_NE(s.Row(25).find("Unread: 1   Area: 3/4   Total: 5/"), std::string::npos) << s.Capture();

    s.SendKey("t");
    ASSERT_TRUE(s.WaitFor("\u2500 3/4 ")) << s.Capture();
    EXPECT_NE(s.Row(3).find("\u250c\u2500 Thread \u2500"), std::string::npos) << s.Capture();
    // 101 answered by 102 (answered by 103) and by 104; only 104 is still unread.
    const char* rows[] = {"\u2502  Anna Korhonen  ", "\u2502    Mikko Laine  ",
                          "\u2502      Anna Korhonen  ", "\u2502+   Jussi M\u00e4kel\u00e4  "};
    for (int i = 0; i < 4; ++i)
      EXPECT_NE(s.Row(4 + i).find(rows[i]), std::string::npos) << i << "\n" << s.Capture();
    s.SendKey("Up");
    ASSERT_TRUE(s.WaitFor("\u2500 2/4 ")) << s.Capture();
    s.SendKey("Enter");
    ASSERT_TRUE(s.WaitGone(" Thread ")) << s.Capture();
    ASSERT_TRUE(s.WaitFor("LOCAL.CHAT msg# 102,")) << s.Capture();
    EXPECT_NE(s.Row(2).find("(read)"), std::string::npos) << s.Capture();
    s.SendKey("q");
    EXPECT_EQ(s.WaitExit(), 0);
  }
  // Started again on 102; everything up to it and 103 was read, so Tab finds 104.
  e2e::TmuxSession s;
  ASSERT_TRUE(Start(s));
  ASSERT_TRUE(s.WaitFor("LOCAL.CHAT msg# 102,")) << s.Capture();
  s.SendKey("Tab");
  ASSERT_TRUE(s.WaitFor("LOCAL.CHAT msg# 104,")) << s.Capture();
  s.SendKey("q");
  EXPECT_EQ(s.WaitExit(), 0);
}

}  // namespace
