// Times the read marks on a large packet: the unread counts of every area run and of the area
// list right after the packet is opened (with its mark file, and the first time, when it is
// made from the index), Tab from the first message to the only unread one at the packet's end,
// and the thread view of the discussion that starts at the first message of AREA.001.DISCUSSION.
// Prints key=value lines, times in milliseconds, each the best of the repeats.
//
//   bench_read_marks <packet> <repeats>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "results.h"
#include "commands/area_picker.h"
#include "commands/thread_view.h"
#include "commands/unread.h"
#include "config/config.h"
#include "packet/indexer.h"
#include "packet/read_marks.h"
#include "packet/store.h"
#include "tui/headless_screen.h"
#include "tui/keyboard.h"
#include "tui/screen.h"
#include "viewer/app_state.h"
#include "viewer/message_screen.h"
#include "viewer/session.h"

// The one session of this program.
ReaderSession g_session;

namespace {

FILE* g_out = stdout;

double NowMs() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(g_out, "error=%s\n", why.c_str());
  std::exit(1);
}

std::string ReadAll(const std::string& name) {
  std::ifstream f(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& name, const std::string& bytes) {
  std::ofstream f(name, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Opens the packet's index (built when needed) and closes it again: the timings start with
// an open index, as the reader's do.
void OpenPacketIndex(const char* packet) {
  if (OpenIndex(g_session.store, packet)) return;
  if (!BuildIndex(g_session.store, g_session.config, packet))
    Fail(std::string("cannot index ") + packet);
}

// The marks and the unread counts of every run and of every area of the area list; the
// unread messages of the packet.
long CountAll(const char* packet) {
  LoadPacketReadMarks(g_session.store, packet);
  long runs = 0, areas = 0;
  for (const AreaEntry& e : g_session.store.areaTable)
    runs += UnreadInArea(g_session.store.marks, e);
  const UnreadByName by_name = UnreadByAreaName(g_session);
  for (const auto& [name, unread] : by_name) areas += unread;
  if (areas != runs) Fail("the area list counts differ from the runs");
  return runs;
}

}  // namespace

int main(int argc, char** argv) {
  g_out = ResultsStream();
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <packet> <repeats>\n", argv[0]);
    return 2;
  }
  const char* packet = argv[1];
  const int repeats = std::max(1, std::atoi(argv[2]));
  const std::string marks = std::string(packet) + ".mrk";
  g_session.config.userName = "Bob Tester";
  HeadlessInit(80, 25);
  EnterFullScreen();
  UpdateScreenLayout(g_session.app);

  double first_ms = 1e9, counts_ms = 1e9, tab_ms = 1e9, build_ms = 1e9, view_ms = 1e9;
  long unread = 0;
  for (int i = 0; i < repeats; ++i) {
    ResetPacketStore(g_session.store);
    OpenPacketIndex(packet);
    std::remove(marks.c_str());
    double t0 = NowMs();
    CountAll(packet);
    first_ms = std::min(first_ms, NowMs() - t0);
    ResetPacketStore(g_session.store);
    OpenPacketIndex(packet);
    t0 = NowMs();
    unread = CountAll(packet);
    counts_ms = std::min(counts_ms, NowMs() - t0);
  }
  const int count = RecordCount(g_session.store);

  // Everything read but the last record: Tab from record 1 passes every area.
  MarkRangeRead(g_session.store.marks, 1, count - 1);
  const std::string all_but_last = ReadAll(marks);
  for (int i = 0; i < repeats; ++i) {
    WriteAll(marks, all_but_last);
    LoadPacketReadMarks(g_session.store, packet);
    g_session.pos.current = 1;
    ShowMessage(g_session, 0);
    const double t0 = NowMs();
    GoToNextUnread(g_session);
    tab_ms = std::min(tab_ms, NowMs() - t0);
    if (g_session.pos.current != count)
      Fail("Tab went to " + std::to_string(g_session.pos.current));
  }

  int first = 0;
  for (const AreaEntry& e : g_session.store.areaTable)
    if (e.name == "AREA.001.DISCUSSION") first = e.first;
  if (first == 0) Fail("no area AREA.001.DISCUSSION");
  size_t lines = 0;
  g_session.pos.current = static_cast<uint16_t>(first);
  ShowMessage(g_session, 0);
  for (int i = 0; i < repeats; ++i) {
    double t0 = NowMs();
    lines = BuildThread(g_session, first).size();
    build_ms = std::min(build_ms, NowMs() - t0);
    // The window opens, lists the discussion and is closed by the key already waiting.
    HeadlessPushKeys({kKeyEsc});
    t0 = NowMs();
    ThreadView(g_session);
    view_ms = std::min(view_ms, NowMs() - t0);
  }

  std::fprintf(g_out, "records=%d\nareas=%zu\nunread=%ld\nthread_lines=%zu\n", count,
               g_session.store.areaTable.size(), unread, lines);
  std::fprintf(g_out, "counts_ms=%.3f\ncounts_first_ms=%.3f\ntab_ms=%.3f\n", counts_ms, first_ms,
               tab_ms);
  std::fprintf(g_out, "thread_build_ms=%.3f\nthread_view_ms=%.3f\n", build_ms, view_ms);
  ResetPacketStore(g_session.store);
  LeaveFullScreen();
  return 0;
}
