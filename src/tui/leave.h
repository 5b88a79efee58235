// The orderly end of the program when its terminal goes away or it is told to end (SIGHUP,
// SIGTERM, the end of the terminal's input). The request is only noted where it arrives; the
// next key wait acts on it, so no command is cut off half-way through a file.
#pragma once

#include <functional>

// Asks for the orderly end with this exit code; async-signal-safe; the first request wins.
void RequestLeave(int exit_code);
// True once an end was requested.
bool LeavePending();
// True while LeaveNow runs the guards' work (key waits then answer Esc at once); async-signal-
// safe.
bool Leaving();
// Runs the work of every live LeaveGuard, newest first, restores the terminal and exits with
// the requested code. The key waits call it when LeavePending().
[[noreturn]] void LeaveNow();

// Work that must still be done if the program ends while the guard lives: the reader saves the
// reading state (a message being written is kept by its draft, not recorded).
class LeaveGuard {
 public:
  explicit LeaveGuard(std::function<void()> work);
  ~LeaveGuard();
  LeaveGuard(const LeaveGuard&) = delete;
  LeaveGuard& operator=(const LeaveGuard&) = delete;

 private:
  friend void LeaveNow();
  std::function<void()> work_;
  LeaveGuard* older_;
};

// Forgets a pending request (tests).
void LeaveReset();
