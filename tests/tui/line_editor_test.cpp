#include "tui/line_editor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "config/config.h"
#include "session_fixture.h"
#include "tui/console.h"
#include "tui/headless_screen.h"
#include "tui/keyboard.h"
#include "platform/headless.h"
#include "tui/screen.h"

namespace {

// Cursor shape and position seen at every key read of a field.
struct KeyView {
  int shape;
  std::pair<int, int> cursor;
  std::string field;  // the first four cells of the field
};
std::vector<KeyView> g_views;

constexpr int kCol = 10, kRow = 5;  // field position inside the console window
// The console window starts at (3, 2), so the field starts at (12, 6).
constexpr int kFieldX = 12, kFieldY = 6;

void RecordView() {
  g_views.push_back(
      {HeadlessCursorShape(), HeadlessCursor(), HeadlessText(kFieldY, kFieldX, kFieldX + 3)});
}
constexpr uint8_t kFieldAttr = 0x1F;

class LineEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HeadlessInit(80, 25);
    ASSERT_TRUE(EnterFullScreen());
    ConsoleReset();
    // A console window that does not start at (1, 1), so that field positions are relative.
    SetWindow(3, 2, 78, 20);
    SetTextAttr(0x07);
    ClrScr();
    TestSession().config = Config();
    g_views.clear();
    SetIdleHook(RecordView);
    HeadlessClearBeeps();
  }
  void TearDown() override {
    SetIdleHook(nullptr);
    LeaveFullScreen();
  }
  // Absolute screen cell of field position i.
  static int X(int i) { return kFieldX + i; }
  static int Y() { return kFieldY; }

  // The field's answer: the text, or std::nullopt for Esc.
  std::optional<std::string> Run(const char* initial, int max_len, std::initializer_list<int> keys,
                                 bool name = false) {
    HeadlessPushKeys(keys);
    std::optional<std::string> answer = name ? EditName(initial, max_len, kCol, kRow, kFieldAttr,
                                                        TestSession().config.nameCaseConvert != 0)
                                             : EditLine(initial, max_len, kCol, kRow, kFieldAttr);
    EXPECT_EQ(HeadlessPendingKeys(), 0);
    return answer;
  }
};

struct Script {
  const char* name;
  const char* initial;
  int max_len;
  std::vector<int> keys;
  const char* result;
  std::vector<std::pair<int, int>> beeps;
};

TEST_F(LineEditorTest, KeyScripts) {
  const std::pair<int, int> low{100, 30}, high{200, 30};
  const Script scripts[] = {
      {"typed first key replaces", "abc", 35, {'x', kKeyEnter}, "x", {}},
      {"End keeps the value", "abc", 35, {kKeyEnd, 'x', kKeyEnter}, "abcx", {}},
      {"Home Del", "abc", 35, {kKeyHome, kKeyDel, kKeyEnter}, "bc", {}},
      {"Del at the end does nothing", "abc", 35, {kKeyEnd, kKeyDel, kKeyEnter}, "abc", {}},
      {"Backspace first keeps the value", "abc", 35, {kKeyEnd, kKeyBackspace, kKeyEnter}, "ab", {}},
      {"Backspace at the start", "abc", 35, {kKeyHome, kKeyBackspace, kKeyEnter}, "abc", {}},
      {"Left and Right", "abc", 35, {kKeyRight, kKeyRight, kKeyLeft, 'x', kKeyEnter}, "axbc", {}},
      {"Right stops at the end", "ab", 35, {kKeyEnd, kKeyRight, 'x', kKeyEnter}, "abx", {}},
      {"Left stops at the start", "ab", 35, {kKeyLeft, 'x', kKeyEnter}, "xab", {}},
      {"full field in insert mode, then overwrite", "123", 3,
       {kKeyEnd, '4', kKeyIns, kKeyHome, '9', kKeyEnter}, "923", {low}},
      {"full proposed value refuses a first character", "123", 3, {'4', kKeyEnter}, "123", {low}},
      {"overwrite refused at the maximum", "12", 3,
       {kKeyIns, kKeyEnd, '3', '4', kKeyEnter}, "123", {low}},
      {"overwrite appends at the end", "ab", 35, {kKeyIns, kKeyEnd, 'c', kKeyEnter}, "abc", {}},
      {"special keys beep high", "abc", 35, {kKeyF1, kKeyPgUp, kKeyEnter}, "abc", {high, high}},
      {"Ctrl-Backspace empties", "abc", 35, {kKeyEnd, kKeyCtrlBackspace, 'z', kKeyEnter}, "z", {}},
      {"EditLine takes Tab as a character", "", 35, {kKeyTab, 'a', kKeyEnter}, "\ta", {}},
      {"empty field", "", 5, {kKeyEnter}, "", {}},
  };
  for (const Script& s : scripts) {
    SCOPED_TRACE(s.name);
    HeadlessClearBeeps();
    for (int k : s.keys) HeadlessPushKey(k);
    const int64_t t0 = HeadlessNow();
    const std::optional<std::string> answer =
        EditLine(s.initial, s.max_len, kCol, kRow, kFieldAttr);
    EXPECT_EQ(HeadlessNow(), t0);  // a refusal's beep holds up no key after it
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, s.result);
    EXPECT_EQ(HeadlessBeeps(), s.beeps);
    EXPECT_EQ(HeadlessPendingKeys(), 0);
  }
}

TEST_F(LineEditorTest, FirstKeyWipesTheProposedValueOnScreen) {
  EXPECT_EQ(Run("abc", 35, {'x', kKeyEnter}), "x");
  ASSERT_EQ(g_views.size(), 2u);
  EXPECT_EQ(g_views[0].field, "abc ");  // shown before the first key
  EXPECT_EQ(g_views[1].field, "x   ");
  EXPECT_EQ(HeadlessText(Y(), X(0), X(3)), "x   ");
  EXPECT_EQ(HeadlessAttr(X(0), Y()), kFieldAttr);
}

TEST_F(LineEditorTest, DeletionReprintsWithOneTrailingBlank) {
  EXPECT_EQ(Run("abcd", 35, {kKeyHome, kKeyDel, kKeyDel, kKeyEnter}), "cd");
  EXPECT_EQ(HeadlessText(Y(), X(0), X(3)), "cd  ");
  // The field is not padded: the cell after the wiped ones is untouched.
  EXPECT_EQ(HeadlessAttr(X(4), Y()), 0x07);
}

TEST_F(LineEditorTest, ControlCharactersShowAsGlyphsInPlace) {
  EXPECT_EQ(Run("", 35, {1, '\n', 'a', kKeyEnter}), "\x01\na");
  EXPECT_EQ(HeadlessChar(X(0), Y()), 1);
  EXPECT_EQ(HeadlessChar(X(1), Y()), '\n');
  EXPECT_EQ(HeadlessChar(X(2), Y()), 'a');
}

TEST_F(LineEditorTest, CursorFollowsTheIndexAndShowsTheMode) {
  Run("abc", 35, {kKeyEnd, kKeyIns, kKeyLeft, kKeyIns, kKeyEnter});
  ASSERT_EQ(g_views.size(), 5u);
  // Underline at start (insert mode), block in overwrite mode, underline again.
  const int shapes[] = {1, 1, 2, 2, 1};
  const int index[] = {0, 3, 3, 2, 2};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(g_views[i].shape, shapes[i]) << i;
    EXPECT_EQ(g_views[i].cursor, std::make_pair(X(index[i]), Y())) << i;
  }
  // Hidden again afterwards, and the console attribute is back.
  EXPECT_EQ(HeadlessCursorShape(), 0);
  EXPECT_EQ(GetTextAttr(), 0x07);
}

// A value longer than the field (a hand-written signature file) is shown cut at the field's
// end, scrolls with the cursor, never draws outside the window, and is kept whole.
TEST_F(LineEditorTest, LongValueIsCutAtTheFieldAndKeptWhole) {
  std::string value;
  for (int i = 0; i < 75; ++i) value += static_cast<char>('A' + i % 26);
  PutText(1, Y() + 1, "below", 0x07, 1);
  // Max length 60: the field has 61 cells, from column 12 to 72 of the window (3-78).
  EXPECT_EQ(Run(value.c_str(), 60, {'x', kKeyEnd, kKeyBackspace, kKeyEnter}), value.substr(0, 74));
  ASSERT_EQ(g_views.size(), 4u);
  EXPECT_EQ(g_views[0].cursor, std::make_pair(X(0), Y()));
  EXPECT_EQ(g_views[2].cursor, std::make_pair(X(60), Y()));  // at the end: the field's last cell
  EXPECT_EQ(g_views[3].cursor, std::make_pair(X(59), Y()));
  EXPECT_EQ(HeadlessBeeps(), (std::vector<std::pair<int, int>>{{100, 30}}));  // no room for x
  // Scrolled to the end: characters 16-74 after the deletion, and blanks.
  EXPECT_EQ(HeadlessText(Y(), X(0), X(60)), value.substr(15, 59) + "  ");
  EXPECT_EQ(HeadlessText(Y(), X(61), 80), std::string(80 - X(61) + 1, ' '));
  EXPECT_EQ(HeadlessAttr(X(61), Y()), 0x07);
  EXPECT_EQ(HeadlessText(Y() + 1, 1, 5), "below");

  // Home shows the start again, cut at the field's end.
  EXPECT_EQ(Run(value.c_str(), 60, {kKeyEnd, kKeyHome, kKeyEnter}), value);
  EXPECT_EQ(HeadlessText(Y(), X(0), X(60)), value.substr(0, 61));
  EXPECT_EQ(HeadlessAttr(X(61), Y()), 0x07);

  // A field that the window cuts shorter than its maximum: typing scrolls inside the window.
  SetWindow(1, 1, 80, 25);
  ClrScr();
  SetWindow(3, 2, 20, 20);
  HeadlessPushText("0123456789abcdef");
  HeadlessPushKey(kKeyEnter);
  // The field starts at 12: 9 cells to 20.
  EXPECT_EQ(EditLine("", 30, kCol, kRow, kFieldAttr), "0123456789abcdef");
  EXPECT_EQ(HeadlessText(Y(), X(0), 20), "89abcdef ");
  EXPECT_EQ(HeadlessAttr(21, Y()), 0x07);
}

TEST_F(LineEditorTest, EscGivesNoAnswerAndEnterGivesTheTextEvenWhenEmpty) {
  EXPECT_EQ(Run("abc", 35, {'x', 'y', kKeyEsc}), std::nullopt);
  EXPECT_EQ(Run("abc", 35, {kKeyEnter}), "abc");
  const std::optional<std::string> emptied =
      Run("abc", 35, {kKeyEnd, kKeyBackspace, kKeyBackspace, kKeyBackspace, kKeyEnter});
  ASSERT_TRUE(emptied.has_value());  // an empty text is an answer, not a cancel
  EXPECT_EQ(*emptied, "");
}

TEST_F(LineEditorTest, NameCaseMode) {
  struct Case {
    uint8_t setting;
    std::vector<int> keys;
    const char* result;
  };
  const Case cases[] = {
      {1, {'j', 'o', 'h', 'n', ' ', 's', 'm', 'i', 't', 'h'}, "John Smith"},
      {1, {'J', 'O', 'H', 'N'}, "John"},
      {1, {'a', 'n', 'n', 'a', '-', 'l', 'i', 'i', 's', 'a'}, "Anna-Liisa"},
      {1, {'o', '.', 'k'}, "O.K"},
      {1, {kKeyTab, 'D', 'E'}, "DE"},
      {1, {kKeyTab, 'x', kKeyTab, 'y', ' ', 'z'}, "xy Z"},
      {0, {'j', 'O', 'h', 'N'}, "jOhN"},
      {0, {kKeyTab, 'j', 'O', 'H', 'N'}, "John"},
  };
  for (const Case& c : cases) {
    TestSession().config.nameCaseConvert = c.setting;
    for (int k : c.keys) HeadlessPushKey(k);
    HeadlessPushKey(kKeyEnter);
    EXPECT_EQ(EditName("", 35, kCol, kRow, kFieldAttr, TestSession().config.nameCaseConvert != 0),
              c.result);
    EXPECT_EQ(HeadlessPendingKeys(), 0);
  }
}

TEST_F(LineEditorTest, NameCaseLooksAtTheCharacterBeforeTheCursor) {
  TestSession().config.nameCaseConvert = 1;
  // Inserting inside a word keeps it lower case; at the start of a word it is capitalised.
  EXPECT_EQ(Run("Jo Smith", 35, {kKeyHome, kKeyRight, 'X', kKeyHome, 'q', kKeyEnter}, true),
            "QJxo Smith");
}

}  // namespace

// A paste into an open field is text typed into it: cut at the field's length without a
// sound, line ends dropped, and nothing in it taken as a key (Enter, Esc, a cursor key).
TEST_F(LineEditorTest, BracketedPasteIsTypedAsText) {
  const struct {
    const char* what;
    const char* initial;
    int max_len;
    std::string bytes;  // after the field opened
    const char* result;
  } cases[] = {
      {"replaces the proposed value", "abc", 35, "\x1b[200~hello\r\nworld\x1b[201~\r", "helloworld"},
      {"cut at the length", "", 8, "\x1b[200~0123456789\x1b[201~\r", "01234567"},
      {"no key inside", "", 35, "\x1b[200~a\x1b\x1b[Ab\x1b[201~\x1b[D-\r", "a[A-b"},
      {"after a cursor key: inserted", "abc", 35, "\x1b[F\x1b[D\x1b[D\x1b[200~XY\x1b[201~\r", "aXYbc"},
      {"UTF-8 characters", "", 35, "\x1b[200~\xc3\xa4\xe2\x94\x80\x1b[201~\r", "\x84\xc4"},
      {"Esc after it still cancels", "abc", 35, "\x1b[200~x\x1b[201~\x1b", ""},
  };
  for (const auto& c : cases) {
    HeadlessClearBeeps();
    HeadlessPushBytes(c.bytes);
    EXPECT_FALSE(HeadlessPasteMode()) << c.what;
    const std::optional<std::string> r = EditLine(c.initial, c.max_len, kCol, kRow, kFieldAttr);
    // Esc gives no text at all.
    EXPECT_EQ(r.has_value(), *c.result != '\0') << c.what;
    EXPECT_EQ(r.value_or(""), c.result) << c.what;
    EXPECT_TRUE(HeadlessBeeps().empty()) << c.what;
    EXPECT_EQ(HeadlessPendingKeys(), 0) << c.what;
    // Asked for while the field is open, off again after it.
    EXPECT_FALSE(HeadlessPasteMode()) << c.what;
  }
}

TEST_F(LineEditorTest, PasteModeIsOnOnlyWhileTheFieldIsOpen) {
  static bool on_while_reading;
  on_while_reading = false;
  SetIdleHook([] { on_while_reading = HeadlessPasteMode(); });
  EXPECT_EQ(Run("", 10, {'a', kKeyEnter}), "a");
  EXPECT_TRUE(on_while_reading);
  EXPECT_FALSE(HeadlessPasteMode());
}
