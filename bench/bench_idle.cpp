// The real program idle in its reader, in a pseudo-terminal: how often it wakes up and how much
// processor time it uses while nobody types, with the clock on and a screen-saver delay set.
// Prints key=value lines.
//
//   bench_idle <nobrak2> <directory with the packet> <packet> <seconds> <saver minutes>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "config/config.h"

namespace {

using Clock = std::chrono::steady_clock;

// Nobrak2.cfg with the defaults, a user name and the saver delay, so no first-run dialog comes.
bool WriteConfig(const std::string& dir, int saver_minutes) {
  Config c;
  SetDefaultConfig(&c);
  std::strcpy(c.userName, "Bench User");
  c.screenSaverMinutes = static_cast<uint8_t>(saver_minutes);
  uint8_t record[kConfigSize];
  EncodeConfig(c, record);
  std::ofstream f(dir + "/Nobrak2.cfg", std::ios::binary | std::ios::trunc);
  f.put(static_cast<char>(kConfigVersion));
  f.write(reinterpret_cast<const char*>(record), kConfigSize);
  return static_cast<bool>(f);
}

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

// Reads what the program writes (a full pty would stop it) until the text shows or time runs out.
bool Drain(int fd, std::string* seen, const char* want, Clock::time_point until) {
  for (;;) {
    if (want && seen->find(want) != std::string::npos) return true;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) return want == nullptr;
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return false;  // the program ended
    if (want) seen->append(buf, static_cast<size_t>(n));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s <nobrak2> <dir> <packet> <seconds> <saver minutes>\n", argv[0]);
    return 2;
  }
  const std::string program = argv[1], dir = argv[2], packet = argv[3];
  const int seconds = std::atoi(argv[4]);
  if (!WriteConfig(dir, std::atoi(argv[5]))) {
    std::fprintf(stderr, "cannot write %s/Nobrak2.cfg\n", dir.c_str());
    return 2;
  }

  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    std::perror("pseudo-terminal");
    return 2;
  }
  const std::string slave_name = ptsname(master);
  struct winsize ws = {25, 80, 0, 0};
  ioctl(master, TIOCSWINSZ, &ws);

  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    int slave = open(slave_name.c_str(), O_RDWR);
    if (slave < 0) _exit(127);
    ioctl(slave, TIOCSCTTY, 0);
    for (int fd = 0; fd < 3; ++fd) dup2(slave, fd);
    if (slave > 2) close(slave);
    close(master);
    if (chdir(dir.c_str()) != 0) _exit(127);
    const char* path = std::getenv("PATH");
    std::vector<std::string> env = {"TERM=xterm-256color", "LANG=C.UTF-8", "COMSPEC=/bin/sh",
                                    "HOME=" + dir, std::string("PATH=") + (path ? path : "/usr/bin:/bin")};
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    char* args[] = {const_cast<char*>(program.c_str()), const_cast<char*>(packet.c_str()), nullptr};
    execve(program.c_str(), args, envp.data());
    _exit(127);
  }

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
