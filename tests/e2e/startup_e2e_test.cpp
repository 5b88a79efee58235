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
  o.env = {{"COMSPEC", "/nonexistent/cmd"}};
  ASSERT_TRUE(s.Start(o));
  EXPECT_EQ(s.WaitExit(), 1);
  std::string screen = s.Capture();
  EXPECT_NE(screen.find("The screen width must\nbe at least 80 columns!\nEnlarge the terminal window\n"
                        "to at least 80 x 24."),
            std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("command processor"), std::string::npos);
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
  EXPECT_NE(s.Capture().find("be at least 24 rows!\nEnlarge the terminal window\nto at least 80 x 24."),
            std::string::npos);
  EXPECT_FALSE(e2e::Exists(dir_ + "/MSGS"));
}

// A plain POSIX shell session has no COMSPEC: SHELL, or else /bin/sh, runs the programs.
TEST_F(StartupE2E, WithoutComspecTheShellIsTheCommandProcessor) {
  e2e::WriteFile(dir_ + "/Nobrak2.cfg",
                 e2e::ReadFile(std::string(NOBRAK_SOURCE_DIR) + "/examples/demo/Nobrak2.cfg"));
  const std::vector<std::pair<std::string, std::string>> envs[] = {
      {{"SHELL", "/bin/sh"}},
      {},  // neither: /bin/sh
  };
  for (const auto& env : envs) {
    SCOPED_TRACE(env.empty() ? "no SHELL" : "SHELL=/bin/sh");
    e2e::TmuxSession s;
    e2e::Options o;
    o.dir = dir_;
    o.comspec = false;
    o.env = env;
    ASSERT_TRUE(s.Start(o));
    EXPECT_EQ(s.WaitExit(), 0);
    EXPECT_NE(s.Capture().find("No files found."), std::string::npos) << s.Capture();
  }
}

TEST_F(StartupE2E, CommandProcessorThatIsNoProgramIsRefused) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> env;
    const char* text;
  } cases[] = {
      {{{"COMSPEC", "/nonexistent/cmd"}, {"SHELL", "/nonexistent/sh"}},
       "The command processor /nonexistent/cmd\nnamed by COMSPEC is not an executable file!"},
      {{{"SHELL", "/nonexistent/sh"}},
       "The command processor /nonexistent/sh\nnamed by SHELL is not an executable file!"},
      // A directory is no program either.
      {{{"COMSPEC", "/tmp"}}, "The command processor /tmp\nnamed by COMSPEC is not an executable file!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    e2e::TmuxSession s;
    e2e::Options o;
    o.dir = dir_;
    o.comspec = false;
    o.env = c.env;
    ASSERT_TRUE(s.Start(o));
    EXPECT_EQ(s.WaitExit(), 1);
    std::string screen = s.Capture();
    EXPECT_NE(screen.find(std::string(c.text) +
                          "\nSet COMSPEC or SHELL to the shell that runs\n"
                          "the editor and the archivers, for example:\n"
                          "  export COMSPEC=/bin/sh"),
              std::string::npos)
        << screen;
    EXPECT_FALSE(e2e::Exists(dir_ + "/MSGS"));
    EXPECT_FALSE(e2e::Exists(dir_ + "/Nobrak2.cfg"));
  }
}

// --help and --version answer anywhere: a narrow terminal, no usable processor, or a pipe.
TEST_F(StartupE2E, HelpAndVersion) {
  for (const char* arg : {"--help", "--version"}) {
    SCOPED_TRACE(arg);
    e2e::TmuxSession s;
    e2e::Options o;
    o.dir = dir_;
    o.cols = 70;
    o.comspec = false;
    o.env = {{"COMSPEC", "/nonexistent/cmd"}};
    o.args = {arg};
    ASSERT_TRUE(s.Start(o));
    EXPECT_EQ(s.WaitExit(), 0);
    std::string screen = s.Capture();
    EXPECT_NE(screen.find(std::string(arg) == "--help"
                              ? "  Usage: NOBRAK2 [packetname]  (directory and extension"
                              : "Nobrak/2 1.45 (02-Jul-1995)"),
              std::string::npos)
        << screen;
  }
  auto [rc, out] = e2e::Run(e2e::Quote(e2e::ProgramPath()) + " --version </dev/null | cat");
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(out, "Nobrak/2 1.45 (02-Jul-1995)\n");
  auto [rc2, out2] = e2e::Run("cd " + e2e::Quote(dir_) + " && LC_ALL=C.UTF-8 " + e2e::Quote(e2e::ProgramPath()) +
                              " --help </dev/null; echo \"rc=$?\"");
  EXPECT_EQ(rc2, 0);
  EXPECT_EQ(out2,
            "\r\n  Nobrak/2 -Tavroreader 1.45 \xe2\x96\xa0 02-Jul-1995\r\n\r\n"
            "  Usage: NOBRAK2 [packetname]  (directory and extension are removed)\r\n"
            "      or NOBRAK2 /C            (just configures Nobrak and quits)\r\nrc=0\n");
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
