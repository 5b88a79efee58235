// Times the twit rules and the limit on a large packet, in the process: opening with 50 twit
// rules (on senders and subjects that no message has, so every record is compared and each
// repeat does the same work) against none; a limit by header text against `grep -c -i -F` of
// the same absent word on the packet; a limit by message text against F's miss of it. Prints
// key=value lines, each time the best of the repeats.
//
//   bench_work <packet> <repeats>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "commands/text_search.h"
#include "config/config.h"
#include "packet/indexer.h"
#include "packet/read_marks.h"
#include "packet/store.h"
#include "packet/twits.h"
#include "results.h"
#include "tui/headless_screen.h"
#include "tui/screen.h"
#include "viewer/message_screen.h"

extern char** environ;

namespace {

FILE* g_out = stdout;
constexpr char kAbsent[] = "zqxjvbnq";

double NowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

double TimeGrepMs(const std::string& td) {
  const char* argv[] = {"grep", "-c", "-i", "-F", kAbsent, td.c_str(), nullptr};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  char lc[] = "LC_ALL=C", path[] = "PATH=/usr/bin:/bin";
  char* env[] = {lc, path, nullptr};
  const double t0 = NowMs();
  pid_t pid;
  if (posix_spawnp(&pid, "grep", &fa, nullptr, const_cast<char**>(argv), env) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&fa);
  return NowMs() - t0;
}

// The open of the packet as the reader makes it: the index, the marks, the twit rules.
double TimeOpenMs(const char* packet, const std::vector<TwitRule>& rules, int* marked) {
  ResetPacketStore();
  const double t0 = NowMs();
  if (!OpenIndex(packet)) BuildIndex(packet);
  LoadPacketReadMarks(packet);
  SetTwitRules(rules);
  *marked = MarkTwitsRead();
  const double t = NowMs() - t0;
  ClosePacket(packet, false);
  FreeAreaTable();
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  g_out = ResultsStream();
  std::strcpy(g_config.userName, "Bob Tester");
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <packet> <repeats>\n", argv[0]);
    return 2;
  }
  const char* packet = argv[1];
  const int repeats = std::max(1, std::atoi(argv[2]));
  const std::string td = std::string(packet) + ".td";
  HeadlessInit(80, 25);
  EnterFullScreen();
  // The marks file is made once, before any timing.
  ResetPacketStore();
  if (!OpenIndex(packet) && !BuildIndex(packet)) {
    std::fprintf(g_out, "error=cannot index %s\n", packet);
    return 1;
  }
  ClosePacket(packet, false);
  FreeAreaTable();

  std::vector<TwitRule> rules;
  for (int i = 0; i < 50; ++i) {
    TwitRule r;
    r.field = i % 3 == 0 ? TwitField::kFrom : i % 3 == 1 ? TwitField::kSubject : TwitField::kBoth;
    r.from = "Nobody Here " + std::to_string(i);
    r.subject = "Nothing about " + std::to_string(i);
    if (i % 2) r.area = "AREA.001";
    rules.push_back(r);
  }
  double none = 1e9, fifty = 1e9;
  int marked = 0;
  for (int i = 0; i < repeats; ++i) {
    none = std::min(none, TimeOpenMs(packet, {}, &marked));
    fifty = std::min(fifty, TimeOpenMs(packet, rules, &marked));
  }

  if (!OpenIndex(packet)) return 1;
  LoadPacketReadMarks(packet);
  g_pos.current = 1;
  ShowMessage(0);
  double grep = 1e9, header = 1e9, text = 1e9, miss = 1e9;
  std::vector<uint8_t> matches;
  for (int i = 0; i < repeats; ++i) {
    grep = std::min(grep, TimeGrepMs(td));
    double t0 = NowMs();
    MatchingRecords(kAbsent, kScopeHeader, &matches);
    header = std::min(header, NowMs() - t0);
    t0 = NowMs();
    MatchingRecords(kAbsent, kScopeText, &matches);
    text = std::min(text, NowMs() - t0);
    SearchScope = kScopeText;
    t0 = NowMs();
    SearchText(kAbsent);
    miss = std::min(miss, NowMs() - t0);
  }
  std::fprintf(g_out, "records=%d\nrules=%zu\nmarked=%d\n", RecordCount(), rules.size(), marked);
  std::fprintf(g_out, "open_no_rules_ms=%.1f\nopen_50_rules_ms=%.1f\ntwit_extra_ms=%.1f\n", none,
               fifty, fifty - none);
  std::fprintf(g_out, "grep_ms=%.1f\nlimit_header_ms=%.1f\nlimit_header_ratio=%.2f\n", grep, header,
               header / grep);
  std::fprintf(g_out, "f_miss_ms=%.1f\nlimit_text_ms=%.1f\nlimit_text_ratio=%.2f\n", miss, text,
               text / miss);
  return 0;
}
