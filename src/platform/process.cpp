#include "platform/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/backend.h"

extern char** environ;

namespace {

bool SafeInCommand(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::strchr("_./:-+,=@%", c) != nullptr && c != '\0';
}

// A DOS-style command processor takes "/C"; a POSIX shell takes "-c".
const char* ProcessorSwitch(const char* comspec) {
  size_t n = std::strlen(comspec);
  if (n < 4 || comspec[n - 4] != '.') return "-c";
  char ext[4];
  for (int i = 0; i < 3; ++i) {
    unsigned char c = static_cast<unsigned char>(comspec[n - 3 + i]);
    ext[i] = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  ext[3] = '\0';
  for (const char* e : {"EXE", "COM", "CMD", "BAT"})
    if (std::strcmp(ext, e) == 0) return "/C";
  return "-c";
}

bool IsExecutableAt(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

const char* CommandProcessor(const char** source) {
  for (const char* name : {"COMSPEC", "SHELL"}) {
    const char* value = std::getenv(name);
    if (value && *value) {
      if (source) *source = name;
      return value;
    }
  }
  if (source) *source = nullptr;
  return "/bin/sh";
}

bool IsExecutableFile(const char* name) {
  if (!name || !*name) return false;
  if (std::strchr(name, '/')) return IsExecutableAt(name);
  // The same search as posix_spawnp: the PATH, or the system's default one without it.
  const char* path = std::getenv("PATH");
  std::string search = path ? path : "/bin:/usr/bin";
  size_t start = 0;
  for (;;) {
    size_t end = search.find(':', start);
    std::string dir = search.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // An empty entry is the current directory.
    if (IsExecutableAt((dir.empty() ? std::string(".") : dir) + "/" + name)) return true;
    if (end == std::string::npos) return false;
    start = end + 1;
  }
}

std::string ShellQuote(const std::string& name) {
  bool plain = true;
  for (char c : name)
    if (!SafeInCommand(static_cast<unsigned char>(c))) plain = false;
  if (plain) return name;
  std::string q = "'";
  for (char c : name) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

int RunProgram(const char* command, const char* args) {
  const char* comspec = CommandProcessor();
  std::string line;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(comspec));
  if (command && *command) {
    line = std::string(command) + " " + (args ? args : "");
    argv.push_back(const_cast<char*>(ProcessorSwitch(comspec)));
    argv.push_back(line.data());
  }
  argv.push_back(nullptr);

  // The child gets the terminal as the shell left it; the screen is drawn again afterwards.
  Backend& backend = CurrentBackend();
  bool was_active = backend.Active();
  if (was_active) backend.Stop();
  std::fflush(stdout);
  std::fflush(stderr);

  // Ctrl-C and Ctrl-\ belong to the child while it runs; the child itself starts with the
  // default actions and no blocked signals.
  struct sigaction ignore{}, old_int{}, old_quit{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &old_int);
  sigaction(SIGQUIT, &ignore, &old_quit);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults, empty;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  sigemptyset(&empty);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &empty);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  pid_t pid = 0;
  int result;
  // A bare name (COMSPEC=sh) is looked up on the PATH.
  int spawn_error = std::strchr(comspec, '/')
                        ? posix_spawn(&pid, comspec, nullptr, &attr, argv.data(), environ)
                        : posix_spawnp(&pid, comspec, nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (spawn_error != 0) {
    result = -1;
  } else {
    int status = 0;
    pid_t got;
    do {
      got = waitpid(pid, &status, 0);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
      spawn_error = errno;
      result = -1;
    } else if (WIFEXITED(status)) {
      result = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
      result = 128 + WTERMSIG(status);
    } else {
      result = -1;
      spawn_error = ECHILD;
    }
  }

  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
  if (was_active) {
    backend.Start();
    backend.Flush();
  }
  if (result == -1) errno = spawn_error;
  return result;
}
