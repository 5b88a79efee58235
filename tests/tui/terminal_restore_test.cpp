// Code page 437 text for stdout and stderr, and the restore on a signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "platform/cp437.h"
#include "tui/fatal.h"
#include "tui/headless_screen.h"
#include "tui/keyboard.h"
#include "tui/leave.h"
#include "tui/screen.h"
#include "tui/terminal_restore.h"

TEST(WriteCp437, ConvertsToTheLocalesCharacterSet) {
  char* data = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&data, &size);
  ASSERT_NE(f, nullptr);
  WriteCp437(f, "K\x84se\r\n");
  // A name from outside may hold control bytes: they show as glyphs, never as controls.
  WriteCp437(f, "\tX\x1b]0;T\x07\x7f.zip\n");
  std::fclose(f);
  std::string out(data, size);
  free(data);
  if (LocaleIsUtf8())
    EXPECT_EQ(out, "K\xc3\xa4se\r\n\tX\xe2\x86\x90]0;T\xe2\x80\xa2\xe2\x8c\x82.zip\n");
  else
    EXPECT_EQ(out, "Kase\r\n\tX<]0;T*?.zip\n");
}

// SIGTERM, SIGHUP and SIGINT (Ctrl-C is a key, so it comes from outside) only ask for the
// end: the program goes on to its next key wait and ends there with 128 + the signal, after
// the work that must not be lost.
TEST(TerminalRestoreDeathTest, TermHangUpAndInterruptEndAtTheNextKeyWait) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    EXPECT_EXIT(
        {
          HeadlessInit(80, 25);
          InstallTerminalRestore();
          LeaveGuard g([] { std::fprintf(stderr, "state saved\n"); });
          ::raise(sig);
          std::fprintf(stderr, "still running\n");
          WaitKey();
          ::_exit(0);
        },
        ::testing::ExitedWithCode(128 + sig), "still running\nstate saved")
        << sig;
  }
}

// The terminal hangs up more than once (then its session ends): the state is still saved. A
// second SIGTERM to a program that never reached a wait ends it at once.
void SignalTwiceThenWait(int sig) {
  HeadlessInit(80, 25);
  InstallTerminalRestore();
  LeaveGuard g([] { std::fprintf(stderr, "state saved\n"); });
  ::raise(sig);
  ::raise(sig);
  WaitKey();
  ::_exit(0);
}

TEST(TerminalRestoreDeathTest, SecondSignalBeforeTheWait) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(SignalTwiceThenWait(SIGHUP), ::testing::ExitedWithCode(128 + SIGHUP), "state saved");
  EXPECT_EXIT(SignalTwiceThenWait(SIGTERM), ::testing::KilledBySignal(SIGTERM), "");
}

// The fatal stop names a file: a name with line ends or a bell in it is shown, not acted on.
TEST(FatalDeathTest, AFileNameIsShownAsItsGlyphs) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(Fatal("bad\r\nname\a.are", " create error", 1), ::testing::ExitedWithCode(1),
              "\nFATAL: bad[^\r\n\a]+name[^\r\n\a]+are create error\n$");
}
