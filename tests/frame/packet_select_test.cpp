#include "frame/packet_select.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstring>
#include <filesystem>
#include <ctime>
#include <string>

#include "config/colors.h"
#include "config/config.h"
#include "frame/idle.h"
#include "session_fixture.h"
#include "tui/clock.h"
#include "tui/headless_screen.h"
#include "tui/keyboard.h"
#include "tui/screen.h"
#include "tui/window.h"
#include "viewer/app_state.h"
#include "viewer/viewer_fixture.h"
#include "scoped_env.h"

namespace {

// Local time of a day, as the list shows it.
time_t LocalTime(int year, int month, int day, int hour, int minute) {
  struct tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

// A scratch directory with dl/ as the download directory; roles have distinct colours.
class PacketSelectTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    TestSession().config.downloadDir = "dl/";
    ::mkdir("dl", 0755);
  }
  void TearDown() override {
    ClockOff();
    ViewerTest::TearDown();
  }
  // A file of size bytes last written at 5 July 1995, 14:03 local time.
  static void MakeFile(const std::string& path, size_t size) {
    WriteFile(path, std::string(size, 'x'));
    struct utimbuf times;
    times.actime = times.modtime = LocalTime(1995, 7, 5, 14, 3);
    ::utime(path.c_str(), &times);
  }
  // Runs the screen on the scripted keys; the name it gives.
  static std::string Select() {
    std::string name;
    name = "before";
    SetIdleHook(RecordSnapshot);
    SelectPacket(TestSession(), &name);
    SetIdleHook(nullptr);
    return name;
  }
};

TEST_F(PacketSelectTest, LineFormat) {
  time_t when = LocalTime(1995, 7, 5, 14, 3);
  std::string packed = PacketListLine("MYBBS.ZIP", 12345, when, false);
  // A blank, the name in 20, the size in 7, a blank, the date, a blank, the time, two blanks.
  EXPECT_EQ(packed, std::string(" MYBBS.ZIP") + std::string(11, ' ') + "  12345" +
                        " 05-07-1995 14:03  (possibly) packed message file ");
  EXPECT_EQ(packed.size(), 78u);
  std::string unpacked = PacketListLine("P.td", 7, when, true);
  EXPECT_EQ(unpacked, std::string(" P.td") + std::string(16, ' ') + "      7" +
                          " 05-07-1995 14:03  unpacked message file          ");
  // The name column holds 20 characters; a long name is cut there.
  std::string long_name = PacketListLine("ABCDEFGHIJKLMNOPQRSTUVWXYZ.lzh", 1, when, false);
  EXPECT_EQ(long_name.substr(0, 28), " ABCDEFGHIJKLMNOPQRST      1");
  EXPECT_EQ(long_name.size(), 78u);
  // A size beyond seven digits does not make the row wider than the list.
  EXPECT_EQ(PacketListLine("BIG.ZIP", 123456789, when, false).size(), 78u);
}

TEST_F(PacketSelectTest, ChosenName) {
  struct Case {
    const char* file;
    const char* packet;
  } cases[] = {{"MYBBS.ZIP", "MYBBS"},
               {"NOPOINT", "NOPOINT"},
               {"ABCDEFGHIJKLMNOPQRSTUVWXYZ.lzh", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
               {"a.b.zip", "a"}};
  for (const Case& c : cases) EXPECT_EQ(ChosenPacketName(c.file), c.packet) << c.file;
}

TEST_F(PacketSelectTest, ScreenShowsPacketFilesFirstThenArchivesEachInNameOrder) {
  MakeFile("ZETA.td", 10);
  MakeFile("ALPHA.td", 200);
  MakeFile("dl/MID.zip", 3000);
  MakeFile("dl/AAA.ARJ", 4);
  MakeFile("dl/BBB.lzh", 5);
  MakeFile("dl/CCC.qwk", 8);  // a QWK packet
  MakeFile("dl/ignored.txt", 6);
  MakeFile("other.zip", 7);  // archives are looked for in the download directory only
  HeadlessPushKey(kKeyEsc);
  EXPECT_EQ(Select(), "");
  ASSERT_EQ(Snapshots().size(), 1u);
  const WaitSnapshot& s = Snapshots()[0];
  time_t when = LocalTime(1995, 7, 5, 14, 3);
  EXPECT_EQ(s.Row(2), " " + PacketListLine("ALPHA.td", 200, when, true) + " ");
  EXPECT_EQ(s.Row(3), " " + PacketListLine("ZETA.td", 10, when, true) + " ");
  EXPECT_EQ(s.Text(4, 3, 22), "AAA.ARJ" + std::string(13, ' '));
  EXPECT_EQ(s.Text(5, 3, 22), "BBB.lzh" + std::string(13, ' '));
  EXPECT_EQ(s.Text(6, 3, 22), "CCC.qwk" + std::string(13, ' '));
  EXPECT_EQ(s.Text(7, 3, 29), "MID.zip" + std::string(13, ' ') + "   3000");
  EXPECT_EQ(s.Text(7, 49, 79), "(possibly) packed message file ");
  EXPECT_EQ(s.Row(8), std::string(80, ' '));
  // Colours: the bar on the first line, the list and the rest of the area in File screen.
  EXPECT_EQ(s.Attr(2, 2), TestSession().Color(kFileSelectBar));
  EXPECT_EQ(s.Attr(79, 2), TestSession().Color(kFileSelectBar));
  EXPECT_EQ(s.Attr(1, 2), TestSession().Color(kFileScreen));
  EXPECT_EQ(s.Attr(80, 2), TestSession().Color(kFileScreen));
  EXPECT_EQ(s.Attr(2, 3), TestSession().Color(kFileScreen));
  EXPECT_EQ(s.Attr(40, 20), TestSession().Color(kFileScreen));
  // The status bars.
  EXPECT_EQ(s.Attr(1, 1), TestSession().Color(kUpperStatusBar));
  EXPECT_EQ(s.Attr(80, 1), TestSession().Color(kUpperStatusBar));
  EXPECT_EQ(s.Row(25), std::string(30, ' ') + "F1 gives quickhelp" + std::string(32, ' '));
  EXPECT_EQ(s.Attr(1, 25), TestSession().Color(kLowerStatusBar));
  EXPECT_EQ(s.Attr(32, 25), TestSession().Color(kLowerStatusBar));
}

TEST_F(PacketSelectTest, WhileShownTheClockRunsAndTheCursorIsHidden) {
  MakeFile("P.td", 1);
  struct Seen {
    bool clock;
    int cursor;
  };
  static Seen seen;
  SetIdleHook([] { seen = {ClockDisplayOn(), HeadlessCursorShape()}; });
  HeadlessPushKey(kKeyEsc);
  std::string name = "x";
  SelectPacket(TestSession(), &name);
  SetIdleHook(nullptr);
  EXPECT_TRUE(seen.clock);
  EXPECT_EQ(seen.cursor, 0);
  EXPECT_FALSE(ClockDisplayOn());
  EXPECT_EQ(HeadlessCursorShape(), 1);
  // Left with a clear screen in the normal colour.
  EXPECT_EQ(HeadlessText(2), std::string(80, ' '));
  EXPECT_EQ(HeadlessAttr(1, 1), 0x07);
}

TEST_F(PacketSelectTest, KeysThatChooseOrLeave) {
  MakeFile("A.td", 1);
  MakeFile("B.td", 1);
  MakeFile("dl/MYBBS.ZIP", 1);
  MakeFile("dl/ABCDEFGHIJKLMNOPQRSTUVWXYZ.lzh", 1);
  struct Case {
    std::vector<int> keys;
    const char* name;
  } cases[] = {
      {{kKeyEnter}, "A"},
      {{kKeyDown, kKeyEnter}, "B"},
      {{kKeyEnd, kKeyEnter}, "MYBBS"},
      {{kKeyEnd, kKeyUp, kKeyEnter}, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
      {{kKeyPgDn, kKeyPgUp, kKeyDown, 'x', kKeyLeft, kKeyEnter}, "B"},
      {{kKeyEnd, kKeyHome, kKeyEnter}, "A"},
      {{kKeyDown, kKeyEsc}, ""},
      {{'q'}, ""},
      {{'Q'}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int k : c.keys) HeadlessPushKey(k);
    EXPECT_EQ(Select(), c.name);
    EXPECT_EQ(HeadlessPendingKeys(), 0);
  }
}

TEST_F(PacketSelectTest, LongNameIsCutOnScreenButReturnedWhole) {
  MakeFile("dl/ABCDEFGHIJKLMNOPQRSTUVWXYZ.lzh", 1);
  HeadlessPushKey(kKeyEnter);
  EXPECT_EQ(Select(), "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  ASSERT_EQ(Snapshots().size(), 1u);
  EXPECT_EQ(Snapshots()[0].Text(2, 2, 29), " ABCDEFGHIJKLMNOPQRST      1");
}

TEST_F(PacketSelectTest, FileThatNamesNoPacketIsNotListed) {
  // Cut at their first point these leave nothing to name a packet's files with.
  MakeFile(".td", 1);
  MakeFile("dl/.zip", 1);
  MakeFile("dl/.hidden.arj", 1);
  MakeFile("dl/P.zip", 1);
  HeadlessPushKey(kKeyEnter);
  EXPECT_EQ(Select(), "P");
  ASSERT_EQ(Snapshots().size(), 1u);
  EXPECT_EQ(Snapshots()[0].Text(2, 2, 10), " P.zip   ");
  EXPECT_EQ(Snapshots()[0].Row(3), std::string(80, ' '));
}

TEST_F(PacketSelectTest, NoFilesFoundSaysWhereItLookedAndForWhat) {
  MakeFile("dl/readme.txt", 1);
  const std::string here = std::filesystem::current_path().string();
  ScopedEnv home("HOME", here.c_str());
  const struct Case {
    std::string download_dir;
    std::string line;
  } cases[] = {
      {"dl/", "No packet (*.td) in ~, nor (*.lzh, *.zip, *.arj, *.qwk) in ~/dl."},
      // A download directory that is this one is said once, however it is written.
      {"", "No packet (*.td, *.lzh, *.zip, *.arj, *.qwk) in ~."},
      {"./", "No packet (*.td, *.lzh, *.zip, *.arj, *.qwk) in ~."},
      {here + "/", "No packet (*.td, *.lzh, *.zip, *.arj, *.qwk) in ~."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.download_dir);
    TestSession().config.downloadDir = c.download_dir;
    SetWindow(1, 1, 80, 25);
    ClrScr();
    GotoXY(1, 1);
    // No key is read: with an empty queue a read would end the test.
    EXPECT_EQ(Select(), "");
    EXPECT_EQ(HeadlessText(2, 1, 15), "No files found.");
    EXPECT_EQ(HeadlessText(3, 1, static_cast<int>(c.line.size()) + 1), c.line + " ");
    EXPECT_TRUE(NoPacketsFound());
    EXPECT_EQ(TestSession().app.noFilesLine, c.line);
    EXPECT_TRUE(Snapshots().empty());
  }
}

TEST_F(PacketSelectTest, QuickHelp) {
  MakeFile("P.td", 1);
  HeadlessPushKeys({kKeyF1, 'z', kKeyEsc});
  EXPECT_EQ(Select(), "");
  ASSERT_EQ(Snapshots().size(), 3u);
  const WaitSnapshot& help = Snapshots()[1];
  EXPECT_EQ(help.Text(11, 18, 30), "\xDA\xC4 QuickHelp ");
  EXPECT_EQ(help.Text(12, 19, 53), " \x19\x18/PgDn/PgUp/Home/End  Browse list");
  EXPECT_EQ(help.Text(13, 19, 53), " Enter                  Select file");
  EXPECT_EQ(help.Text(14, 19, 46), " Esc                    Quit");
  EXPECT_EQ(help.Text(15, 19, 58), " Alt-C                  Configure Nobrak");
  EXPECT_EQ(help.Text(16, 20, 46), " Press any key to continue ");
  EXPECT_EQ(help.Attr(20, 16), TestSession().Color(kWindowFrames));
  EXPECT_EQ(help.Attr(20, 12), TestSession().Color(kWindowHightexts));
  // Closed again: the list is as before.
  EXPECT_EQ(Snapshots()[2].rows, Snapshots()[0].rows);
  EXPECT_EQ(Snapshots()[2].attrs, Snapshots()[0].attrs);
}

TEST_F(PacketSelectTest, AltCOpensTheConfigurationAndComesBack) {
  MakeFile("P.td", 1);
  // Q leaves the configuration unchanged without a question.
  HeadlessPushKeys({kKeyAltC, 'q', kKeyEnter});
  EXPECT_EQ(Select(), "P");
  bool editor_seen = false;
  for (const WaitSnapshot& s : Snapshots())
    if (s.Row(3).find(" Nobrak configuration ") != std::string::npos) editor_seen = true;
  EXPECT_TRUE(editor_seen);
  EXPECT_EQ(Snapshots().back().rows, Snapshots().front().rows);
}

TEST_F(PacketSelectTest, LongListScrolls) {
  for (int i = 0; i < 30; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "P%02d.td", i);
    MakeFile(name, 1);
  }
  // 23 rows of list on a 25-row screen: Down past the last row scrolls by one.
  std::vector<int> keys(23, kKeyDown);
  for (int k : keys) HeadlessPushKey(k);
  HeadlessPushKey(kKeyEnter);
  EXPECT_EQ(Select(), "P23");
  const WaitSnapshot& s = Snapshots().back();
  EXPECT_EQ(s.Text(2, 2, 7), " P01.t");
  EXPECT_EQ(s.Text(24, 2, 7), " P23.t");
  EXPECT_EQ(s.Attr(2, 24), TestSession().Color(kFileSelectBar));
}

TEST_F(PacketSelectTest, EveryFileOfALongListIsListed) {
  // More packets than the list once held, and archives after them.
  for (int i = 0; i < 4100; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "P%04d.td", i);
    WriteFile(name, "x");
  }
  WriteFile("dl/LAST.zip", "x");
  HeadlessPushKeys({kKeyEnd, kKeyUp, kKeyEnter});
  EXPECT_EQ(Select(), "P4099");
  HeadlessPushKeys({kKeyEnd, kKeyEnter});
  EXPECT_EQ(Select(), "LAST");  // the archive after the 4,100 packet files
}

TEST_F(PacketSelectTest, ResizedTerminalGetsTheScreenDrawnForItsSize) {
  MakeFile("A.td", 1);
  MakeFile("B.td", 1);
  MakeFile("C.td", 1);
  static int waits;
  waits = 0;
  // The terminal shrinks to 24 rows while the screen waits for its first key.
  SetIdleHook([] {
    RecordSnapshot();
    if (waits++ == 0) HeadlessResize(80, 24);
  });
  HeadlessPushKeys({kKeyDown, kKeyDown, kKeyEsc});
  std::string name = "x";
  SelectPacket(TestSession(), &name);
  SetIdleHook(nullptr);
  ASSERT_EQ(Snapshots().size(), 3u);
  const WaitSnapshot& after = Snapshots()[1];
  ASSERT_EQ(after.rows.size(), 24u);
  EXPECT_NE(after.Row(24).find("F1 gives quickhelp"), std::string::npos);
  EXPECT_EQ(after.Attr(1, 24), TestSession().Color(kLowerStatusBar));
  // The bar stayed on its file and the key was not lost.
  EXPECT_EQ(after.Attr(2, 3), TestSession().Color(kFileSelectBar));
  EXPECT_EQ(Snapshots()[2].Attr(2, 4), TestSession().Color(kFileSelectBar));
}

TEST_F(PacketSelectTest, ResizeWhileWaitingIsDrawnBeforeTheNextKey) {
  MakeFile("A.td", 1);
  MakeFile("B.td", 1);
  MakeFile("C.td", 1);
  const int64_t t0 = HeadlessNow();
  HeadlessPushKey(kKeyDown);
  HeadlessResizeAt(t0 + 1000, 80, 24);
  HeadlessPushBytesAt(t0 + 5000, "\r");
  HeadlessOnWait(RecordSnapshot);
  std::string name = "x";
  SelectPacket(TestSession(), &name);
  HeadlessOnWait(nullptr);
  EXPECT_FALSE(ResizeHook());
  EXPECT_EQ(name, "B");
  EXPECT_EQ(HeadlessPendingKeys(), 0);
  const auto& s = Snapshots();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].screenRows, 25);
  // Still waiting for Enter: drawn for 24 rows, the bar on the same file.
  const WaitSnapshot& w = s[1];
  EXPECT_EQ(w.now, t0 + 1000);
  ASSERT_EQ(w.rows.size(), 24u);
  EXPECT_EQ(w.screenRows, 24);
  EXPECT_NE(w.Row(24).find("F1 gives quickhelp"), std::string::npos);
  EXPECT_EQ(w.Attr(1, 24), TestSession().Color(kLowerStatusBar));
  EXPECT_EQ(w.Attr(2, 3), TestSession().Color(kFileSelectBar));
  EXPECT_EQ(w.Text(3, 2, 5), " B.t");
}

// The redraw for the new size keeps the clock: it is not left blank until its next minute.
TEST_F(PacketSelectTest, ResizeRedrawKeepsTheClock) {
  MakeFile("A.td", 1);
  TestSession().config.screenSaverMinutes = 0;
  HeadlessSetLocalTime(((12 * 60 + 34) * 60 + 10) * int64_t{1000});  // 12:34:10
  const int64_t t0 = HeadlessNow();
  HeadlessResizeAt(t0 + 1000, 80, 24);
  HeadlessPushBytesAt(t0 + 5000, "\x1b");
  HeadlessOnWait(RecordSnapshot);
  SetIdleHook([] { IdleRoutine(TestSession()); });
  std::string name = "x";
  SelectPacket(TestSession(), &name);
  SetIdleHook(nullptr);
  HeadlessOnWait(nullptr);
  const auto& s = Snapshots();
  ASSERT_GE(s.size(), 2u);
  for (const WaitSnapshot& w : s)
    EXPECT_EQ(w.Text(1, 3, 9), "12:34  ") << w.now - t0 << " ms, " << w.rows.size() << " rows";
  EXPECT_EQ(s.back().rows.size(), 24u);
}

}  // namespace
