#include "tui/leave.h"

#include <signal.h>

#include <cstdio>
#include <cstdlib>

#include "tui/screen.h"

namespace {

volatile sig_atomic_t g_leave_code = 0;
// Read by the signal handlers too.
volatile sig_atomic_t g_leaving = 0;
LeaveGuard* g_newest = nullptr;

}  // namespace

void RequestLeave(int exit_code) {
  if (g_leave_code == 0) g_leave_code = exit_code > 0 ? exit_code : 1;
}

bool LeavePending() { return g_leave_code != 0; }

bool Leaving() { return g_leaving != 0; }

void LeaveNow() {
  const int code = g_leave_code != 0 ? g_leave_code : 1;
  if (!g_leaving) {
    g_leaving = 1;
    // Each guard is taken off the chain before its work runs, so work that ends the program
    // itself (a fatal stop) never runs the same guard twice.
    while (LeaveGuard* g = g_newest) {
      g_newest = g->older_;
      if (g->work_) g->work_();
    }
  }
  LeaveFullScreen();
  std::fflush(nullptr);
  std::exit(code);
}

LeaveGuard::LeaveGuard(std::function<void()> work) : work_(std::move(work)), older_(g_newest) {
  g_newest = this;
}

LeaveGuard::~LeaveGuard() {
  // Guards die in the reverse order of their making, but LeaveNow may have unlinked this one.
  for (LeaveGuard** p = &g_newest; *p; p = &(*p)->older_) {
    if (*p == this) {
      *p = older_;
      break;
    }
  }
}

void LeaveReset() {
  g_leave_code = 0;
  g_leaving = 0;
}
