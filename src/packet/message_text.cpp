#include "packet/message_text.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "packet/store.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "tui/fatal.h"

namespace {

constexpr size_t kTextBlock = 20480;

// Builds lines that run across block ends or hold CRs: CRs dropped, every other byte kept.
struct LineBuilder {
  std::string buf;
  void Add(const char* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
      if (p[i] != '\r') buf += p[i];
  }
};

// At most this many line strings of the message before are kept for the next one (the
// store's spare lines), so that one long message does not hold its memory after it.
constexpr size_t kSpareLinesMax = 4096;

// A line, in a spare string when there is one: loading a message then allocates nothing.
void AddLine(std::vector<std::string>& lines, std::vector<std::string>& spare, const char* p,
             size_t n) {
  if (spare.empty()) {
    lines.emplace_back(p, n);
    return;
  }
  lines.push_back(std::move(spare.back()));
  spare.pop_back();
  lines.back().assign(p, n);
}

}  // namespace

void LoadMessageText(PacketStore& store, int n) {
  PacketStore& s = store;
  // The table keeps its capacity from one message to the next; the lines go to the spares.
  for (std::string& line : s.text.lines) {
    if (s.spareLines.size() >= kSpareLinesMax) break;
    s.spareLines.push_back(std::move(line));
  }
  s.text.lines.clear();
  const uint8_t* raw = IndexRecordBytes(store, n);
  if (!raw) Fatal("Index file", " read error", 1);
  int32_t text_pos = 0, text_len = 0;
  DecodeTextPlace(raw, &text_pos, &text_len);
  // Into the strings of the header before, which keep their room.
  DecodeRecordHeader(raw, &s.header);
  DecodeHeaderFields(&s.header);
  if (text_len <= 0 || text_pos < 0) return;

  std::vector<std::string>& lines = s.text.lines;
  int64_t pos = text_pos;
  int64_t remainder = text_len;
  LineBuilder pending;  // the part of a line before the current block
  Utf8Checker scan;
  bool have_pending = false;
  while (remainder > 0) {
    size_t want = static_cast<size_t>(std::min<int64_t>(remainder, kTextBlock));
    size_t got = 0;
    const char* block = PacketBytesAt(store, pos, want, &got);
    if (got == 0) break;
    scan.Feed(block, got);
    const char* p = block;
    const char* end = block + got;
    // Most packets have no CR at all, or only before line feeds.
    bool any_cr = std::memchr(block, '\r', got) != nullptr;
    while (p < end) {
      const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
      if (!lf) {
        pending.Add(p, static_cast<size_t>(end - p));
        have_pending = true;
        break;
      }
      size_t len = static_cast<size_t>(lf - p);
      if (have_pending) {
        pending.Add(p, len);
        AddLine(lines, s.spareLines, pending.buf.data(), pending.buf.size());
        pending.buf.clear();
        have_pending = false;
      } else {
        // The common line: straight from the block, its CR (if any) just before the LF.
        size_t plain = len;
        if (plain > 0 && p[plain - 1] == '\r') --plain;
        if (!any_cr || !std::memchr(p, '\r', plain)) {
          AddLine(lines, s.spareLines, p, plain);
        } else {
          LineBuilder b;
          b.Add(p, len);
          AddLine(lines, s.spareLines, b.buf.data(), b.buf.size());
        }
      }
      p = lf + 1;
    }
    pos += static_cast<int64_t>(got);
    remainder -= static_cast<int64_t>(got);
  }
  // A message is UTF-8 when its text is well-formed and holds a letter beyond ASCII; code
  // page 437 letters and box drawing seldom form valid sequences, so they fail this.
  const bool utf8 = scan.Result() > 0;
  FinishLoadedLines(&lines, utf8);
}

void FinishLoadedLines(std::vector<std::string>* lines, bool utf8) {
  // Lines are kept whole, however long: the screen wraps them.
  if (!utf8) return;
  for (std::string& line : *lines) line = Utf8ToCp437(line);
}

std::string OriginAddress(PacketStore& store) {
  const std::vector<std::string>& lines = store.text.lines;
  if (lines.empty()) return std::string();
  const std::string& last = lines.back();
  if (last.find(" * Origin: ") == std::string::npos) return std::string();
  const size_t close = last.rfind(')');
  if (close == std::string::npos || close == 0) return std::string();
  const size_t open = last.rfind('(', close - 1);
  if (open == std::string::npos) return std::string();
  return last.substr(open + 1, close - open - 1);
}
