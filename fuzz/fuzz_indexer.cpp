// Indexes an arbitrary packet and loads every record's text; the index it writes must
// open again and every area run must name records that exist.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_scratch.h"
#include "packet/indexer.h"
#include "packet/message_text.h"
#include "packet/store.h"
#include "viewer/session.h"

// The one session of this program.
ReaderSession g_session;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_scratch::Enter(g_session.config);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_scratch::Clear();
  fuzz_scratch::WriteFile("FUZZ.td", data, size);
  ResetPacketStore(g_session.store);
  if (!BuildIndex(g_session.store, g_session.config, "FUZZ")) std::abort();
  int count = RecordCount(g_session.store);
  if (count < 1 || count > 65535 || g_session.store.areaTable.empty()) std::abort();
  for (const AreaEntry& e : g_session.store.areaTable)
    if (e.count == 0 || e.first < 1 || e.first + e.count - 1 > count) std::abort();
  for (int n = 1; n <= count; ++n) {
    LoadMessageText(g_session.store, n);
    // Lines are kept whole, however long; their carriage returns are dropped.
    for (const std::string& line : g_session.store.text.lines)
      if (line.find('\r') != std::string::npos) std::abort();
    MessageHeader h = g_session.store.header;
    int found = FindMessageNumber(g_session.store, h.number, n, h);
    if (found != -1 && (found < 1 || found > count)) std::abort();
  }
  FindNextPersonal(g_session.store, g_session.config.userName.c_str(), 1);
  for (int n = 0; n <= AreaInfoCount(g_session.store) + 1; ++n) {
    const std::string name = AreaInfoName(g_session.store, n);
    FindAreaInfo(g_session.store, name.c_str());
  }
  ResetPacketStore(g_session.store);
  if (!OpenIndex(g_session.store, "FUZZ")) std::abort();
  ResetPacketStore(g_session.store);
  return 0;
}
