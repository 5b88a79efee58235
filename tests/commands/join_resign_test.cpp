// Join and resign on the headless screen: the picker they open, the manual entry, the record
// appended and the notice.
#include "commands/join_resign.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "commands/area_fixture.h"
#include "packet/operations_fixture.h"
#include "platform/files.h"
#include "session_fixture.h"
#include "tui/headless_screen.h"
#include "viewer/app_state.h"

namespace {

class JoinResignTest : public ScreenDialogTest {
 protected:
  void SetUp() override {
    StartScreen("/tmp/nobrak_join_XXXXXX", 25);
    TestSession().app.packetName = "P";
    ::mkdir(kMessageDir, 0755);
    SetIdleHook(TakeSnapshot);
    HeadlessOnWait(TakeSnapshot);  // the notice is seen while it waits
  }
  void TearDown() override {
    HeadlessOnWait(nullptr);
    ScreenDialogTest::TearDown();
  }

  // Runs the command with the keys queued; every key is used.
  static void Run(void (*command)(ReaderSession&), std::initializer_list<int> keys) {
    HeadlessPushKeys(keys);
    command(TestSession());
    EXPECT_EQ(HeadlessPendingKeys(), 0);
    EXPECT_EQ(WindowDepth(), 0);
  }
  // The text of the info box of the last snapshot (row 21, inside its frame).
  static std::string Notice() {
    if (g_snaps.empty()) return "";
    const std::string& row = g_snaps.back().text[20];
    const size_t l = row.find('\xb3'), r = row.rfind('\xb3');
    return l == std::string::npos || r == l ? "" : row.substr(l + 2, r - l - 3);
  }
};

TEST_F(JoinResignTest, PickedAreasAreRecordedWithTheirNotices) {
  SetAreaList({Area("General"), Area("Local Chat"), Area("Netmail", 6)});
  TestSession().store.header.area = "general";

  // Join: no current area, the bar starts on the manual row.
  g_snaps.clear();
  Run(JoinArea, {kKeyDown, kKeyDown, kKeyEnter});
  ASSERT_GE(g_snaps.size(), 4u);
  const Snapshot& join = g_snaps[0];
  EXPECT_EQ(join.text[2].substr(2, 16), "\xda\xc4 Join area \xc4\xc4\xc4");
  EXPECT_EQ(join.attr[3][3], TestSession().Color(kSelectionBars));
  for (int y = 5; y <= 7; ++y) EXPECT_EQ(join.text[y - 1][3], ' ') << y;
  EXPECT_EQ(Notice(), "Joined Local Chat.");

  // Resign: the bar starts on the current message's area, marked.
  g_snaps.clear();
  Run(ResignArea, {kKeyEnter});
  const Snapshot& resign = g_snaps[0];
  EXPECT_EQ(resign.text[2].substr(2, 23), "\xda\xc4 Resign from area \xc4\xc4\xc4");
  EXPECT_EQ(resign.text[4].substr(3, 8), "*General");
  EXPECT_EQ(resign.attr[4][3], TestSession().Color(kSelectionBars));
  EXPECT_EQ(Notice(), "Resign from General.");

  // Esc in the picker records nothing.
  Run(JoinArea, {kKeyEsc});
  EXPECT_EQ(FileBytes("MSGS/P.nob"),
            OperationRecords({Request("Join", "Local Chat"), Request("Resign", "General")}));
}

TEST_F(JoinResignTest, TypedNamesAreRecordedUnchecked) {
  SetAreaList({Area("General")});
  // The manual row of the picker asks for the name.
  HeadlessPushKeys({kKeyEnter});
  HeadlessPushText("No Such Area");
  Run(JoinArea, {kKeyEnter});
  ASSERT_GE(g_snaps.size(), 3u);
  const Snapshot& ask = g_snaps[1];
  EXPECT_EQ(ask.text[10].substr(9, 16), "\xda\xc4 Join area \xc4\xc4\xc4");
  EXPECT_EQ(ask.text[10][70], '\xbf');
  EXPECT_EQ(ask.text[14][9], '\xc0');
  EXPECT_EQ(ask.text[12].substr(10, 12), " Area name: ");
  EXPECT_EQ(ask.attr[12][10], TestSession().Color(kWindowTexts));
  EXPECT_EQ(ask.attr[10][9], TestSession().Color(kWindowFrames));
  EXPECT_EQ(g_snaps[g_snaps.size() - 2].attr[12][22], TestSession().Color(kWindowHightexts));
  EXPECT_EQ(Notice(), "Joined No Such Area.");
  EXPECT_EQ(FileBytes("MSGS/P.nob"), OperationRecords({Request("Join", "No Such Area")}));
}

TEST_F(JoinResignTest, WithoutAnAreaListTheNameIsAskedAtOnce) {
  struct Case {
    void (*command)(ReaderSession&);
    const char* title;
    const char* typed;
    int end_key;
  } cases[] = {
      {JoinArea, "\xda\xc4 Join area ", "", kKeyEnter},
      {ResignArea, "\xda\xc4 Resign from area ", "Chat", kKeyEsc},
      {ResignArea, "\xda\xc4 Resign from area ", "", kKeyEsc},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    g_snaps.clear();
    HeadlessPushText(c.typed);
    Run(c.command, {c.end_key});
    ASSERT_FALSE(g_snaps.empty());
    EXPECT_EQ(g_snaps[0].text[10].substr(9, std::strlen(c.title)), c.title);
    EXPECT_FALSE(PathExists("MSGS/P.nob"));
  }
  HeadlessPushText("Chat");
  Run(ResignArea, {kKeyEnter});
  EXPECT_EQ(Notice(), "Resign from Chat.");
  EXPECT_EQ(FileBytes("MSGS/P.nob"), OperationRecords({Request("Resign", "Chat")}));
}

}  // namespace
