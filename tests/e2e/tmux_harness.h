// Drives a real program in a private tmux server: start it in a scratch directory with a
// given environment and terminal size, type keys, wait for text, read the screen (with
// colours) and the exit code. The server is killed on every path.
#pragma once

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace e2e {

// Output of a shell command (stdout only) and its exit status.
inline std::pair<int, std::string> Run(const std::string& cmd) {
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return {-1, out};
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int st = ::pclose(p);
  return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, out};
}

// Single-quotes a word for /bin/sh.
inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

// A fresh directory under /tmp, removed by the caller with RemoveTree when wanted.
inline std::string MakeScratchDir(const std::string& tag = "nobrak-e2e") {
  std::string tmpl = "/tmp/" + tag + "-XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  char* d = ::mkdtemp(buf.data());
  return d ? std::string(d) : std::string();
}

inline void RemoveTree(const std::string& dir) {
  if (dir.size() > 5 && dir.rfind("/tmp/", 0) == 0) Run("rm -rf " + Quote(dir));
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << bytes;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

inline bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// Path of the program under test, or of a test tool built beside it.
inline std::string ProgramPath(const std::string& name = "nobrak2") {
  if (name == "nobrak2") {
    if (const char* env = std::getenv("NOBRAK2_BIN")) return env;
  }
#ifdef NOBRAK_BINARY_DIR
  return std::string(NOBRAK_BINARY_DIR) + "/" + name;
#else
  return name;
#endif
}

// True while the process runs; a zombie has ended (Linux /proc; elsewhere always false).
inline bool ProcessRunning(int pid) {
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const size_t paren = stat.rfind(')');
  return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] != 'Z';
}

inline bool TmuxAvailable() { return Run("command -v tmux >/dev/null 2>&1").first == 0; }

struct Options {
  std::string dir;                                         // working directory
  std::vector<std::pair<std::string, std::string>> env;    // added to a minimal environment
  bool comspec = true;                                     // COMSPEC=/bin/sh unless false
  int cols = 80;
  int rows = 25;
  std::string program;                                     // default: nobrak2
  std::vector<std::string> args;
  std::string term = "tmux-256color";                      // TERM for the program
  bool utf8_locale = true;                                 // LANG and LC_ALL C.UTF-8, else unset
};

class TmuxSession {
 public:
  TmuxSession() {
    static std::atomic<int> serial{0};
    socket_ = "nobrak-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
  }
  ~TmuxSession() { Kill(); }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Starts the program; false when tmux could not start it.
  bool Start(const Options& o) {
    // Kept out of the test's directory, whose contents the tests look at.
    conf_ = "/tmp/" + socket_ + ".conf";
    status_ = "/tmp/" + socket_ + ".status";
    ::unlink(status_.c_str());
    WriteFile(conf_,
              "set -g status off\n"
              "set -s escape-time 0\n"
              "set -s extended-keys always\n"
              "set -g remain-on-exit on\n"
              "set -g default-terminal tmux-256color\n"
              "set -g history-limit 200\n");
    std::string cmd = "exec env -i PATH=" + Quote(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin") +
                      " HOME=" + Quote(o.dir.empty() ? "/tmp" : o.dir) +
                      " TERM=" + Quote(o.term) + (o.utf8_locale ? " LANG=C.UTF-8 LC_ALL=C.UTF-8" : "");
    if (o.comspec) cmd += " COMSPEC=/bin/sh";
    // Appended piece by piece: gcc 12 warns falsely on " " + std::string&& in release builds.
    for (const auto& [k, v] : o.env) (cmd += ' ') += k + "=" + Quote(v);
    // A small shell records the exit status: tmux loses it now and then when a program ends
    // at once (the pane reads as dead with an empty status). It outlives a Ctrl-C meant for
    // the program (a trap, not an ignore, so the program still gets the signal's default).
    (cmd += " /bin/sh -c ") += Quote("trap : INT QUIT; \"$0\" \"$@\"; echo $? > " + status_);
    (cmd += ' ') += Quote(o.program.empty() ? ProgramPath() : o.program);
    for (const auto& a : o.args) (cmd += ' ') += Quote(a);
    std::string tmux = "tmux -L " + socket_ + " -f " + Quote(conf_) + " new-session -d -x " +
                       std::to_string(o.cols) + " -y " + std::to_string(o.rows) +
                       (o.dir.empty() ? "" : " -c " + Quote(o.dir)) + " " + Quote(cmd);
    started_ = Run(tmux + " 2>&1").first == 0;
    return started_;
  }

  // One key per call, by tmux key name ("Up", "C-Left", "M-q", "F1", "BSpace", "Enter", "Escape", "a").
  void SendKey(const std::string& key) { Tmux("send-keys -t 0 " + Quote(key)); }

  // Types text literally, one character per send-keys call.
  void SendText(const std::string& utf8) {
    for (size_t i = 0; i < utf8.size();) {
      size_t len = 1;
      unsigned char c = static_cast<unsigned char>(utf8[i]);
      if (c >= 0xF0) len = 4;
      else if (c >= 0xE0) len = 3;
      else if (c >= 0xC0) len = 2;
      // tmux reads a lone ";" as the end of a command.
      std::string ch = utf8.substr(i, len);
      Tmux("send-keys -t 0 -l " + (ch == ";" ? std::string("'\\;'") : Quote(ch)));
      i += len;
    }
  }

  // The screen as text, one line per row; with colours as SGR sequences. Trailing blanks kept.
  // Once the program has ended, the lines tmux scrolled away to print its notice come too.
  std::string Capture(bool colors = false) {
    std::string range = Dead() ? " -S -" : "";
    return Tmux(std::string("capture-pane -p -N") + (colors ? " -e" : "") + range + " -t 0").second;
  }

  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    std::stringstream ss(Capture());
    std::string line;
    while (std::getline(ss, line)) lines.push_back(line);
    return lines;
  }

  // Row y (1-based) of the plain screen, or "" when there is none.
  std::string Row(int y) {
    auto lines = Lines();
    return y >= 1 && y <= static_cast<int>(lines.size()) ? lines[y - 1] : std::string();
  }

  // Waits until the screen holds the text; false after the timeout.
  bool WaitFor(const std::string& text, int timeout_ms = 8000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    do {
      if (Capture().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    } while (std::chrono::steady_clock::now() < end);
    return false;
  }

  // Waits until the screen no longer holds the text.
  bool WaitGone(const std::string& text, int timeout_ms = 8000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    do {
      if (Capture().find(text) == std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    } while (std::chrono::steady_clock::now() < end);
    return false;
  }

  // Waits for the program to end; its exit status, or -1 after the timeout.
  int WaitExit(int timeout_ms = 8000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    do {
      std::string st = ReadFile(status_);
      if (!st.empty() && st.back() == '\n') return std::atoi(st.c_str());
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    } while (std::chrono::steady_clock::now() < end);
    return -1;
  }

  bool Dead() {
    auto [rc, out] = Tmux("display-message -p -t 0 '#{pane_dead}'");
    return rc == 0 && out.rfind("1", 0) == 0;
  }

  // The program's process id.
  int Pid() {
    std::string shell = Tmux("display-message -p -t 0 '#{pane_pid}'").second;
    return std::atoi(Run("pgrep -P " + std::to_string(std::atoi(shell.c_str()))).second.c_str());
  }

  void Resize(int cols, int rows) {
    Tmux("resize-window -t 0 -x " + std::to_string(cols) + " -y " + std::to_string(rows));
  }

  // Any tmux command on this session's server.
  std::pair<int, std::string> Tmux(const std::string& args) {
    return Run("tmux -L " + socket_ + " " + args + " 2>/dev/null");
  }

  void Kill() {
    if (started_) {
      // The hangup makes the program save its reading state: wait until it has ended, so
      // that it writes nothing into the scratch directory after the test has removed it.
      const int pid = Dead() ? 0 : Pid();
      Run("tmux -L " + socket_ + " kill-server >/dev/null 2>&1");
      for (int i = 0; pid > 0 && i < 250 && ProcessRunning(pid); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      // The leak check of a sanitizer build, run as the program ends, stops it under a tracer;
      // the hangup's SIGCONT can cancel that stop, and then both wait for each other for good,
      // the program spinning. Such a program is killed (its tracer dies with it).
      if (pid > 0 && ProcessRunning(pid)) ::kill(pid, SIGKILL);
    }
    started_ = false;
    if (!conf_.empty()) ::unlink(conf_.c_str());
    if (!status_.empty()) ::unlink(status_.c_str());
  }

 private:
  std::string socket_;
  std::string conf_;
  std::string status_;
  bool started_ = false;
};

// The screen without the clock's cells (row 1, columns 3-9), which may tick in between.
inline std::string WithoutClock(TmuxSession& s) {
  std::string all;
  auto lines = s.Lines();
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string row = lines[i];
    if (i == 0 && row.size() >= 9) row.replace(2, 7, 7, '?');
    all += row + "\n";
  }
  return all;
}

}  // namespace e2e
