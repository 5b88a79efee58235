// The real terminal: terminfo for its capabilities, the screen writer with a shadow of the
// cells shown (moved rows moved, only changed cells written, with only the attribute changes
// needed), raw key bytes read from the tty with poll(), and the signals of a terminal's life:
// SIGWINCH, SIGTSTP and SIGCONT.
#pragma once

#include <cstdint>
#include <string>

#include <memory>

class Backend;

// The one real-terminal backend on stdin and stdout (created on first use).
Backend& TerminalBackendInstance();

// A terminal backend on other descriptors, for tests on a pseudo-terminal. utf8 and colors
// override what the locale and terminfo say when they are not -1.
struct TerminalOptions {
  int in_fd = 0;
  int out_fd = 1;
  int utf8 = -1;
  int colors = -1;
};
std::unique_ptr<Backend> MakeTerminalBackend(const TerminalOptions& options);
// Puts the terminal back as it was before full screen (leaves the alternate screen, shows
// the cursor, restores the tty modes); safe inside a signal handler, idempotent.
void TerminalRestoreAsyncSafe();

// Ends a key wait of the real terminal at once (a signal asked the program to end);
// async-signal-safe.
void WakeKeyWaitAsyncSafe();
