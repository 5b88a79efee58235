// The program's start-up checks and usage text, in a real terminal.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/e2e_fixture.h"
#include "e2e/tmux_harness.h"

namespace {

class StartupE2E : public e2e::ScratchDirTest {};

TEST_F(StartupE2E, UsageTextForBothSwitches) {
  for (const char* arg : {"?", "/?"}) {
    e2e::TmuxSession s;
    e2e::Options o;
    o.dir = dir_;
    o.args = {arg};
    ASSERT_TRUE(s.Start(o));
    EXPECT_EQ(s.WaitExit(), 0) << arg;
    std::string screen = s.Capture();
    EXPECT_NE(screen.find("  Nobrak/2 -Tavroreader 1.45 \u25a0 02-Jul-1995"), std::string::npos)
        << screen;
    EXPECT_NE(screen.find("  Usage: NOBRAK2 [packetname]  (directory and extension are removed)"),
              std::string::npos);
    EXPECT_NE(screen.find("      or NOBRAK2 /C            (just configures Nobrak and quits)"),
              std::string::npos);
  }
  EXPECT_FALSE(e2e::Exists(dir_ + "/MSGS"));
}

TEST_F(StartupE2E, NarrowScreenIsRefusedBeforeAnythingElse) {
  e2e::TmuxSession s;
  e2e::Options o;
  o.dir = dir_;
  o.cols = 79;
  o.comspec = false;  // the width is checked first
  ASSERT_TRUE(s.Start(o));
  EXPECT_EQ(s.WaitExit(), 1);
  auto lines = s.Lines();
  std::string screen = s.Capture();
  EXPECT_NE(screen.find("The screen width must\nbe at least 80 columns!\nSelect another text mode\n"
                        "using OS/2 MODE-command\nor similar utility."),
            std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("COMSPEC"), std::string::npos);
  EXPECT_FALSE(e2e::Exists(dir_ + "/MSGS"));
  EXPECT_FALSE(e2e::Exists(dir_ + "/OLDMSGS"));
}

TEST_F(StartupE2E, LowScreenIsRefused) {
  e2e::TmuxSession s;
  e2e::Options o;
  o.dir = dir_;
  o.rows = 23;
  ASSERT_TRUE(s.Start(o));
  EXPECT_EQ(s.WaitExit(), 1);
  EXPECT_NE(s.Capture().find("be at least 24 rows!"), std::string::npos);
  EXPECT_FALSE(e2e::Exists(dir_ + "/MSGS"));
}

TEST_F(StartupE2E, MissingComspecIsRefused) {
  e2e::TmuxSession s;
  e2e::Options o;
  o.dir = dir_;
  o.comspec = false;
  ASSERT_TRUE(s.Start(o));
  EXPECT_EQ(s.WaitExit(), 1);
  std::string screen = s.Capture();
  EXPECT_NE(screen.find("COMSPEC environment variable must be defined!\n"
                        "Check your OS/2 manual for info about setting COMSPEC.\n"
                        "For example: SET COMSPEC=C:\\OS2\\CMD.EXE\n"
                        "          or SET COMSPEC=C:\\4OS2\\4OS2.EXE"),
            std::string::npos)
      << screen;
  EXPECT_FALSE(e2e::Exists(dir_ + "/MSGS"));
}

TEST_F(StartupE2E, OverlongPacketNameIsRefused) {
  e2e::TmuxSession s;
  e2e::Options o;
  o.dir = dir_;
  o.args = {std::string(84, 'p')};
  ASSERT_TRUE(s.Start(o));
  EXPECT_EQ(s.WaitExit(), 1);
  EXPECT_NE(s.Capture().find("The packet name is too long"), std::string::npos);
}

TEST_F(StartupE2E, NoPacketsLeavesItsNoteAboveTheLogo) {
  e2e::WriteFile(dir_ + "/Nobrak2.cfg",
                 e2e::ReadFile(std::string(NOBRAK_SOURCE_DIR) + "/examples/demo/Nobrak2.cfg"));
  e2e::TmuxSession s;
  e2e::Options o;
  o.dir = dir_;
  ASSERT_TRUE(s.Start(o));
  EXPECT_EQ(s.WaitExit(), 0);
  std::string screen = s.Capture();
  size_t note = screen.find("No files found.");
  size_t logo = screen.find("Version 1.45");
  ASSERT_NE(note, std::string::npos) << screen;
  ASSERT_NE(logo, std::string::npos) << screen;
  EXPECT_LT(note, logo);
}

TEST_F(StartupE2E, UsageWithoutTerminalStillPrints) {
  auto [rc, out] = e2e::Run("COMSPEC=/bin/sh " + e2e::Quote(e2e::ProgramPath()) + " '/?' </dev/null | cat");
  EXPECT_EQ(rc, 0);
  EXPECT_NE(out.find("Usage: NOBRAK2 [packetname]"), std::string::npos) << out;
  auto [rc2, out2] = e2e::Run("COMSPEC=/bin/sh " + e2e::Quote(e2e::ProgramPath()) + " PKT </dev/null 2>&1 | cat");
  EXPECT_NE(out2.find("needs a terminal"), std::string::npos) << out2;
}

}  // namespace

namespace {

TEST_F(StartupE2E, PacketNameThatReducesToNothingIsRefused) {
  // Each would name the packet's files ".td", ".idx", ... hidden in the directory.
  for (const char* arg : {".", "/", "a/", ".hidden", ""}) {
    SCOPED_TRACE(arg);
    e2e::TmuxSession s;
    e2e::Options o;
    o.dir = dir_;
    o.args = {arg};
    ASSERT_TRUE(s.Start(o));
    EXPECT_EQ(s.WaitExit(), 1);
    EXPECT_NE(s.Capture().find("The packet name is empty once directory and extension are removed."),
              std::string::npos)
        << s.Capture();
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

}  // namespace
