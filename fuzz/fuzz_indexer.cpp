// Indexes an arbitrary packet and loads every record's text; the index it writes must
// open again and every area run must name records that exist.
#include <cstdint>
#include <cstdlib>

#include "fuzz_scratch.h"
#include "packet/indexer.h"
#include "packet/message_text.h"
#include "packet/store.h"

// The scratch directory is set up once per process; each input then empties it, stores its bytes
// as FUZZ.td and resets the packet store, so nothing carries over from the input before. A broken
// rule ends in abort, which the fuzzer reports as a crash.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_scratch::Enter();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_scratch::Clear();
  fuzz_scratch::WriteFile("FUZZ.td", data, size);
  ResetPacketStore();
  if (!BuildIndex("FUZZ")) std::abort();
  int count = RecordCount();
  if (count < 1 || count > 65535 || Store().areaTable.empty()) std::abort();
  for (const AreaEntry& e : Store().areaTable)
    if (e.count == 0 || e.first < 1 || e.first + e.count - 1 > count) std::abort();
  for (int n = 1; n <= count; ++n) {
    LoadMessageText(n);
    for (const std::string& line : Store().text.lines)
      if (line.size() > static_cast<size_t>(kMaxLineLength)) std::abort();
    MessageHeader h = Store().header;
    int found = FindMessageNumber(h.number, n, h);
    if (found != -1 && (found < 1 || found > count)) std::abort();
  }
  FindNextPersonal(1);
  // The loop starts at 0 and ends one past the count, so that the lookups also meet numbers just
  // outside the list.
  for (int n = 0; n <= AreaInfoCount() + 1; ++n) {
    char name[41];
    AreaInfoName(n, name);
    FindAreaInfo(name);
  }
  // Emptying the store first makes OpenIndex work from the files on disk.
  ResetPacketStore();
  if (!OpenIndex("FUZZ")) std::abort();
  ResetPacketStore();
  return 0;
}
