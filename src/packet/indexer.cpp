#include "packet/indexer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "config/config.h"
#include "packet/fatal.h"
#include "packet/format.h"
#include "packet/records.h"
#include "packet/store.h"
#include "platform/files.h"
#include "tui/console.h"
#include "tui/keyboard.h"
#include "tui/text.h"

namespace {

constexpr size_t kReadBlock = 20480;
// Record numbers are 16-bit in the packet state and the area runs.
constexpr int kMaxRecords = 65535;
constexpr int kHeaderTextPos = 26;

constexpr char kMonths[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct Indexer {
  std::string idx_name, are_name;
  FILE* idx = nullptr;
  FILE* are = nullptr;

  // The current line (header lines only: text lines are counted, never copied).
  char line[kMaxHeaderLine + 1];
  size_t line_len = 0;
  bool header_mode = true;
  uint16_t pending = 0;  // text lines still to come

  IndexRecord rec{};
  char command[84] = {};
  PacketCommand cmd = kCmdUnknown;

  AreaInfoRecord info{};
  bool info_pending = false;  // an area description under construction
  bool areas_replaced = false;

  int unidentified = 0;
  int written = 0;
  bool omitted = false;

  // Progress characters, shown in batches rather than one console call per item.
  char progress[512];
  size_t progress_len = 0;

  void Progress(char c) {
    progress[progress_len++] = c;
    if (progress_len == sizeof progress - 1) FlushProgress();
  }
  void FlushProgress() {
    if (progress_len == 0) return;
    progress[progress_len] = '\0';
    Cputs(progress);
    progress_len = 0;
  }

  void WriteRecord(const IndexRecord& r) {
    uint8_t raw[kIndexRecordSize];
    EncodeIndexRecord(r, raw);
    if (std::fwrite(raw, sizeof raw, 1, idx) != 1) Fatal(idx_name.c_str(), " create error", 1);
  }

  // Appends the record and counts it in its area's run: a run is a maximal sequence of
  // consecutive written records with the same (case-sensitive) area name.
  void AppendRecord(const IndexRecord& r) {
    WriteRecord(r);
    int n = ++written;
    if (r.header.area[0] == '\0') return;
    std::vector<AreaEntry>& table = Store().areaTable;
    if (!table.empty()) {
      AreaEntry& last = table.back();
      if (std::strcmp(last.name, r.header.area) == 0 && last.first + last.count == n) {
        ++last.count;
        return;
      }
    }
    AreaEntry e{};
    std::memcpy(e.name, r.header.area, sizeof e.name);
    e.first = static_cast<uint16_t>(n);
    e.count = 1;
    table.push_back(e);
  }

  void AppendAreaInfo() {
    uint8_t raw[kAreaInfoRecordSize];
    EncodeAreaInfo(info, raw);
    if (std::fwrite(raw, sizeof raw, 1, are) != 1) Fatal(are_name.c_str(), " create error", 1);
  }

  void FillReaderItem(const char* area, const char* subject) {
    MessageHeader& h = rec.header;
    CopyField(h.from, kReaderName, sizeof h.from);
    CopyField(h.to, g_config.userName, sizeof h.to);
    CopyField(h.subject, subject, sizeof h.subject);
    char now[15];
    PacketDateNow(now);
    PacketDateToDisplay(h.date, now);
    h.number = 1;
    CopyField(h.area, area, sizeof h.area);
  }

  void FinishItem() {
    switch (cmd) {
      case kCmdMessage:
      case kCmdNewFiles:
      case kCmdBulletin:
        if (written < kMaxRecords) {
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
      if (::ftruncate(::fileno(are), 0) != 0 || std::fseek(are, 0, SEEK_SET) != 0)
        Fatal(are_name.c_str(), " create error", 1);
      areas_replaced = true;
    }
    info = AreaInfoRecord();
    CopyField(info.name, value, sizeof info.name);
    // An empty name describes nothing and is not written.
    info_pending = info.name[0] != '\0';
  }

  // A header line has ended; its line feed is at byte lf_pos.
  void HeaderLine(int64_t lf_pos) {
    char key[kMaxHeaderLine + 1];
    char value[kMaxHeaderLine + 1];
    if (!SplitHeaderLine(line, line_len, key, value)) return;  // no colon: not a header line
    MessageHeader& h = rec.header;
    if (std::strcmp(key, kKeyCommand) == 0) {
      h = MessageHeader();
      CopyField(command, value, sizeof command);
      StrUpper437(command);
      cmd = ClassifyCommand(command);
      if (cmd == kCmdUnknown) ++unidentified;
      if (cmd == kCmdNewFiles) FillReaderItem(kNewFilesArea, "New files list");
      if (cmd == kCmdBulletin) FillReaderItem(kBulletinArea, "Bulletin");
      return;
    }
    auto is = [&](const char* k) { return std::strcmp(key, k) == 0; };
    bool msg = cmd == kCmdMessage, inf = cmd == kCmdInfo;
    if (msg && is(kKeyArea)) {
      CopyField(h.area, value, sizeof h.area);
    } else if (inf && is(kKeyArea)) {
      InfoArea(value);
    } else if (msg && is(kKeyStatus)) {
      h.status |= MessageStatusFlags(StrUpper437(value));
    } else if (inf && is(kKeyStatus)) {
      info.flags |= AreaStatusFlags(StrUpper437(value));
    } else if (inf && is(kKeyAccess)) {
      info.flags |= AreaAccessFlags(StrUpper437(value));
    } else if ((msg || cmd == kCmdBulletin) && is(kKeyNumber)) {
      h.number = ParsePacketNumber(value);
    } else if (msg && is(kKeyReply)) {
      h.reply = ParsePacketNumber(value);
    } else if (msg && is(kKeyNext)) {
      h.next = ParsePacketNumber(value);
    } else if (msg && is(kKeyNReply)) {
      h.nreply = ParsePacketNumber(value);
    } else if (msg && is(kKeySubject)) {
      CopyField(h.subject, value, sizeof h.subject);
    } else if (msg && is(kKeyDate)) {
      PacketDateToDisplay(h.date, value);
    } else if (msg && is(kKeyFrom)) {
      CopyField(h.from, value, sizeof h.from);
    } else if (msg && is(kKeyTo)) {
      CopyField(h.to, value, sizeof h.to);
    } else if (inf && is(kKeySystem)) {
      CopyField(Store().state.systemName, value, sizeof Store().state.systemName);
    } else if (is(kKeyLines)) {
      rec.textPos = static_cast<int32_t>(lf_pos + 1);
      pending = ParsePacketNumber(value);
      if (pending != 0) {
        header_mode = false;
      } else {
        rec.textLen = 0;
        FinishItem();
      }
    }
  }

  // The last text line of the item has ended with the line feed at lf_pos.
  void TextEnded(int64_t lf_pos) {
    rec.textLen = static_cast<int32_t>(lf_pos - rec.textPos + 1);
    FinishItem();
    header_mode = true;
  }

  // Appends header-line bytes, CRs dropped; past 255 characters the rest of the line is lost.
  void AddToLine(const char* p, size_t n) {
    for (size_t i = 0; i < n && line_len < static_cast<size_t>(kMaxHeaderLine); ++i)
      if (p[i] != '\r') line[line_len++] = p[i];
  }

  // One block of the packet, whose first byte is at position base.
  void Feed(const char* buf, size_t n, int64_t base) {
    const char* p = buf;
    const char* end = buf + n;
    while (p < end) {
      const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
      if (!header_mode) {
        // Text lines: only their line feeds matter.
        while (lf) {
          if (--pending == 0) break;
          p = lf + 1;
          lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        }
        if (!lf) return;
        line_len = 0;
        p = lf + 1;
        TextEnded(base + (lf - buf));
        continue;
      }
      if (!lf) {
        AddToLine(p, static_cast<size_t>(end - p));
        return;
      }
      AddToLine(p, static_cast<size_t>(lf - p));
      p = lf + 1;
      HeaderLine(base + (lf - buf));
      line_len = 0;
    }
  }
};

void PressAnyKey() {
  Cputs("Press any key to continue...\r\n");
  // Read directly: the idle work must not draw over the warning.
  ReadKeyDirect();
}

}  // namespace

void PacketDateNow(char* out) {
  time_t t = std::time(nullptr);
  struct tm tm;
  localtime_r(&t, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  CopyField(out, buf, 15);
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

bool BuildIndex(const char* packet) {
  std::string td_name = std::string(packet) + ".td";
  FILE* td = OpenLocked(td_name.c_str(), "rb");
  if (!td) return false;

  PacketStore& s = Store();
  // Whatever was open goes; the archiver type stays as the packet's preparation set it.
  ClosePacket(packet, false);
  FreeAreaTable();
  FreeMessageText();
  std::memset(s.signature, 0, sizeof s.signature);
  s.header = MessageHeader();

  Indexer ix;
  ix.idx_name = std::string(packet) + ".idx";
  ix.are_name = std::string(packet) + ".are";
  ix.idx = OpenLocked(ix.idx_name.c_str(), "w+b");
  if (!ix.idx) Fatal(ix.idx_name.c_str(), " create error", 1);
  ix.are = OpenLocked(ix.are_name.c_str(), "r+b");
  if (!ix.are) ix.are = OpenLocked(ix.are_name.c_str(), "w+b");
  if (!ix.are) Fatal(ix.are_name.c_str(), " create error", 1);
  std::setvbuf(ix.idx, nullptr, _IOFBF, 1 << 16);
  s.packet = td;
  s.index = ix.idx;
  s.areas = ix.are;

  struct stat st;
  int64_t size = ::fstat(::fileno(td), &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
  ix.rec.textPos = kHeaderTextPos;
  ix.rec.textLen = static_cast<int32_t>(size);
  ix.WriteRecord(ix.rec);

  std::memset(s.state.systemName, 0, sizeof s.state.systemName);
  Cputs("Making index");

  char* buf = static_cast<char*>(AllocOrDie(kReadBlock));
  int64_t base = 0;
  for (;;) {
    size_t n = std::fread(buf, 1, kReadBlock, td);
    if (n == 0) break;
    ix.Feed(buf, n, base);
    base += static_cast<int64_t>(n);
    ix.FlushProgress();
  }
  std::free(buf);
  ix.FlushProgress();

  if (s.areaTable.empty()) {
    // The reader needs one message to show; this one has no text.
    ix.rec = IndexRecord();
    ix.FillReaderItem(kPseudoArea, "No messages found.");
    if (ix.written == kMaxRecords) {
      // No number left: it takes the place of the last record.
      std::fseek(ix.idx, static_cast<long>(kMaxRecords) * kIndexRecordSize, SEEK_SET);
      ix.WriteRecord(ix.rec);
      ix.omitted = true;
    } else {
      ix.WriteRecord(ix.rec);
      ++ix.written;
    }
    AreaEntry e{};
    CopyField(e.name, kPseudoArea, sizeof e.name);
    e.first = static_cast<uint16_t>(ix.written);
    e.count = 1;
    s.areaTable.push_back(e);
  }
  if (ix.info_pending) ix.AppendAreaInfo();

  std::rewind(td);
  if (std::fflush(ix.idx) != 0 || std::ferror(ix.idx)) Fatal(ix.idx_name.c_str(), " create error", 1);
  if (std::fflush(ix.are) != 0 || std::ferror(ix.are)) Fatal(ix.are_name.c_str(), " create error", 1);

  s.state.lastRead = 1;
  if (s.state.systemName[0] == '\0') CopyField(s.state.systemName, packet, sizeof s.state.systemName);
  for (uint16_t& b : s.state.bookmarks) b = 0;
  SavePacketState(packet);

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

  LoadPacketSignature(packet);
  return true;
}
