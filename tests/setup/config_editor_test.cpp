#include "setup/config_editor.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/colors.h"
#include "config/config.h"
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

// The screen at every key read, row by row (index 1 is row 1), with its attributes.
std::vector<std::vector<std::string>> g_shots;
std::vector<std::vector<std::vector<uint8_t>>> g_attrs;
std::vector<int> g_shapes;
void Snapshot() {
  std::vector<std::string> rows(26);
  std::vector<std::vector<uint8_t>> attrs(26, std::vector<uint8_t>(81));
  for (int y = 1; y <= 25; ++y) {
    rows[y] = HeadlessText(y);
    for (int x = 1; x <= 80; ++x) attrs[y][x] = HeadlessAttr(x, y);
  }
  g_shots.push_back(rows);
  g_attrs.push_back(attrs);
  g_shapes.push_back(HeadlessCursorShape());
}

std::string Trim(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

std::string ReadAll(const char* path) {
  std::ifstream f(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

class ConfigEditorTest : public PacketDirTest {
 protected:
  void SetUp() override {
    PacketDirTest::SetUp();
    ASSERT_TRUE(EnterFullScreen());
    ConsoleReset();
    SetDefaultColors(&TestSession().colors);
    SetDefaultConfig(&TestSession().config);
    TestSession().config.userName = "John";
    g_shots.clear();
    g_attrs.clear();
    g_shapes.clear();
    SetIdleHook(Snapshot);
  }
  void TearDown() override {
    SetIdleHook(nullptr);
    PacketDirTest::TearDown();
  }
  // The editor's default comes from the environment.
  ScopedEnv visual_{"VISUAL", nullptr}, editor_{"EDITOR", nullptr};
  ScopedEnv path_{"PATH", "/nonexistent"};  // nor sensible-editor

  // Runs the editor on a key script that must be used up exactly.
  static void Run(const std::vector<int>& keys) {
    for (int k : keys) HeadlessPushKey(k);
    ConfigEditor(TestSession());
    EXPECT_EQ(HeadlessPendingKeys(), 0);
    EXPECT_EQ(WindowDepth(), 0);
    EXPECT_EQ(HeadlessCursorShape(), 0);
  }
  // Keys that move the bar to item n from the top.
  static std::vector<int> To(int n, std::vector<int> then) {
    std::vector<int> keys(n, kKeyDown);
    keys.insert(keys.end(), then.begin(), then.end());
    return keys;
  }
  static std::vector<int> Typed(const char* s) {
    std::vector<int> v;
    for (const char* p = s; *p; ++p) v.push_back(static_cast<unsigned char>(*p));
    return v;
  }
  static std::vector<int> Cat(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> v;
    for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
  }

};

using ConfigEditorDeathTest = ConfigEditorTest;

TEST_F(ConfigEditorTest, LayoutAndValues) {
  PutText(1, 1, "under the window", 0x07, 1);
  PutText(10, 10, "covered", 0x07, 1);
  Run({'Q'});
  ASSERT_EQ(g_shots.size(), 1u);
  const auto& s = g_shots[0];
  EXPECT_EQ(s[3].substr(2, 25), "\xda\xc4 Nobrak configuration \xc4");
  EXPECT_EQ(s[3][77], '\xbf');
  EXPECT_EQ(s[23][2], '\xc0');
  const char* labels[] = {" User name         ", " Default signature ", " Editor command    ",
                          " Download dir      ", " Upload dir        ", " Quote char to use ",
                          " Quote indicators  ", " Screen saver      ", " Default name ext  ",
                          " Name case convert ", " Saved old packets ", " Packers...        "};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(s[5 + i].substr(4, 19), labels[i]) << i;
  const char* values[] = {"John", "(Using ~!)", "vi", "", "", ">", ">\xaf", "4", "LZH", "Yes", "5"};
  for (int i = 0; i < 11; ++i) EXPECT_EQ(Trim(s[5 + i].substr(25, 52)), values[i]) << i;
  EXPECT_EQ(Trim(s[18].substr(5, 72)), "Q - quit (no save)");
  EXPECT_EQ(Trim(s[19].substr(5, 72)), "X - exit and save");
  EXPECT_EQ(g_shapes[0], 0);  // hidden while the menu waits
  // The editor is gone afterwards and the screen below is back.
  EXPECT_EQ(HeadlessText(1, 1, 16), "under the window");
  EXPECT_EQ(HeadlessText(10, 10, 16), "covered");
}

TEST_F(ConfigEditorTest, ColoursOfTheMenu) {
  // Distinct colours for the roles, so that each cell shows which one it took.
  TestSession().colors.attr[kWindowFrames] = 0x4E;
  TestSession().colors.attr[kWindowTexts] = 0x1B;
  TestSession().colors.attr[kWindowHightexts] = 0x1F;
  TestSession().colors.attr[kSelectionBars] = 0x30;
  Run({kKeyDown, 'Q'});
  ASSERT_EQ(g_attrs.size(), 2u);
  const auto& a = g_attrs[0];
  EXPECT_EQ(a[3][3], 0x4E);    // frame
  EXPECT_EQ(a[3][6], 0x4E);    // title
  EXPECT_EQ(a[4][4], 0x1B);    // interior
  EXPECT_EQ(a[5][5], 0x30);    // bar on the first label
  EXPECT_EQ(a[5][23], 0x30);
  EXPECT_EQ(a[6][5], 0x1B);    // the other labels
  EXPECT_EQ(a[5][26], 0x1F);   // values
  EXPECT_EQ(a[18][6], 0x1B);   // key help
  EXPECT_EQ(g_attrs[1][5][5], 0x1B);  // Down moved the bar
  EXPECT_EQ(g_attrs[1][6][5], 0x30);
}

TEST_F(ConfigEditorTest, ChangeCheckComparesWithTheEntryCopy) {
  // John -> Joan -> John is no change: Q leaves without asking.
  Run(Cat({{kKeyEnter}, Typed("Joan"), {kKeyEnter, kKeyEnter}, Typed("John"), {kKeyEnter, 'Q'}}));
  EXPECT_EQ(TestSession().config.userName, "John");
}

TEST_F(ConfigEditorTest, QuitQuestionAfterAChange) {
  Run(Cat({{kKeyEnter}, Typed("Joan"), {kKeyEnter, 'q', 'N', 'Q', 'Y'}}));
  EXPECT_EQ(TestSession().config.userName, "John");
  // The shot taken at the key after N: the question is on screen, the change still there.
  ASSERT_GE(g_shots.size(), 4u);
  const auto& after_n = g_shots[g_shots.size() - 2];
  EXPECT_EQ(Trim(after_n[21].substr(3, 74)), " You have made changes, press Y to really quit:");
  EXPECT_EQ(Trim(after_n[5].substr(25, 52)), "Joan");
  EXPECT_EQ(TestSession().config.userName, "John");

  // Esc asks the same, and a small y also confirms.
  g_shots.clear();
  Run(Cat({{kKeyEnter}, Typed("Joan"), {kKeyEnter, kKeyEsc, 'y'}}));
  EXPECT_EQ(TestSession().config.userName, "John");
}

TEST_F(ConfigEditorTest, DirectoriesGetASlash) {
  struct Case {
    int item;
    const char* before;
    std::vector<int> keys;
    const char* after;
  };
  const Case cases[] = {
      {3, "", Cat({Typed("/in"), {kKeyEnter}}), "/in/"},
      {3, "", Cat({Typed("/in/"), {kKeyEnter}}), "/in/"},
      {3, "", {kKeyEnter}, ""},
      {3, "/old/", {kKeyEnd, kKeyCtrlBackspace, kKeyEnter}, ""},
      {3, "/old/", {'x', kKeyEsc}, "/old/"},  // cancelled: kept, not emptied
      {3, "dl", {kKeyEnd, kKeyEnter}, "dl/"},
      {4, "", Cat({Typed("up"), {kKeyEnter}}), "up/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after);
    std::string& field =
        c.item == 3 ? TestSession().config.downloadDir : TestSession().config.uploadDir;
    field = c.before;
    Run(Cat({To(c.item, {kKeyEnter}), c.keys, {'X'}}));
    EXPECT_EQ(field, c.after);
  }
}

TEST_F(ConfigEditorTest, TextFieldsKeepTheirLimits) {
  // The signature takes 30 characters; the 31st is refused.
  std::vector<int> keys = To(1, {kKeyEnter});
  for (int i = 0; i < 31; ++i) keys.push_back('a' + i % 26);
  keys.push_back(kKeyEnter);
  keys.push_back('X');
  Run(keys);
  EXPECT_EQ(TestSession().config.defaultSignature.size(), 30u);
  ASSERT_EQ(HeadlessBeeps().size(), 1u);
  EXPECT_EQ(HeadlessBeeps()[0], std::make_pair(100, 30));
}

// Values from a damaged or hand-made file can be longer than the menu's room: they are cut at
// the window's inside edge, in the menu and in its field, and nothing is drawn past the frame.
TEST_F(ConfigEditorTest, LongValuesStayInsideTheWindow) {
  TestSession().config.editorCommand.assign(80, 'e');
  TestSession().config.packers[0].assign(80, 'p');
  PutText(79, 7, "ab", 0x07, 1);
  PutText(1, 8, "cd", 0x07, 1);
  Run(Cat({To(2, {kKeyEnter, kKeyEnd, kKeyEnter}),
           To(9, {kKeyEnter, kKeyEnter, kKeyEnd, kKeyEnter, 'Q', 'Q'})}));
  ASSERT_GE(g_shots.size(), 4u);
  for (const auto& shot : g_shots) {
    for (int row : {7, 5}) {  // the editor command in the menu, the first packer in its own
      EXPECT_EQ(shot[row][77], '\xb3') << row;  // the right frame
      EXPECT_EQ(shot[row].substr(78, 2), row == 7 ? "ab" : "  ") << row;
    }
    EXPECT_EQ(shot[8].substr(0, 2), "cd");
  }
  EXPECT_EQ(g_shots[0][7].substr(25, 52), std::string(52, 'e'));  // the menu cuts it
  // The whole value is kept through the field.
  EXPECT_EQ(std::string(TestSession().config.editorCommand), std::string(80, 'e'));
  EXPECT_EQ(std::string(TestSession().config.packers[0]), std::string(80, 'p'));
  EXPECT_EQ(HeadlessText(7, 79, 80), "ab");
}

TEST_F(ConfigEditorTest, QuoteCharPrompt) {
  Run(To(5, {kKeyEnter, kKeyEsc, ' ', kKeyF1, '#', 'X'}));
  EXPECT_EQ(TestSession().config.quoteChar, '#');
  // The help line is centred on row 22 while the prompt waits.
  const auto& prompt = g_shots[7];
  const std::string help = "Press the quote char (Enter = exit)";
  EXPECT_EQ(prompt[22].substr((80 - help.size()) / 2 - 1, help.size()), help);

  Run(To(5, {kKeyEnter, kKeyEnter, 'Q'}));  // Enter keeps it; no change, no question
  EXPECT_EQ(TestSession().config.quoteChar, '#');
}

TEST_F(ConfigEditorTest, NumberSteppers) {
  struct Case {
    int item;
    uint8_t start;
    std::vector<int> keys;
    int result;
  };
  const Case cases[] = {
      {7, 99, {kKeyUp, '+', kKeyRight}, 99},
      {7, 0, {kKeyDown, '-', kKeyLeft}, 0},
      {7, 45, {'0'}, 0},
      {7, 4, {'+', kKeyRight, kKeyUp, 'a', kKeyF1}, 7},
      {7, 7, {'-', kKeyLeft, kKeyDown}, 4},
      {10, 50, {kKeyUp}, 50},
      {10, 49, {kKeyUp, kKeyUp}, 50},
      {10, 0, {kKeyDown}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item * 1000 + c.start);
    uint8_t* field = c.item == 7 ? &TestSession().config.screenSaverMinutes
                                 : &TestSession().config.savedOldPackets;
    *field = c.start;
    g_shots.clear();
    Run(Cat({To(c.item, {kKeyEnter}), c.keys, {kKeyEnter, 'X'}}));
    EXPECT_EQ(*field, c.result);
    // The stepper shows the value as it goes, in the item's row.
    const auto& last = g_shots[g_shots.size() - 2];
    EXPECT_EQ(Trim(last[5 + c.item].substr(25, 52)), std::to_string(c.result));
  }
}

TEST_F(ConfigEditorTest, NameExtCyclesBackToLzh) {
  Run(To(8, {kKeyEnter, kKeyEnter, kKeyEnter, 'Q'}));  // back at LZH: no change, no question
  EXPECT_EQ(TestSession().config.defaultNameExt, kPackerLZH);
  const char* shown[] = {"ZIP", "ARJ", "LZH"};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Trim(g_shots[9 + i][13].substr(25, 52)), shown[i]);
}

TEST_F(ConfigEditorTest, NameCaseToggles) {
  Run(To(9, {kKeyEnter, 'X'}));
  EXPECT_EQ(TestSession().config.nameCaseConvert, 0);
  EXPECT_EQ(Trim(g_shots.back()[14].substr(25, 52)), "No");
  Run(To(9, {kKeyEnter, 'X'}));
  EXPECT_EQ(TestSession().config.nameCaseConvert, 1);
}

TEST_F(ConfigEditorTest, PackerMenu) {
  Run(Cat({{kKeyEnd, kKeyEnter, kKeyDown, kKeyEnter}, Typed("-q -m"),
           {kKeyEnter, kKeyEnd, kKeyEnter, 'x', kKeyEsc, 'q', 'X'}}));
  EXPECT_EQ(TestSession().config.packers[1], "-q -m");
  EXPECT_EQ(TestSession().config.packers[11], "e -y");  // cancelled

  const auto& menu = g_shots[2];  // the packer menu's first key read
  EXPECT_EQ(menu[3].substr(4, 22), " Packer configuration ");
  const char* kinds[] = {" %s packer          ", " %s packer params   ", " %s unpacker        ",
                         " %s unpacker params "};
  for (int i = 0; i < 12; ++i) {
    char label[32];
    std::snprintf(label, sizeof label, kinds[i % 4], kPackerNames[i / 4]);
    EXPECT_EQ(menu[5 + i].substr(4, std::strlen(label)), label) << i;
  }
  EXPECT_EQ(Trim(menu[5].substr(27, 50)), "jlha");
  EXPECT_EQ(Trim(menu[16].substr(27, 50)), "e -y");
  EXPECT_EQ(Trim(menu[18].substr(5, 72)), "Q - return");
  // Back in the main menu after q.
  EXPECT_EQ(g_shots.back()[3].substr(4, 22), " Nobrak configuration ");

  std::string file = ReadAll("Nobrak2.cfg");
  ASSERT_EQ(file.size(), 1298u);
  EXPECT_EQ(file.substr(1 + 325 + 81, 6), std::string("-q -m\0", 6));
}

TEST_F(ConfigEditorTest, PackerChangesAloneCountAsChanges) {
  Run(Cat({{kKeyEnd, kKeyEnter, kKeyEnter}, Typed("lha"), {kKeyEnter, 'Q', 'Q', 'Y'}}));
  EXPECT_EQ(TestSession().config.packers[0], "jlha");
}

TEST_F(ConfigEditorTest, SavedFileMatchesTheLayoutByteForByte) {
  SetDefaultConfig(&TestSession().config);
  Run(Cat({{kKeyEnter, kKeyCtrlBackspace}, Typed("matti meik\x84l\x84inen"), {kKeyEnter},
           {kKeyDown, kKeyEnter}, Typed("Signed ~"), {kKeyEnter},
           {kKeyDown, kKeyEnter}, Typed("vi -n"), {kKeyEnter},
           {kKeyDown, kKeyEnter}, Typed("/home/m/dl"), {kKeyEnter},
           {kKeyDown, kKeyEnter}, Typed("/home/m/up/"), {kKeyEnter},
           {kKeyDown, kKeyEnter, '|'},
           {kKeyDown, kKeyEnter}, Typed(">:"), {kKeyEnter},
           {kKeyDown, kKeyEnter, '+', '+', kKeyEnter},
           {kKeyDown, kKeyEnter, kKeyEnter},
           {kKeyDown, kKeyEnter},
           {kKeyDown, kKeyEnter, '0', '+', kKeyEnter},
           {kKeyDown, kKeyEnter, kKeyDown, kKeyDown, kKeyEnter}, Typed("lhasa"), {kKeyEnter, 'Q'},
           {'X'}}));

  // The expected file, written from the layout: version, then each field at its offset.
  std::string want(1298, '\0');
  auto put = [&want](size_t offset, const std::string& s) { want.replace(1 + offset, s.size(), s); };
  want[0] = 3;
  put(0, "Matti Meik\x84l\x84inen");
  // A shorter value is stored with its terminator; the old bytes after it stay in the array.
  put(36, "(Using ~!)");
  put(36, std::string("Signed ~\0", 9));
  put(67, "vi -n");
  put(148, "/home/m/dl/");
  put(229, "/home/m/up/");
  put(310, "|");
  put(311, ">:");
  put(321, "\x06");
  put(322, "\x02");
  put(323, std::string(1, '\0'));
  put(324, "\x01");
  const char* packers[] = {"jlha", "m",  "lhasa", "eif", "zip", "-m",
                           "unzip", "-o", "arj",   "m",   "arj", "e -y"};
  for (int i = 0; i < 12; ++i) put(325 + i * 81, packers[i]);
  put(325 + 2 * 81, "lhasa");
  std::string got = ReadAll("Nobrak2.cfg");
  ASSERT_EQ(got.size(), 1298u);
  for (size_t i = 0; i < want.size(); ++i)
    ASSERT_EQ(static_cast<uint8_t>(got[i]), static_cast<uint8_t>(want[i])) << "offset " << i;
  // Saving leaves no temporary file behind.
  int entries = 0;
  for (const auto& e : fs::directory_iterator(".")) entries += e.exists();
  EXPECT_EQ(entries, 1);
}

TEST_F(ConfigEditorDeathTest, SaveFailureIsFatal) {
  fs::create_directory("Nobrak2.cfg");
  EXPECT_EXIT(
      {
        HeadlessPushKeys({'X'});
        ConfigEditor(TestSession());
        std::exit(99);
      },
      ::testing::ExitedWithCode(1), "FATAL: Nobrak2.cfg create error");
}

}  // namespace
