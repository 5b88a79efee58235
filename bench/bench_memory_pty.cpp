// Peak memory as a user's session leaves it: the real program in an 80 x 25 pseudo-terminal on
// the packet, after an F search for a missing word, 500 messages onward (Right), and M opened
// and paged (PgDn) to its end; its peak resident size (VmHWM) is read from /proc then. `less` on
// the packet's own text after 500 pages (Space) is the anchor, in the same run. Each figure is
// the median of <repeats>, with the lowest and highest; the peak after each step is given too.
//
//   bench_memory_pty <nobrak2> <directory> <packet> <repeats> <missing word>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "pty.h"
#include "stats.h"

namespace {

using bench::Clock;

Clock::time_point Soon() { return Clock::now() + std::chrono::seconds(30); }

// A field of /proc/<pid>/status in KiB, or -1.
long StatusKib(pid_t pid, const char* field) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(f, line))
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
  return -1;
}

// Types keys and reads what comes until the screen has been quiet for quiet_ms.
void Keys(int master, const std::string& keys, int quiet_ms) {
  bench::Send(master, keys);
  bench::DrainUntilQuiet(master, quiet_ms, Soon());
}

// The peak after each step: open, search, pages, M.
struct Steps {
  long open = -1, search = -1, pages = -1, list = -1;
};

long OursPeak(const std::string& program, const std::string& dir, const std::string& packet,
              const std::string& word, Steps* steps) {
  int master = -1;
  pid_t pid = bench::StartInPty(program, {packet}, dir, &master);
  if (pid < 0) return -1;
  std::string seen;
  bool ok = bench::Drain(master, &seen, "Subject:", Clock::now() + std::chrono::seconds(120));
  bench::DrainUntilQuiet(master, 300, Soon());
  steps->open = StatusKib(pid, "VmHWM");
  if (ok) {
    bench::Send(master, "F");
    ok = bench::Drain(master, &seen, "(h/t/B)?", Soon());
  }
  if (ok) {
    bench::Send(master, "B");
    ok = bench::Drain(master, &seen, "searched:", Soon());
  }
  if (ok) {
    seen.clear();
    bench::Send(master, word + "\r");
    ok = bench::Drain(master, &seen, "not found.", Soon());
  }
  if (!ok) {
    std::fprintf(stderr, "the search did not answer; the terminal showed:\n%s\n", seen.c_str());
    bench::EndInPty(pid, master, SIGKILL, false, 100);
    return -1;
  }
  bench::DrainUntilQuiet(master, 1300, Soon());  // the notice goes after its second
  steps->search = StatusKib(pid, "VmHWM");
  for (int i = 0; i < 500; ++i) Keys(master, "\x1b[C", 15);
  steps->pages = StatusKib(pid, "VmHWM");
  Keys(master, "M", 300);
  // The list holds at most a few thousand rows: this many pages reach its end.
  for (int i = 0; i < 300; ++i) Keys(master, "\x1b[6~", 5);
  Keys(master, "\x1b[F", 200);  // End, for good measure
  const long peak = StatusKib(pid, "VmHWM");
  steps->list = peak;
  bench::EndInPty(pid, master, SIGKILL, false, 100);
  return peak;
}

long LessPeak(const std::string& dir, const std::string& packet) {
  int master = -1;
  pid_t pid = bench::StartInPty("less", {packet + ".td"}, dir, &master);
  if (pid < 0) return -1;
  bench::DrainUntilQuiet(master, 300, Soon());
  for (int i = 0; i < 500; ++i) Keys(master, " ", 15);
  const long peak = StatusKib(pid, "VmHWM");
  bench::EndInPty(pid, master, SIGKILL, false, 100);
  return peak;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s <nobrak2> <dir> <packet> <repeats> <missing word>\n", argv[0]);
    return 2;
  }
  const std::string program = argv[1], dir = argv[2], packet = argv[3], word = argv[5];
  const int repeats = std::max(1, std::atoi(argv[4]));
  if (!bench::WriteConfig(dir, 0)) {
    std::fprintf(stderr, "cannot write %s/Nobrak2.cfg\n", dir.c_str());
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  std::vector<double> ours, theirs, open, search, pages;
  for (int i = 0; i < repeats; ++i) {
    Steps steps;
    const long o = OursPeak(program, dir, packet, word, &steps);
    open.push_back(static_cast<double>(steps.open));
    search.push_back(static_cast<double>(steps.search));
    pages.push_back(static_cast<double>(steps.pages));
    const long t = LessPeak(dir, packet);
    if (o < 0 || t < 0) return 1;
    ours.push_back(static_cast<double>(o));
    theirs.push_back(static_cast<double>(t));
  }
  bench::PrintStats(stdout, "open_kib", bench::Summarize(open), "%.0f");
  bench::PrintStats(stdout, "search_kib", bench::Summarize(search), "%.0f");
  bench::PrintStats(stdout, "pages_kib", bench::Summarize(pages), "%.0f");
  bench::PrintStats(stdout, "ours_kib", bench::Summarize(ours), "%.0f");
  bench::PrintStats(stdout, "theirs_kib", bench::Summarize(theirs), "%.0f");
  return 0;
}
