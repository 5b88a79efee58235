/*
 * Checks how the program's arguments become an action, a packet argument and a directory, and how
 * the working directory is then chosen and its settings file accepted or refused. The parsing
 * tests are tables run through Parse, which builds an argv as main would receive it. The directory
 * tests share a fixture that moves the whole process into a scratch tree with the deciding
 * environment variables unset, so each test creates only the files and values its result depends
 * on. Since the current directory and the environment belong to the process, these tests cannot
 * run side by side in threads.
 */
#include "frame/command_line.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scoped_env.h"

namespace {

namespace fs = std::filesystem;

using Action = CommandLine::Action;

// Takes args by value because argv needs writable strings. The program name goes in before any
// pointer is collected: an insertion afterwards could move the strings and leave argv dangling.
CommandLine Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "nobrak2");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The count comes from args, not argv, so the closing null pointer is not counted: for {"DEMO"}
  // argc is 2 and argv[2] is null.
  CommandLine line = ParseCommandLine(static_cast<int>(args.size()), argv.data());
  // The argument points into args, which ends here.
  if (line.argument) {
    // One static string serves every call, so a returned argument holds only until the next Parse
    // that finds one. Compare it before parsing again.
    static std::string kept;
    kept = line.argument;
    line.argument = kept.c_str();
  }
  return line;
}

// Options are taken from left to right. In {"-d", "x", "--", "--dir"}, -d takes x, -- ends the
// options and --dir becomes the packet name. In {"-x", "--help"} the unknown option decides, and
// the help request after it no longer counts.
TEST(CommandLineTest, OptionsComeBeforeTheArgument) {
  struct Case {
    std::vector<std::string> args;
    Action action;
    const char* argument;  // nullptr: none
    const char* dir;
  } cases[] = {
      {{}, Action::kRun, nullptr, ""},
      {{"DEMO"}, Action::kRun, "DEMO", ""},
      {{"/C"}, Action::kRun, "/C", ""},
      {{"/?"}, Action::kRun, "/?", ""},
      {{"?"}, Action::kRun, "?", ""},
      {{""}, Action::kRun, "", ""},  // an empty name is a name, refused later
      {{"-h"}, Action::kHelp, nullptr, ""},
      {{"--help"}, Action::kHelp, nullptr, ""},
      {{"--version"}, Action::kVersion, nullptr, ""},
      {{"-d", "/srv/mail"}, Action::kRun, nullptr, "/srv/mail"},
      {{"--dir", "mail", "DEMO"}, Action::kRun, "DEMO", "mail"},
      {{"--dir=my mail", "/c"}, Action::kRun, "/c", "my mail"},
      {{"-d", "a", "-d", "b"}, Action::kRun, nullptr, "b"},  // the last one counts
      {{"-d", "-x"}, Action::kRun, nullptr, "-x"},           // a directory may start with -
      // "--" makes the next argument the packet name whatever it looks like.
      {{"--", "-h"}, Action::kRun, "-h", ""},
      {{"-d", "x", "--", "--dir"}, Action::kRun, "--dir", "x"},
      {{"--"}, Action::kRun, nullptr, ""},
      // After the argument nothing counts, options neither.
      {{"DEMO", "-x"}, Action::kRun, "DEMO", ""},
      {{"DEMO", "--help"}, Action::kRun, "DEMO", ""},
      {{"-x"}, Action::kBadOption, nullptr, ""},
      {{"-"}, Action::kBadOption, nullptr, ""},
      {{"--helpme"}, Action::kBadOption, nullptr, ""},
      {{"-dmail"}, Action::kBadOption, nullptr, ""},
      {{"-d"}, Action::kBadOption, nullptr, ""},
      {{"--dir"}, Action::kBadOption, nullptr, ""},
      {{"--dir="}, Action::kBadOption, nullptr, ""},
      {{"-d", ""}, Action::kBadOption, nullptr, ""},
      {{"-x", "--help"}, Action::kBadOption, nullptr, ""},
  };
  for (const Case& c : cases) {
    std::string trace;
    // The brackets keep an empty argument visible: {"-d", ""} is traced as [-d][].
    for (const std::string& a : c.args) trace += "[" + a + "]";
    SCOPED_TRACE(trace);
    CommandLine line = Parse(c.args);
    EXPECT_EQ(line.action, c.action);
    if (c.argument) {
      ASSERT_NE(line.argument, nullptr);
      EXPECT_STREQ(line.argument, c.argument);
    } else {
      EXPECT_EQ(line.argument, nullptr);
    }
    EXPECT_EQ(line.dir, c.dir);
    // Holds in both directions: a refusal must carry a message, and every other action must leave
    // it empty.
    EXPECT_EQ(line.error.empty(), c.action != Action::kBadOption) << line.error;
  }
}

TEST(CommandLineTest, RefusalsSayWhatWasWrongOnOneLine) {
  EXPECT_EQ(Parse({"-x"}).error, "unknown option -x");
  EXPECT_EQ(Parse({"-d"}).error, "option -d needs a directory");
  EXPECT_EQ(Parse({"--dir"}).error, "option --dir needs a directory");
  // A control character in the argument cannot reach the terminal.
  EXPECT_EQ(Parse({"-\x1b]0;x\a\n"}).error, "unknown option -?]0;x??");
}

// Each case runs in a scratch "current" directory beside a scratch home.
class WorkDirTest : public ::testing::Test {
 protected:
  // The process id in the name keeps test processes running at the same time apart, and remove_all
  // clears what an earlier run with the same id left. The old directory is noted before the move,
  // so that TearDown can return to it.
  void SetUp() override {
    old_ = fs::current_path();
    root_ = fs::temp_directory_path() / ("nobrak-workdir-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "here");
    fs::create_directories(root_ / "home/.local/share/nobrak2");
    fs::create_directories(root_ / "xdg/nobrak2");
    fs::current_path(root_ / "here");
  }
  // Leaves the scratch tree before deleting it; otherwise the process would stand in a directory
  // that no longer exists, and the next SetUp could not read its current path.
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(root_);
  }
  // The temporary stream is closed at the end of the statement, so the file is complete when Touch
  // returns.
  static void Touch(const fs::path& p) { std::ofstream(p) << "x"; }

  fs::path old_, root_;
  // Unset for every test, so that the settings of whoever runs the tests cannot decide a result. A
  // test that needs a value sets it with a ScopedEnv of its own.
  ScopedEnv dir_env_{"NOBRAK2_DIR", nullptr};
  ScopedEnv xdg_{"XDG_DATA_HOME", nullptr};
  ScopedEnv home_{"HOME", nullptr};
};

TEST_F(WorkDirTest, OptionThenEnvironmentThenCurrentThenDataDirectory) {
  using Source = WorkDir::Source;
  const std::string home = (root_ / "home").string(), xdg = (root_ / "xdg").string();
  const std::string home_data = home + "/.local/share/nobrak2", xdg_data = xdg + "/nobrak2";
  struct Case {
    const char* what;
    const char* option;   // -d DIR, or nullptr
    const char* env;      // NOBRAK2_DIR, or nullptr
    const char* xdg;      // XDG_DATA_HOME: "X" the scratch one, "" empty, nullptr unset
    bool cfg_here, cfg_home_data, cfg_xdg_data;
    Source source;
    std::string dir;
  } cases[] = {
      {"nothing anywhere", nullptr, nullptr, nullptr, false, false, false, Source::kCurrent, ""},
      {"the option wins", "/srv/a", "/srv/b", nullptr, false, true, false, Source::kOption, "/srv/a"},
      {"then the environment", nullptr, "/srv/b", nullptr, true, true, false, Source::kEnvironment,
       "/srv/b"},
      {"an empty NOBRAK2_DIR is unset", nullptr, "", nullptr, false, false, false, Source::kCurrent,
       ""},
      {"a configuration here stays here", nullptr, nullptr, nullptr, true, true, true,
       Source::kCurrent, ""},
      {"none here: the one in ~/.local/share", nullptr, nullptr, nullptr, false, true, false,
       Source::kDataHome, home_data},
      {"an empty XDG_DATA_HOME is unset", nullptr, nullptr, "", false, true, true, Source::kDataHome,
       home_data},
      {"XDG_DATA_HOME replaces ~/.local/share", nullptr, nullptr, "X", false, true, true,
       Source::kDataHome, xdg_data},
      {"XDG_DATA_HOME without one", nullptr, nullptr, "X", false, true, false, Source::kCurrent, ""},
      {"a relative XDG_DATA_HOME is passed over", nullptr, nullptr, "xdg", false, true, false,
       Source::kDataHome, home_data},
  };
  ScopedEnv home_set("HOME", home.c_str());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one tree, so the files of the previous case go first. Removing a file that
    // is not there is no error.
    for (const fs::path& p : {root_ / "here/Nobrak2.cfg", fs::path(home_data) / "Nobrak2.cfg",
                              fs::path(xdg_data) / "Nobrak2.cfg"})
      fs::remove(p);
    if (c.cfg_here) Touch(root_ / "here/Nobrak2.cfg");
    if (c.cfg_home_data) Touch(fs::path(home_data) / "Nobrak2.cfg");
    if (c.cfg_xdg_data) Touch(fs::path(xdg_data) / "Nobrak2.cfg");
    // The relative case would find root_/here/xdg/nobrak2 if it were taken.
    fs::create_directories(root_ / "here/xdg/nobrak2");
    Touch(root_ / "here/xdg/nobrak2/Nobrak2.cfg");
    ScopedEnv env("NOBRAK2_DIR", c.env);
    // "X" stands for the scratch path, known only at run time; null, "" and the relative "xdg"
    // pass through as they are. The null check must come first, as a std::string cannot be built
    // from a null pointer.
    ScopedEnv x("XDG_DATA_HOME", c.xdg && std::string(c.xdg) == "X" ? xdg.c_str() : c.xdg);
    CommandLine line;
    if (c.option) line.dir = c.option;
    WorkDir choice = ChooseWorkDir(line);
    EXPECT_EQ(choice.source, c.source);
    EXPECT_EQ(choice.dir, c.dir);
    fs::remove_all(root_ / "here/xdg");
  }
}

// The file in the data directory is the counter-check: if the name here were compared exactly, the
// source would be kDataHome.
TEST_F(WorkDirTest, CaseBlindNameCountsAsAConfigurationHere) {
  ScopedEnv home_set("HOME", (root_ / "home").c_str());
  Touch(root_ / "home/.local/share/nobrak2/Nobrak2.cfg");
  Touch(root_ / "here/NOBRAK2.CFG");
  EXPECT_EQ(ChooseWorkDir(CommandLine{}).source, WorkDir::Source::kCurrent);
}

TEST_F(WorkDirTest, WithoutHomeNoDataDirectory) {
  EXPECT_EQ(ChooseWorkDir(CommandLine{}).source, WorkDir::Source::kCurrent);
}

}  // namespace

namespace {

// Settings that another user owns or that every user can write are not taken: that user could
// name the commands the program runs (editor, archivers). self is the user asking.
TEST_F(WorkDirTest, SettingsOfAnotherUserAreRefused) {
  // The files made below belong to the effective user, so this is the owner the checks should
  // find.
  const unsigned me = static_cast<unsigned>(::geteuid());
  const fs::path data = root_ / "xdg/nobrak2";
  const std::string d = data.string(), cfg = (data / "Nobrak2.cfg").string();
  // Modes are set outright here and below, because those of newly made files depend on the umask.
  fs::permissions(data, fs::perms(0755));
  EXPECT_EQ(SettingsRefusal(d, me), "");  // no settings yet: nothing to refuse
  Touch(data / "Nobrak2.cfg");
  fs::permissions(data / "Nobrak2.cfg", fs::perms(0644));
  EXPECT_EQ(SettingsRefusal(d, me), "");
  // Asking as me + 1 makes the user's own files look like another's, without needing root. With
  // uid 1000, the question is asked as 1001 and the message names 1000, the owner.
  EXPECT_EQ(SettingsRefusal(d, me + 1),
            d + " is owned by another user (uid " + std::to_string(me) + ")");
  // 0646 is 0644 plus the write bit for others (2); 0757 below is 0755 plus the same bit. Each is
  // put back before the next check, so only one cause is present at a time.
  fs::permissions(data / "Nobrak2.cfg", fs::perms(0646));
  EXPECT_EQ(SettingsRefusal(d, me), cfg + " is writable by every user");
  fs::permissions(data / "Nobrak2.cfg", fs::perms(0644));
  fs::permissions(data, fs::perms(0757));
  EXPECT_EQ(SettingsRefusal(d, me), d + " is writable by every user");
  fs::permissions(data, fs::perms(0755));
  // Through a link: the file it names counts too.
  fs::remove(data / "Nobrak2.cfg");
  Touch(root_ / "elsewhere.cfg");
  fs::permissions(root_ / "elsewhere.cfg", fs::perms(0666));
  fs::create_symlink(root_ / "elsewhere.cfg", data / "Nobrak2.cfg");
  EXPECT_EQ(SettingsRefusal(d, me), cfg + " (what the link names) is writable by every user");
  fs::permissions(root_ / "elsewhere.cfg", fs::perms(0644));
  EXPECT_EQ(SettingsRefusal(d, me), "");
  // A link, or a file, that another user owns in one's own directory (root can make both).
  if (me != 0) return;
  // lchown changes the link itself and leaves its target alone, hence the message without "what
  // the link names". The link is given back to root before the target changes owner, so the second
  // refusal can come only from the target.
  ASSERT_EQ(::lchown(cfg.c_str(), 65534, 65534), 0);
  EXPECT_EQ(SettingsRefusal(d, me), cfg + " is owned by another user (uid 65534)");
  ASSERT_EQ(::lchown(cfg.c_str(), 0, 0), 0);
  ASSERT_EQ(::chown((root_ / "elsewhere.cfg").c_str(), 65534, 65534), 0);
  EXPECT_EQ(SettingsRefusal(d, me),
            cfg + " (what the link names) is owned by another user (uid 65534)");
}

}  // namespace
