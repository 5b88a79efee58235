#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <stdlib.h>

#include <memory>

#include "platform/current_backend.h"
#include "platform/pty.h"
#include "platform/terminal.h"
#include "tui/headless_screen.h"
#include "tui/keyboard.h"
#include "tui/leave.h"
#include "tui/screen.h"

namespace {

class LeaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HeadlessInit(80, 25);
    LeaveReset();
  }
  void TearDown() override { LeaveReset(); }
};

// The guards' work runs newest first, at the next key wait, and the code is the one asked for.
TEST_F(LeaveTest, NextKeyWaitRunsTheGuardsNewestFirstAndExits) {
  EXPECT_EXIT(
      {
        std::string order;
        LeaveGuard outer([&] {
          order += "outer";
          std::fprintf(stderr, "[%s]\n", order.c_str());
        });
        {
          LeaveGuard gone([&] { order += "gone"; });
        }
        LeaveGuard inner([&] {
          order += "inner,";
          // Work that asks a question while ending gets Esc at once, never a second end.
          if (ReadKey() != kKeyEsc) order += "key?";
        });
        HeadlessPushKeys({'a'});
        RequestLeave(129);
        RequestLeave(143);  // the first request wins
        ReadKey();
        std::fprintf(stderr, "not reached\n");
        std::exit(0);
      },
      ::testing::ExitedWithCode(129), "^\\[inner,outer\\]\n$");
}

TEST_F(LeaveTest, GuardsWorkIsDoneBeforeTheExit) {
  EXPECT_EXIT(
      {
        LeaveGuard g([] { std::fprintf(stderr, "saved state\n"); });
        RequestLeave(143);
        WaitKey();
      },
      ::testing::ExitedWithCode(143), "saved state");
}

// A real terminal whose other side closes (the window went away without a signal): the key
// wait sees the input end and the program ends in order with 129.
TEST_F(LeaveTest, LostTerminalEndsInOrder) {
  EXPECT_EXIT(
      {
        ::setenv("TERM", "tmux-256color", 1);
        Pty pty(80, 25);
        TerminalOptions o;
        o.in_fd = o.out_fd = pty.slave();
        std::unique_ptr<Backend> terminal = MakeTerminalBackend(o);
        SetBackend(terminal.get());
        KeyboardReset();
        EnterFullScreen();
        LeaveGuard g([] { std::fprintf(stderr, "state saved\n"); });
        pty.Type("a");
        if (ReadKey() != 'a') std::exit(3);
        pty.CloseMaster();
        ReadKey();
        std::exit(0);
      },
      ::testing::ExitedWithCode(129), "^state saved\n$");
}

TEST_F(LeaveTest, NothingHappensWithoutARequest) {
  int runs = 0;
  {
    LeaveGuard g([&] { ++runs; });
    HeadlessPushKeys({'x'});
    EXPECT_EQ(ReadKey(), 'x');
  }
  EXPECT_FALSE(LeavePending());
  EXPECT_EQ(runs, 0);
}

}  // namespace
