#include "platform/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/pty.h"
#include "platform/screen_writer.h"

namespace {

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("TERM", "tmux-256color", 1); }
  std::unique_ptr<Backend> Make(Pty& pty, int utf8 = 1, int colors = -1) {
    TerminalOptions o;
    o.in_fd = pty.slave();
    o.out_fd = pty.slave();
    o.utf8 = utf8;
    o.colors = colors;
    return MakeTerminalBackend(o);
  }
};

// A cols x rows buffer of blanks in attribute 0x07.
std::vector<uint8_t> Blank(int cols, int rows) {
  std::vector<uint8_t> v(static_cast<size_t>(cols) * rows * 2);
  for (size_t i = 0; i < v.size(); i += 2) {
    v[i] = ' ';
    v[i + 1] = 0x07;
  }
  return v;
}

void Set(std::vector<uint8_t>& buf, int cols, int x, int y, uint8_t ch, uint8_t attr) {
  size_t off = (static_cast<size_t>(y - 1) * cols + (x - 1)) * 2;
  buf[off] = ch;
  buf[off + 1] = attr;
}

}  // namespace

TEST(TerminalColors, PcColoursSwapBits0And2) {
  const int want[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(PcToAnsiColor(pc), want[pc]) << pc;
}

TEST(TerminalColors, SixteenColoursAreExact) {
  EXPECT_EQ(AttrSgr(-1, 0x1F, 256), "\x1b[0;97;44m");  // white on blue
  EXPECT_EQ(AttrSgr(-1, 0x70, 16), "\x1b[0;30;47m");   // black on light grey
  EXPECT_EQ(AttrSgr(-1, 0x14, 16), "\x1b[0;31;44m");   // red on blue
  EXPECT_EQ(AttrSgr(-1, 0x36, 16), "\x1b[0;33;46m");   // brown on cyan
  EXPECT_EQ(AttrSgr(-1, 0xC0, 16), "\x1b[0;30;101m");  // blink bit: bright red background
  EXPECT_EQ(AttrSgr(-1, 0x0E, 16), "\x1b[0;93;40m");   // yellow
  // Only what changed is sent.
  EXPECT_EQ(AttrSgr(0x1F, 0x1E, 16), "\x1b[93m");
  EXPECT_EQ(AttrSgr(0x1F, 0x4F, 16), "\x1b[41m");
  EXPECT_EQ(AttrSgr(0x1F, 0x4E, 16), "\x1b[93;41m");
}

TEST(TerminalColors, EightColoursBoldForBrightForegroundNormalBackground) {
  EXPECT_EQ(AttrSgr(-1, 0x1E, 8), "\x1b[0;1;33;44m");
  EXPECT_EQ(AttrSgr(-1, 0x06, 8), "\x1b[0;33;40m");
  EXPECT_EQ(AttrSgr(-1, 0xC0, 8), "\x1b[0;30;41m");  // bright background as the normal one
  EXPECT_EQ(AttrSgr(0x1E, 0x16, 8), "\x1b[0;33;44m");  // bold off needs a reset
  EXPECT_EQ(AttrSgr(0x16, 0x1E, 8), "\x1b[1m");
  EXPECT_EQ(AttrSgr(0x17, 0x97, 8), "");  // the bright background bit does not show
}

TEST_F(TerminalTest, SizeComesFromTheTerminal) {
  Pty pty(100, 40);
  auto t = Make(pty);
  int c = 0, r = 0;
  t->GetSize(&c, &r);
  EXPECT_EQ(c, 100);
  EXPECT_EQ(r, 40);
}

TEST_F(TerminalTest, NoTerminalMeans80x25AndNoFullScreen) {
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  TerminalOptions o;
  o.in_fd = p[0];
  o.out_fd = p[1];
  auto t = MakeTerminalBackend(o);
  int c = 0, r = 0;
  t->GetSize(&c, &r);
  EXPECT_EQ(c, 80);
  EXPECT_EQ(r, 25);
  EXPECT_FALSE(t->Start());
  EXPECT_FALSE(t->Active());
  ::close(p[0]);
  ::close(p[1]);
}

TEST_F(TerminalTest, WritesOnlyWhatChanged) {
  Pty pty(40, 10);
  auto t = Make(pty);
  ASSERT_TRUE(t->Start());
  std::string start = pty.Read();
  EXPECT_NE(start.find("\x1b[?1049h"), std::string::npos);  // the alternate screen
  std::vector<uint8_t> buf = Blank(40, 10);
  Set(buf, 40, 1, 1, 'A', 0x1F);
  t->ShowCells(buf.data(), 40, 0, 400);
  t->Flush();
  std::string first = pty.Read();
  EXPECT_NE(first.find("\x1b[1H\x1b[0;97;44mA\x1b[37;40m "), std::string::npos);
  // Nothing changed: nothing is written.
  t->ShowCells(buf.data(), 40, 0, 400);
  t->Flush();
  EXPECT_EQ(pty.Read(), "");
  // One cell: one move, one colour change, one glyph, and the cursor goes back.
  Set(buf, 40, 5, 3, 0xC4, 0x1F);
  t->ShowCells(buf.data(), 40, 0, 400);
  t->Flush();
  EXPECT_EQ(pty.Read(), "\x1b[3;5H\x1b[97;44m\xe2\x94\x80\x1b[1H");
  // Cells of one run are written without moves between them.
  Set(buf, 40, 1, 4, 'h', 0x1F);
  Set(buf, 40, 2, 4, 'i', 0x1F);
  t->ShowCells(buf.data(), 40, 120, 2);
  t->Flush();
  EXPECT_EQ(pty.Read(), "\x1b[4Hhi\x1b[1H");
  // A short gap of unchanged cells in the colours in force is written again rather than
  // jumped over; a long one is jumped over.
  Set(buf, 40, 1, 4, 'H', 0x1F);
  Set(buf, 40, 3, 4, 'j', 0x1F);
  Set(buf, 40, 20, 4, 'k', 0x1F);
  t->ShowCells(buf.data(), 40, 120, 40);
  t->Flush();
  EXPECT_EQ(pty.Read(), "\x1b[4HHij\x1b[16Ck\x1b[1H");
  t->Stop();
  EXPECT_NE(pty.Read().find("\x1b[?1049l"), std::string::npos);
}

TEST_F(TerminalTest, GlyphsForControlBytesAndByteZero) {
  Pty pty(40, 10);
  auto t = Make(pty);
  ASSERT_TRUE(t->Start());
  std::vector<uint8_t> buf = Blank(40, 10);
  t->ShowCells(buf.data(), 40, 0, 400);
  t->Flush();
  pty.Read();
  const uint8_t cells[] = {0x01, 0x7F, 0x00, 0x84, 0xDB, 0x0D};
  for (int i = 0; i < 6; ++i) Set(buf, 40, 1 + i, 2, cells[i], 0x07);
  t->ShowCells(buf.data(), 40, 40, 6);
  t->Flush();
  EXPECT_EQ(pty.Read(), "\r\n\xe2\x98\xba\xe2\x8c\x82 \xc3\xa4\xe2\x96\x88\xe2\x99\xaa\x1b[1H");
}

TEST_F(TerminalTest, WithoutUtf8BoxDrawingUsesTheLineDrawingSet) {
  Pty pty(40, 10);
  auto t = Make(pty, /*utf8=*/0);
  ASSERT_TRUE(t->Start());
  std::vector<uint8_t> buf = Blank(40, 10);
  t->ShowCells(buf.data(), 40, 0, 400);
  t->Flush();
  // The line-drawing set is made usable (enacs: G1 is the DEC set) and left, on entering,
  // after the keypad's transmit mode.
  EXPECT_EQ(pty.Read().rfind("\x1b[?1049h\x1b[?1h\x1b=\x1b(B\x1b)0\x0f", 0), 0u);
  const uint8_t cells[] = {0xDA, 0xC4, 'a', 0x84, 0xBF};
  for (int i = 0; i < 5; ++i) Set(buf, 40, 1 + i, 2, cells[i], 0x07);
  t->ShowCells(buf.data(), 40, 40, 5);
  t->Flush();
  // tmux-256color: smacs is SO, rmacs SI, and its acsc maps the VT100 letters to themselves;
  // the letter with a look-alike shows as it.
  EXPECT_EQ(pty.Read(), "\r\n\x0elq\x0f" "aa\x0ek\x1b[1H");
}

TEST_F(TerminalTest, EightColourTerminal) {
  Pty pty(40, 10);
  auto t = Make(pty, 1, /*colors=*/8);
  ASSERT_TRUE(t->Start());
  std::vector<uint8_t> buf = Blank(40, 10);
  t->ShowCells(buf.data(), 40, 0, 400);
  t->Flush();
  pty.Read();
  Set(buf, 40, 3, 1, 'B', 0x9E);
  t->ShowCells(buf.data(), 40, 2, 1);
  t->Flush();
  EXPECT_EQ(pty.Read(), "  \x1b[1;33;44mB\x1b[1H");  // light blue background as blue
}

TEST_F(TerminalTest, StartAfterStopRepaintsEverything) {
  Pty pty(40, 10);
  auto t = Make(pty);
  ASSERT_TRUE(t->Start());
  std::vector<uint8_t> buf = Blank(40, 10);
  Set(buf, 40, 10, 5, 'Q', 0x2F);
  t->ShowCells(buf.data(), 40, 0, 400);
  t->Flush();
  pty.Read();
  t->Stop();
  pty.Read();
  EXPECT_FALSE(t->Active());
  ASSERT_TRUE(t->Start());
  t->Flush();
  std::string again = pty.Read();
  EXPECT_NE(again.find("\x1b[?1049h"), std::string::npos);
  EXPECT_NE(again.find("\x1b[97;42mQ"), std::string::npos);
  EXPECT_GE(again.size(), 400u);
}

TEST_F(TerminalTest, RawModeWhileFullScreenAndRestoredAfter) {
  Pty pty(40, 10);
  auto t = Make(pty);
  struct termios before, during, after;
  ASSERT_EQ(::tcgetattr(pty.slave(), &before), 0);
  ASSERT_TRUE(t->Start());
  ::tcgetattr(pty.slave(), &during);
  EXPECT_FALSE(during.c_lflag & ICANON);
  EXPECT_FALSE(during.c_lflag & ECHO);
  EXPECT_FALSE(during.c_iflag & ICRNL);  // Enter arrives as CR
  EXPECT_FALSE(during.c_iflag & IXON);   // Ctrl-S and Ctrl-Q are keys
  EXPECT_FALSE(during.c_lflag & ISIG);   // Ctrl-C and Ctrl-Z are read as keys
  t->Stop();
  ::tcgetattr(pty.slave(), &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
}

TEST_F(TerminalTest, SignalSafeRestoreUndoesFullScreen) {
  Pty pty(40, 10);
  auto t = Make(pty);
  struct termios before, after;
  ::tcgetattr(pty.slave(), &before);
  ASSERT_TRUE(t->Start());
  pty.Read();
  TerminalRestoreAsyncSafe();
  std::string out = pty.Read();
  EXPECT_NE(out.find("\x1b[?1049l"), std::string::npos);
  EXPECT_NE(out.find("\x1b[?25h"), std::string::npos);
  ::tcgetattr(pty.slave(), &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  TerminalRestoreAsyncSafe();  // a second time does nothing
  EXPECT_EQ(pty.Read(), "");
}

TEST_F(TerminalTest, CursorShapes) {
  Pty pty(40, 10);
  auto t = Make(pty);
  ASSERT_TRUE(t->Start());
  t->Flush();
  pty.Read();
  t->SetCursorShape(0);
  t->Flush();
  EXPECT_EQ(pty.Read(), "\x1b[?25l");
  t->SetCursorShape(2);
  t->SetCursor(4, 2);
  t->Flush();
  EXPECT_EQ(pty.Read(), "\x1b[34h\x1b[?25h\x1b[1 q\x1b[2;4H");  // block
  t->SetCursorShape(1);
  t->Flush();
  EXPECT_EQ(pty.Read(), "\x1b[34h\x1b[?25h\x1b[3 q");  // underline
}

TEST_F(TerminalTest, InputBytesAndWaiting) {
  Pty pty(40, 10);
  auto t = Make(pty);
  ASSERT_TRUE(t->Start());
  EXPECT_EQ(t->ReadByte(), -1);
  int64_t t0 = t->NowMs();
  EXPECT_FALSE(t->WaitInput(t0 + 60));
  EXPECT_GE(t->NowMs() - t0, 50);
  pty.Type("\x1b[A");
  EXPECT_TRUE(t->WaitInput(t->NowMs() + 2000));
  EXPECT_EQ(t->ReadByte(), 0x1B);
  EXPECT_EQ(t->ReadByte(), '[');
  EXPECT_EQ(t->ReadByte(), 'A');
  EXPECT_EQ(t->ReadByte(), -1);
  pty.Type("\r");
  EXPECT_TRUE(t->WaitInput(t->NowMs() + 2000));
  EXPECT_EQ(t->ReadByte(), '\r');  // not turned into a newline
}

// Looks without a wait may take the input as empty for a moment after it was read out, but a
// key typed then is still found by them soon after, and by the next wait at once.
TEST_F(TerminalTest, KeysTypedAfterTheInputWasReadOutAreStillSeen) {
  Pty pty(40, 10);
  auto t = Make(pty);
  ASSERT_TRUE(t->Start());
  pty.Type("a");
  ASSERT_TRUE(t->WaitInput(t->NowMs() + 2000));
  EXPECT_EQ(t->ReadByte(), 'a');
  EXPECT_EQ(t->ReadByte(), -1);
  pty.Type("b");
  int c = -1;
  for (const int64_t limit = t->NowMs() + 2000; c < 0 && t->NowMs() < limit;) c = t->ReadByte();
  EXPECT_EQ(c, 'b');
  EXPECT_EQ(t->ReadByte(), -1);
  pty.Type("c");
  EXPECT_TRUE(t->WaitInput(t->NowMs() + 2000));
  EXPECT_EQ(t->ReadByte(), 'c');
}

// What a wait saw and was then dropped (type-ahead discarded, or the terminal handed to a
// child) leaves no read behind that would block for a key that is not there.
TEST_F(TerminalTest, DroppedInputSeenByAWaitIsNotReadAfterwards) {
  Pty pty(40, 10);
  auto t = Make(pty);
  ASSERT_TRUE(t->Start());
  pty.Type("x");
  ASSERT_TRUE(t->WaitInput(t->NowMs() + 2000));
  ASSERT_TRUE(t->DiscardInput());
  EXPECT_EQ(t->ReadByte(), -1);
  pty.Type("y");
  ASSERT_TRUE(t->WaitInput(t->NowMs() + 2000));
  t->Stop();
  ASSERT_EQ(::tcflush(pty.slave(), TCIFLUSH), 0);  // as a child would have read it
  ASSERT_TRUE(t->Start());
  EXPECT_EQ(t->ReadByte(), -1);
  EXPECT_FALSE(t->WaitInput(t->NowMs() + 20));
}

TEST_F(TerminalTest, ResizeIsNotedAndTheScreenRewritten) {
  Pty pty(40, 10);
  auto t = Make(pty);
  ASSERT_TRUE(t->Start());
  std::vector<uint8_t> buf = Blank(40, 10);
  t->ShowCells(buf.data(), 40, 0, 400);
  t->Flush();
  pty.Read();
  t->TakeResizeFlag();
  pty.Resize(50, 12);
  ::raise(SIGWINCH);  // the pty is not our controlling terminal: send it ourselves
  EXPECT_TRUE(t->TakeResizeFlag());
  EXPECT_FALSE(t->TakeResizeFlag());
  int c = 0, r = 0;
  t->GetSize(&c, &r);
  EXPECT_EQ(c, 50);
  EXPECT_EQ(r, 12);
  t->Flush();
  EXPECT_GE(pty.Read().size(), 600u);  // the whole new screen
}

TEST_F(TerminalTest, KeyStringsComeFromTerminfo) {
  Pty pty(40, 10);
  auto t = Make(pty);
  ASSERT_TRUE(t->Start());
  auto keys = t->KeyStrings();
  auto has = [&](const std::string& name, const std::string& bytes) {
    for (const auto& k : keys)
      if (k.first == name) return k.second == bytes;
    return false;
  };
  EXPECT_TRUE(has("kLFT5", "\x1b[1;5D"));
  EXPECT_TRUE(has("kf1", "\x1bOP"));
  EXPECT_TRUE(has("kcuu1", "\x1bOA"));
  for (const auto& k : keys) EXPECT_EQ(k.second[0], '\x1b') << k.first;
}

// Keypad transmit on entering full screen, Esc-prefixed Alt where the terminal is an xterm,
// and both put back on leaving: around a child (Stop, Start) and at the end.
TEST_F(TerminalTest, ModesSetOnEnteringAndPutBackOnLeaving) {
  const std::string keypad_on = "\x1b[?1h\x1b=", keypad_off = "\x1b[?1l\x1b>";
  const struct {
    const char* term;
    std::string enter, leave;  // right after the alternate screen / right before leaving it
  } cases[] = {
      {"xterm-256color", keypad_on + "\x1b[?1036;1039s\x1b[?1036;1039h", "\x1b[?1036;1039r" + keypad_off},
      {"xterm", keypad_on + "\x1b[?1036;1039s\x1b[?1036;1039h", "\x1b[?1036;1039r" + keypad_off},
      {"mlterm", keypad_on + "\x1b[?1036;1039h", "\x1b[?1036;1039l" + keypad_off},
      {"screen", keypad_on, keypad_off},
      {"tmux-256color", keypad_on, keypad_off},
      {"st-256color", keypad_on, keypad_off},
      {"rxvt-unicode-256color", "\x1b=", "\x1b>"},
      {"vt100", keypad_on, keypad_off},
  };
  for (const auto& c : cases) {
    ::setenv("TERM", c.term, 1);
    Pty pty(40, 10);
    auto t = Make(pty);
    ASSERT_TRUE(t->CanMoveCursor()) << c.term;
    for (int round = 0; round < 2; ++round) {  // the second: back from an external program
      ASSERT_TRUE(t->Start()) << c.term;
      const std::string entered = pty.Read();
      EXPECT_NE(entered.find(c.enter), std::string::npos) << c.term << " round " << round;
      if (c.enter.find("1036") == std::string::npos) {
        EXPECT_EQ(entered.find("1036"), std::string::npos) << c.term;
      }
      // Nothing is left on that belongs to the program: no paste or mouse mode asked for.
      EXPECT_EQ(entered.find("2004"), std::string::npos) << c.term;
      t->Stop();
      const std::string left = pty.Read();
      EXPECT_NE(left.find(c.leave), std::string::npos) << c.term << " round " << round;
      if (c.leave.find("1036") == std::string::npos) {
        EXPECT_EQ(left.find("1036"), std::string::npos) << c.term;
      }
    }
    // A signal's restore puts the modes back too.
    ASSERT_TRUE(t->Start());
    pty.Read();
    TerminalRestoreAsyncSafe();
    EXPECT_NE(pty.Read().find(c.leave), std::string::npos) << c.term << " (signal)";
  }
}

TEST_F(TerminalTest, TerminalsThatCannotMoveTheCursor) {
  for (const char* term : {"dumb", "no-such-terminal-here"}) {
    ::setenv("TERM", term, 1);
    Pty pty(40, 10);
    auto t = Make(pty);
    EXPECT_FALSE(t->CanMoveCursor()) << term;
  }
}

// vt100 has no colours: each attribute shows as bold (bright foreground) and reverse video
// (a background other than black), nothing else.
TEST_F(TerminalTest, MonochromeTerminalShowsAttributesAsBoldAndReverse) {
  ::setenv("TERM", "vt100", 1);
  Pty pty(40, 10);
  auto t = Make(pty);
  ASSERT_TRUE(t->Start());
  std::vector<uint8_t> buf = Blank(40, 10);
  t->ShowCells(buf.data(), 40, 0, 400);
  t->Flush();
  const std::string first = pty.Read();
  // Attribute 7 everywhere: plain, and no colour is ever asked for.
  EXPECT_FALSE(std::regex_search(first, std::regex("\x1b\\[[0-9;]*[34][0-9][;m]"))) << first;
  const uint8_t attrs[] = {0x1F, 0x70, 0x0E, 0x07, 0x80, 0x17, 0x08};
  for (int i = 0; i < 7; ++i) Set(buf, 40, 1 + i, 2, static_cast<uint8_t>('A' + i), attrs[i]);
  t->ShowCells(buf.data(), 40, 40, 7);
  t->Flush();
  // White on blue: bold reverse; black on grey: reverse; yellow: bold; grey: plain; the blink
  // bit's background: reverse; grey on blue as reverse again (no change); dark grey: bold.
  EXPECT_EQ(pty.Read(), "\r\n\x1b[0;1;7mA\x1b[0;7mB\x1b[0;1mC\x1b[0mD\x1b[0;7mEF\x1b[0;1mG\x1b[1H");
  t->Stop();
}

// Bracketed paste and mouse reports are sent when asked for and when they change, turned off
// on leaving full screen (around a child) and on again on coming back.
TEST_F(TerminalTest, InputModesFollowWhatIsAskedAndFullScreen) {
  Pty pty(40, 10);
  auto t = Make(pty);
  t->SetInputModes(true, false);  // before full screen: kept for it
  ASSERT_TRUE(t->Start());
  const std::string entered = pty.Read();
  EXPECT_NE(entered.find("\x1b[?2004h"), std::string::npos);
  EXPECT_EQ(entered.find("1006"), std::string::npos);
  t->SetInputModes(true, true);
  EXPECT_EQ(pty.Read(), "\x1b[?1000;1006h");
  t->SetInputModes(true, true);
  EXPECT_EQ(pty.Read(), "");
  t->Stop();
  const std::string left = pty.Read();
  EXPECT_NE(left.find("\x1b[?2004l\x1b[?1000;1006l"), std::string::npos);
  ASSERT_TRUE(t->Start());
  const std::string back = pty.Read();
  EXPECT_NE(back.find("\x1b[?2004h\x1b[?1000;1006h"), std::string::npos);
  t->SetInputModes(false, false);
  EXPECT_EQ(pty.Read(), "\x1b[?2004l\x1b[?1000;1006l");
  t->Stop();
  EXPECT_EQ(pty.Read().find("2004"), std::string::npos);
}
