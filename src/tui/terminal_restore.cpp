#include "tui/terminal_restore.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/cp437.h"
#include "platform/terminal.h"
#include "tui/leave.h"
#include "tui/screen.h"

namespace {

// These end the program in order at its next key wait. Ctrl-C is a key in full screen, so a
// SIGINT comes from outside (kill -INT): it is taken as the request to end that it is.
constexpr int kLeaveSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGILL};
struct sigaction g_previous[NSIG];

void AtExit() { LeaveFullScreen(); }

void OnLeaveSignal(int sig) {
  if (LeavePending()) {
    // A hang-up comes more than once (from the terminal, then as its session ends), and
    // nothing may cut short the work of the end once it runs.
    if (sig == SIGHUP || Leaving()) return;
    // Asked twice (the program is busy and never reached a wait): end now.
    TerminalRestoreAsyncSafe();
    ::signal(sig, SIG_DFL);
    ::raise(sig);
    return;
  }
  RequestLeave(128 + sig);
  WakeKeyWaitAsyncSafe();
}

void OnCrash(int sig, siginfo_t* info, void*) {
  TerminalRestoreAsyncSafe();
  // Hand the signal to whoever had it before (the default action, or a sanitizer's report).
  ::sigaction(sig, &g_previous[sig], nullptr);
  // A fault raised by the hardware comes again when we return; a sent one must be sent again.
  if (info == nullptr || info->si_code <= 0 || sig == SIGABRT) ::raise(sig);
}

char g_alt_stack[64 * 1024];

}  // namespace

void InstallTerminalRestore() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::atexit(AtExit);
  // Crash handlers run on their own stack so that a stack overflow still restores.
  stack_t ss;
  std::memset(&ss, 0, sizeof ss);
  ss.ss_sp = g_alt_stack;
  ss.ss_size = sizeof g_alt_stack;
  ::sigaltstack(&ss, nullptr);
  struct sigaction sa;
  for (int sig : kLeaveSignals) {
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = OnLeaveSignal;
    sigemptyset(&sa.sa_mask);
    ::sigaction(sig, nullptr, &g_previous[sig]);
    // A signal the parent told us to ignore (nohup, a shell's background job) stays ignored.
    if (g_previous[sig].sa_handler == SIG_IGN) continue;
    ::sigaction(sig, &sa, nullptr);
  }
  for (int sig : kCrashSignals) {
    std::memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = OnCrash;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    ::sigaction(sig, &sa, &g_previous[sig]);
  }
}

void WriteCp437(void* stdio_file, const char* text, bool glyphs_only) {
  FILE* f = static_cast<FILE*>(stdio_file);
  if (f == nullptr || text == nullptr) return;
  const bool utf8 = LocaleIsUtf8();
  std::string out;
  // Line ends and tabs lay the text out; any other control byte (a file name can hold one) is
  // shown as its glyph, as on the screen, and never reaches the terminal as a control.
  for (const char* p = text; *p; ++p) {
    const uint8_t b = static_cast<uint8_t>(*p);
    if (!glyphs_only && (*p == '\r' || *p == '\n' || *p == '\t')) {
      out += *p;
    } else if (utf8) {
      char glyph[4];
      out.append(glyph, static_cast<size_t>(Cp437GlyphUtf8(b, glyph)));
    } else {
      out += Cp437LookAlike(b);
    }
  }
  std::fwrite(out.data(), 1, out.size(), f);
}
