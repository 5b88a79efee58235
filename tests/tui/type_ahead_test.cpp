// Dropping the keys typed ahead of a question or an external program: on a pseudo-terminal
// (the bytes read ahead and the tty's input queue) and through the keyboard on the headless
// terminal, where what is due now counts as typed before and what comes later as typed after.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/backend.h"
#include "platform/headless.h"
#include "platform/pty.h"
#include "platform/terminal.h"
#include "tui/headless_screen.h"
#include "tui/keyboard.h"

namespace {

std::string ReadAll(Backend& t) {
  std::string got;
  for (int c; (c = t.ReadByte()) >= 0;) got += static_cast<char>(c);
  return got;
}

}  // namespace

TEST(TypeAheadTerminal, DiscardDropsReadAheadBytesAndTheTtyQueue) {
  ::setenv("TERM", "xterm", 1);
  Pty pty(80, 25);
  TerminalOptions o;
  o.in_fd = o.out_fd = pty.slave();
  auto t = MakeTerminalBackend(o);
  ASSERT_TRUE(t->Start());
  pty.Read();
  pty.Type("abc");
  ASSERT_TRUE(t->WaitInput(t->NowMs() + 2000));
  EXPECT_EQ(t->ReadByte(), 'a');  // "bc" now waits in the backend's own buffer
  pty.Type("def");                // and this in the tty's queue
  ASSERT_TRUE(t->WaitInput(t->NowMs() + 2000));
  EXPECT_TRUE(t->DiscardInput());
  EXPECT_EQ(ReadAll(*t), "");
  pty.Type("x");
  ASSERT_TRUE(t->WaitInput(t->NowMs() + 2000));
  EXPECT_EQ(ReadAll(*t), "x");
  t->Stop();
}

class TypeAheadKeyboard : public ::testing::Test {
 protected:
  void SetUp() override { HeadlessInit(); }
};

TEST_F(TypeAheadKeyboard, KeysTypedBeforeAreDroppedAndLaterOnesKept) {
  HeadlessDiscardsTypeAhead(true);
  HeadlessPushBytes("\x1b[");  // half a key sequence: the decoder holds it
  ASSERT_FALSE(KeyWaiting());
  HeadlessPushKeys({'n', 'e'});
  HeadlessPushKeyAt(HeadlessNow() + 500, 'y');
  DiscardTypeAhead();
  EXPECT_EQ(KeysBuffered(), 0);
  EXPECT_EQ(HeadlessQueuedInput(), 1);
  EXPECT_EQ(ReadKey(), 'y');
  EXPECT_EQ(HeadlessDiscardCount(), 1);
}

TEST_F(TypeAheadKeyboard, ATerminalThatKeepsItsInputLosesNothing) {
  HeadlessPushKeys({'n', 'e'});
  ASSERT_TRUE(KeyWaiting());
  DiscardTypeAhead();
  EXPECT_EQ(ReadKey(), 'n');
  EXPECT_EQ(ReadKey(), 'e');
  EXPECT_EQ(HeadlessDiscardCount(), 1);
}
