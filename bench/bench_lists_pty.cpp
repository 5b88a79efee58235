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
using bench::Seconds;

const auto Soon = [] { return Clock::now() + std::chrono::seconds(20); };

// Sends keys and times them to the last byte of what they drew; -1 when nothing came, or
// when want (if given) was not among it.
double TimeKeys(int fd, const std::string& keys, const char* want = nullptr) {
  const auto t0 = Clock::now();
  bench::Send(fd, keys);
  auto last = t0;
  std::string seen;
  const auto limit = Soon();
  while (Clock::now() < limit) {
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 300) <= 0) break;
    char buf[4096];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    seen.append(buf, static_cast<size_t>(n));
    last = Clock::now();
  }
  if (seen.empty() || (want && seen.find(want) == std::string::npos)) {
    std::fprintf(stderr, "%zu bytes after the keys, without %s\n", seen.size(), want ? want : "any");
    return -1;
  }
  return Seconds(last - t0);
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
  // What the terminal is sent of each order's name: a letter that stays in its cell is not
  // sent again.
  const char* const kNames[] = {"Discussion", "Sender", "ubject", "Date", "Packet order"};
  double best_m = 1e9, best_s[5] = {1e9, 1e9, 1e9, 1e9, 1e9};
  int status = 0;
  auto keep = [&status](double* best, double t) {
    if (t < 0) status = 1;
    *best = std::min(*best, t);
  };
  for (int i = 0; i < repeats && status == 0; ++i) {
    keep(&best_m, TimeKeys(r.fd, "M", " Go to message "));
    for (int k = 0; k < 5; ++k) keep(&best_s[k], TimeKeys(r.fd, "S", kNames[k]));
    TimeKeys(r.fd, "\x1b");
  }
  r.Stop();
  if (status != 0) return status;

  const std::string long_dir = dir + "/long";
  std::string mk = "mkdir -p '" + long_dir + "'";
  if (std::system(mk.c_str()) != 0 || !WriteLongLinePacket(long_dir + "/ROWS.td")) return 2;
  Reader l;
  if (!l.Start(program, long_dir, "ROWS")) {
    l.Stop();
    return 1;
  }
  double best_long = 1e9, best_short = 1e9;
  for (int i = 0; i < repeats * 4 && status == 0; ++i) {
    keep(&best_short, TimeKeys(l.fd, "\x1b[C"));  // Right: the short lines
    keep(&best_long, TimeKeys(l.fd, "\x1b[D"));   // Left: the long ones
  }
  l.Stop();
  if (status != 0) return status;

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
