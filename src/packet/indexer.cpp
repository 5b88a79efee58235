#include "packet/indexer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "config/config.h"
#include "packet/format.h"
#include "packet/records.h"
#include "packet/store.h"
#include "platform/files.h"
#include "tui/console.h"
#include "tui/fatal.h"
#include "tui/keyboard.h"
#include "tui/screen.h"
#include "tui/text.h"

namespace {

// The packet is read in blocks of this size straight from its descriptor: fewer, larger reads
// (as wc does) cost less than many small ones, and the masks of a block still fit in cache.
constexpr size_t kReadBlock = 131072;
// Bytes after the read block that the scanner may load (never uses): its last chunk of 64
// bytes is read whole.
constexpr size_t kPad = 64;
// Record numbers are 16-bit in the packet state and the area runs.
constexpr int kMaxRecords = 65535;
constexpr int kHeaderTextPos = 26;

constexpr char kMonths[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Line feed masks: bit i of out[k] is set when p[64 * k + i] is a line feed. The chunks are
// read whole, so the caller pads the buffer and clears the bits past its end.
[[maybe_unused]] void LineFeedMasksPlain(const char* p, size_t chunks, uint64_t* out) {
  for (size_t k = 0; k < chunks; ++k, p += 64) {
    uint64_t m = 0;
    for (int i = 0; i < 64; ++i)
      if (p[i] == '\n') m |= uint64_t{1} << i;
    out[k] = m;
  }
}

#if defined(__x86_64__)
void LineFeedMasksSse2(const char* p, size_t chunks, uint64_t* out) {
  const __m128i lf = _mm_set1_epi8('\n');
  for (size_t k = 0; k < chunks; ++k, p += 64) {
    uint64_t m = 0;
    for (int i = 0; i < 4; ++i) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
      m |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf))))
           << (16 * i);
    }
    out[k] = m;
  }
}

__attribute__((target("avx2"))) void LineFeedMasksAvx2(const char* p, size_t chunks, uint64_t* out) {
  const __m256i lf = _mm256_set1_epi8('\n');
  for (size_t k = 0; k < chunks; ++k, p += 64) {
    __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    uint64_t lo = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, lf)));
    uint64_t hi = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b, lf)));
    out[k] = lo | (hi << 32);
  }
}
#endif

using LineFeedMasksFn = void (*)(const char*, size_t, uint64_t*);

// Set bits of m, without the library call that a build for any x86-64 makes of the builtin.
inline int BitCount(uint64_t m) {
  m -= (m >> 1) & 0x5555555555555555ull;
  m = (m & 0x3333333333333333ull) + ((m >> 2) & 0x3333333333333333ull);
  m = (m + (m >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<int>((m * 0x0101010101010101ull) >> 56);
}

// The widest variant that this processor runs.
LineFeedMasksFn PickLineFeedMasks() {
#if defined(__x86_64__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return LineFeedMasksAvx2;
  return LineFeedMasksSse2;
#else
  return LineFeedMasksPlain;
#endif
}

// A text set to what its record keeps of the value: at most max characters.
void SetField(std::string* field, const char* value, int max) {
  field->assign(value, strnlen(value, static_cast<size_t>(max)));
}

struct Indexer {
  Indexer(PacketStore& s, const Config& c) : store(s), config(c) {}
  PacketStore& store;    // filled as the packet is read
  const Config& config;  // the user's name for the reader's own items
  std::string idx_name, are_name;
  // The new files are written under these names and renamed into place at the end, so that
  // the old index stays whole until the new one is.
  std::string idx_temp, are_temp;
  FILE* idx = nullptr;
  FILE* are = nullptr;

  // A file of the index cannot be written: the new ones go, the old ones stay (kept names
  // the set-aside files that could not be put back). With err the system's reason is told.
  [[noreturn]] void Fail(const std::string& name, int err = 0,
                         const std::string& kept = std::string()) {
    if (!idx_temp.empty()) ::unlink(idx_temp.c_str());
    if (!are_temp.empty()) ::unlink(are_temp.c_str());
    const std::string suffix = " create error" + (kept.empty() ? "" : " (" + kept + ")");
    Fatal(name.c_str(), suffix.c_str(), 1, err);
  }

  uint64_t masks[kReadBlock / 64 + 1];

  // The current line (header lines only: text lines are counted, never copied).
  char line[kMaxHeaderLine + 1];
  size_t line_len = 0;
  bool header_mode = true;
  uint16_t pending = 0;  // text lines still to come

  // The record of the item being read, filled in the file's form; where its text lies.
  IndexRecordImage rec;
  int32_t text_pos = 0, text_len = 0;
  char command[84] = {};
  PacketCommand cmd = kCmdUnknown;

  AreaInfoRecord info{};
  bool info_pending = false;  // an area description under construction
  bool areas_replaced = false;

  int unidentified = 0;
  int written = 0;
  bool omitted = false;

  // Progress characters, shown in batches (a few times a second) rather than one console
  // call per item.
  char progress[1024];
  size_t progress_len = 0;
  int64_t progress_shown_ms = 0;

  void Progress(char c) {
    progress[progress_len++] = c;
    if (progress_len == sizeof progress - 1) FlushProgress();
  }
  void FlushProgress() {
    if (progress_len == 0) return;
    progress[progress_len] = '\0';
    Cputs(progress);
    progress_len = 0;
    progress_shown_ms = NowMs();
  }
  void MaybeFlushProgress() {
    if (progress_len != 0 && NowMs() - progress_shown_ms >= 50) FlushProgress();
  }
  static int64_t NowMs() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
  }

  // Records go out in pieces of many records; the file's own buffer is bypassed.
  uint8_t out[kIndexRecordSize * 256];
  size_t out_len = 0;

  void WriteRecord(const IndexRecordImage& r) {
    std::memcpy(out + out_len, r.Bytes(), kIndexRecordSize);
    out_len += kIndexRecordSize;
    if (out_len == sizeof out) FlushRecords();
  }
  void FlushRecords() {
    if (out_len != 0 && std::fwrite(out, 1, out_len, idx) != out_len) Fail(idx_name);
    out_len = 0;
  }

  // Appends the record and counts it in its area's run: a run is a maximal sequence of
  // consecutive written records with the same (case-sensitive) area name.
  void AppendRecord(const IndexRecordImage& r) {
    WriteRecord(r);
    int n = ++written;
    const std::string_view area = r.Text(HeaderText::kArea);
    if (area.empty()) return;
    std::vector<AreaEntry>& table = store.areaTable;
    if (!table.empty()) {
      AreaEntry& last = table.back();
      if (last.name == area && last.first + last.count == n) {
        ++last.count;
        return;
      }
    }
    table.push_back({std::string(area), static_cast<uint16_t>(n), 1});
  }

  void AppendAreaInfo() {
    uint8_t raw[kAreaInfoRecordSize];
    EncodeAreaInfo(info, raw);
    if (std::fwrite(raw, sizeof raw, 1, are) != 1) Fail(are_name);
  }

  void FillReaderItem(const char* area, const char* subject) {
    rec.SetText(HeaderText::kFrom, kReaderName);
    rec.SetText(HeaderText::kTo, config.userName.c_str());
    rec.SetText(HeaderText::kSubject, subject);
    PacketDateToDisplay(rec.DateField(), PacketDateNow().c_str());
    rec.SetNumber(HeaderNumber::kNumber, 1);
    rec.SetText(HeaderText::kArea, area);
  }

  void FinishItem() {
    switch (cmd) {
      case kCmdMessage:
      case kCmdNewFiles:
      case kCmdBulletin:
        if (written < kMaxRecords) {
          rec.SetTextPlace(text_pos, text_len);
          AppendRecord(rec);
          Progress('.');
        } else {
          omitted = true;
        }
        break;
      case kCmdInfo:
        Progress('-');
        break;
      default:
        Progress('?');
        break;
    }
  }

  void InfoArea(const char* value) {
    if (info_pending) {
      AppendAreaInfo();
    } else if (!areas_replaced) {
      // The packet brings its own area list: the old one goes as a whole.
      std::fflush(are);
      if (::ftruncate(::fileno(are), 0) != 0 || std::fseek(are, 0, SEEK_SET) != 0) Fail(are_name);
      areas_replaced = true;
    }
    info.flags = 0;
    SetField(&info.name, value, kAreaNameMax);
    // An empty name describes nothing and is not written.
    info_pending = !info.name.empty();
  }

  // A header line has ended; its line feed is at byte lf_pos. The text is NUL-terminated at
  // len (at most 255 characters, CRs removed).
  void HeaderLine(const char* text, size_t len, int64_t lf_pos) {
    const char* value = nullptr;
    HeaderKey key = ParseHeaderLine(text, len, &value);
    if (key == kHeaderNoColon || key == kHeaderOther) return;
    // Words are looked up in an upper-cased copy: the value keeps its case elsewhere.
    char upper[kMaxHeaderLine + 1];
    auto upper_value = [&] {
      CopyField(upper, value, sizeof upper);
      return StrUpper437(upper);
    };
    if (key == kHeaderCommand) {
      rec.ClearHeader();
      CopyField(command, value, sizeof command);
      StrUpper437(command);
      cmd = ClassifyCommand(command);
      if (cmd == kCmdUnknown) ++unidentified;
      if (cmd == kCmdNewFiles) FillReaderItem(kNewFilesArea, "New files list");
      if (cmd == kCmdBulletin) FillReaderItem(kBulletinArea, "Bulletin");
      return;
    }
    bool msg = cmd == kCmdMessage, inf = cmd == kCmdInfo;
    if (msg && key == kHeaderArea) {
      rec.SetText(HeaderText::kArea, value);
    } else if (inf && key == kHeaderArea) {
      InfoArea(value);
    } else if (msg && key == kHeaderStatus) {
      rec.AddStatus(MessageStatusFlags(upper_value()));
    } else if (inf && key == kHeaderStatus) {
      info.flags |= AreaStatusFlags(upper_value());
    } else if (inf && key == kHeaderAccess) {
      info.flags |= AreaAccessFlags(upper_value());
    } else if ((msg || cmd == kCmdBulletin) && key == kHeaderNumber) {
      rec.SetNumber(HeaderNumber::kNumber, ParsePacketNumber(value));
    } else if (msg && key == kHeaderReply) {
      rec.SetNumber(HeaderNumber::kReply, ParseLinkNumber(value));
    } else if (msg && key == kHeaderNext) {
      rec.SetNumber(HeaderNumber::kNext, ParseLinkNumber(value));
    } else if (msg && key == kHeaderNReply) {
      rec.SetNumber(HeaderNumber::kNReply, ParseLinkNumber(value));
    } else if (msg && key == kHeaderSubject) {
      rec.SetText(HeaderText::kSubject, value);
    } else if (msg && key == kHeaderDate) {
      PacketDateToDisplay(rec.DateField(), value);
    } else if (msg && key == kHeaderFrom) {
      rec.SetText(HeaderText::kFrom, value);
    } else if (msg && key == kHeaderTo) {
      rec.SetText(HeaderText::kTo, value);
    } else if (inf && key == kHeaderSystem) {
      SetField(&store.state.systemName, value, kSystemNameMax);
    } else if (key == kHeaderLines) {
      text_pos = static_cast<int32_t>(lf_pos + 1);
      pending = ParsePacketNumber(value);
      if (pending != 0) {
        header_mode = false;
      } else {
        text_len = 0;
        FinishItem();
      }
    }
  }

  // The last text line of the item has ended with the line feed at lf_pos.
  void TextEnded(int64_t lf_pos) {
    text_len = static_cast<int32_t>(lf_pos - text_pos + 1);
    FinishItem();
    header_mode = true;
  }

  // Appends header-line bytes, CRs dropped; past 255 characters the rest of the line is lost.
  void AddToLine(const char* p, size_t n) {
    size_t room = static_cast<size_t>(kMaxHeaderLine) - line_len;
    // The usual cases: no CR, or only the one before the line feed.
    size_t plain = n > 0 && p[n - 1] == '\r' ? n - 1 : n;
    if (!std::memchr(p, '\r', plain)) {
      size_t k = std::min(plain, room);
      std::memcpy(line + line_len, p, k);
      line_len += k;
      return;
    }
    for (size_t i = 0; i < n && line_len < static_cast<size_t>(kMaxHeaderLine); ++i)
      if (p[i] != '\r') line[line_len++] = p[i];
  }

  // One block of the packet, whose first byte is at position base; kPad bytes may be read
  // after its end. The block is walked by the line feeds of 64-byte chunks, taken as bit
  // masks: text lines are skipped by counting those bits, header lines are read in place.
  void Feed(char* buf, size_t n, int64_t base) {
    static const LineFeedMasksFn masks_of = PickLineFeedMasks();
    size_t chunks = (n + 63) / 64;
    masks_of(buf, chunks, masks);
    if (n % 64 != 0) masks[chunks - 1] &= (uint64_t{1} << (n % 64)) - 1;
    size_t line_start = 0;
    for (size_t off = 0; off < n; off += 64) {
      uint64_t m = masks[off / 64];
      while (m) {
        if (!header_mode) {
          // A chunk whose line feeds all end text lines before the last is counted at once.
          const int here = BitCount(m);
          if (here < pending) {
            pending = static_cast<uint16_t>(pending - here);
            break;
          }
          while (pending > 1) {
            m &= m - 1;
            --pending;
          }
          pending = 0;  // this one ends the last text line
        }
        size_t q = off + static_cast<size_t>(__builtin_ctzll(m));
        m &= m - 1;
        int64_t lf_pos = base + static_cast<int64_t>(q);
        if (!header_mode) {
          TextEnded(lf_pos);
        } else {
          char* text = buf + line_start;
          size_t len = q - line_start;
          if (len > 0 && text[len - 1] == '\r') --len;
          if (line_len == 0 && !HasByte(text, len, '\r')) {
            // The whole line lies in this block: terminated in place, over its CR or LF.
            len = std::min(len, static_cast<size_t>(kMaxHeaderLine));
            text[len] = '\0';
            HeaderLine(text, len, lf_pos);
          } else {
            AddToLine(buf + line_start, q - line_start);
            line[line_len] = '\0';
            HeaderLine(line, line_len, lf_pos);
          }
          line_len = 0;
        }
        line_start = q + 1;
      }
    }
    // A header line that goes on in the next block.
    if (header_mode && line_start < n) AddToLine(buf + line_start, n - line_start);
  }

  // True when one of the len bytes at p is c. Reads up to 15 bytes beyond them.
  static bool HasByte(const char* p, size_t len, char c) {
#if defined(__x86_64__)
    const __m128i v = _mm_set1_epi8(c);
    for (size_t k = 0; k < len; k += 16) {
      unsigned mask = static_cast<unsigned>(
          _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k)), v)));
      if (len - k < 16) mask &= (1u << (len - k)) - 1;
      if (mask) return true;
    }
    return false;
#else
    return std::memchr(p, c, len) != nullptr;
#endif
  }
};

// Copies the area list of the packet's earlier index into the new one. Only a regular file is
// read: a link planted in its place describes nothing of ours.
void CopyOldAreaList(Indexer& ix) {
  std::string old = ResolveName(ix.are_name.c_str());
  struct stat st;
  if (::lstat(old.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  FILE* in = OpenLocked(old.c_str(), "rb");
  if (!in) ix.Fail(ix.are_name);
  char block[4096];
  size_t n;
  while ((n = std::fread(block, 1, sizeof block, in)) > 0)
    if (std::fwrite(block, 1, n, ix.are) != n) break;
  bool ok = !std::ferror(in) && !std::ferror(ix.are);
  std::fclose(in);
  if (!ok) ix.Fail(ix.are_name);
}

// One file of a set that is replaced together: the new file (none: the old one only goes)
// and the name it takes.
struct Replacement {
  std::string from, to;
  std::string aside;  // where the old file waits until the whole set is in place
  bool had_old = false, placed = false;
};

// Renames every new file of the set over its old one; the old ones are set aside first and
// put back when any step fails, so that the set is either all old or all new. A crash half-way
// leaves files set aside and no state, which is rebuilt.
// An old file that cannot be put back stays under its set-aside name, named in *stranded
// ("<name> is kept as <aside>"), and is never deleted: it may hold the reading position and
// the bookmarks.
bool ReplaceTogether(std::vector<Replacement>& set, std::string* stranded) {
  bool ok = true;
  for (Replacement& r : set) {
    struct stat st;
    if (::lstat(r.to.c_str(), &st) == 0) {
      FILE* f = CreateTempFile(r.to.c_str(), &r.aside);
      if (!f || std::fclose(f) != 0 || std::rename(r.to.c_str(), r.aside.c_str()) != 0) {
        ok = false;
        break;
      }
      r.had_old = true;
    }
    if (!r.from.empty() && std::rename(r.from.c_str(), r.to.c_str()) != 0) {
      ok = false;
      break;
    }
    r.placed = true;
  }
  for (auto r = set.rbegin(); r != set.rend(); ++r) {
    if (!ok && r->had_old) {
      if (std::rename(r->aside.c_str(), r->to.c_str()) != 0) {
        *stranded += (stranded->empty() ? "" : ", ") + r->to + " is kept as " + r->aside;
        continue;
      }
    } else if (!ok && r->placed && !r->from.empty()) {
      // Back to the temporary name, which the failure path removes.
      std::rename(r->to.c_str(), r->from.c_str());
    }
    if (!r->aside.empty()) {
      // Freeing a large old index takes a while; it waits until the packet is closed.
      if (ok) RetireFile(::open(r->aside.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
      ::unlink(r->aside.c_str());
    }
  }
  return ok;
}

// Puts the new index files in place of the old ones, with the old state taken away: the new
// one is saved right after, and until then an index without a state is rebuilt.
void InstallIndexFiles(Indexer& ix, const char* packet) {
  std::vector<Replacement> set(3);
  set[0].from = ix.are_temp;
  set[0].to = ResolveName(ix.are_name.c_str());
  set[1].from = ix.idx_temp;
  set[1].to = ResolveName(ix.idx_name.c_str());
  set[2].to = ResolveName((std::string(packet) + ".dat").c_str());
  std::string stranded;
  if (!ReplaceTogether(set, &stranded)) {
    // The name that failed is the one to report.
    bool are_failed = !set[0].placed;
    ix.Fail(are_failed ? ix.are_name : ix.idx_name, 0, stranded);
  }
  ix.are_temp.clear();
  ix.idx_temp.clear();
}

void PressAnyKey() {
  Cputs("Press any key to continue...\r\n");
  // Read directly: the idle work must not draw over the warning.
  ReadKeyDirect();
}

}  // namespace

std::string PacketDateNow() {
  time_t t = std::time(nullptr);
  struct tm tm;
  localtime_r(&t, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return std::string(buf, strnlen(buf, 14));
}

void PacketDateToDisplay(char* out, const char* date) {
  // The first twelve characters; a shorter date reads as if padded with terminators.
  char d[12];
  bool ended = false;
  for (int i = 0; i < 12; ++i) {
    if (!ended && date[i] == '\0') ended = true;
    d[i] = ended ? '\0' : date[i];
  }
  out[0] = d[6];
  out[1] = d[7];
  out[2] = '-';
  const char* month = nullptr;
  if (d[4] == '0' && d[5] >= '1' && d[5] <= '9') month = kMonths[d[5] - '1'];
  if (d[4] != '0' && d[5] >= '0' && d[5] <= '2') month = kMonths[9 + (d[5] - '0')];
  // Any other pair leaves the three month bytes as they were.
  if (month) std::memcpy(out + 3, month, 3);
  out[6] = '-';
  std::memcpy(out + 7, d, 4);
  out[11] = ',';
  out[12] = ' ';
  out[13] = d[8];
  out[14] = d[9];
  out[15] = ':';
  out[16] = d[10];
  out[17] = d[11];
  out[18] = '\0';
}

bool BuildIndex(PacketStore& store, const Config& config, const char* packet) {
  std::string td_name = std::string(packet) + ".td";
  FILE* td = OpenLocked(td_name.c_str(), "rb");
  if (!td) return false;
  // Text positions are 32-bit in the index: a larger packet cannot be indexed. A directory
  // opens but reads as nothing, and would pass for a packet without messages.
  struct stat td_st;
  int refused = 0;
  if (::fstat(::fileno(td), &td_st) != 0)
    refused = errno;
  else if (!S_ISREG(td_st.st_mode))
    refused = S_ISDIR(td_st.st_mode) ? EISDIR : EINVAL;
  else if (td_st.st_size > INT32_MAX)
    refused = EFBIG;
  if (refused != 0) {
    std::fclose(td);
    errno = refused;
    return false;
  }

  PacketStore& s = store;
  // Whatever was open goes; the archiver type stays as the packet's preparation set it.
  ClosePacket(store, packet, false);
  FreeAreaTable(store);
  FreeMessageText(store);
  s.signature.clear();
  s.header.Clear();

  Indexer ix(store, config);
  ix.idx_name = std::string(packet) + ".idx";
  ix.are_name = std::string(packet) + ".are";
  ix.idx = CreateTempFile(ix.idx_name.c_str(), &ix.idx_temp);
  if (!ix.idx) ix.Fail(ix.idx_name, errno);
  ix.are = CreateTempFile(ix.are_name.c_str(), &ix.are_temp);
  if (!ix.are) ix.Fail(ix.are_name, errno);
  // The area list carries over until the packet brings one of its own.
  CopyOldAreaList(ix);
  s.packet = td;
  // Another reader of the same packet can then tell the user who holds it.
  MarkInUse(td);
  s.index = ix.idx;
  s.areas = ix.are;

  struct stat st;
  int64_t size = ::fstat(::fileno(td), &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
  ix.rec.SetTextPlace(kHeaderTextPos, static_cast<int32_t>(size));
  ix.WriteRecord(ix.rec);

  s.state.systemName.clear();
  Cputs("Making index");

  char* buf = static_cast<char*>(AllocOrDie(kReadBlock + kPad));
  std::memset(buf, 0, kReadBlock + kPad);
  int64_t base = 0;
  for (;;) {
    ssize_t got = ::read(::fileno(td), buf, kReadBlock);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    const size_t n = static_cast<size_t>(got);
    ix.Feed(buf, n, base);
    base += static_cast<int64_t>(n);
    ix.MaybeFlushProgress();
    ScreenFlushIfDue();
  }
  std::free(buf);
  ix.FlushProgress();

  if (s.areaTable.empty()) {
    // The reader needs one message to show; this one has no text.
    ix.rec.Clear();
    ix.FillReaderItem(kPseudoArea, "No messages found.");
    ix.FlushRecords();
    if (ix.written == kMaxRecords) {
      // No number left: it takes the place of the last record.
      std::fseek(ix.idx, static_cast<long>(kMaxRecords) * kIndexRecordSize, SEEK_SET);
      ix.WriteRecord(ix.rec);
      ix.FlushRecords();
      ix.omitted = true;
    } else {
      ix.WriteRecord(ix.rec);
      ++ix.written;
    }
    s.areaTable.push_back({kPseudoArea, static_cast<uint16_t>(ix.written), 1});
  }
  if (ix.info_pending) ix.AppendAreaInfo();

  ix.FlushRecords();
  std::rewind(td);
  off_t idx_size = static_cast<off_t>(ix.written + 1) * kIndexRecordSize;
  if (std::fflush(ix.idx) != 0 || std::ferror(ix.idx) || ::ftruncate(::fileno(ix.idx), idx_size) != 0)
    ix.Fail(ix.idx_name);
  if (std::fflush(ix.are) != 0 || std::ferror(ix.are))
    ix.Fail(ix.are_name);
  InstallIndexFiles(ix, packet);
  TakeIndexSize(store);

  s.state.lastRead = 1;
  if (s.state.systemName.empty()) SetField(&s.state.systemName, packet, kSystemNameMax);
  for (uint16_t& b : s.state.bookmarks) b = 0;
  SavePacketState(store, packet, false);

  Cputs("\r\n");
  if (ix.unidentified != 0) {
    Cputs("There are unidentified Tavro v2 -commands in the message file.\r\n");
    Cputs("You may want to check the file and/or contact the author (see\r\n");
    Cputs("NOBRAK2.DOC for more information).\r\n");
  }
  if (ix.omitted) {
    Cputs("The message file holds more than 65535 messages; only the first\r\n");
    Cputs("65535 are in the index, the rest was left out.\r\n");
  }
  if (ix.unidentified != 0 || ix.omitted) PressAnyKey();

  LoadPacketSignature(store, packet);
  return true;
}
