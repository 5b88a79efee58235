// Opens arbitrary index files: the input holds <packet>.td, .idx, .are and .dat, in this
// order, separated by "--8<--" (missing parts are missing files). The size in the index
// header is set to the packet's, so that the rest gets read, unless the input begins with
// "#". Whatever OpenIndex accepts must be safe to use throughout.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_scratch.h"
#include "packet/message_text.h"
#include "packet/records.h"
#include "packet/store.h"
#include "viewer/session.h"

// The one session of this program.
ReaderSession g_session;

namespace {

void Exercise() {
  int count = RecordCount(g_session.store);
  if (count < 1) std::abort();
  const PacketState& st = g_session.store.state;
  if (st.lastRead < 1 || st.lastRead > count) std::abort();
  for (const AreaEntry& e : g_session.store.areaTable) {
    if (e.count == 0 || e.first < 1 || e.first + e.count - 1 > count) std::abort();
    MessageHeader h;
    ReadHeader(g_session.store, e.first + e.count - 1, &h);
  }
  for (int n = 1; n <= count; ++n) {
    LoadMessageText(g_session.store, n);
    MessageHeader h = g_session.store.header;
    FindMessageNumber(g_session.store, h.number, n, h);
    FindMessageNumber(g_session.store, h.reply, n, h);
    if (n <= 4) FindNextPersonal(g_session.store, g_session.config.userName.c_str(), n);
  }
  int areas = AreaInfoCount(g_session.store);
  for (int n = -1; n <= areas + 1 && n < 64; ++n) {
    const std::string name = AreaInfoName(g_session.store, n);
    if (name.size() > 40) std::abort();
    FindAreaInfo(g_session.store, name.c_str());
    AreaIsNetmail(g_session.store, n);
    AreaCanWrite(g_session.store, n);
  }
  // The state goes back to disk and must open again as it was.
  SavePacketState(g_session.store, "FUZZ");
  PacketState before = g_session.store.state;
  size_t runs = g_session.store.areaTable.size();
  ResetPacketStore(g_session.store);
  if (!OpenIndex(g_session.store, "FUZZ")) std::abort();
  if (g_session.store.state.lastRead != before.lastRead || g_session.store.areaTable.size() != runs)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_scratch::Enter(g_session.config);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_scratch::Clear();
  std::string in(reinterpret_cast<const char*>(data), size);
  bool keep_size = !in.empty() && in[0] == '#';
  if (keep_size) in.erase(0, 1);
  std::vector<std::string> parts;
  const std::string sep = "--8<--";
  size_t at = 0;
  for (;;) {
    size_t next = in.find(sep, at);
    parts.push_back(in.substr(at, next == std::string::npos ? std::string::npos : next - at));
    if (next == std::string::npos || parts.size() == 4) break;
    at = next + sep.size();
  }
  if (!keep_size && parts.size() >= 2 && parts[1].size() >= 8) {
    uint32_t td = static_cast<uint32_t>(parts[0].size());
    for (int i = 0; i < 4; ++i) parts[1][4 + i] = static_cast<char>(td >> (8 * i));
  }
  const char* const names[] = {"FUZZ.td", "FUZZ.idx", "FUZZ.are", "FUZZ.dat"};
  for (size_t i = 0; i < parts.size(); ++i)
    fuzz_scratch::WriteFile(names[i], parts[i].data(), parts[i].size());
  ResetPacketStore(g_session.store);
  if (OpenIndex(g_session.store, "FUZZ")) Exercise();
  ResetPacketStore(g_session.store);
  return 0;
}
