// Paging as a user feels it: the real program in an 80 x 25 pseudo-terminal shows the next
// message (Right) 500 times, and `less` on the packet's own text pages on (Space) as often, in
// the same run. Each key is typed when the screen of the one before has been quiet for a
// moment; what is timed is from the key to the last byte of its screen, summed over the pages
// (the quiet moments are not counted). Each figure is the median of <repeats>, with the lowest
// and highest; the ratio is the median of the runs' ratios, each run's reader over its own less.
// With strace on the PATH, one more run of each is traced from its first screen on and the
// system calls of its pages are counted (strace -c), a page's share and each call's.
//
//   bench_pages_pty <nobrak2> <directory> <packet> <pages> <repeats>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "pty.h"
#include "stats.h"

namespace {

using bench::Clock;
using bench::Seconds;

// A key's screen is taken as written once nothing more has come for this long.
constexpr int kQuietMs = 15;

struct Program {
  std::string path;
  std::vector<std::string> args;
  std::string key;    // the page key's bytes
  const char* ready;  // text on the first screen
};

// True once a tracer has attached to pid.
bool Traced(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("TracerPid:", 0) == 0) return std::atoi(line.c_str() + 10) != 0;
  return false;
}

// strace -c -o out -p pid, started and attached; its pid or -1.
pid_t StartStrace(pid_t pid, const std::string& out) {
  const std::string target = std::to_string(pid);
  const char* argv[] = {"strace", "-c", "-o", out.c_str(), "-p", target.c_str(), nullptr};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t tracer = -1;
  int rc = posix_spawnp(&tracer, "strace", &fa, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  const auto limit = Clock::now() + std::chrono::seconds(10);
  while (!Traced(pid) && Clock::now() < limit) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  if (Traced(pid)) return tracer;
  kill(tracer, SIGKILL);
  waitpid(tracer, nullptr, 0);
  return -1;
}

// Calls by name from strace -c's table, with "total".
std::map<std::string, long> ReadStraceCounts(const std::string& file) {
  std::map<std::string, long> counts;
  std::ifstream f(file);
  std::string line;
  while (std::getline(f, line)) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string s; in >> s;) w.push_back(s);
    // % time, seconds, usecs/call, calls, [errors], name
    if (w.size() < 5 || !std::isdigit(static_cast<unsigned char>(w[0][0]))) continue;
    counts[w.back()] = std::atol(w[3].c_str());
  }
  return counts;
}

struct Run {
  double seconds = -1;               // the pages' time
  std::map<std::string, long> calls;  // when traced
};

// One run of p: started, its first screen awaited, then the pages typed one by one.
Run Page(const Program& p, const std::string& dir, int pages, bool trace) {
  Run run;
  int master = -1;
  pid_t pid = bench::StartInPty(p.path, p.args, dir, &master);
  if (pid < 0) return run;
  std::string seen;
  bool ok = bench::Drain(master, &seen, p.ready, Clock::now() + std::chrono::seconds(120));
  bench::DrainUntilQuiet(master, 300, Clock::now() + std::chrono::seconds(5));
  const std::string trace_file = dir + "/pages.strace";
  pid_t tracer = -1;
  if (ok && trace) {
    tracer = StartStrace(pid, trace_file);
    ok = tracer > 0;
    // Whatever attaching woke is read before the pages begin.
    bench::DrainUntilQuiet(master, 100, Clock::now() + std::chrono::seconds(5));
  }
  double total = 0;
  for (int i = 0; ok && i < pages; ++i) {
    const auto t0 = Clock::now();
    bench::Send(master, p.key);
    const auto last = bench::LastByteBeforeQuiet(master, kQuietMs, t0, t0 + std::chrono::seconds(10));
    total += Seconds(last - t0);
  }
  if (tracer > 0) {
    kill(tracer, SIGINT);  // detaches and writes its table
    waitpid(tracer, nullptr, 0);
    run.calls = ReadStraceCounts(trace_file);
    std::remove(trace_file.c_str());
  }
  bench::EndInPty(pid, master, SIGKILL, true, 100);
  if (ok) run.seconds = total;
  if (!ok) std::fprintf(stderr, "%s did not show its first screen\n", p.path.c_str());
  return run;
}

void PrintCalls(const char* who, const std::map<std::string, long>& calls, int pages) {
  auto total = calls.find("total");
  if (total == calls.end()) return;
  std::printf("%s_calls_per_page=%.1f\n", who, static_cast<double>(total->second) / pages);
  std::string list;
  for (const auto& [name, n] : calls)
    if (name != "total") list += " " + name + ":" + std::to_string(n);
  std::printf("%s_calls=%s\n", who, list.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s <nobrak2> <dir> <packet> <pages> <repeats>\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[2], packet = argv[3];
  const int pages = std::max(1, std::atoi(argv[4]));
  const int repeats = std::max(1, std::atoi(argv[5]));
  if (!bench::WriteConfig(dir, 0)) {
    std::fprintf(stderr, "cannot write %s/Nobrak2.cfg\n", dir.c_str());
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  const Program ours = {argv[1], {packet}, "\x1b[C", "Subject:"};
  // less as it comes (no LESS options in the pty's environment), on the packet file itself.
  const Program theirs = {"less", {packet + ".td"}, " ", ":"};

  std::vector<double> ours_s, theirs_s, ratios;
  for (int i = 0; i < repeats; ++i) {
    const Run o = Page(ours, dir, pages, false);
    const Run t = Page(theirs, dir, pages, false);
    if (o.seconds < 0 || t.seconds < 0) return 1;
    ours_s.push_back(o.seconds);
    theirs_s.push_back(t.seconds);
    ratios.push_back(t.seconds > 0 ? o.seconds / t.seconds : 99.0);
  }
  bench::PrintStats(stdout, "ours_s", bench::Summarize(ours_s));
  bench::PrintStats(stdout, "theirs_s", bench::Summarize(theirs_s));
  bench::PrintStats(stdout, "ratio", bench::Summarize(ratios), "%.2f");
  if (std::system("command -v strace >/dev/null 2>&1") == 0) {
    const Run o = Page(ours, dir, pages, true);
    const Run t = Page(theirs, dir, pages, true);
    PrintCalls("ours", o.calls, pages);
    PrintCalls("theirs", t.calls, pages);
  }
  return 0;
}
