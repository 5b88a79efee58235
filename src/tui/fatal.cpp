#include "tui/fatal.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/files.h"
#include "tui/screen.h"
#include "tui/terminal_restore.h"

namespace {
FatalHook g_fatal_hook;
}  // namespace

void SetFatalHook(FatalHook hook) { g_fatal_hook = std::move(hook); }

void RunFatalHook(const char* text, const char* suffix) {
  // Taken first: a second stop inside the hook must not run it again.
  if (g_fatal_hook) {
    FatalHook hook = std::move(g_fatal_hook);
    g_fatal_hook = nullptr;
    hook(text, suffix);
  }
}

void Fatal(const char* text, const char* suffix, int code, int err) {
  // The terminal first, or the message would vanish with the full screen.
  LeaveFullScreen();
  // Written in pieces: out of memory is one of the ways to get here.
  WriteCp437(stderr, "\nFATAL: ");
  // The text is mostly a file name: data, whose control bytes show as glyphs.
  WriteCp437(stderr, text ? text : "", true);
  WriteCp437(stderr, suffix ? suffix : "");
  WriteCp437(stderr, "\n");
  // Which file it is and what the system said: the user can mend neither from the name alone.
  if (err != 0 && text) {
    WriteCp437(stderr, PathReason(text, err).c_str(), true);
    WriteCp437(stderr, "\n");
  }
  std::fflush(stderr);
  RunFatalHook(text, suffix);
  std::exit(code);
}

void* AllocOrDie(size_t size) {
  if (size == 0) return nullptr;
  // No allocator can serve more than PTRDIFF_MAX bytes; asking would only fail later.
  void* block = size <= static_cast<size_t>(PTRDIFF_MAX) ? std::malloc(size) : nullptr;
  if (!block) Fatal("memory allocation error", "", 2);
  return block;
}
