// Reply links and read marks from arbitrary bytes: the first byte gives the message count
// (1 to 64), then each message takes 8 bytes (area choice, number, reply, next, nreply as small
// numbers, so that links meet), and what is left is the mark file. Every thread must be finite,
// hold each message once, start at depth 0 with steps of one level down, and hold the message
// it was built for; every search by the marks must name a record of the packet.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "commands/thread_view.h"
#include "fuzz_scratch.h"
#include "packet/indexer.h"
#include "packet/read_marks.h"
#include "packet/store.h"
#include "viewer/session.h"

// The one session of this program.
ReaderSession g_session;

namespace {

void Exercise() {
  const int count = RecordCount(g_session.store);
  if (count < 1) std::abort();
  LoadPacketReadMarks(g_session.store, "FUZZ");
  for (int n = 1; n <= count; ++n) {
    const std::vector<ThreadLine> lines = BuildThread(g_session, n);
    if (lines.empty() || static_cast<int>(lines.size()) > count || lines[0].depth != 0) std::abort();
    std::vector<char> seen(static_cast<size_t>(count) + 1, 0);
    bool has_n = false;
    for (size_t i = 0; i < lines.size(); ++i) {
      const ThreadLine& t = lines[i];
      if (t.record < 1 || t.record > count || seen[t.record]) std::abort();
      if (i > 0 && t.depth > lines[i - 1].depth + 1) std::abort();
      seen[t.record] = 1;
      has_n = has_n || t.record == n;
    }
    if (!has_n) std::abort();
    const int next = NextUnread(g_session.store.marks, n);
    if (next == n || next == 0 || next < -1 || next > count ||
        (next > 0 && IsRead(g_session.store.marks, next)))
      std::abort();
  }
  int unread = 0;
  for (const AreaEntry& e : g_session.store.areaTable)
    unread += UnreadInArea(g_session.store.marks, e);
  if (unread < 0 || unread > count) std::abort();
  MarkRangeRead(g_session.store.marks, 1, count);
  if (NextUnread(g_session.store.marks, 1) != -1) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_scratch::Enter(g_session.config);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_scratch::Clear();
  if (size < 1) return 0;
  const int messages = 1 + data[0] % 64;
  size_t at = 1;
  std::string td;
  for (int i = 0; i < messages && at + 8 <= size; ++i, at += 8) {
    const uint8_t* m = data + at;
    td += "Command: Message\nArea: ";
    td += (m[0] & 3) == 0 ? "B" : "A";
    td += "\nNumber: " + std::to_string(m[1] % 16);
    td += "\nReply: " + std::to_string(m[2] % 18);
    td += "\nNext: " + std::to_string(m[3] % 18);
    td += "\nNReply: " + std::to_string(m[4] % 18);
    if (m[5] & 1) td += "\nStatus: Read";
    td += "\nLines: 0\n";
  }
  fuzz_scratch::WriteFile("FUZZ.td", td.data(), td.size());
  if (at < size) fuzz_scratch::WriteFile("FUZZ.mrk", data + at, size - at);
  ResetPacketStore(g_session.store);
  if (BuildIndex(g_session.store, g_session.config, "FUZZ")) Exercise();
  ResetPacketStore(g_session.store);
  return 0;
}
