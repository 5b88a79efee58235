// Bytes a full-screen program sends to its terminal for each key: the program runs in a
// pseudo-terminal of the given size; after its first screen has settled, each key is typed
// and what comes back until the output pauses is counted.
//
//   bench_terminal text <out> <lines>       writes a deterministic message text of that many lines
//   bench_terminal packet <out.td> <text>   writes a one-message packet holding the text
//   bench_terminal keys <cols> <rows> <key>x<count>... -- <program> [args]
//       keys: down, pgdn; prints "<key> <bytes of each press>" per key group
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "rng.h"

namespace {

int64_t NowMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

const char* const kWords[] = {"the",   "modem",  "board",  "message", "reply",  "file",    "upload",
                              "packet", "reader", "system", "sysop",   "echo",   "area",    "night",
                              "call",  "line",   "archive", "thanks",  "hello",  "question", "answer",
                              "about", "with",   "from",   "when",    "which",  "would",   "really",
                              "maybe", "because", "another", "program", "version", "screen", "colour"};

// A message as people write them: paragraphs of lines up to 72 characters, quotes, blank lines.
int WriteText(const char* path, int lines) {
  FILE* f = std::fopen(path, "wb");
  if (!f) return 1;
  Rng r{15};
  for (int i = 0; i < lines; ++i) {
    int kind = r.Below(10);
    std::string line;
    if (kind == 0) {
      line = "";
    } else {
      int target = kind <= 2 ? 30 + r.Below(30) : 55 + r.Below(18);
      if (kind <= 2) line = "> ";
      while (static_cast<int>(line.size()) < target) {
        if (!line.empty() && line.back() != ' ') line += ' ';
        line += kWords[r.Below(static_cast<int>(std::size(kWords)))];
      }
      if (line.size() > 72) line.resize(72);
    }
    std::fprintf(f, "%s\n", line.c_str());
  }
  return std::fclose(f) == 0 ? 0 : 1;
}

int WritePacket(const char* path, const char* text_path) {
  std::ifstream in(text_path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  FILE* f = std::fopen(path, "wb");
  if (!f) return 1;
  std::fprintf(f,
               "Command: Info\nSystem: The Bench BBS\nArea: BENCH\nAccess: Member Read Write\n"
               "Lines: 0\nCommand: Message\nArea: BENCH\nNumber: 1\nFrom: Ann Smith\nTo: All\n"
               "Subject: A long message\nDate: 19950628091500\nLines: %zu\n",
               lines.size());
  for (const std::string& l : lines) std::fprintf(f, "%s\n", l.c_str());
  return std::fclose(f) == 0 ? 0 : 1;
}

// Reads what the program sends until it has been quiet for quiet_ms (after the first byte,
// which may take up to first_ms); the number of bytes.
size_t Drain(int fd, int first_ms, int quiet_ms) {
  size_t total = 0;
  int64_t deadline = NowMs() + first_ms;
  for (;;) {
    int64_t left = deadline - NowMs();
    if (left <= 0) break;
    struct pollfd pf = {fd, POLLIN, 0};
    int r = ::poll(&pf, 1, static_cast<int>(left));
    if (r <= 0) break;
    char buf[8192];
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    total += static_cast<size_t>(n);
    deadline = NowMs() + quiet_ms;
  }
  return total;
}

int Keys(int argc, char** argv) {
  int cols = std::atoi(argv[2]), rows = std::atoi(argv[3]);
  struct Group {
    std::string name, bytes;
    int count;
  };
  std::vector<Group> groups;
  int i = 4;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    std::string group = argv[i];
    size_t x = group.find('x');
    if (x == std::string::npos) return 2;
    std::string name = group.substr(0, x);
    // What an xterm sends with its keypad in application mode, as full-screen programs set it.
    std::string bytes = name == "down" ? "\x1bOB" : name == "pgdn" ? "\x1b[6~" : "";
    if (bytes.empty()) return 2;
    groups.push_back({name, bytes, std::atoi(group.c_str() + x + 1)});
  }
  if (i + 1 >= argc) return 2;
  struct winsize ws = {};
  ws.ws_col = static_cast<unsigned short>(cols);
  ws.ws_row = static_cast<unsigned short>(rows);
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) {
    std::perror("forkpty");
    return 1;
  }
  if (pid == 0) {
    ::execvp(argv[i + 1], argv + i + 1);
    std::_Exit(127);
  }
  // The first screen (and an index to build) may take a while.
  Drain(master, 10000, 500);
  for (const Group& g : groups) {
    std::printf("%s", g.name.c_str());
    for (int k = 0; k < g.count; ++k) {
      if (::write(master, g.bytes.data(), g.bytes.size()) < 0) return 1;
      std::printf(" %zu", Drain(master, 2000, 150));
    }
    std::printf("\n");
  }
  std::fflush(stdout);
  ::kill(pid, SIGTERM);
  Drain(master, 2000, 300);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(master);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "text") == 0) return WriteText(argv[2], std::atoi(argv[3]));
  if (argc >= 4 && std::strcmp(argv[1], "packet") == 0) return WritePacket(argv[2], argv[3]);
  if (argc >= 6 && std::strcmp(argv[1], "keys") == 0) return Keys(argc, argv);
  std::fprintf(stderr,
               "usage: %s text <out> <lines> | packet <out.td> <text> |"
               " keys <cols> <rows> <key>x<n>... -- <program> [args]\n",
               argv[0]);
  return 2;
}
