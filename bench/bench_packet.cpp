// Times the packet store against commands that make the same pass over the same file:
// BuildIndex against `wc -l`, loading every record's text and a full text search (headers and
// texts, from record 1 round to it) against `grep -c -i -F` of an absent word, building the
// reply packet from <messages> text files of <lines> lines against `cat` of the same files into
// one file, and converting a QWK packet of <messages> messages in <conferences> conferences
// (CONTROL.DAT and MESSAGES.DAT read, <packet>.td written, as at unpacking) against BuildIndex
// of the packet text it gives. Prints key=value lines; peak memory comes from getrusage.
//
//   bench_packet empty
//   bench_packet build <packet> <repeats>
//   bench_packet load <packet> <repeats>
//   bench_packet search <packet> <repeats>
//   bench_packet reply <messages> <lines> <repeats>
//   bench_packet qwk <messages> <conferences> <repeats>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "results.h"
#include "stats.h"
#include "commands/text_search.h"
#include "config/config.h"
#include "packet/archivers.h"
#include "packet/indexer.h"
#include "packet/message_text.h"
#include "packet/operations.h"
#include "packet/qwk.h"
#include "packet/reply_packet.h"
#include "packet/store.h"
#include "platform/files.h"
#include "tui/headless_screen.h"
#include "tui/screen.h"
#include "viewer/message_screen.h"
#include "viewer/session.h"

extern char** environ;

// The one session of this program.
ReaderSession g_session;

namespace {

FILE* g_out = stdout;

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

long PeakKib() {
  struct rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss;
}

// Runs the command with its output into out (thrown away by default); the wall time it took,
// or -1.
double TimeCommand(const std::vector<std::string>& args, const char* out = "/dev/null") {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The C locale for both sides: the store compares bytes, so should grep.
  std::vector<std::string> env_store = {"LC_ALL=C", "PATH=/usr/bin:/bin"};
  std::vector<char*> env;
  for (std::string& e : env_store) env.push_back(e.data());
  env.push_back(nullptr);
  double t0 = Now();
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), env.data()) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  double t = Now() - t0;
  posix_spawn_file_actions_destroy(&fa);
  return WIFEXITED(status) && WEXITSTATUS(status) <= 1 ? t : -1;
}

// A first open's build: the index files of the run before are removed first (untimed), as
// replacing them makes the file system write the new ones out at once.
double TimeBuild(const char* packet) {
  ResetPacketStore(g_session.store);
  for (const char* ext : {".idx", ".are", ".dat"}) std::remove((std::string(packet) + ext).c_str());
  double t0 = Now();
  bool ok = BuildIndex(g_session.store, g_session.config, packet);
  double t = Now() - t0;
  if (!ok) {
    std::fprintf(g_out, "error=cannot index %s\n", packet);
    std::exit(1);
  }
  return t;
}

double TimeLoadAll(long* lines) {
  int count = RecordCount(g_session.store);
  long total = 0;
  double t0 = Now();
  for (int n = 1; n <= count; ++n) {
    LoadMessageText(g_session.store, n);
    total += g_session.store.text.Count();
  }
  FreeMessageText(g_session.store);
  double t = Now() - t0;
  *lines = total;
  return t;
}

// The pending work of packet R: a Post operation and a text file of lines lines for each of
// messages messages; the same seeded text every time.
std::vector<std::string> WriteReplyInputs(int messages, int lines) {
  mkdir(kMessageDir, 0755);
  std::remove(OperationsFilePath("R").c_str());
  // The last run's reply packet counts as sent: one still there would go out again.
  std::remove(ReplyPacketPath("R").c_str());
  static const char* const kWords[] = {"the", "reader", "packet", "message", "reply", "area",
                                       "offline", "system", "quoted", "netmail", "origin", "a"};
  uint32_t seed = 12345;
  std::vector<std::string> paths;
  for (int n = 1; n <= messages; ++n) {
    std::string text;
    for (int l = 0; l < lines; ++l) {
      std::string line = (l % 7 == 0) ? "> " : "";
      do {
        seed = seed * 1103515245u + 12345u;
        line += kWords[(seed >> 16) % 12];
        line += ' ';
      } while (line.size() < 40 + (seed >> 8) % 36);
      text += line + "\r\n";
    }
    paths.push_back(MessageTextPath("R", n));
    FILE* f = std::fopen(paths.back().c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    Operation op{};
    SetPostKind(&op, n);
    op.area = "GENERAL";
    op.replyNumber = static_cast<uint16_t>(n);
    op.subject = "Re: message " + std::to_string(n);
    op.receiver = "Alice Smith";
    if (!AppendOperationRecord("R", op)) {
      std::fprintf(g_out, "error=cannot write the operations\n");
      std::exit(1);
    }
  }
  return paths;
}

// A QWK packet as today's BBSes send it: message numbers beyond 16 bits, the messages of each
// conference together, 5 to 24 lines of 40 to 75 characters, E3h line ends; the same seeded
// text every time.
void WriteQwkInputs(int messages, int conferences) {
  std::string control = "Bench BBS\r\nTown\r\n555-0100\r\nSysop\r\n1,BENCH\r\n"
                        "01-03-2027,10:00:00\r\nBOB TESTER\r\nMENU\r\n0\r\n" +
                        std::to_string(messages) + "\r\n" + std::to_string(conferences - 1) + "\r\n";
  for (int c = 0; c < conferences; ++c)
    control += std::to_string(c) + "\r\nConference " + std::to_string(c) + "\r\n";
  static const char* const kWords[] = {"the", "reader", "packet", "message", "reply", "area",
                                       "offline", "system", "quoted", "netmail", "origin", "a"};
  uint32_t seed = 4321;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  std::string data(128, ' ');
  std::string text;
  for (int n = 0; n < messages; ++n) {
    const int conference = static_cast<int>(static_cast<long>(n) * conferences / messages);
    text.clear();
    const int lines = 5 + static_cast<int>((next() >> 16) % 20);
    for (int l = 0; l < lines; ++l) {
      const size_t start = text.size();
      if (l % 7 == 3) text += "> ";
      do {
        text += kWords[(next() >> 16) % 12];
        text += ' ';
      } while (text.size() - start < 40 + (seed >> 8) % 36);
      text += '\xE3';
    }
    const size_t blocks = (text.size() + 127) / 128;
    text.resize(blocks * 128, ' ');
    char h[160];
    std::snprintf(h, sizeof h, "-%-7d%-8s%-5s%-25s%-25s%-25s%-12s%-8d%-6u", 100000 + n % 900000,
                  "01-03-27", "10:00", "ALL", "ALICE SMITH", "Message of the bench", "",
                  n > 0 ? 100000 + (n - 1) % 900000 : 0, static_cast<unsigned>(blocks + 1) % 100000);
    h[122] = '\xE1';
    h[123] = static_cast<char>(conference & 0xFF);
    h[124] = static_cast<char>(conference >> 8);
    h[125] = h[126] = '\0';
    h[127] = ' ';
    data.append(h, 128);
    data += text;
  }
  if (!WriteFileAtomic("CONTROL.DAT", control.data(), control.size(), false) ||
      !WriteFileAtomic("MESSAGES.DAT", data.data(), data.size(), false)) {
    std::fprintf(g_out, "error=cannot write the QWK packet\n");
    std::exit(1);
  }
}

// The conversion as unpacking makes it: both files read, <packet>.td and its information
// written.
double TimeQwkConversion(int* messages, long* bytes) {
  // As at unpacking, where the packet file is new; the last run's index goes with it.
  ResetPacketStore(g_session.store);
  for (const char* f : {"QWK.td", "QWK.idx", "QWK.dat", "QWK.are", "QWK.qwi"}) std::remove(f);
  double t0 = Now();
  QwkConversion c;
  const bool ok = ConvertQwkFiles("CONTROL.DAT", "MESSAGES.DAT", "QWK", &c);
  double t = Now() - t0;
  struct stat st;
  if (!ok || ::stat("QWK.td", &st) != 0) {
    std::fprintf(g_out, "error=cannot convert the QWK packet\n");
    std::exit(1);
  }
  *messages = c.messages;
  *bytes = static_cast<long>(st.st_size);
  return t;
}

constexpr char kAbsent[] = "zqxjvbnq";

// One search for an absent text over the whole packet, as F would run it from record 1. The
// screen is a headless one in full-screen mode: the progress is drawn into cells as on a
// terminal, and the notice's second passes on its test clock, not in the timing.
double TimeSearch() {
  g_session.pos.current = 1;
  ShowMessage(g_session, 0);
  g_session.search.SearchScope = kScopeText | kScopeHeader;
  double t0 = Now();
  SearchText(g_session, kAbsent);
  double t = Now() - t0;
  if (g_session.pos.current != 1) {
    std::fprintf(g_out, "error=the absent text was found in record %d\n", g_session.pos.current);
    std::exit(1);
  }
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  g_out = ResultsStream();
  g_session.config.userName = "Bob Tester";

  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "empty") {
    ResetPacketStore(g_session.store);
    std::fprintf(g_out, "peak_kib=%ld\n", PeakKib());
    return 0;
  }
  if (mode == "reply" && argc >= 5) {
    const int messages = std::max(1, std::min(kMaxTextNumber, std::atoi(argv[2])));
    const int lines = std::max(1, std::atoi(argv[3]));
    const int repeats = std::max(1, std::atoi(argv[4]));
    double best_ours = 1e9, best_theirs = 1e9;
    long bytes = 0;
    for (int i = 0; i < repeats; ++i) {
      std::vector<std::string> cat = {"cat"};
      for (const std::string& p : WriteReplyInputs(messages, lines)) cat.push_back(p);
      double theirs = TimeCommand(cat, "cat.out");
      double t0 = Now();
      bool ok = BuildReplyPacket("R");
      double ours = Now() - t0;
      if (theirs < 0 || !ok) {
        std::fprintf(g_out, "error=%s failed\n", ok ? "cat" : "BuildReplyPacket");
        return 1;
      }
      best_theirs = std::min(best_theirs, theirs);
      best_ours = std::min(best_ours, ours);
      FILE* f = std::fopen(ReplyPacketPath("R").c_str(), "rb");
      if (f && std::fseek(f, 0, SEEK_END) == 0) bytes = std::ftell(f);
      if (f) std::fclose(f);
    }
    std::fprintf(g_out, "messages=%d\nlines=%d\nbytes=%ld\n", messages, lines, bytes);
    std::fprintf(g_out, "ours_s=%.4f\ntheirs_s=%.4f\nratio=%.2f\npeak_kib=%ld\n", best_ours,
                 best_theirs, best_ours / best_theirs, PeakKib());
    return 0;
  }
  if (mode == "qwk" && argc >= 5) {
    const int messages = std::max(1, std::atoi(argv[2]));
    const int conferences = std::max(1, std::min(messages, std::atoi(argv[3])));
    const int repeats = std::max(1, std::atoi(argv[4]));
    // Made by a child: the packet it holds whole while writing would otherwise be this run's
    // peak, and the peak shown is the conversion's.
    std::fflush(g_out);
    const pid_t child = ::fork();
    if (child == 0) {
      WriteQwkInputs(messages, conferences);
      std::fflush(g_out);
      ::_exit(0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
      return 1;
    double best_ours = 1e9, best_theirs = 1e9;
    int converted = 0;
    long bytes = 0;
    for (int i = 0; i < repeats; ++i) {
      best_ours = std::min(best_ours, TimeQwkConversion(&converted, &bytes));
      best_theirs = std::min(best_theirs, TimeBuild("QWK"));
    }
    std::fprintf(g_out, "messages=%d\nrecords=%d\nbytes=%ld\n", converted,
                 RecordCount(g_session.store), bytes);
    std::fprintf(g_out, "ours_s=%.4f\ntheirs_s=%.4f\nratio=%.2f\npeak_kib=%ld\n", best_ours,
                 best_theirs, best_ours / best_theirs, PeakKib());
    ResetPacketStore(g_session.store);
    return 0;
  }
  if (argc < 4 || (mode != "build" && mode != "load" && mode != "search")) {
    std::fprintf(stderr,
                 "usage: %s empty | build <packet> <repeats> | load <packet> <repeats> | "
                 "search <packet> <repeats> | reply <messages> <lines> <repeats> | "
                 "qwk <messages> <conferences> <repeats>\n",
                 argv[0]);
    return 2;
  }
  const char* packet = argv[2];
  int repeats = std::max(1, std::atoi(argv[3]));
  std::string td = std::string(packet) + ".td";
  // Medians of the runs with their spread; the ratio is the median of each run's own ratio.
  std::vector<double> ours_runs, theirs_runs, ratio_runs;
  auto add_run = [&](double ours, double theirs) {
    ours_runs.push_back(ours);
    theirs_runs.push_back(theirs);
    ratio_runs.push_back(theirs > 0 ? ours / theirs : 99.0);
  };
  auto print_runs = [&] {
    bench::PrintStats(g_out, "ours_s", bench::Summarize(ours_runs));
    bench::PrintStats(g_out, "theirs_s", bench::Summarize(theirs_runs));
    bench::PrintStats(g_out, "ratio", bench::Summarize(ratio_runs), "%.2f");
    std::fprintf(g_out, "peak_kib=%ld\n", PeakKib());
  };

  if (mode == "build") {
    for (int i = 0; i < repeats; ++i) {
      double theirs = TimeCommand({"wc", "-l", td});
      double ours = TimeBuild(packet);
      if (theirs < 0) {
        std::fprintf(g_out, "error=wc failed\n");
        return 1;
      }
      add_run(ours, theirs);
    }
    std::fprintf(g_out, "records=%d\nareas=%zu\n", RecordCount(g_session.store),
                 g_session.store.areaTable.size());
    print_runs();
  } else if (mode == "search") {
    HeadlessInit(80, 25);
    EnterFullScreen();
    if (!OpenIndex(g_session.store, packet)) TimeBuild(packet);
    for (int i = 0; i < repeats; ++i) {
      double theirs = TimeCommand({"grep", "-c", "-i", "-F", kAbsent, td});
      double ours = TimeSearch();
      if (theirs < 0) {
        std::fprintf(g_out, "error=grep failed\n");
        return 1;
      }
      add_run(ours, theirs);
    }
    std::fprintf(g_out, "records=%d\n", RecordCount(g_session.store));
    print_runs();
  } else {
    if (!OpenIndex(g_session.store, packet)) TimeBuild(packet);
    long lines = 0;
    for (int i = 0; i < repeats; ++i) {
      double theirs = TimeCommand({"grep", "-c", "-i", "-F", kAbsent, td});
      double ours = TimeLoadAll(&lines);
      if (theirs < 0) {
        std::fprintf(g_out, "error=grep failed\n");
        return 1;
      }
      add_run(ours, theirs);
    }
    std::fprintf(g_out, "records=%d\nlines=%ld\n", RecordCount(g_session.store), lines);
    print_runs();
  }
  ResetPacketStore(g_session.store);
  return 0;
}
