// Faults for the tests of what a stop leaves behind: a kill (SIGKILL) of a program at the nth
// call of one system call, injected by strace before the call is made, and (disk_full.h) a
// full disk. Every point where the program changes its files is reached by walking the
// calls that change them, n = 1, 2, ... until a run ends without meeting the kill. strace
// also makes calls fail with an error (an unlink of a file that cannot be deleted, a rename
// that cannot put a file back) for the tests of what the program says and keeps then.
#pragma once

#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "disk_full.h"

namespace faults {

// The system calls by which a program writes, renames, links or removes its files.
inline const std::vector<std::string>& FileChangingCalls() {
  static const std::vector<std::string> calls = {
      "write", "fsync", "rename", "renameat", "renameat2", "link", "linkat", "unlink", "unlinkat"};
  return calls;
}

inline bool StraceAvailable() { return std::system("strace -V >/dev/null 2>&1") == 0; }

// How a run under RunKilledAt ended.
struct Ending {
  bool killed;    // the kill came: the program stopped before that call
  int exitCode;   // otherwise its exit code
};

// Runs the program in the directory with a kill at the nth call of syscall (its children are
// not traced). Leak checking is off in it: it cannot run under a tracer.
inline Ending RunKilledAt(const std::string& dir, const std::string& program,
                          const std::string& syscall, int nth) {
  const std::string line = "cd '" + dir + "' && ASAN_OPTIONS=detect_leaks=0 strace -o /dev/null -e trace=" +
                           syscall + " -e inject=" + syscall + ":signal=SIGKILL:when=" +
                           std::to_string(nth) + " '" + program + "' >/dev/null 2>&1";
  const int status = std::system(line.c_str());
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // strace ends with the status of its program: 128 + 9 for the kill.
  return {code == 128 + SIGKILL, code};
}

// Runs the program in the directory with every call of syscall on path failing with the error
// (EPERM, EIO, ...), the program's other calls as they are; its exit code.
inline int RunFailingOn(const std::string& dir, const std::string& program,
                        const std::string& syscall, const std::string& path,
                        const std::string& error) {
  const std::string line = "cd '" + dir + "' && ASAN_OPTIONS=detect_leaks=0 strace -o /dev/null -P '" +
                           path + "' -e trace=" + syscall + " -e inject=" + syscall + ":error=" +
                           error + " '" + program + "' >/dev/null 2>&1";
  const int status = std::system(line.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs the program in the directory with strace's injection of syscall ("error=EIO:
// when=5+": the fifth call and every later one fail); its exit code, and in *output what it
// wrote to stdout and stderr.
inline int RunInjected(const std::string& dir, const std::string& program,
                       const std::string& syscall, const std::string& inject, std::string* output) {
  const std::string line = "cd '" + dir + "' && ASAN_OPTIONS=detect_leaks=0 strace -o /dev/null -e trace=" +
                           syscall + " -e inject=" + syscall + ":" + inject + " '" + program +
                           "' 2>&1";
  output->clear();
  FILE* p = ::popen(line.c_str(), "r");
  if (!p) return -1;
  char block[4096];
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, p)) > 0) output->append(block, got);
  const int status = ::pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs the program in the directory without faults; its exit code.
inline int RunPlain(const std::string& dir, const std::string& program) {
  const std::string line = "cd '" + dir + "' && '" + program + "' >/dev/null 2>&1";
  const int status = std::system(line.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A kill -9 of a running program (the reader while its editor runs, say): it has no chance
// to save or tidy anything.
inline bool KillHard(int pid) { return pid > 0 && ::kill(pid, SIGKILL) == 0; }

}  // namespace faults
