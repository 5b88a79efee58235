// The idle work in a real terminal over real time: a key typed at a prompt after the screen
// saver's delay.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "config/config.h"
#include "e2e/e2e_fixture.h"
#include "e2e/tmux_harness.h"

namespace {

class IdleE2E : public e2e::ScratchDirTest {
 protected:
  IdleE2E() : ScratchDirTest("nobrak-idle-e2e") {}
};

// The one slow test: with the saver's delay at one minute, a "Press any key to continue..."
// waits for 70 s in real time. The saver has blanked the terminal by then: the key typed then
// brings the prompt back, whole, and the next key goes on from it.
TEST_F(IdleE2E, KeyAtAPromptAfterTheSaversDelay) {
  WriteDownloadedPacket("BROKEN", "not a packet\r\n", "true",
                        [](Config* c) { c->screenSaverMinutes = 1; });
  if (HasFatalFailure()) return;
  e2e::WriteFile(dir_ + "/dl/BROKEN.zip", "this is no zip archive");
  e2e::TmuxSession s;
  e2e::Options o;
  o.dir = dir_;
  o.args = {"BROKEN"};
  ASSERT_TRUE(s.Start(o));
  ASSERT_TRUE(s.WaitFor("Press any key to continue...")) << s.Capture();
  const std::string prompt = s.Capture();
  std::this_thread::sleep_for(std::chrono::seconds(70));
  const std::string saver = s.Capture();
  EXPECT_NE(saver.find("ScreenSaver - Press any key"), std::string::npos) << saver;
  EXPECT_EQ(saver.find("Press any key to continue..."), std::string::npos) << saver;
  s.SendKey("x");
  ASSERT_TRUE(s.WaitFor("Press any key to continue...")) << s.Capture();
  EXPECT_EQ(s.Capture(), prompt);
  s.SendKey("y");
  EXPECT_TRUE(s.WaitFor("Do you want to create an empty message file (Y/N)?")) << s.Capture();
  s.SendKey("n");
  EXPECT_EQ(s.WaitExit(), 0);
}

}  // namespace
