/*
 * Feeds raw terminal bytes or ready key codes into the headless screen and checks which codes the
 * reading and waiting calls return. Input and resizes can be scheduled for a later moment of a
 * simulated millisecond clock; waits advance that clock, so a test can check exactly how long a
 * call blocked without spending real time. The idle and resize hooks are process-wide, so the
 * fixtures reset their records before a test and remove the hooks after it.
 */
#include "tui/keyboard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/current_backend.h"
#include "tui/headless_screen.h"
#include "tui/screen.h"

namespace {

int g_idle_calls = 0;
void CountingIdle() { ++g_idle_calls; }

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HeadlessInit();
    g_idle_calls = 0;
  }
  // A hook left installed would reach later tests, and the first one asserts that none is set.
  void TearDown() override { SetIdleHook(nullptr); }
};

}  // namespace

TEST_F(KeyboardTest, ReadKeyWithoutIdleHookReadsDirectly) {
  ASSERT_FALSE(IdleHook());
  HeadlessPushKey('a');
  KeyCode out = 0;
  EXPECT_EQ(ReadKey(&out), 'a');
  EXPECT_EQ(out, 'a');
}

TEST_F(KeyboardTest, ReadKeyAndWaitKeyRunTheIdleHookFirst) {
  SetIdleHook(CountingIdle);
  HeadlessPushKeys({'a', 'b'});
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_EQ(g_idle_calls, 1);
  // WaitKey swallows the 'b'; if it left it queued, ReadKeyDirect below would return 'b' instead
  // of 'c'.
  WaitKey();
  EXPECT_EQ(g_idle_calls, 2);
  HeadlessPushKey('c');
  EXPECT_EQ(ReadKeyDirect(), 'c');
  // ReadKeyDirect bypasses the hook, so the count stays at 2.
  EXPECT_EQ(g_idle_calls, 2);
}

TEST_F(KeyboardTest, CursorBlockAndKeypadLeftBothGive331) {
  HeadlessPushBytes("\x1b[D\x1bOD");
  EXPECT_EQ(ReadKey(), 331);
  EXPECT_EQ(ReadKey(), 331);
}

TEST_F(KeyboardTest, AltDigits) {
  // The literal is split because a hex escape takes every hex digit that follows: "\x1b1" would be
  // one oversized character. The codes run consecutively from 376 for 1, so 9 gives 376 + 8 = 384.
  HeadlessPushBytes("\x1b" "1");
  EXPECT_EQ(ReadKey(), 376);
  HeadlessPushBytes("\x1b" "9");
  EXPECT_EQ(ReadKey(), 384);
}

TEST_F(KeyboardTest, WaitKeyConsumesAllOfF1) {
  HeadlessPushBytes("\x1bOP");
  // The 'z' marks the end of the sequence: had WaitKey taken just the ESC byte, the next read
  // would not give 'z'.
  HeadlessPushKey('z');
  WaitKey();
  EXPECT_EQ(ReadKey(), 'z');
  EXPECT_EQ(HeadlessPendingKeys(), 0);
}

TEST_F(KeyboardTest, KeyWaitingNeverBlocksNorConsumes) {
  int64_t t0 = HeadlessNow();
  EXPECT_FALSE(KeyWaiting());
  EXPECT_EQ(HeadlessNow(), t0);
  HeadlessPushKey(kKeyF1);
  EXPECT_TRUE(KeyWaiting());
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadKey(), kKeyF1);
  EXPECT_FALSE(KeyWaiting());
}

TEST_F(KeyboardTest, EscAndLetterWithinTheDelayIsAlt) {
  int64_t t0 = HeadlessNow();
  HeadlessPushBytes("\x1b");
  // ESC alone is ambiguous until the delay runs out. A letter 10 ms later still joins it, while
  // the tests below show that 50 ms is enough to make it a plain Esc.
  HeadlessPushBytesAt(t0 + 10, "q");
  EXPECT_EQ(ReadKey(), kKeyAltQ);
}

TEST_F(KeyboardTest, EscAndLetterAfterTheDelayAreTwoKeys) {
  int64_t t0 = HeadlessNow();
  HeadlessPushBytes("\x1b");
  HeadlessPushBytesAt(t0 + 200, "q");
  EXPECT_EQ(ReadKey(), kKeyEsc);
  EXPECT_LT(HeadlessNow(), t0 + 200);  // Esc came when the delay ran out, not with the q
  EXPECT_EQ(ReadKey(), 'q');
}

TEST_F(KeyboardTest, LoneEscIsNotWaitingUntilTheDelayHasPassed) {
  HeadlessPushBytes("\x1b");
  EXPECT_FALSE(KeyWaiting());
  HeadlessAdvance(50);
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadKey(), kKeyEsc);
}

TEST_F(KeyboardTest, TwoKeysInOneReadAndUnknownSequences) {
  // An unrecognised sequence is not dropped: ESC [ 9 9 z comes back as five separate keys. The
  // last two bytes are UTF-8 for a-umlaut and become the single code page 437 byte 0x84.
  HeadlessPushBytes("\x1b[A\x1b[B\x1b[99z\xc3\xa4");
  EXPECT_EQ(ReadKey(), kKeyUp);
  EXPECT_EQ(ReadKey(), kKeyDown);
  EXPECT_EQ(ReadKey(), kKeyEsc);
  EXPECT_EQ(ReadKey(), '[');
  EXPECT_EQ(ReadKey(), '9');
  EXPECT_EQ(ReadKey(), '9');
  EXPECT_EQ(ReadKey(), 'z');
  EXPECT_EQ(ReadKey(), 0x84);
}

TEST_F(KeyboardTest, BackspaceEnterAndCtrlBackspace) {
  // In the CSI u form, 127 is the key's code and 5 is the modifier value for Ctrl (1 + 4).
  HeadlessPushBytes("\x7f\x08\r\n\t\x1b[127;5u");
  EXPECT_EQ(ReadKey(), kKeyBackspace);
  EXPECT_EQ(ReadKey(), kKeyCtrlBackspace);
  EXPECT_EQ(ReadKey(), kKeyEnter);
  EXPECT_EQ(ReadKey(), kKeyEnter);
  EXPECT_EQ(ReadKey(), kKeyTab);
  EXPECT_EQ(ReadKey(), kKeyCtrlBackspace);
}

// Where the terminal's erase character is ^H, its Backspace key sends 8: both bytes are
// Backspace then, and only the CSI u form is Ctrl-Backspace.
TEST_F(KeyboardTest, EraseCharacterCtrlHMakesByte8Backspace) {
  HeadlessSetEraseChar(0x08);
  // Init picks up the erase character, so it must run again after the change. The setting is put
  // back straight afterwards for later tests, while this one keeps working with 8.
  HeadlessInit();
  HeadlessSetEraseChar(0x7F);
  HeadlessPushBytes("\x08\x7f\x1b[127;5u");
  EXPECT_EQ(ReadKey(), kKeyBackspace);
  EXPECT_EQ(ReadKey(), kKeyBackspace);
  EXPECT_EQ(ReadKey(), kKeyCtrlBackspace);
}

// Ctrl-C is an ordinary key; Ctrl-Z stops the program and is no key at all.
TEST_F(KeyboardTest, CtrlCIsAKeyAndCtrlZSuspends) {
  // Ctrl-Z comes in both forms, byte 0x1A and CSI u with 122 ('z') and Ctrl.
  HeadlessPushBytes("\x03\x1a" "a\x1b[122;5u" "b");
  EXPECT_EQ(ReadKey(), 3);
  // The suspend happens when a read reaches the Ctrl-Z, not when the bytes arrive, so reading the
  // key before it leaves the count at 0.
  EXPECT_EQ(HeadlessSuspendCount(), 0);
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_EQ(HeadlessSuspendCount(), 1);
  EXPECT_EQ(ReadKey(), 'b');
  EXPECT_EQ(HeadlessSuspendCount(), 2);
}

TEST_F(KeyboardTest, WaitKeyUntilReturnsAtTheDeadlineOrWithAKey) {
  int64_t t0 = HeadlessNow();
  EXPECT_FALSE(WaitKeyUntil(t0 + 60000));
  EXPECT_EQ(HeadlessNow(), t0 + 60000);
  HeadlessPushBytesAt(t0 + 61000, "k");
  EXPECT_TRUE(WaitKeyUntil(t0 + 120000));
  // The wait ends when the key arrives, not at the deadline, and leaves the key for ReadKey.
  EXPECT_EQ(HeadlessNow(), t0 + 61000);
  EXPECT_EQ(ReadKey(), 'k');
  // A deadline already past does not wait.
  EXPECT_FALSE(WaitKeyUntil(t0));
  EXPECT_EQ(HeadlessNow(), t0 + 61000);
}

TEST_F(KeyboardTest, PauseIsNotEndedByAKey) {
  HeadlessPushKey('a');
  int64_t t0 = HeadlessNow();
  PauseMs(300);
  EXPECT_EQ(HeadlessNow(), t0 + 300);
  EXPECT_EQ(ReadKey(), 'a');
}

// A bell is one byte to the terminal: the tone's duration is not waited for, so a key typed
// meanwhile is read at once.
TEST_F(KeyboardTest, BeepRingsAndReturnsAtOnce) {
  int64_t t0 = HeadlessNow();
  HeadlessPushKey('k');
  Beep(2000, 50);
  Beep(1000, 50);
  Beep(100, 30);
  const std::vector<std::pair<int, int>> want = {{2000, 50}, {1000, 50}, {100, 30}};
  EXPECT_EQ(HeadlessBeeps(), want);
  EXPECT_EQ(HeadlessNow(), t0);
  EXPECT_EQ(MonotonicMs(), t0);
  EXPECT_EQ(ReadKey(), 'k');
  EXPECT_EQ(HeadlessNow(), t0);
}

TEST_F(KeyboardTest, ResetDropsQueuedKeysAndHalfSequences) {
  // These bytes are an unfinished sequence, so no key is waiting yet. Without the reset, "5D"
  // would complete it to ESC [ 1 ; 5 D, one cursor key, instead of giving '5' and 'D'.
  HeadlessPushBytes("\x1b[1;");
  EXPECT_FALSE(KeyWaiting());
  KeyboardReset();
  EXPECT_EQ(KeysBuffered(), 0);
  HeadlessPushBytes("5D");
  EXPECT_EQ(ReadKey(), '5');
  EXPECT_EQ(ReadKey(), 'D');
}

// Keys read ahead and put back come first, in their order, before the keys still queued and
// before a key still being decoded.
TEST_F(KeyboardTest, UnreadKeysComeBackFirstInTheirOrder) {
  HeadlessPushKeys({'a', 'b', 'c'});
  const KeyCode first = ReadKeyDirect(), second = ReadKeyDirect();
  HeadlessPushBytes("\x1b[D");  // Left, still raw
  const KeyCode read_ahead[] = {first, second, kKeyF1};
  UnreadKeys(read_ahead, 3);
  // An empty put-back with a null pointer is allowed and must not disturb the order.
  UnreadKeys(nullptr, 0);
  std::vector<KeyCode> got;
  while (KeyWaiting()) got.push_back(ReadKeyDirect());
  EXPECT_EQ(got, (std::vector<KeyCode>{'a', 'b', kKeyF1, 'c', kKeyLeft}));
}

namespace {

// When the ResizeHook ran (test clock) and the terminal size it saw then.
struct SeenResize {
  int64_t at;
  int cols, rows;
  bool operator==(const SeenResize&) const = default;
};
std::vector<SeenResize> g_seen;
void RecordResize() {
  int c = 0, r = 0;
  // The size is asked for inside the hook, which proves that the backend already reports the new
  // size when the hook runs.
  CurrentBackend().GetSize(&c, &r);
  g_seen.push_back({HeadlessNow(), c, r});
}

class ResizeHookTest : public KeyboardTest {
 protected:
  void SetUp() override {
    KeyboardTest::SetUp();
    g_seen.clear();
  }
  void TearDown() override {
    SetResizeHook(nullptr);
    KeyboardTest::TearDown();
  }
};

}  // namespace

TEST_F(ResizeHookTest, RunsAtEachResizeWhileTheKeyWaitGoesOn) {
  SetResizeHook(RecordResize);
  int64_t t0 = HeadlessNow();
  HeadlessResizeAt(t0 + 100, 80, 50);
  HeadlessResizeAt(t0 + 200, 100, 30);
  HeadlessPushBytesAt(t0 + 300, "k");
  // One ReadKey spans both resizes: the hook runs at 100 and 200 ms, and the call returns only
  // with the key at 300.
  EXPECT_EQ(ReadKey(), 'k');
  EXPECT_EQ(g_seen, (std::vector<SeenResize>{{t0 + 100, 80, 50}, {t0 + 200, 100, 30}}));
  EXPECT_EQ(HeadlessNow(), t0 + 300);
  // A resize before the wait is seen before it blocks.
  HeadlessResize(90, 40);
  HeadlessPushBytesAt(t0 + 400, "m");
  WaitKey();
  ASSERT_EQ(g_seen.size(), 3u);
  EXPECT_EQ(g_seen[2], (SeenResize{t0 + 300, 90, 40}));
  EXPECT_EQ(HeadlessPendingKeys(), 0);
}

TEST_F(ResizeHookTest, AWaitWithADeadlineStillEndsAtIt) {
  SetResizeHook(RecordResize);
  int64_t t0 = HeadlessNow();
  HeadlessResizeAt(t0 + 100, 80, 50);
  // The resize interrupts the wait at 100 ms but counts neither as a key nor as the end; waiting
  // resumes up to the original deadline.
  EXPECT_FALSE(WaitKeyUntil(t0 + 500));
  EXPECT_EQ(HeadlessNow(), t0 + 500);
  EXPECT_EQ(g_seen, (std::vector<SeenResize>{{t0 + 100, 80, 50}}));
}

TEST_F(ResizeHookTest, WithoutAHookTheResizeIsKeptForLater) {
  int64_t t0 = HeadlessNow();
  HeadlessResizeAt(t0 + 100, 80, 50);
  HeadlessPushBytesAt(t0 + 200, "a");
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_EQ(HeadlessNow(), t0 + 200);
  // A hook set afterwards still gets it, at its next wait.
  SetResizeHook(RecordResize);
  HeadlessPushBytesAt(t0 + 300, "b");
  EXPECT_EQ(ReadKey(), 'b');
  // The resize happened at 100 ms but is recorded at 200, when the first wait with a hook began.
  EXPECT_EQ(g_seen, (std::vector<SeenResize>{{t0 + 200, 80, 50}}));
  // Running the hook used up the pending resize, so it is not reported a second time.
  EXPECT_FALSE(CurrentBackend().TakeResizeFlag());
}
