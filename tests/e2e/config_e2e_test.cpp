// The first run and the configure-only switch, in a real terminal.
#include <gtest/gtest.h>

#include <string>

#include "e2e/e2e_fixture.h"
#include "e2e/tmux_harness.h"

namespace {

// One scratch directory carries the state through the whole test: a start without settings must
// create Nobrak2.cfg, and its bytes then serve as the reference for two later starts with the
// switch. Those starts depend on the first one having saved, so the order matters.
class ConfigE2E : public e2e::ScratchDirTest {
 protected:
  ConfigE2E() : e2e::ScratchDirTest("nobrak-config-e2e") {}
};

TEST_F(ConfigE2E, FirstRunConfiguresAndConfigureOnlyShowsTheSavedName) {
  {
    e2e::TmuxSession s;
    e2e::Options o;
    o.dir = dir_;
    ASSERT_TRUE(s.Start(o));
    ASSERT_TRUE(s.WaitFor("Configuration file NOBRAK2.CFG not found! You can now enter your"))
        << s.Capture();
    EXPECT_TRUE(s.WaitFor("correct settings. They can be later changed in Nobrak with key Alt-C."));
    EXPECT_TRUE(s.WaitFor("Press any key to continue..."));
    // Both directories must already exist while the program still waits for the key.
    EXPECT_TRUE(e2e::Exists(dir_ + "/MSGS"));
    EXPECT_TRUE(e2e::Exists(dir_ + "/OLDMSGS"));
    EXPECT_EQ(s.Capture().find("Nobrak configuration"), std::string::npos);  // not before the key
    s.SendKey("Space");
    ASSERT_TRUE(s.WaitFor(" Nobrak configuration ")) << s.Capture();
    EXPECT_NE(s.Row(5).find(" User name         "), std::string::npos) << s.Capture();
    EXPECT_NE(s.Row(18).find("Q - quit (no save)"), std::string::npos);
    s.SendKey("Enter");
    // Typed in lower case on purpose: the wait below passes only if the program capitalises each
    // word.
    s.SendText("ada lovelace");
    s.SendKey("Enter");
    ASSERT_TRUE(s.WaitFor("Ada Lovelace")) << s.Capture();
    s.SendKey("x");
    // Without a packet selection the program ends after the settings.
    EXPECT_EQ(s.WaitExit(), 0) << s.Capture();
  }
  std::string cfg = e2e::ReadFile(dir_ + "/Nobrak2.cfg");
  // One version byte plus a 1297-byte record; stopping here on a wrong size protects the indexing
  // below.
  ASSERT_EQ(cfg.size(), 1298u);
  EXPECT_EQ(cfg[0], 3);
  // The name follows the version byte: 12 characters and the terminating NUL, hence the explicit
  // length 13.
  EXPECT_EQ(cfg.substr(1, 13), std::string("Ada Lovelace\0", 13));

  // The switch in either case.
  for (const char* sw : {"/C", "/c"}) {
    e2e::TmuxSession s;
    e2e::Options o;
    o.dir = dir_;
    o.args = {sw};
    ASSERT_TRUE(s.Start(o));
    ASSERT_TRUE(s.WaitFor(" Nobrak configuration ")) << sw << "\n" << s.Capture();
    EXPECT_EQ(s.Capture().find("not found"), std::string::npos) << sw;
    // The value column starts two cells after the 19-cell label.
    EXPECT_NE(s.Row(5).find(" User name         " "  " "Ada Lovelace"), std::string::npos)
        << s.Capture();
    s.SendKey("q");
    EXPECT_EQ(s.WaitExit(), 0) << sw << "\n" << s.Capture();
    // Leaving with q must not rewrite the settings, so every byte still matches.
    EXPECT_EQ(e2e::ReadFile(dir_ + "/Nobrak2.cfg"), cfg) << sw;
  }
}

}  // namespace
