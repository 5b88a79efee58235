/*
 * Queues keys on the headless screen, runs OptionsEditor on the test session, and checks what it
 * drew, returned and wrote to the options file. While the editor waits for a key, the idle hook
 * appends the whole screen to g_shots and g_attrs, which the tests then index by key. SetUp
 * empties both lists once per test, so a second Run in the same test appends to the shots of the
 * first.
 */
#include "setup/options_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/colors.h"
#include "config/options.h"
#include "packet/packet_fixture.h"
#include "tui/console.h"
#include "tui/headless_screen.h"
#include "tui/keyboard.h"
#include "tui/screen.h"
#include "tui/window.h"
#include "session_fixture.h"
#include "viewer/session.h"

namespace {

std::vector<std::vector<std::string>> g_shots;
std::vector<std::vector<std::vector<uint8_t>>> g_attrs;
void Snapshot() {
  // Index 0 stays unused, so rows and attribute columns can be indexed with the screen's
  // coordinates, which start at 1.
  std::vector<std::string> rows(26);
  std::vector<std::vector<uint8_t>> attrs(26, std::vector<uint8_t>(81));
  for (int y = 1; y <= 25; ++y) {
    rows[y] = HeadlessText(y);
    for (int x = 1; x <= 80; ++x) attrs[y][x] = HeadlessAttr(x, y);
  }
  g_shots.push_back(rows);
  g_attrs.push_back(attrs);
}

std::string Trim(std::string s) {
  // For an all-blank string find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
  // string is erased.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

class OptionsEditorTest : public PacketDirTest {
 protected:
  void SetUp() override {
    PacketDirTest::SetUp();
    ASSERT_TRUE(EnterFullScreen());
    ConsoleReset();
    SetDefaultColors(&TestSession().colors);
    // The four roles get different values, so an attribute read back tells which role painted the
    // cell.
    TestSession().colors.attr[kWindowFrames] = 0x4E;
    TestSession().colors.attr[kWindowTexts] = 0x1B;
    TestSession().colors.attr[kWindowHightexts] = 0x1F;
    TestSession().colors.attr[kSelectionBars] = 0x30;
    TestSession().options = Options();
    g_shots.clear();
    g_attrs.clear();
    SetIdleHook(Snapshot);
  }
  void TearDown() override {
    SetIdleHook(nullptr);
    TestSession().options = Options();
    PacketDirTest::TearDown();
  }
  // The whole key script is queued before the editor starts, and none of it may be left over. The
  // result is the editor's own: true after a saved change, false when it was left without saving.
  static bool Run(const std::vector<int>& keys) {
    for (int k : keys) HeadlessPushKey(k);
    bool changed = OptionsEditor(TestSession());
    EXPECT_EQ(HeadlessPendingKeys(), 0);
    EXPECT_EQ(WindowDepth(), 0);
    EXPECT_EQ(HeadlessCursorShape(), 0);
    return changed;
  }
};

TEST_F(OptionsEditorTest, LayoutColoursAndHelp) {
  PutText(10, 10, "covered", 0x07, 1);
  EXPECT_FALSE(Run({kKeyDown, 'q'}));
  ASSERT_EQ(g_shots.size(), 2u);
  const auto& s = g_shots[0];
  // The row strings count from 0 but the attributes from 1: offset 2 here is the same cell as
  // a[3][3] below.
  EXPECT_EQ(s[3].substr(2, 19), "\xda\xc4 Nobrak options \xc4");
  EXPECT_EQ(s[5].substr(4, 19), " Hide control lines");
  EXPECT_EQ(s[6].substr(4, 19), " ANSI colour       ");
  EXPECT_EQ(Trim(s[5].substr(25, 52)), "off");
  EXPECT_EQ(Trim(s[6].substr(25, 52)), "off");
  EXPECT_EQ(Trim(s[18].substr(5, 72)), "Q - quit (no save)");
  EXPECT_EQ(Trim(s[19].substr(5, 72)), "X - exit and save");
  // The help line of the option under the bar, centred on row 22.
  const std::string help = "Kludge, SEEN-BY: and PATH: lines hidden in messages (key X)";
  // The text has 59 characters: (80 - 59) / 2 is 10, the starting column, and offset 9 in the
  // string.
  EXPECT_EQ(s[22].substr((80 - help.size()) / 2 - 1, help.size()), help);
  EXPECT_NE(g_shots[1][22].find("ANSI colour sequences"), std::string::npos);
  const auto& a = g_attrs[0];
  EXPECT_EQ(a[3][3], 0x4E);
  EXPECT_EQ(a[5][5], 0x30);  // bar
  EXPECT_EQ(a[6][5], 0x1B);
  EXPECT_EQ(a[5][26], 0x1F);          // value
  EXPECT_EQ(g_attrs[1][6][5], 0x30);  // Down moved the bar
  // Columns 10 to 16 hold the seven letters again, so closing the window restored what it had
  // covered.
  EXPECT_EQ(HeadlessText(10, 10, 16), "covered");
}

TEST_F(OptionsEditorTest, EnterTogglesAndXSaves) {
  EXPECT_TRUE(Run({kKeyDown, kKeyEnter, 'x'}));
  EXPECT_TRUE(TestSession().options.ansiColour);
  EXPECT_FALSE(TestSession().options.hideControlLines);
  // Shot 2 is the screen waiting for the third key, after Down and Enter have acted.
  EXPECT_EQ(Trim(g_shots[2][6].substr(25, 52)), "on");
  EXPECT_EQ(ReadFile(kOptionsFile), "HideControlLines=off\r\nAnsiColour=on\r\n"
                                    "QuoteStyle=char\r\nAttribution=\r\nRewrapWidth=0\r\n"
                                    "Taglines=off\r\nTaglinesFile=\r\nMouse=off\r\n");
  // Toggled twice is no change: Esc leaves without a question and nothing is written.
  std::remove(kOptionsFile);
  EXPECT_FALSE(Run({kKeyEnter, kKeyEnter, kKeyEsc}));
  EXPECT_FALSE(PathExists(kOptionsFile));
}

TEST_F(OptionsEditorTest, LeavingWithoutSavingAsksAndRestores) {
  // Q after a change asks; N stays, Q and Y leave with the options as they were.
  EXPECT_FALSE(Run({kKeyEnter, 'Q', 'N', 'Q', 'y'}));
  EXPECT_FALSE(TestSession().options.hideControlLines);
  EXPECT_FALSE(PathExists(kOptionsFile));
  const auto& asked = g_shots[g_shots.size() - 2];
  EXPECT_EQ(Trim(asked[21].substr(3, 74)), " You have made changes, press Y to really quit:");
  // Esc asks the same.
  EXPECT_FALSE(Run({kKeyEnter, kKeyEsc, 'Y'}));
  EXPECT_FALSE(TestSession().options.hideControlLines);
}

TEST_F(OptionsEditorTest, AFailedSaveKeepsTheChangeOnScreen) {
  // A directory under the options file's name makes creating the file fail.
  std::filesystem::create_directory(kOptionsFile);
  // X fails, a key is read for the message, Q asks, Y leaves.
  EXPECT_FALSE(Run({kKeyEnter, 'X', ' ', 'Q', 'Y'}));
  bool told = false;
  // The message is gone again by the end, so all the shots are searched for it.
  for (const auto& s : g_shots)
    told = told || s[21].find("NOBRAK2.OPT create error") != std::string::npos;
  EXPECT_TRUE(told);
}

}  // namespace
