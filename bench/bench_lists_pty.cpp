// M, S in M and long lines as a user feels them: the real program in a pseudo-terminal, each
// key timed from its sending to the last byte of the screen it draws (the output then quiet for
// 300 ms). M on the packet to its drawn list; S in that list for each order it goes through;
// and, on a packet of its own, a message of 100 lines of three rows each against one of 300
// short lines, each shown by Right or Left from the other. Each figure is the best of
// <repeats>. Prints key=value lines.
//
//   bench_lists_pty <nobrak2> <directory> <packet> <repeats>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>

#include "pty.h"

namespace {

using bench::Clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

const auto Soon = [] { return Clock::now() + std::chrono::seconds(20); };

// Sends keys and times them to the last byte of what they drew.
double TimeKeys(int fd, const std::string& keys) {
  const auto t0 = Clock::now();
  bench::Send(fd, keys);
  return Seconds(bench::LastByteBeforeQuiet(fd, 300, t0, Soon()) - t0);
}

struct Reader {
  int fd = -1;
  pid_t pid = -1;
  bool Start(const std::string& program, const std::string& dir, const std::string& packet) {
    if (!bench::WriteConfig(dir, 0)) return false;
    pid = bench::StartInPty(program, {packet}, dir, &fd);
    if (pid < 0) return false;
    std::string screen;
    if (!bench::Drain(fd, &screen, "Subject:", Clock::now() + std::chrono::seconds(120))) {
      std::fprintf(stderr, "the reader did not show its first message in %s\n", dir.c_str());
      return false;
    }
    bench::DrainUntilQuiet(fd, 500, Soon());
    return true;
  }
  void Stop() {
    if (pid > 0) kill(-pid, SIGTERM);
    bench::DrainUntilQuiet(fd, 200, Clock::now() + std::chrono::seconds(2));
    if (pid > 0) waitpid(pid, nullptr, 0);
    if (fd >= 0) close(fd);
  }
};

// A packet of two messages with the same number of rows: 100 lines of words three rows wide,
// then 300 lines of one row each.
bool WriteLongLinePacket(const std::string& path) {
  std::string words, row;
  for (int i = 0; words.size() < 236; ++i) words += "word" + std::to_string(1000 + i) + " ";
  for (int i = 0; row.size() < 76; ++i) row += "word" + std::to_string(1000 + i) + " ";
  std::string td = "Command: Info\nSystem: Bench BBS\nLines: 0\n";
  auto message = [&td](int number, const std::string& line, int lines) {
    td += "Command: Message\nArea: BENCH\nNumber: " + std::to_string(number) +
          "\nFrom: Bench\nTo: All\nSubject: Rows\nDate: 19950705140300\nLines: " +
          std::to_string(lines) + "\n";
    for (int i = 0; i < lines; ++i) td += line + "\n";
  };
  message(1, words, 100);
  message(2, row, 300);
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << td;
  return static_cast<bool>(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s <nobrak2> <dir> <packet> <repeats>\n", argv[0]);
    return 2;
  }
  const std::string program = argv[1], dir = argv[2], packet = argv[3];
  const int repeats = std::max(1, std::atoi(argv[4]));
  signal(SIGPIPE, SIG_IGN);

  Reader r;
  if (!r.Start(program, dir, packet)) {
    r.Stop();
    return 1;
  }
  const char* const kOrders[] = {"discussion", "sender", "subject", "date", "packet"};
  double best_m = 1e9, best_s[5] = {1e9, 1e9, 1e9, 1e9, 1e9};
  for (int i = 0; i < repeats; ++i) {
    best_m = std::min(best_m, TimeKeys(r.fd, "M"));
    for (double& best : best_s) best = std::min(best, TimeKeys(r.fd, "S"));
    TimeKeys(r.fd, "\x1b");
  }
  r.Stop();

  const std::string long_dir = dir + "/long";
  std::string mk = "mkdir -p '" + long_dir + "'";
  if (std::system(mk.c_str()) != 0 || !WriteLongLinePacket(long_dir + "/ROWS.td")) return 2;
  Reader l;
  if (!l.Start(program, long_dir, "ROWS")) {
    l.Stop();
    return 1;
  }
  double best_long = 1e9, best_short = 1e9;
  for (int i = 0; i < repeats * 4; ++i) {
    best_short = std::min(best_short, TimeKeys(l.fd, "\x1b[C"));  // Right: the short lines
    best_long = std::min(best_long, TimeKeys(l.fd, "\x1b[D"));    // Left: the long ones
  }
  l.Stop();

  double worst_s = 0;
  for (int k = 0; k < 5; ++k) {
    std::printf("s_%s_s=%.4f\n", kOrders[k], best_s[k]);
    worst_s = std::max(worst_s, best_s[k]);
  }
  std::printf("m_s=%.4f\n", best_m);
  std::printf("s_worst_s=%.4f\n", worst_s);
  std::printf("long_s=%.4f\n", best_long);
  std::printf("short_s=%.4f\n", best_short);
  std::printf("long_ratio=%.2f\n", best_short > 0 ? best_long / best_short : 99.0);
  return 0;
}
