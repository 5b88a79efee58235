// The real program in a pseudo-terminal, for the benchmarks that time or count it as a user
// runs it: a configuration without the first-run dialog, the start in an 80 x 25 pty, and
// reading what it writes.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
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
#include <string>
#include <vector>

#include "config/config.h"

namespace bench {

using Clock = std::chrono::steady_clock;

// Nobrak2.cfg with the defaults, a user name and the saver delay, so no first-run dialog comes.
inline bool WriteConfig(const std::string& dir, int saver_minutes) {
  Config c;
  SetDefaultConfig(&c);
  c.userName = "Bench User";
  c.screenSaverMinutes = static_cast<uint8_t>(saver_minutes);
  uint8_t record[kConfigSize];
  EncodeConfig(c, record);
  std::ofstream f(dir + "/Nobrak2.cfg", std::ios::binary | std::ios::trunc);
  f.put(static_cast<char>(kConfigVersion));
  f.write(reinterpret_cast<const char*>(record), kConfigSize);
  return static_cast<bool>(f);
}

// Starts program with args in dir on a new 80 x 25 pseudo-terminal as its controlling
// terminal; the master side in *master, the child's pid (or -1).
inline pid_t StartInPty(const std::string& program, const std::vector<std::string>& args,
                        const std::string& dir, int* master) {
  *master = posix_openpt(O_RDWR | O_NOCTTY);
  if (*master < 0 || grantpt(*master) != 0 || unlockpt(*master) != 0) {
    std::perror("pseudo-terminal");
    return -1;
  }
  const std::string slave_name = ptsname(*master);
  struct winsize ws = {25, 80, 0, 0};
  ioctl(*master, TIOCSWINSZ, &ws);
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    int slave = open(slave_name.c_str(), O_RDWR);
    if (slave < 0) _exit(127);
    ioctl(slave, TIOCSCTTY, 0);
    for (int fd = 0; fd < 3; ++fd) dup2(slave, fd);
    if (slave > 2) close(slave);
    close(*master);
    if (chdir(dir.c_str()) != 0) _exit(127);
    const char* path = std::getenv("PATH");
    std::vector<std::string> env = {"TERM=xterm-256color", "LANG=C.UTF-8", "COMSPEC=/bin/sh",
                                    "HOME=" + dir, std::string("PATH=") + (path ? path : "/usr/bin:/bin")};
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(program.c_str(), argv.data());
    _exit(127);
  }
  return pid;
}

// Reads what the program writes (a full pty would stop it) until the text shows or time runs
// out; with want null, until time runs out. False when the text did not come.
inline bool Drain(int fd, std::string* seen, const char* want, Clock::time_point until) {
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

// Reads until the output has been quiet for quiet_ms (or until the limit passes).
inline void DrainUntilQuiet(int fd, int quiet_ms, Clock::time_point limit) {
  while (Clock::now() < limit) {
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, quiet_ms) <= 0) return;
    char buf[4096];
    if (read(fd, buf, sizeof buf) <= 0) return;
  }
}

// Reads until the output has been quiet for quiet_ms (or until the limit passes); the time
// of the last byte read, or start when none came.
inline Clock::time_point LastByteBeforeQuiet(int fd, int quiet_ms, Clock::time_point start,
                                             Clock::time_point limit) {
  Clock::time_point last = start;
  while (Clock::now() < limit) {
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, quiet_ms) <= 0) break;
    char buf[4096];
    if (read(fd, buf, sizeof buf) <= 0) break;
    last = Clock::now();
  }
  return last;
}

inline void Send(int fd, const std::string& keys) {
  size_t done = 0;
  while (done < keys.size()) {
    ssize_t n = write(fd, keys.data() + done, keys.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

inline double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Runs an anchor command (argv[0] from the PATH) in the C locale with its output thrown away;
// the wall time, or -1 when it did not start or exited with more than max_status.
inline double TimeQuiet(std::vector<const char*> argv, int max_status = 0) {
  argv.push_back(nullptr);
  const char* envp[] = {"LC_ALL=C", "PATH=/usr/bin:/bin", nullptr};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  const auto t0 = Clock::now();
  pid_t pid;
  int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, const_cast<char**>(argv.data()),
                        const_cast<char**>(envp));
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  const double t = Seconds(Clock::now() - t0);
  return WIFEXITED(status) && WEXITSTATUS(status) <= max_status ? t : -1;
}

// grep -c -i -F word file: exit 1 (no line matched) is its usual answer here.
inline double TimeGrep(const std::string& word, const std::string& file) {
  return TimeQuiet({"grep", "-c", "-i", "-F", word.c_str(), file.c_str()}, 1);
}

inline double TimeWc(const std::string& file) { return TimeQuiet({"wc", "-l", file.c_str()}); }

// Ends what was started in the pseudo-terminal with sig, sent to pid alone or to the whole
// group it leads; reads what it still writes until quiet_ms pass without output, then waits
// for it and closes the terminal.
inline void EndInPty(pid_t pid, int master, int sig, bool group, int quiet_ms) {
  kill(group ? -pid : pid, sig);
  DrainUntilQuiet(master, quiet_ms, Clock::now() + std::chrono::seconds(5));
  waitpid(pid, nullptr, 0);
  close(master);
}

// The program started in a pseudo-terminal on packet, timed to its first message on the
// terminal, then ended in order (the state is saved before the next open); -1, with the last
// of what the terminal was sent, when the message did not come.
inline double TimeOpen(const std::string& program, const std::string& dir,
                       const std::string& packet) {
  int master = -1;
  const auto t0 = Clock::now();
  pid_t pid = StartInPty(program, {packet}, dir, &master);
  if (pid < 0) return -1;
  std::string seen;
  const bool ok = Drain(master, &seen, "Subject:", Clock::now() + std::chrono::seconds(120));
  const double t = Seconds(Clock::now() - t0);
  EndInPty(pid, master, SIGTERM, false, 200);
  if (ok) return t;
  std::fprintf(stderr, "the first message did not show; the terminal was sent %zu bytes:\n%s\n",
               seen.size(), seen.substr(seen.size() > 2000 ? seen.size() - 2000 : 0).c_str());
  return -1;
}

}  // namespace bench


