#include "frame/screen_saver.h"
#include "session_fixture.h"
#include "tui/clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/idle_fixture.h"

namespace {

const std::string kNotice = kScreenSaverNotice;

class ScreenSaverTest : public IdleTest {
 protected:
  // True when every cell of the snapshot is black (character 0 on attribute 0) except the notice.
  static bool Blank(const WaitSnapshot& s) { return Notices(s).size() == 1; }
  struct Place {
    int x, y, color;
  };
  // Where the notice is: every place it shows; fails when another cell is not black.
  static std::vector<Place> Notices(const WaitSnapshot& s) {
    std::vector<Place> found;
    for (size_t y = 0; y < s.rows.size(); ++y) {
      size_t x = s.rows[y].find(kNotice);
      std::string row = s.rows[y], attrs(s.attrs[y].begin(), s.attrs[y].end());
      if (x != std::string::npos) {
        const int color = static_cast<uint8_t>(attrs[x]);
        found.push_back({static_cast<int>(x) + 1, static_cast<int>(y) + 1, color});
        for (size_t i = x; i < x + kNotice.size(); ++i) {
          if (static_cast<uint8_t>(attrs[i]) != color) return {};
          row[i] = 0;
          attrs[i] = 0;
        }
      }
      if (row != std::string(row.size(), '\0') || attrs != std::string(attrs.size(), '\0')) return {};
    }
    return found;
  }
  static int SaverStart() {
    for (const WaitSnapshot& s : Snapshots())
      if (Blank(s)) return static_cast<int>(s.now);
    return -1;
  }
};

TEST_F(ScreenSaverTest, OffWithDelayZero) {
  ClockOn();
  KeyAfter(3 * 3600 * 1000 + 1000, 'x');
  EXPECT_EQ(ReadKey(), 'x');
  EXPECT_EQ(SaverStart(), -1);
  EXPECT_EQ(HeadlessText(2), Now().Row(2));
  EXPECT_EQ(HeadlessText(1, 3, 9), "15:00  ");
}

// After a minute without a key the terminal goes black; the key that ends it is swallowed and
// the screen comes back exactly, cursor and clock included.
TEST_F(ScreenSaverTest, StartsAfterTheDelayAndItsKeyDoesNotReachTheCaller) {
  TestSession().config.screenSaverMinutes = 1;
  ClockOn();
  ClockTick(true);
  SetCursorShape(2);
  const WaitSnapshot before = Now();
  KeyAfter(90000, kKeyF1);  // ends the saver
  KeyAfter(100000, 'x');    // read by the caller
  EXPECT_EQ(ReadKey(), 'x');
  EXPECT_EQ(SaverStart(), 60000);
  EXPECT_EQ(ShotAt(89999).cursorShape, 0);
  // While it ran the clock stayed off; from 90 s on the screen is the one from before, with the
  // clock drawn again at once for the new minute.
  EXPECT_EQ(Clock(ShotAt(89999)), std::string(7, '\0'));
  WaitSnapshot after = ShotAt(99999);
  EXPECT_EQ(after.now, 90000);
  EXPECT_EQ(Clock(after), "12:01  ");
  after.rows[0].replace(2, 7, Clock(before));
  EXPECT_EQ(after.rows, before.rows);
  EXPECT_EQ(after.attrs, before.attrs);
  EXPECT_EQ(HeadlessCursorShape(), 2);
  EXPECT_TRUE(ClockDisplayOn());
  // A key within the minute restarts the count: no saver before 60 s without one.
  Snapshots().clear();
  KeyAfter(59000, 'a');
  KeyAfter(118000, 'b');
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_EQ(ReadKey(), 'b');
  EXPECT_EQ(SaverStart(), -1);
}

// A key that comes as the saver falls due, before the black reached the terminal, is the
// waiting command's: the screen comes back and the key is read there.
TEST_F(ScreenSaverTest, AKeyBeforeTheBlackIsSeenIsNotSwallowed) {
  TestSession().config.screenSaverMinutes = 4;
  const WaitSnapshot before = Now();
  // The key arrives while the black is being pushed out, at the saver's first flush.
  static bool typed;
  typed = false;
  HeadlessOnFlush([] {
    if (!typed && HeadlessText(1).find_first_not_of('\0') == std::string::npos) {
      typed = true;
      HeadlessPushKey('x');
    }
  });
  WaitKey();  // a "Press any key to continue..."
  HeadlessOnFlush(nullptr);
  EXPECT_TRUE(typed);
  EXPECT_EQ(HeadlessNow(), 240000);
  EXPECT_FALSE(KeyWaiting());  // the key was the prompt's
  const WaitSnapshot after = Now();
  EXPECT_EQ(after.rows, before.rows);
  EXPECT_EQ(after.attrs, before.attrs);
  // Once the black is on the terminal, the key that ends it is the saver's alone.
  KeyAfter(250000, 'y');
  KeyAfter(260000, 'z');
  EXPECT_EQ(ReadKey(), 'z');
  EXPECT_EQ(SaverStart(), 480000);
}

// A terminal wider and higher than the layout: the saver covers all of it, its notice moves and
// changes colour every 5 seconds and always stays whole on one row; everything comes back.
TEST_F(ScreenSaverTest, CoversTheWholeTerminalAndMovesItsNotice) {
  Start(100, 30, kTextMode25);
  ASSERT_EQ(ScreenRows(), 25);  // the 25-row layout on a 30-row terminal
  TestSession().config.screenSaverMinutes = 2;
  const WaitSnapshot before = Now();
  KeyAfter(120000 + 61000, 'x');
  KeyAfter(200000, 'y');
  EXPECT_EQ(ReadKey(), 'y');

  std::vector<Place> places;
  for (const WaitSnapshot& s : Snapshots()) {
    if (s.now < 120000 || s.now >= 181000) continue;
    std::vector<Place> p = Notices(s);
    ASSERT_EQ(p.size(), 1u) << "at " << s.now;
    EXPECT_EQ(s.now % 5000, 0) << "moves only every 5 s";
    EXPECT_LE(p[0].x + 30, 100);
    EXPECT_LE(p[0].y, 30);
    places.push_back(p[0]);
  }
  ASSERT_EQ(places.size(), 13u);  // 120 s, then every 5 s up to 180 s
  bool moved = false;
  for (size_t i = 1; i < places.size(); ++i) {
    EXPECT_EQ(places[i].color, places[i - 1].color == 15 ? 9 : places[i - 1].color + 1);
    EXPECT_GE(places[i].color, 9);
    moved = moved || places[i].x != places[0].x || places[i].y != places[0].y;
  }
  EXPECT_TRUE(moved);
  const WaitSnapshot after = Now();
  EXPECT_EQ(after.rows, before.rows);
  EXPECT_EQ(after.attrs, before.attrs);
  EXPECT_EQ(after.Row(28), std::string(100, ' '));
  EXPECT_EQ(ScreenRows(), 25);
  EXPECT_EQ(ScreenCols(), 100);
}

TEST_F(ScreenSaverTest, AnIdleWaitOverMidnightStillStartsIt) {
  HeadlessSetLocalTime(At(23, 59, 30));
  TestSession().config.screenSaverMinutes = 1;
  ClockOn();
  KeyAfter(70000, 'x');
  KeyAfter(71000, 'y');
  EXPECT_EQ(ReadKey(), 'y');
  EXPECT_EQ(SaverStart(), 60000);
  EXPECT_EQ(Clock(ShotAt(29999)), "23:59  ");
  EXPECT_EQ(Clock(ShotAt(59999)), "00:00  ");
  EXPECT_EQ(HeadlessText(1, 3, 9), "00:00  ");
}

// The screen that lays itself out again (here a stand-in for the reader) redraws for the new
// size once the saver ends; while it runs, the saver covers the new size.
int g_redraws = 0;
void Redraw() {
  if (!ScreenResizePending()) return;
  ScreenInit();
  ++g_redraws;
  PutText(1, 1, "redrawn", 0x4E, 1);
}

TEST_F(ScreenSaverTest, AResizeWhileItRunsIsRedrawnByTheScreenUnderIt) {
  TestSession().config.screenSaverMinutes = 1;
  g_redraws = 0;
  SetResizeHook(Redraw);
  HeadlessResizeAt(70000, 90, 28);
  KeyAfter(80000, 'x');
  KeyAfter(90000, 'y');
  EXPECT_EQ(ReadKey(), 'y');
  const WaitSnapshot& during = ShotAt(79999);
  ASSERT_EQ(during.rows.size(), 28u);
  ASSERT_EQ(during.rows[0].size(), 90u);
  std::vector<Place> p = Notices(during);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_LE(p[0].x + 30, 90);
  EXPECT_EQ(g_redraws, 1);
  EXPECT_EQ(HeadlessText(1, 1, 7), "redrawn");
  EXPECT_EQ(HeadlessText(2, 1, 3), "DEF");  // the old screen where the redraw left it
  EXPECT_EQ(HeadlessText(27), std::string(90, ' '));
  ASSERT_TRUE(ResizeHook());
  EXPECT_EQ(*ResizeHook().target<void (*)()>(), Redraw);
}

TEST_F(ScreenSaverTest, WithoutAScreenToRedrawTheResizeStaysPending) {
  TestSession().config.screenSaverMinutes = 1;
  HeadlessResizeAt(70000, 120, 40);
  KeyAfter(80000, 'x');
  KeyAfter(90000, 'y');
  EXPECT_EQ(ReadKey(), 'y');
  EXPECT_TRUE(ScreenResizePending());
  EXPECT_EQ(ScreenCols(), 80);
  EXPECT_EQ(ScreenRows(), 25);
  EXPECT_EQ(HeadlessText(2, 1, 80).substr(0, 3), "DEF");
  EXPECT_EQ(HeadlessText(30), std::string(120, ' '));
  EXPECT_EQ(HeadlessAttr(100, 2), 0x07);
}

}  // namespace
