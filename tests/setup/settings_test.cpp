/*
 * Runs EnsureMessageDirs, LoadSettings and the colour file functions on real files in the test's
 * directory, then compares the headless screen, the session and the files left behind. Keys and
 * the idle hook have to be in place before a call, because the code under test reads keys while it
 * runs. Paths that end the process run as death tests: the child prints its screen or the editor
 * state to stderr from an exit handler, and the parent matches that text. Files made by such a
 * child stay on disk for the parent to check.
 */
#include "setup/settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "config/colors.h"
#include "config/config.h"
#include "config/options.h"
#include "packet/packet_fixture.h"
#include "scoped_env.h"
#include "session_fixture.h"
#include "tui/console.h"
#include "tui/headless_screen.h"
#include "tui/keyboard.h"
#include "tui/screen.h"
#include "tui/window.h"

namespace {

namespace fs = std::filesystem;

// The screen rows, trimmed and joined with "|".
std::string ScreenText() {
  std::string all;
  for (int y = 1; y <= 25; ++y) {
    std::string row = HeadlessText(y);
    row.erase(row.find_last_not_of(' ') + 1);
    // A blank row adds a bare bar. An untouched screen is therefore 25 bars, and the first "||"
    // marks where a message that starts on row 1 ends.
    all += row + "|";
  }
  return all;
}

// Death tests cannot look at the child's screen, so the child writes it to stderr as it ends.
void DumpScreenAtExit() {
  // The count of unread keys goes along, so the pattern can also demand that each queued key was
  // used.
  std::string text = "SCREEN[" + ScreenText() + "] PENDING=" +
                     std::to_string(HeadlessPendingKeys()) + "\n";
  std::fputs(text.c_str(), stderr);
}

// Whether the configuration editor was on screen at some key read, and what it showed.
bool g_editor_seen = false;
std::string g_editor_name;
// Installed as the idle hook, so it looks at the screen while a key is awaited. The title in row 3
// tells the editor from other screens, and the name is read from row 5, columns 26 to 60. Later
// calls overwrite the name, so the last one shown remains.
void WatchForEditor() {
  if (HeadlessText(3).find(" Nobrak configuration ") != std::string::npos) {
    g_editor_seen = true;
    g_editor_name = HeadlessText(5, 26, 60);
    g_editor_name.erase(g_editor_name.find_last_not_of(' ') + 1);
  }
}
// Registered with atexit in the child, because LoadSettings ends the process there and leaves no
// later point at which to report.
void DumpEditorAtExit() {
  std::string text = std::string("EDITOR=") + (g_editor_seen ? "yes" : "no") + " NAME=[" +
                     g_editor_name + "]\n";
  std::fputs(text.c_str(), stderr);
}

int g_alarm_loads = 0;
// Passed to LoadSettings as its callback, to count how often the alarms would be loaded.
void CountAlarmLoad(ReaderSession&) { ++g_alarm_loads; }

// Builds a configuration file in memory: one version byte and then the encoded record of 1297
// bytes, 1298 in all. Tests cut the result with substr to get damaged files.
std::string ConfigFile(uint8_t version, const Config& c) {
  uint8_t rec[kConfigSize];
  EncodeConfig(c, rec);
  // The record's length is given explicitly, because it contains zero bytes and a plain C string
  // conversion would stop at the first one.
  return std::string(1, static_cast<char>(version)) +
         std::string(reinterpret_cast<char*>(rec), kConfigSize);
}

void WriteBytes(const char* path, const std::string& bytes) {
  // Binary mode writes the bytes as given, and trunc replaces an earlier file. Empty input still
  // creates a file, of length 0.
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << bytes;
}

class SettingsTest : public PacketDirTest {
 protected:
  void SetUp() override {
    PacketDirTest::SetUp();
    ASSERT_TRUE(EnterFullScreen());
    ConsoleReset();
    TestSession().config = Config();
    // Zeroed colours make sure that the values found later were put there by the load and not left
    // by an earlier test.
    std::memset(&TestSession().colors, 0, sizeof TestSession().colors);
    SetIdleHook(nullptr);
    g_alarm_loads = 0;
    g_editor_seen = false;
    g_editor_name.clear();
  }
  void TearDown() override {
    SetIdleHook(nullptr);
    PacketDirTest::TearDown();
  }
  // The default editor comes from the environment; the tests want the plain one.
  ScopedEnv visual_{"VISUAL", ""}, editor_{"EDITOR", ""};
};

using SettingsDeathTest = SettingsTest;

TEST_F(SettingsTest, MessageDirsAreCreatedWithAMessage) {
  EnsureMessageDirs();
  EXPECT_TRUE(fs::is_directory("MSGS"));
  EXPECT_TRUE(fs::is_directory("OLDMSGS"));
  // Two message rows and the blank third row give the double bar at the end.
  const std::string said = "(Created directory MSGS)|(Created directory OLDMSGS)||";
  EXPECT_EQ(ScreenText().substr(0, said.size()), said);
}

TEST_F(SettingsTest, AnyExistingEntryCountsAsTheDirectory) {
  WriteBytes("MSGS", "a plain file");
  fs::create_directory("oldmsgs");  // names are looked up ignoring case
  EnsureMessageDirs();
  EXPECT_TRUE(fs::is_regular_file("MSGS"));
  int entries = 0;
  // exists() adds 1 for each entry, which makes this a plain count of the directory.
  for (const auto& e : fs::directory_iterator(".")) entries += e.exists();
  EXPECT_EQ(entries, 2);  // MSGS and oldmsgs, nothing new
  EXPECT_EQ(ScreenText(), std::string(25, '|'));  // nothing was said
}

// The text as a death test's (extended) regular expression matches it literally.
std::string Literal(const std::string& text) {
  // Puts a backslash before each character that has a meaning in a regular expression, so
  // "/tmp/a.b" becomes "/tmp/a\.b" and the dot matches only a dot. The paths in the patterns need
  // this because the working directory's name is known only at run time.
  std::string out;
  for (char c : text) {
    if (std::strchr("\\^$.|?*+()[]{}", c)) out += '\\';
    out += c;
  }
  return out;
}

// googletest runs suites whose names end in DeathTest before the others. In these tests exit(99)
// is reached only if the call returns, and 99 then fails the check of the exit code. Two keys are
// queued here, one for each failure message, and PENDING=0 shows that both were read.
TEST_F(SettingsDeathTest, BothDirectoriesFailingShowBothMessagesWithTheirReasonsAndExit1) {
  // Dangling links: the names do not exist, yet nothing can be created under them.
  fs::create_symlink("nowhere/a", "MSGS");
  fs::create_symlink("nowhere/b", "OLDMSGS");
  // mkdir does not follow a link in the last part of the path, so it reports an existing file
  // although a lookup through the link finds nothing.
  const std::string msgs = fs::current_path().string() + "/MSGS: File exists";
  const std::string old = fs::current_path().string() + "/OLDMSGS: File exists";
  // On the terminal once the screen is gone (first), and on the screen before the key waits.
  EXPECT_EXIT(
      {
        std::atexit(DumpScreenAtExit);
        HeadlessPushKeys({'a', 'b'});
        EnsureMessageDirs();
        std::exit(99);
      },
      ::testing::ExitedWithCode(1),
      "^Error while trying to create message directory MSGS!\r?\n" + Literal(msgs) +
          "\r?\nPlease check, the directory is needed by Nobrak\\.\r?\n"
          "Error while trying to create message storage directory OLDMSGS!\r?\n" +
          Literal(old) +
          "\r?\nPlease check, the directory is needed by Nobrak\\.\r?\n"
          "SCREEN\\[Error while trying to create message directory MSGS!\\|" +
          Literal(msgs) +
          "\\|Please check, the directory is needed by Nobrak\\.\\|"
          "Press any key to continue\\.\\.\\.\\|"
          "Error while trying to create message storage directory OLDMSGS!\\|" +
          Literal(old) +
          "\\|Please check, the directory is needed by Nobrak\\.\\|"
          "Press any key to continue\\.\\.\\.\\|.*\\] PENDING=0");
}

// The first failure must not stop the second directory from being made. Only one key is queued,
// since a successful creation does not wait for one.
TEST_F(SettingsDeathTest, OneDirectoryFailingStillCreatesTheOther) {
  fs::create_symlink("nowhere/a", "MSGS");
  EXPECT_EXIT(
      {
        std::atexit(DumpScreenAtExit);
        HeadlessPushKeys({'a'});
        EnsureMessageDirs();
        std::exit(99);
      },
      ::testing::ExitedWithCode(1),
      "SCREEN\\[Error while trying to create message directory MSGS!\\|.*"
      "Press any key to continue\\.\\.\\.\\|\\(Created directory OLDMSGS\\)\\|");
  // The child created it, but both processes share the file system, so the parent can see it.
  EXPECT_TRUE(fs::is_directory("OLDMSGS"));
}

TEST_F(SettingsDeathTest, OtherVersionIsRefused) {
  Config c;
  SetDefaultConfig(&c);
  // The versions on both sides of the accepted 3 are tried, and then a file holding nothing but
  // version byte 2. That last one must be refused for its version and not reported as cut short,
  // so the version is judged before the length.
  const std::string files[] = {ConfigFile(2, c), ConfigFile(4, c), ConfigFile(2, c).substr(0, 1)};
  for (const std::string& bytes : files) {
    WriteBytes("Nobrak2.cfg", bytes);
    // The keys are pushed inside the statement, which runs only in the child. The parent's queue
    // stays empty, and each pass starts afresh.
    EXPECT_EXIT(
        {
          std::atexit(DumpScreenAtExit);
          HeadlessPushKeys({' '});
          LoadSettings(TestSession(), false);
          std::exit(99);
        },
        ::testing::ExitedWithCode(1),
        "SCREEN\\[Configuration file NOBRAK2\\.CFG is made by some older version\\|"
        "of Nobrak/2 and its format cannot be handled by this version\\.\\|"
        "Please delete NOBRAK2\\.CFG and restart Nobrak\\.\\|"
        "Press any key to continue\\.\\.\\.\\|\\|.*PENDING=0");
  }
}

// With true as the second argument LoadSettings opens the editor even though a valid file exists,
// and ends the process when the editor is left.
TEST_F(SettingsDeathTest, ConfigureOnlyWithAFileOpensTheEditorAndExits0) {
  Config c;
  SetDefaultConfig(&c);
  c.userName = "Saved Name";
  WriteBytes("Nobrak2.cfg", ConfigFile(3, c));
  EXPECT_EXIT(
      {
        std::atexit(DumpEditorAtExit);
        SetIdleHook(WatchForEditor);
        HeadlessPushKeys({'q'});
        LoadSettings(TestSession(), true);
        std::exit(99);
      },
      ::testing::ExitedWithCode(0), "EDITOR=yes NAME=\\[Saved Name\\]");
  // Leaving after a change and saving it ends the same way.
  EXPECT_EXIT(
      {
        HeadlessPushKeys({kKeyEnter, 'N', 'e', 'w', kKeyEnter, 'x'});
        LoadSettings(TestSession(), true);
        std::exit(99);
      },
      ::testing::ExitedWithCode(0), "");
  // The second child wrote this file, and the parent reads it back after that child has ended.
  std::ifstream f("Nobrak2.cfg", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), 1298u);
  // The user name starts right after the version byte. The explicit length 4 keeps the zero in the
  // expected string, so this also proves that "New" replaced "Saved Name" and was not merely
  // written over its first letters.
  EXPECT_EQ(bytes.substr(1, 4), std::string("New\0", 4));
}

// The space answers the message about the missing file, and Q leaves the editor. As nothing was
// changed, Q needs no confirming key.
TEST_F(SettingsDeathTest, ConfigureOnlyOnTheFirstRunExits0) {
  EXPECT_EXIT(
      {
        std::atexit(DumpEditorAtExit);
        SetIdleHook(WatchForEditor);
        HeadlessPushKeys({' ', 'Q'});
        LoadSettings(TestSession(), true);
        std::exit(99);
      },
      ::testing::ExitedWithCode(0), "EDITOR=yes");
  EXPECT_FALSE(fs::exists("Nobrak2.cfg"));
}

TEST_F(SettingsTest, FirstRunLeftWithQRunsWithDefaultsAndAsksAgainNextTime) {
  SetIdleHook(WatchForEditor);
  // Leaving with Q writes no file, so the second pass must meet the same message and the same
  // editor as the first.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    ConsoleReset();
    ClrScr();
    g_editor_seen = false;
    HeadlessPushKeys({' ', 'Q'});
    LoadSettings(TestSession(), false, CountAlarmLoad);
    EXPECT_EQ(HeadlessPendingKeys(), 0);
    EXPECT_TRUE(g_editor_seen);
    EXPECT_EQ(WindowDepth(), 0);
    std::string screen = ScreenText();
    // Cutting at the first "||" leaves the message rows without the bar that closes the last of
    // them.
    EXPECT_EQ(screen.substr(0, screen.find("||")),
              "Configuration file NOBRAK2.CFG not found! You can now enter your|"
              "correct settings. They can be later changed in Nobrak with key Alt-C.|"
              "Press any key to continue...");
    Config defaults;
    SetDefaultConfig(&defaults);
    EXPECT_EQ(TestSession().config, defaults);
    EXPECT_FALSE(fs::exists("Nobrak2.cfg"));
    EXPECT_EQ(HeadlessCursorShape(), 1);
  }
  // The callback ran once in each pass, although no configuration was ever saved.
  EXPECT_EQ(g_alarm_loads, 2);
}

TEST_F(SettingsTest, FirstRunSavedWithXIsLoadedSilentlyNextTime) {
  ScopedEnv visual("VISUAL", nullptr);
  ScopedEnv path("PATH", "/nonexistent");  // no sensible-editor before EDITOR
  // Held in an optional so that the variable can be changed halfway: emplace destroys the old
  // ScopedEnv before it builds the new one, so the two do not overlap.
  std::optional<ScopedEnv> editor(std::in_place, "EDITOR", "nano -w");
  // The space answers the message, Enter opens the user name, the letters fill it, Enter closes
  // the field and X saves.
  HeadlessPushKeys({' ', kKeyEnter, 'J', 'a', 'n', 'e', kKeyEnter, 'X'});
  LoadSettings(TestSession(), false);
  ASSERT_EQ(fs::file_size("Nobrak2.cfg"), 1298u);
  EXPECT_EQ(TestSession().config.userName, "Jane");
  // The user's editor, taken at the first run.
  EXPECT_EQ(TestSession().config.editorCommand, "nano -w");

  // Once stored, the setting stays whatever the environment says later.
  editor.emplace("EDITOR", "joe");
  // The session is emptied, so "Jane" and "nano -w" can come back only from the file.
  TestSession().config = Config();
  ConsoleReset();
  ClrScr();

  LoadSettings(TestSession(), false, CountAlarmLoad);
  EXPECT_EQ(TestSession().config.userName, "Jane");
  EXPECT_EQ(TestSession().config.editorCommand, "nano -w");
  EXPECT_EQ(ScreenText(), std::string(25, '|'));
  // The first load was given no callback, so only the second is counted.
  EXPECT_EQ(g_alarm_loads, 1);
}

TEST_F(SettingsTest, OptionsFileIsLoadedAndItsDamageNamed) {
  Config c;
  SetDefaultConfig(&c);
  WriteBytes("Nobrak2.cfg", ConfigFile(3, c));
  WriteBytes("Nobrak2.opt", "AnsiColour=on\r\nHideControlLines=perhaps\r\n");
  TestSession().options = Options();
  HeadlessPushKeys({' '});
  LoadSettings(TestSession(), false);
  EXPECT_EQ(HeadlessPendingKeys(), 0);
  EXPECT_TRUE(TestSession().options.ansiColour);
  EXPECT_FALSE(TestSession().options.hideControlLines);
  const std::string screen = ScreenText();
  EXPECT_EQ(screen.substr(0, screen.find("||")),
            "Options file NOBRAK2.OPT: line 2 damaged; its option keeps the default.|"
            "Check them with key Alt-O.|Press any key to continue...");
  // A sound file is taken silently.
  WriteBytes("Nobrak2.opt", "HideControlLines=on\r\n");
  ConsoleReset();
  ClrScr();
  LoadSettings(TestSession(), false);
  EXPECT_TRUE(TestSession().options.hideControlLines);
  // The new file does not mention this option, which was on after the previous load. It must fall
  // back to its default and not carry over.
  EXPECT_FALSE(TestSession().options.ansiColour);
  EXPECT_EQ(ScreenText(), std::string(25, '|'));
  TestSession().options = Options();
}

// A file cut short says so; what it holds of whole fields is taken, every other setting has
// its default (an editor command among them), never an empty value.
TEST_F(SettingsTest, ShortConfigFileSaysSoAndTheRestHasItsDefaults) {
  Config c;
  SetDefaultConfig(&c);
  c.userName = "Short File";
  c.defaultSignature = "Mine";
  // The cases below keep c_str() pointers into these strings, so this object has to outlive them
  // and stay unchanged.
  Config defaults;
  SetDefaultConfig(&defaults);
  // The version byte, 36 bytes of user name and 31 of signature make 68, the first length that
  // holds both fields whole. A file of 50 bytes reaches 13 bytes into the signature, enough for
  // the letters of "Mine", yet the field is incomplete and the default is taken.
  struct Case {
    size_t bytes;  // of the file, the version byte included
    const char* user;
    const char* signature;
  } cases[] = {
      {1, defaults.userName.c_str(), defaults.defaultSignature.c_str()},
      {20, defaults.userName.c_str(), defaults.defaultSignature.c_str()},  // within the user name
      {50, "Short File", defaults.defaultSignature.c_str()},        // within the signature
      {1 + 36 + 31, "Short File", "Mine"},
      {1297, "Short File", "Mine"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.bytes);
    ConsoleReset();
    ClrScr();
    TestSession().config = Config();
    WriteBytes("Nobrak2.cfg", ConfigFile(3, c).substr(0, k.bytes));
    HeadlessPushKeys({' '});
    LoadSettings(TestSession(), false);
    EXPECT_EQ(HeadlessPendingKeys(), 0);
    const std::string screen = ScreenText();
    EXPECT_EQ(screen.substr(0, screen.find("||")),
              "Configuration file NOBRAK2.CFG is cut short (" + std::to_string(k.bytes) +
                  " of 1298 bytes): the|"
                  "settings it lacks have their defaults. Check them with key Alt-C.|"
                  "Press any key to continue...");
    EXPECT_EQ(TestSession().config.userName, k.user);
    EXPECT_EQ(TestSession().config.defaultSignature, k.signature);
    // These fields were left at their defaults in c as well, so the same values are expected
    // whether a field was read from the file or filled in.
    EXPECT_EQ(TestSession().config.editorCommand, defaults.editorCommand);
    EXPECT_NE(TestSession().config.editorCommand[0], '\0');
    EXPECT_EQ(TestSession().config.quoteChar, defaults.quoteChar);
    EXPECT_EQ(TestSession().config.packers[0], defaults.packers[0]);
  }
}

// An empty file holds no settings: they are entered as on the first run.
TEST_F(SettingsTest, EmptyConfigFileIsTakenForNoSettings) {
  // Zero bytes lead to the editor, whereas a file with just the version byte is reported as cut
  // short and loaded with defaults.
  WriteBytes("Nobrak2.cfg", "");
  SetIdleHook(WatchForEditor);
  HeadlessPushKeys({' ', 'Q'});
  LoadSettings(TestSession(), false);
  EXPECT_EQ(HeadlessPendingKeys(), 0);
  EXPECT_TRUE(g_editor_seen);
  const std::string screen = ScreenText();
  EXPECT_EQ(screen.substr(0, screen.find("||")),
            "Configuration file NOBRAK2.CFG is empty! You can now enter your|"
            "correct settings. They can be later changed in Nobrak with key Alt-C.|"
            "Press any key to continue...");
  Config defaults;
  SetDefaultConfig(&defaults);
  EXPECT_EQ(TestSession().config, defaults);
}

TEST_F(SettingsTest, ColourFile) {
  struct Case {
    const char* name;
    std::vector<uint8_t> file;  // empty: no file
    std::vector<uint8_t> expected;
  };
  std::vector<uint8_t> defaults(kDefaultColors, kDefaultColors + kColorRoleCount);
  std::vector<uint8_t> short_result = defaults;
  // Only the first five roles differ from the defaults, with 0x40 to 0x44, the same bytes as in
  // the short file below.
  for (int i = 0; i < 5; ++i) short_result[i] = static_cast<uint8_t>(0x40 + i);
  const Case cases[] = {
      {"missing", {}, defaults},
      {"all 0x70", std::vector<uint8_t>(19, 0x70), std::vector<uint8_t>(19, 0x70)},
      {"five bytes: the other roles keep their defaults", {0x40, 0x41, 0x42, 0x43, 0x44},
       short_result},
  };
  // A valid configuration file keeps LoadSettings from stopping for a key, so the loop needs none.
  Config c;
  SetDefaultConfig(&c);
  WriteBytes("Nobrak2.cfg", ConfigFile(3, c));
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Colours and file are both cleared in each pass, so nothing from the previous case can pass
    // for a result. Removing a file that is not there is no error.
    std::memset(&TestSession().colors, 0, sizeof TestSession().colors);
    fs::remove("Nobrak.col");
    if (!k.file.empty())
      WriteBytes("Nobrak.col", std::string(k.file.begin(), k.file.end()));
    LoadSettings(TestSession(), false);
    EXPECT_EQ(std::vector<uint8_t>(TestSession().colors.attr,
                                   TestSession().colors.attr + kColorRoleCount),
              k.expected);
  }
  // The defaults of the table: white on blue status bars, light grey message text.
  SetDefaultColors(&TestSession().colors);
  // The high half of an attribute is the background and the low half the foreground: 0x1F is white
  // (F) on blue (1), and 0x70 is black on light grey.
  EXPECT_EQ(TestSession().Color(kUpperStatusBar), 0x1F);
  EXPECT_EQ(TestSession().Color(kLowerStatusBar), 0x1F);
  EXPECT_EQ(TestSession().Color(kNormalMsg), 0x07);
  EXPECT_EQ(TestSession().Color(kFileSelectBar), 0x70);
}

TEST_F(SettingsTest, ColourFileRoundTrip) {
  // Each of the 19 roles gets its own value, the highest being 18 * 13 = 234, which still fits a
  // byte. Roles swapped or shifted in the file would therefore show.
  for (int i = 0; i < kColorRoleCount; ++i)
    TestSession().colors.attr[i] = static_cast<uint8_t>(i * 13);
  ASSERT_TRUE(SaveColorFile("Nobrak.col", TestSession().colors));
  ASSERT_EQ(fs::file_size("Nobrak.col"), 19u);
  std::memset(&TestSession().colors, 0, sizeof TestSession().colors);
  ASSERT_TRUE(LoadColorFile("Nobrak.col", &TestSession().colors));
  for (int i = 0; i < kColorRoleCount; ++i) EXPECT_EQ(TestSession().colors.attr[i], i * 13);
  EXPECT_FALSE(LoadColorFile("missing.col", &TestSession().colors));
  // Each label is padded to 19 characters, and the next check ties a label's position in the table
  // to its role.
  for (const char* label : kColorRoleLabels) EXPECT_EQ(std::strlen(label), 19u);
  EXPECT_STREQ(kColorRoleLabels[kWindowHightexts], " Window hightexts  ");
}

}  // namespace
