// F as a user feels it: the real program in a pseudo-terminal, a search typed in, timed from
// the Enter that starts it to its answer on the terminal. A word that is in no message (to the
// bell that says so) less a word in the last line of the message on screen (to the end of the
// redrawn screen) leaves the search through the packet itself, with the key handling and the
// drawing of both taken out. `grep -c -i -F` of the missing word on the same packet is timed in
// the same run. The time to the "not found." notice is given too (the beep no longer delays
// it), both less the hit and whole, from the Enter. Each figure is the median of <repeats>,
// with the lowest and highest; each ratio is the median of the runs' ratios, each run's own
// figure over its own grep. Last, Esc typed a few milliseconds into a search: the longest time
// from it to the bell over the repeats. Prints key=value lines.
//
//   bench_search_pty <nobrak2> <directory> <packet> <repeats> <missing word> <hit word>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>

#include "pty.h"
#include "stats.h"

namespace {

using bench::Clock;
using bench::Seconds;

struct Timing {
  double answer = -1;  // to the bell of a miss, or to the last byte of a hit's screen
  double notice = -1;  // to the notice of a miss
};

// Says what did not come and what the terminal was sent instead.
Timing Unexpected(Timing t, const std::string& seen, const char* what) {
  std::fprintf(stderr, "%s did not show; the terminal was sent %zu bytes:\n%s\n", what, seen.size(),
               seen.substr(seen.size() > 2000 ? seen.size() - 2000 : 0).c_str());
  return t;
}

// One F search for word with scope B from the first line of the message on screen; with
// esc_after_ms of 0 or more, Esc is typed that long after the Enter and the answer is timed
// from the Esc.
Timing TimeSearch(int fd, const std::string& word, bool hit, int esc_after_ms = -1) {
  Timing t;
  std::string seen;
  const auto soon = [] { return Clock::now() + std::chrono::seconds(10); };
  bench::Send(fd, "\x1bOH");  // Home: the message on screen from its first line
  bench::DrainUntilQuiet(fd, 100, soon());
  bench::Send(fd, "F");
  if (!bench::Drain(fd, &seen, "(h/t/B)?", soon())) return Unexpected(t, seen, "the scope question");
  bench::Send(fd, "B");
  if (!bench::Drain(fd, &seen, "searched:", soon())) return Unexpected(t, seen, "the text field");
  // The word is typed before the clock starts: only its Enter is timed.
  bench::Send(fd, word);
  bench::DrainUntilQuiet(fd, 100, soon());
  seen.clear();
  const auto t0 = Clock::now();
  bench::Send(fd, "\r");
  if (hit) {
    t.answer = Seconds(bench::LastByteBeforeQuiet(fd, 300, t0, soon()) - t0);
    return t;
  }
  const auto limit = Clock::now() + std::chrono::seconds(60);
  auto from = t0;
  if (esc_after_ms >= 0) {
    bench::Drain(fd, &seen, "\a", t0 + std::chrono::milliseconds(esc_after_ms));
    from = Clock::now();
    bench::Send(fd, "\x1b");
  }
  if (!bench::Drain(fd, &seen, "\a", limit)) return Unexpected(t, seen, "the bell");
  t.answer = Seconds(Clock::now() - from);
  // A search that ended before its Esc was known to be one leaves the Esc to end the notice
  // at once, before it is pushed to the terminal.
  if (esc_after_ms < 0 && !bench::Drain(fd, &seen, "not found.", limit))
    return Unexpected(t, seen, "the notice");
  t.notice = Seconds(Clock::now() - t0);
  // The notice goes after its second; the next search starts on a quiet screen.
  bench::DrainUntilQuiet(fd, 1300, Clock::now() + std::chrono::seconds(5));
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: %s <nobrak2> <dir> <packet> <repeats> <missing word> <hit word>\n",
                 argv[0]);
    return 2;
  }
  const std::string program = argv[1], dir = argv[2], packet = argv[3];
  const int repeats = std::max(1, std::atoi(argv[4]));
  const std::string miss = argv[5], hit = argv[6];
  if (!bench::WriteConfig(dir, 0)) {
    std::fprintf(stderr, "cannot write %s/Nobrak2.cfg\n", dir.c_str());
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  int master = -1;
  pid_t pid = bench::StartInPty(program, {packet}, dir, &master);
  if (pid < 0) return 2;
  std::string screen;
  if (!bench::Drain(master, &screen, "Subject:", Clock::now() + std::chrono::seconds(120))) {
    Unexpected(Timing(), screen, "the reader's first message");
    kill(pid, SIGKILL);
    return 1;
  }
  bench::DrainUntilQuiet(master, 500, Clock::now() + std::chrono::seconds(5));

  std::vector<double> hits, misses, searches, notices, notices_whole, greps, ratios, notice_ratios,
      whole_ratios;
  double worst_esc = 0;
  int status = 0;
  for (int i = 0; i < repeats; ++i) {
    const Timing h = TimeSearch(master, hit, true);
    const Timing m = TimeSearch(master, miss, false);
    const double g = bench::TimeGrep(miss, dir + "/" + packet + ".td");
    // Esc typed a little after the start: the answer is that much nearer than a whole search.
    const Timing e = TimeSearch(master, miss, false, 2 + 3 * i);
    if (h.answer < 0 || m.answer < 0 || m.notice < 0 || g < 0 || e.answer < 0) {
      std::fprintf(stderr, "a search or grep did not end as expected (hit %.3f, miss %.3f, grep %.3f)\n",
                   h.answer, m.answer, g);
      status = 1;
      break;
    }
    const double search = std::max(m.answer - h.answer, 0.0);
    const double notice = std::max(m.notice - h.answer, 0.0);
    hits.push_back(h.answer);
    misses.push_back(m.answer);
    searches.push_back(search);
    notices.push_back(notice);
    notices_whole.push_back(m.notice);
    greps.push_back(g);
    ratios.push_back(g > 0 ? search / g : 99.0);
    notice_ratios.push_back(g > 0 ? notice / g : 99.0);
    whole_ratios.push_back(g > 0 ? m.notice / g : 99.0);
    worst_esc = std::max(worst_esc, e.answer);
  }
  // The orderly end, of everything started in the terminal.
  bench::EndInPty(pid, master, SIGTERM, true, 200);
  if (status != 0) return status;

  using bench::PrintStats;
  using bench::Summarize;
  PrintStats(stdout, "hit_s", Summarize(hits));
  PrintStats(stdout, "miss_s", Summarize(misses));
  PrintStats(stdout, "ours_s", Summarize(searches));
  PrintStats(stdout, "theirs_s", Summarize(greps));
  PrintStats(stdout, "ratio", Summarize(ratios), "%.2f");
  PrintStats(stdout, "notice_s", Summarize(notices));
  PrintStats(stdout, "notice_ratio", Summarize(notice_ratios), "%.2f");
  PrintStats(stdout, "notice_whole_s", Summarize(notices_whole));
  PrintStats(stdout, "notice_whole_ratio", Summarize(whole_ratios), "%.2f");
  std::printf("esc_s=%.4f\n", worst_esc);
  return 0;
}
