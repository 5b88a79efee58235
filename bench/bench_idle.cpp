// The real program idle in its reader, in a pseudo-terminal: how often it wakes up and how much
// processor time it uses while nobody types, with the clock on and a screen-saver delay set.
// Prints key=value lines.
//
//   bench_idle <nobrak2> <directory with the packet> <packet> <seconds> <saver minutes>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "pty.h"

namespace {

using bench::Clock;
using bench::Drain;

// Voluntary context switches: each one is the process going to sleep, so each wake-up.
long WakeUps(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::atol(line.c_str() + 24);
  return -1;
}

// Processor time in microseconds: the scheduler's nanoseconds where the kernel has them, else
// user and system clock ticks.
long long CpuMicros(pid_t pid) {
  std::ifstream sched("/proc/" + std::to_string(pid) + "/schedstat");
  long long ns = -1;
  if (sched >> ns && ns >= 0) return ns / 1000;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  size_t close = all.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(all.substr(close + 2));
  std::string field;
  long long ticks = 0;
  for (int i = 3; rest >> field; ++i) {
    if (i == 14 || i == 15) ticks += std::atoll(field.c_str());
    if (i == 15) break;
  }
  return ticks * 1000000 / sysconf(_SC_CLK_TCK);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s <nobrak2> <dir> <packet> <seconds> <saver minutes>\n", argv[0]);
    return 2;
  }
  const std::string program = argv[1], dir = argv[2], packet = argv[3];
  const int seconds = std::atoi(argv[4]);
  if (!bench::WriteConfig(dir, std::atoi(argv[5]))) {
    std::fprintf(stderr, "cannot write %s/Nobrak2.cfg\n", dir.c_str());
    return 2;
  }

  int master = -1;
  const pid_t pid = bench::StartInPty(program, {packet}, dir, &master);
  if (pid < 0) return 2;

  std::string screen;
  if (!Drain(master, &screen, "Subject:", Clock::now() + std::chrono::seconds(60))) {
    std::fprintf(stderr, "the reader did not show its first message\n");
    kill(pid, SIGKILL);
    return 1;
  }
  // Start-up is over once its output has stopped for a moment.
  Drain(master, &screen, nullptr, Clock::now() + std::chrono::milliseconds(500));

  const long wake0 = WakeUps(pid);
  const long long cpu0 = CpuMicros(pid);
  Drain(master, &screen, nullptr, Clock::now() + std::chrono::seconds(seconds));
  const long wake1 = WakeUps(pid);
  const long long cpu1 = CpuMicros(pid);

  kill(pid, SIGTERM);  // the orderly end
  int status = 0;
  Drain(master, &screen, nullptr, Clock::now() + std::chrono::milliseconds(200));
  waitpid(pid, &status, 0);
  close(master);

  if (wake0 < 0 || wake1 < 0 || cpu0 < 0 || cpu1 < 0) {
    std::fprintf(stderr, "cannot read /proc for the program\n");
    return 1;
  }
  std::printf("seconds=%d\n", seconds);
  std::printf("wakeups=%ld\n", wake1 - wake0);
  std::printf("cpu_ms=%.3f\n", static_cast<double>(cpu1 - cpu0) / 1000.0);
  std::printf("exit=%d\n", WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  return 0;
}
