#include "platform/backend.h"

#include <poll.h>
#include <time.h>


void Backend::SleepUntil(int64_t deadline_ms) {
  // poll() without descriptors is a sleep that a signal may cut short; go on until the deadline.
  for (int64_t now = NowMs(); now < deadline_ms; now = NowMs()) {
    int64_t left = deadline_ms - now;
    ::poll(nullptr, 0, left > 1000000 ? 1000000 : static_cast<int>(left));
  }
}

int64_t Backend::LocalTimeMs() {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  time_t seconds = ts.tv_sec;
  struct tm local{};
  localtime_r(&seconds, &local);
  return (static_cast<int64_t>(seconds) + local.tm_gmtoff) * 1000 + ts.tv_nsec / 1000000;
}
