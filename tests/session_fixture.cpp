#include "session_fixture.h"

#include "frame/idle.h"
#include "tui/clock.h"

ReaderSession& TestSession() {
  static ReaderSession session;
  return session;
}

namespace {

// Every screen that draws the upper status bar ticks the clock, in the tests too.
const bool kClockTickInstalled =
    (SetClockTickHook([](bool force) { IdleClockTick(TestSession(), force); }), true);

}  // namespace
