#include "packet/store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "config/config.h"
#include "packet/qwk.h"
#include "packet/read_marks.h"
#include "platform/files.h"
#include "tui/fatal.h"
#include "tui/screen.h"
#include "tui/text.h"

namespace {

// Read-ahead windows over the open index and packet. Both files stay unchanged while they
// are open, so a window is valid until the files are closed (InvalidateWindows).
struct ReadWindow {
  FILE* file = nullptr;
  int64_t start = 0;
  size_t len = 0;
};

// A window is filled with its short size where a read jumps (a message shown) and with its long
// one where it goes on from the window's end (a search or a load of every message): a walk
// through the whole packet then takes few reads, and a single message no more than it needs.
// Longer windows made no search faster and only added to the resident memory.
constexpr size_t kIndexWindowRecords = 256;
constexpr size_t kIndexWindowRecordsLong = 512;
uint8_t g_index_buf[kIndexWindowRecordsLong * kIndexRecordSize];
ReadWindow g_index_window;

constexpr size_t kPacketWindowSize = 32 * 1024;
constexpr size_t kPacketWindowSizeLong = 64 * 1024;
char g_packet_buf[kPacketWindowSizeLong];
ReadWindow g_packet_window;

std::vector<int> g_retired;

void InvalidateWindows() {
  g_index_window = ReadWindow();
  g_packet_window = ReadWindow();
}

int64_t FileSize(FILE* f) {
  struct stat st;
  if (!f || ::fstat(::fileno(f), &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

// pread until len bytes or the end of the file; the count read.
size_t ReadAt(FILE* f, int64_t pos, void* out, size_t len) {
  if (!f || pos < 0) return 0;
  char* p = static_cast<char*>(out);
  size_t done = 0;
  while (done < len) {
    ssize_t r = ::pread(::fileno(f), p + done, len - done, static_cast<off_t>(pos + done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    done += static_cast<size_t>(r);
  }
  return done;
}

// Fills the window of f so that it starts at pos, with the long size when pos lies at most a
// short window past where the window ended (the headers between two texts are skipped);
// false when nothing is there.
bool FillWindow(ReadWindow* w, FILE* f, void* buf, size_t size, size_t long_size, int64_t pos) {
  const int64_t end = w->start + static_cast<int64_t>(w->len);
  const bool goes_on = w->file == f && w->len > 0 && pos >= end &&
                       pos - end <= static_cast<int64_t>(size);
  size_t got = ReadAt(f, pos, buf, goes_on ? long_size : size);
  w->file = f;
  w->start = pos;
  w->len = got;
  return got > 0;
}

bool InWindow(const ReadWindow& w, FILE* f, int64_t pos, size_t len) {
  return w.file == f && w.file && pos >= w.start &&
         pos + static_cast<int64_t>(len) <= w.start + static_cast<int64_t>(w.len);
}

std::string FileName(const char* packet, const char* ext) { return std::string(packet) + ext; }

void CloseFile(FILE** f) {
  if (*f) std::fclose(*f);
  *f = nullptr;
}

void CloseFiles(PacketStore& store) {
  CloseFile(&store.packet);
  CloseFile(&store.index);
  store.sizedIndex = nullptr;
  store.indexSize = -1;
  CloseFile(&store.areas);
  for (int fd : g_retired) ::close(fd);
  g_retired.clear();
  InvalidateWindows();
}

bool ReadAreaInfo(PacketStore& store, int n, AreaInfoRecord* out) {
  out->name.clear();
  out->flags = 0;
  if (n < 1 || n > AreaInfoCount(store)) return false;
  uint8_t raw[kAreaInfoRecordSize];
  if (ReadAt(store.areas, static_cast<int64_t>(n - 1) * kAreaInfoRecordSize, raw, sizeof raw) !=
      sizeof raw)
    return false;
  DecodeAreaInfo(raw, out);
  return true;
}

// A record number that the packet state may hold: 1 to the record count.
bool IsRecord(int n, int count) { return n >= 1 && n <= count; }

// Reads <packet>.dat into the store; false when it does not fit an index of count records.
bool LoadPacketState(PacketStore& store, const char* packet, int count) {
  FILE* f = OpenLocked(FileName(packet, ".dat").c_str(), "rb");
  if (!f) return false;
  // A state that does not fit is not taken, not even in part (the archiver type stays).
  const PacketState before = store.state;
  int64_t size = FileSize(f);
  bool ok = size >= kPacketStateSize && (size - kPacketStateSize) % kAreaEntrySize == 0;
  uint8_t raw[kPacketStateSize];
  if (ok) ok = ReadAt(f, 0, raw, sizeof raw) == sizeof raw;
  if (ok) {
    DecodePacketState(raw, &store.state);
    ok = IsRecord(store.state.lastRead, count);
    for (int i = 1; i <= 9 && ok; ++i)
      ok = store.state.bookmarks[i] == 0 || IsRecord(store.state.bookmarks[i], count);
  }
  // The runs, read in blocks; each must lie inside the index and hold records.
  int64_t pos = kPacketStateSize;
  uint8_t block[kAreaEntrySize * 64];
  while (ok && pos < size) {
    size_t want = static_cast<size_t>(std::min<int64_t>(size - pos, sizeof block));
    size_t got = ReadAt(f, pos, block, want);
    if (got != want) {
      ok = false;
      break;
    }
    for (size_t off = 0; off < got && ok; off += kAreaEntrySize) {
      AreaEntry e;
      DecodeAreaEntry(block + off, &e);
      ok = e.count >= 1 && IsRecord(e.first, count) && e.first + e.count - 1 <= count;
      if (ok) store.areaTable.push_back(std::move(e));
    }
    pos += static_cast<int64_t>(got);
  }
  std::fclose(f);
  if (!ok) {
    FreeAreaTable(store);
    store.state = before;
  }
  return ok;
}

}  // namespace

void RetireFile(int fd) {
  if (fd >= 0) g_retired.push_back(fd);
}

void FreeMessageText(PacketStore& store) {
  // Swapped out, not cleared, so that the line table's memory goes back too.
  std::vector<std::string>().swap(store.text.lines);
  std::vector<std::string>().swap(store.spareLines);
}

void LoadPacketSignature(PacketStore& store, const char* packet) {
  std::string name = std::string(packet) + ".sig";
  FILE* f = OpenLocked(name.c_str(), "r");
  if (!f) return;
  std::string line;
  int c;
  while (line.size() < kMaxLineLength && (c = std::fgetc(f)) != EOF && c != '\n')
    if (c != '\r') line += static_cast<char>(c);
  // Up to a NUL, as a line of text is read everywhere.
  store.signature = line.substr(0, line.find('\0'));
  std::fclose(f);
}

void ResetPacketStore(PacketStore& store) {
  ResetReadMarks(store.marks);
  CloseFiles(store);
  FreeAreaTable(store);
  FreeMessageText(store);
  store.state = PacketState();
  store.header.Clear();
  store.signature.clear();
}

const uint8_t* IndexRecordBytes(PacketStore& store, int n) {
  FILE* f = store.index;
  if (!f || n < 0) return nullptr;
  int64_t pos = static_cast<int64_t>(n) * kIndexRecordSize;
  if (!InWindow(g_index_window, f, pos, kIndexRecordSize) &&
      !FillWindow(&g_index_window, f, g_index_buf, kIndexWindowRecords * kIndexRecordSize,
                  sizeof g_index_buf, pos))
    return nullptr;
  if (!InWindow(g_index_window, f, pos, kIndexRecordSize)) return nullptr;
  return g_index_buf + (pos - g_index_window.start);
}

bool ReadIndexRecord(PacketStore& store, int n, IndexRecord* out) {
  const uint8_t* raw = IndexRecordBytes(store, n);
  if (!raw) {
    out->textPos = out->textLen = 0;
    out->header.Clear();
    return false;
  }
  DecodeIndexRecord(raw, out);
  return true;
}

const char* PacketBytesAt(PacketStore& store, int64_t pos, size_t len, size_t* got) {
  *got = 0;
  FILE* f = store.packet;
  if (!f || pos < 0 || len == 0) return nullptr;
  if (!InWindow(g_packet_window, f, pos, 1) &&
      !FillWindow(&g_packet_window, f, g_packet_buf, kPacketWindowSize, sizeof g_packet_buf, pos))
    return nullptr;
  size_t off = static_cast<size_t>(pos - g_packet_window.start);
  *got = std::min(len, g_packet_window.len - off);
  return g_packet_buf + off;
}

bool OpenIndex(PacketStore& store, const char* packet) {
  CloseFiles(store);
  FreeAreaTable(store);
  FreeMessageText(store);
  // Each packet starts without the signature of the one before.
  store.signature.clear();

  store.packet = OpenLocked(FileName(packet, ".td").c_str(), "rb");
  if (!store.packet) return false;
  // Another reader of the same packet can then tell the user who holds it.
  MarkInUse(store.packet);
  // Only a file is a packet (the indexer refuses anything else, with its reason).
  struct stat st;
  if (::fstat(::fileno(store.packet), &st) != 0 || !S_ISREG(st.st_mode)) {
    CloseFiles(store);
    return false;
  }
  store.index = OpenLocked(FileName(packet, ".idx").c_str(), "rb");
  if (!store.index) {
    CloseFiles(store);
    return false;
  }
  IndexRecord head;
  if (!ReadIndexRecord(store, 0, &head) || head.textLen != FileSize(store.packet)) {
    CloseFiles(store);
    return false;
  }
  TakeIndexSize(store);
  store.areas = OpenLocked(FileName(packet, ".are").c_str(), "rb");
  // Record numbers are 16-bit in the packet state, so a longer index cannot be ours.
  int count = RecordCount(store);
  if (!store.areas || count > 65535 || !LoadPacketState(store, packet, count)) {
    CloseFiles(store);
    return false;
  }
  LoadPacketSignature(store, packet);
  return true;
}

long PacketInUseBy(const char* packet) {
  const std::string td = FileName(packet, ".td");
  if (const long pid = InUseBy(td.c_str())) return pid;
  // A reader that built the index holds its files for its own use until it leaves.
  for (const char* ext : {".idx", ".are"}) {
    const std::string name = FileName(packet, ext);
    if (!PathExists(name.c_str())) continue;
    FILE* f = OpenLocked(name.c_str(), "rb");
    if (f) {
      std::fclose(f);
    } else if (errno == EACCES) {
      return -1;
    }
  }
  return 0;
}

void ClosePacket(PacketStore& store, const char* packet, bool remove_files) {
  CloseFiles(store);
  // The marks belong to the index: a finished packet takes them along.
  CloseReadMarks(store.marks, packet, remove_files);
  if (!remove_files) return;
  // The area list outlives the packet: the next packet without one still has it.
  RemovePath(FileName(packet, ".td").c_str());
  RemovePath(FileName(packet, ".idx").c_str());
  RemovePath(FileName(packet, ".dat").c_str());
  RemovePath(QwkInfoPath(packet).c_str());
}

void LoadPacketReadMarks(PacketStore& store, const char* packet) {
  IndexRecord head;
  const uint32_t size = ReadIndexRecord(store, 0, &head) ? static_cast<uint32_t>(head.textLen) : 0;
  LoadReadMarks(store.marks, packet, RecordCount(store), size, store.index);
}

void SavePacketState(PacketStore& store, const char* packet, bool sync) {
  std::string name = FileName(packet, ".dat");
  std::string data(kPacketStateSize + store.areaTable.size() * kAreaEntrySize, '\0');
  uint8_t* p = reinterpret_cast<uint8_t*>(data.data());
  EncodePacketState(store.state, p);
  p += kPacketStateSize;
  for (const AreaEntry& e : store.areaTable) {
    EncodeAreaEntry(e, p);
    p += kAreaEntrySize;
  }
  // A new file renamed into place: a crash never leaves the bookmarks half written.
  if (!WriteFileAtomic(name.c_str(), data.data(), data.size(), sync))
    Fatal(name.c_str(), " create error", 1, errno);
}

void FreeAreaTable(PacketStore& store) { std::vector<AreaEntry>().swap(store.areaTable); }

void TakeIndexSize(PacketStore& store) {
  store.sizedIndex = store.index;
  store.indexSize = FileSize(store.index);
}

int RecordCount(PacketStore& store) {
  const int64_t size = store.index != nullptr && store.sizedIndex == store.index
                           ? store.indexSize
                           : FileSize(store.index);
  if (size < 2 * kIndexRecordSize) return 0;
  int64_t n = size / kIndexRecordSize - 1;
  return n > INT32_MAX ? INT32_MAX : static_cast<int>(n);
}

void ReadHeader(PacketStore& store, int n, MessageHeader* out) {
  // Straight into *out: a walk over every record reuses its strings.
  if (const uint8_t* raw = IndexRecordBytes(store, n))
    DecodeRecordHeader(raw, out);
  else
    out->Clear();
}

int AreaInfoCount(PacketStore& store) {
  int64_t size = FileSize(store.areas);
  if (size <= 0) return 0;
  int64_t n = size / kAreaInfoRecordSize;
  return n > INT32_MAX ? INT32_MAX : static_cast<int>(n);
}

std::string AreaInfoName(PacketStore& store, int n) {
  AreaInfoRecord r;
  ReadAreaInfo(store, n, &r);
  return std::move(r.name);
}

uint16_t AreaInfoFlags(PacketStore& store, int n) {
  AreaInfoRecord r;
  ReadAreaInfo(store, n, &r);
  return r.flags;
}

int FindAreaInfo(PacketStore& store, const char* name) {
  int count = AreaInfoCount(store);
  uint8_t block[kAreaInfoRecordSize * 64];
  for (int n = 1; n <= count;) {
    int batch = std::min(count - n + 1, 64);
    size_t want = static_cast<size_t>(batch) * kAreaInfoRecordSize;
    size_t got =
        ReadAt(store.areas, static_cast<int64_t>(n - 1) * kAreaInfoRecordSize, block, want);
    int have = static_cast<int>(got / kAreaInfoRecordSize);
    AreaInfoRecord r;
    for (int i = 0; i < have; ++i) {
      DecodeAreaInfo(block + i * kAreaInfoRecordSize, &r);
      if (CompareNoCase(r.name.c_str(), name) == 0) return n + i;
    }
    if (have < batch) break;
    n += batch;
  }
  return -1;
}

bool AreaIsMust(PacketStore& store, int n) { return (AreaInfoFlags(store, n) & 1) != 0; }
bool AreaIsNetmail(PacketStore& store, int n) { return (AreaInfoFlags(store, n) & 6) == 6; }
bool AreaIsMail(PacketStore& store, int n) { return (AreaInfoFlags(store, n) & 4) != 0; }
bool AreaNoReply(PacketStore& store, int n) { return (AreaInfoFlags(store, n) & 16) != 0; }
bool AreaIsMember(PacketStore& store, int n) { return (AreaInfoFlags(store, n) & 512) != 0; }
bool AreaCanWrite(PacketStore& store, int n) { return (AreaInfoFlags(store, n) & 2048) != 0; }

int FindMessageNumber(PacketStore& store, uint16_t number, int current,
                      const MessageHeader& current_header) {
  if (number == 0) return -1;  // 0 stands for a missing link
  const AreaEntry* run = nullptr;
  for (const AreaEntry& e : store.areaTable) {
    if (e.name == current_header.area && current >= e.first &&
        current <= e.first + e.count - 1) {
      run = &e;
      break;
    }
  }
  if (!run) return -1;
  int last = run->first + run->count - 1;
  for (int n = run->first; n <= last; ++n) {
    ScreenFlushIfDue();
    const uint8_t* raw = IndexRecordBytes(store, n);
    if (!raw) break;
    MessageLinks links;
    DecodeMessageLinks(raw, &links);
    if (links.number == number) return n;
  }
  return -1;
}

int FindNextPersonal(PacketStore& store, const char* user_name, int current) {
  int count = RecordCount(store);
  // Every record after the current one, wrapping, but not the current one itself.
  MessageHeader h;
  for (int step = 1; step <= count; ++step) {
    int n = static_cast<int>(((static_cast<int64_t>(current) - 1 + step) % count + count) % count) + 1;
    if (n == current) break;
    ScreenFlushIfDue();
    const uint8_t* raw = IndexRecordBytes(store, n);
    if (!raw) continue;
    DecodeRecordHeader(raw, &h);
    DecodeHeaderFields(&h);  // a name in UTF-8 is the user's name all the same
    if (CompareNoCase(h.from.c_str(), user_name) == 0 || CompareNoCase(h.to.c_str(), user_name) == 0)
      return n;
  }
  return -1;
}
