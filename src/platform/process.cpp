#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/current_backend.h"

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

// The command processor's arguments for "command args"; an empty command runs it alone.
std::vector<char*> ProcessorArgv(const char* comspec, const char* command, const char* args,
                                 std::string* line) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(comspec));
  if (command && *command) {
    *line = std::string(command) + " " + (args ? args : "");
    argv.push_back(const_cast<char*>(ProcessorSwitch(comspec)));
    argv.push_back(line->data());
  }
  argv.push_back(nullptr);
  return argv;
}

// Starts the processor; the child begins with the default actions of the signals that the
// reader ignores or handles itself, and no blocked signals. 0 or an errno value.
int SpawnProcessor(const char* comspec, const std::vector<char*>& argv,
                   const posix_spawn_file_actions_t* actions, pid_t* pid) {
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults, empty;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  sigaddset(&defaults, SIGPIPE);
  sigemptyset(&empty);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &empty);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  // A bare name (COMSPEC=sh) is looked up on the PATH.
  int error = std::strchr(comspec, '/')
                  ? posix_spawn(pid, comspec, actions, &attr, argv.data(), environ)
                  : posix_spawnp(pid, comspec, actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  return error;
}

// Waits for the child: its exit status, 128 + the signal that ended it, or -1 with errno.
int WaitChild(pid_t pid) {
  int status = 0;
  pid_t got;
  do {
    got = waitpid(pid, &status, 0);
  } while (got < 0 && errno == EINTR);
  if (got < 0) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  errno = ECHILD;
  return -1;
}

// Starts the program with the terminal handed over and waits for it (RunProgram and its kin).
int RunHandedOver(const char* program, const std::vector<char*>& argv,
                  const posix_spawn_file_actions_t* actions);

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
  std::vector<char*> argv = ProcessorArgv(comspec, command, args, &line);
  return RunHandedOver(comspec, argv, nullptr);
}

int RunArgv(const std::vector<std::string>& args) {
  if (args.empty() || args[0].empty()) {
    errno = ENOENT;
    return -1;
  }
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return RunHandedOver(args[0].c_str(), argv, nullptr);
}

const char* UserShell() {
  const char* shell = std::getenv("SHELL");
  return shell && *shell ? shell : "/bin/sh";
}

int RunShellWithInput(const char* command, const std::string& input) {
  FILE* in = std::tmpfile();
  if (!in) return -1;
  const bool written = input.empty() || std::fwrite(input.data(), 1, input.size(), in) == input.size();
  if (!written || std::fflush(in) != 0 || ::lseek(::fileno(in), 0, SEEK_SET) != 0) {
    const int e = errno;
    std::fclose(in);
    errno = e;
    return -1;
  }
  ::fcntl(::fileno(in), F_SETFD, FD_CLOEXEC);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ::fileno(in), 0);
  const char* shell = UserShell();
  std::string line = command ? command : "";
  std::vector<char*> argv = {const_cast<char*>(shell), const_cast<char*>("-c"), line.data(), nullptr};
  const int result = RunHandedOver(shell, argv, &actions);
  const int e = errno;
  posix_spawn_file_actions_destroy(&actions);
  std::fclose(in);
  errno = e;
  return result;
}

void PlainTerminalKeys(bool on) {
  static struct termios saved;
  static bool have_saved = false;
  if (!on) {
    if (have_saved) ::tcsetattr(0, TCSANOW, &saved);
    have_saved = false;
    return;
  }
  if (have_saved || !::isatty(0) || ::tcgetattr(0, &saved) != 0) return;
  have_saved = true;
  struct termios keys = saved;
  keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
  keys.c_cc[VMIN] = 1;
  keys.c_cc[VTIME] = 0;
  ::tcsetattr(0, TCSANOW, &keys);
}

namespace {

int RunHandedOver(const char* program, const std::vector<char*>& argv,
                  const posix_spawn_file_actions_t* actions) {
  // The child gets the terminal as the shell left it; the screen is drawn again afterwards.
  Backend& backend = CurrentBackend();
  bool was_active = backend.Active();
  if (was_active) backend.Stop();
  std::fflush(stdout);
  std::fflush(stderr);

  // Ctrl-C and Ctrl-\ belong to the child while it runs.
  struct sigaction ignore{}, old_int{}, old_quit{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &old_int);
  sigaction(SIGQUIT, &ignore, &old_quit);

  pid_t pid = 0;
  int result;
  int spawn_error = SpawnProcessor(program, argv, actions, &pid);
  if (spawn_error != 0) {
    result = -1;
  } else {
    result = WaitChild(pid);
    if (result == -1) spawn_error = errno;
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

}  // namespace

bool OpenProgramPipe(const char* command, ProgramPipe* out) {
  *out = ProgramPipe();
  const char* comspec = CommandProcessor();
  // What the program says goes to a file of its own: the screen belongs to the reader.
  FILE* said = std::tmpfile();
  if (!said) return false;
  int fds[2];
  if (::pipe(fds) != 0) {
    int e = errno;
    std::fclose(said);
    errno = e;
    return false;
  }
  // Only the copies made for the child's 0, 1 and 2 reach it.
  for (int fd : {fds[0], fds[1], ::fileno(said)}) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  posix_spawn_file_actions_adddup2(&actions, ::fileno(said), 1);
  posix_spawn_file_actions_adddup2(&actions, ::fileno(said), 2);
  std::string line;
  std::vector<char*> argv = ProcessorArgv(comspec, command, "", &line);
  pid_t pid = 0;
  int error = SpawnProcessor(comspec, argv, &actions, &pid);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[0]);
  if (error != 0) {
    ::close(fds[1]);
    std::fclose(said);
    errno = error;
    return false;
  }
  // A program that stops reading early must give a write error here, not end the reader.
  struct sigaction ignore{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &out->oldPipeAction);
  out->fd = fds[1];
  out->pid = pid;
  out->said = said;
  return true;
}

int CloseProgramPipe(ProgramPipe* p, std::string* said) {
  if (said) said->clear();
  if (p->pid <= 0) {
    errno = EINVAL;
    return -1;
  }
  ::close(p->fd);
  int result = WaitChild(p->pid);
  int error = errno;
  sigaction(SIGPIPE, &p->oldPipeAction, nullptr);
  if (said && p->said) {
    char buf[512];
    ssize_t n = ::pread(::fileno(p->said), buf, sizeof buf, 0);
    if (n > 0) said->assign(buf, static_cast<size_t>(n));
  }
  if (p->said) std::fclose(p->said);
  *p = ProgramPipe();
  errno = error;
  return result;
}
