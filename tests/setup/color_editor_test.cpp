/*
 * Drives the colour editor with queued keys on the headless screen and checks what it drew, what
 * it left in the session and what it wrote to Nobrak.col. The fixture opens a message first, keeps
 * a copy of the colours and then records a snapshot at each wait for a key. Changes show in the
 * editor's preview at once, but reach the session and the file only when the editor is left with
 * x. The wrap-around of the colour values is tested apart, without a screen.
 */
#include "setup/color_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session_fixture.h"
#include "tui/window.h"
#include "viewer/viewer_fixture.h"

namespace {

class ColorEditorTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    TestMsg m;
    m.lines = NumberedLines(30);
    OpenPacket({m});
    Show(1, 4);
    // Must be copied before the editor runs, as saving changes the session's own scheme.
    old_ = TestSession().colors;
    SetIdleHook(RecordSnapshot);
  }
  // Runs the editor on keys that must be used up exactly.
  static void Run(const std::vector<int>& keys) {
    for (int k : keys) HeadlessPushKey(k);
    ColorEditor(TestSession());
    EXPECT_EQ(HeadlessPendingKeys(), 0);
    EXPECT_EQ(WindowDepth(), 0);
  }
  static std::vector<int> Repeat(int key, int n) { return std::vector<int>(static_cast<size_t>(n), key); }
  // Takes the first list by value, so the keys are added to a copy and the caller's list stays as
  // it was.
  static std::vector<int> Then(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }
  static uint8_t Old(ColorRole role) { return old_.attr[role]; }
  static inline ColorScheme old_;
};

// The low four bits are the foreground and the high four the background, and neither may carry
// into the other: Right on 0x1F gives 0x10, not 0x20, and Ctrl-Left on 0x07 gives 0xF7. Up is no
// colour key and must return the value unchanged.
TEST(ColorArithmetic, ForegroundAndBackgroundWrapOnTheirOwn) {
  struct Case {
    int key;
    uint8_t from, to;
  } cases[] = {
      {kKeyRight, 0x1F, 0x10},     {kKeyLeft, 0x10, 0x1F},     {kKeyRight, 0x07, 0x08},
      {kKeyCtrlRight, 0x7F, 0x8F}, {kKeyCtrlRight, 0xF0, 0x00}, {kKeyCtrlLeft, 0x07, 0xF7},
      {kKeyCtrlLeft, 0x8F, 0x7F},  {kKeyLeft, 0xF0, 0xFF},     {kKeyUp, 0x1E, 0x1E},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChangeColor(c.from, c.key), c.to) << std::hex << c.key << " on " << int(c.from);
}

TEST_F(ColorEditorTest, LayoutAndPreviewInTheRolesColours) {
  Run({kKeyEsc});
  ASSERT_EQ(Snapshots().size(), 1u);
  const WaitSnapshot& s = Snapshots()[0];
  // Text takes the row and then the first and last column, while Attr takes the column before the
  // row; both count from 1.
  EXPECT_EQ(s.Text(2, 3, 26), "\xda\xc4 Edit screen colors \xc4\xc4");
  EXPECT_EQ(s.Attr(3, 2), TestSession().Color(kWindowFrames));
  EXPECT_EQ(s.Text(24, 3, 4), "\xc0\xc4");
  EXPECT_EQ(s.Text(2, 78, 78), "\xbf");
  // Role i is on row 3 + i, in the order of the enum, with the bar on the first role at the start.
  // Other tests reach a role by relying on this order.
  for (int i = 0; i < kColorRoleCount; ++i) {
    EXPECT_EQ(s.Text(3 + i, 6, 24), kColorRoleLabels[i]) << i;
    EXPECT_EQ(s.Attr(6, 3 + i),
              i == 0 ? TestSession().Color(kSelectionBars) : TestSession().Color(kWindowHightexts))
        << i;
  }
  EXPECT_EQ(s.Text(22, 6, 32), "Q - quit, X - exit and save");
  EXPECT_EQ(s.Text(23, 6, 70), "Left/Right - foreground color, Ctrl-Left/Right - background color");
  EXPECT_EQ(s.Attr(6, 23), TestSession().Color(kWindowTexts));

  struct Sample {
    int x, y;
    const char* text;
    ColorRole role;
  } samples[] = {
      {38, 4, "           Upper status bar          ", kUpperStatusBar},
      {38, 5, "Testing", kHighlitHeader},
      {45, 5, " msg# ", kNormalHeader},
      {51, 5, "123", kHighlitHeader},
      {38, 6, "Nobrak Reader", kHighlitHeader},
      {51, 6, " => ", kNormalHeader},
      {55, 6, "YOU", kSpecialHeader},
      {38, 7, "Subject: ", kNormalHeader},
      {47, 7, "Testing colors", kHighlitHeader},
      {68, 7, "<Mark1>", kBookmarks},
      {38, 8, "> This is quoted text!", kQuotedMsg},
      {38, 10, "       Normal message text.", kNormalMsg},
      {38, 18, "--- Tavroreader", kOriginLines},
      {38, 19, " * Origin: ", kOriginLines},
      {38, 20, "           Lower status bar          ", kLowerStatusBar},
      {27, 7, " FILE1.TD ", kFileScreen},
      {27, 9, " FILE3.TD ", kFileSelectBar},
      {27, 10, " FILE4.TD ", kFileScreen},
      {28, 13, "\xda\xc4\xc4\xc4\xc4\xc4\xc4\xbf", kInfoMessages},
      {28, 14, "\xb3 Info \xb3", kInfoMessages},
      {42, 12, "\xda\xc4 Window \xc4\xc4\xbf", kWindowFrames},
      {43, 13, " Normal    ", kWindowTexts},
      {43, 14, " Select    ", kSelectionBars},
      {43, 15, " Highlight ", kWindowHightexts},
      {58, 16, "\xc0\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xd9", kWindow2Frames},
      {60, 12, " Window2 ", kWindow2Frames},
      {59, 13, " Normal    ", kWindow2Texts},
      {59, 14, " Select    ", kSelectionBars},
      {59, 15, " Highlight ", kWindow2Hightexts},
  };
  for (const Sample& m : samples) {
    // The colour is checked cell by cell over the whole text, since samples of different roles
    // touch: "Testing" ends at column 44 and " msg# " begins at 45.
    const int len = static_cast<int>(std::string(m.text).size());
    EXPECT_EQ(s.Text(m.y, m.x, m.x + len - 1), m.text) << m.x << "," << m.y;
    for (int x = m.x; x < m.x + len; ++x)
      EXPECT_EQ(s.Attr(x, m.y), TestSession().Color(m.role)) << x << "," << m.y;
  }
  // The sample origin line fills the 37 columns; the area around the samples is black.
  EXPECT_EQ(s.Text(19, 74, 74), " ");
  EXPECT_NE(s.Text(19, 73, 73), " ");
  EXPECT_EQ(s.Attr(26, 3), 0);
  EXPECT_EQ(s.Attr(76, 21), 0);
  // An empty row of the message sample still has the message colour, not the black around the
  // samples.
  EXPECT_EQ(s.Attr(40, 11), TestSession().Color(kNormalMsg));
  EXPECT_EQ(s.Attr(77, 12), TestSession().Color(kWindowTexts));
}

// Lower-case x saves: the scheme takes the working colours, Nobrak.col holds the 19 bytes and
// the message screen is drawn again in them at the same line.
TEST_F(ColorEditorTest, XSavesTheWorkingColoursAndRedrawsWithThem) {
  // Down goes to the lower status bar, where Right adds 1 to the foreground and two Ctrl-Rights
  // add 2 to the background, giving 0x32. End goes to the file select bar for one step left, and
  // Home back to the upper status bar for one step right.
  Run({kKeyDown, kKeyRight, kKeyCtrlRight, kKeyCtrlRight, kKeyEnd, kKeyLeft, kKeyHome, kKeyRight,
       'x'});
  ColorScheme want = old_;
  want.attr[kLowerStatusBar] = 0x32;
  want.attr[kFileSelectBar] = 0x21;
  want.attr[kUpperStatusBar] = 0x11;
  // Built from a pointer range, so a zero byte doesn't end the comparison early.
  EXPECT_EQ(std::string(TestSession().colors.attr, TestSession().colors.attr + kColorRoleCount),
            std::string(want.attr, want.attr + kColorRoleCount));
  EXPECT_EQ(ReadFile("Nobrak.col"), std::string(want.attr, want.attr + kColorRoleCount));
  // These cells are read from the screen after the editor has closed: the message screen's own
  // status bars, not the samples.
  EXPECT_EQ(HeadlessAttr(3, 25), 0x32);
  EXPECT_EQ(HeadlessAttr(70, 1), 0x11);
  EXPECT_EQ(TestSession().pos.top, 4);
  EXPECT_EQ(Row(5), "line 4");
  // The preview followed every change; the editor's own bar kept the old colour.
  const WaitSnapshot& last = Snapshots().back();
  EXPECT_EQ(last.Attr(38, 20), 0x32);
  EXPECT_EQ(last.Attr(27, 9), 0x21);
  EXPECT_EQ(last.Attr(6, 3), Old(kSelectionBars));
}

TEST_F(ColorEditorTest, EscAndQLeaveTheSchemeAndTheFileAsTheyWere) {
  for (int exit_key : std::vector<int>{kKeyEsc, 'q', 'Q'}) {
    // Written anew for each exit key, so that a write by any of them would show.
    WriteFile("Nobrak.col", "old");
    Run({kKeyRight, kKeyCtrlLeft, kKeyDown, kKeyRight, exit_key});
    EXPECT_EQ(std::string(TestSession().colors.attr, TestSession().colors.attr + kColorRoleCount),
              std::string(old_.attr, old_.attr + kColorRoleCount))
        << exit_key;
    EXPECT_EQ(ReadFile("Nobrak.col"), "old") << exit_key;
    // The upper bar's colour was changed in the editor, so the old one here proves that leaving
    // dropped the working colours.
    EXPECT_EQ(HeadlessAttr(70, 1), Old(kUpperStatusBar));
    EXPECT_EQ(Row(5), "line 4");
  }
}

TEST_F(ColorEditorTest, SelectionBarsChangeBothSamplesButNotTheEditorsOwnBar) {
  // The bar starts on role 0, so as many Downs as the role's number put it on that role.
  Run(Then(Repeat(kKeyDown, kSelectionBars), {kKeyCtrlRight, kKeyEsc}));
  const WaitSnapshot& s = Snapshots().back();
  // The expected value comes from ChangeColor, so the test holds for whatever colour the scheme
  // starts with.
  const uint8_t changed = ChangeColor(Old(kSelectionBars), kKeyCtrlRight);
  EXPECT_EQ(s.Attr(43, 14), changed);
  EXPECT_EQ(s.Attr(59, 14), changed);
  EXPECT_EQ(s.Attr(6, 3 + kSelectionBars), Old(kSelectionBars));  // the bar is on that role
  EXPECT_EQ(s.Text(3 + kSelectionBars, 6, 24), kColorRoleLabels[kSelectionBars]);
}

TEST_F(ColorEditorTest, AColourFileThatCannotBeWrittenIsFatal) {
  // A directory of that name makes creating the file fail.
  ASSERT_EQ(MakeDirectory("Nobrak.col"), 0);
  // Queued before the child process is started, so that it finds them there. Run isn't used,
  // because the editor must not return and the checks after it would never be reached.
  HeadlessPushKeys({kKeyRight, 'X'});
  EXPECT_EXIT(ColorEditor(TestSession()), ::testing::ExitedWithCode(1),
              "FATAL: Nobrak.col create error");
}

}  // namespace
