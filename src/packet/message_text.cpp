#include "packet/message_text.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "packet/store.h"
#include "platform/files.h"
#include "tui/fatal.h"

namespace {

constexpr size_t kTextBlock = 20480;

// Builds lines that run across block ends or hold CRs: CRs dropped, cut at 80 characters.
struct LineBuilder {
  char buf[kMaxLineLength];
  size_t len = 0;
  void Add(const char* p, size_t n) {
    for (size_t i = 0; i < n && len < kMaxLineLength; ++i)
      if (p[i] != '\r') buf[len++] = p[i];
  }
};

}  // namespace

void LoadMessageText(int n) {
  PacketStore& s = Store();
  // The table keeps its capacity from one message to the next; the lines themselves go.
  s.text.lines.clear();
  IndexRecord r;
  if (!ReadIndexRecord(n, &r)) Fatal("Index file", " read error", 1);
  s.header = r.header;
  if (r.textLen <= 0 || r.textPos < 0) return;

  std::vector<std::string>& lines = s.text.lines;
  int64_t pos = r.textPos;
  int64_t remainder = r.textLen;
  LineBuilder pending;  // the part of a line before the current block
  bool have_pending = false;
  while (remainder > 0) {
    size_t want = static_cast<size_t>(std::min<int64_t>(remainder, kTextBlock));
    size_t got = 0;
    const char* block = PacketBytesAt(pos, want, &got);
    if (got == 0) break;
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
        lines.emplace_back(pending.buf, pending.len);
        pending.len = 0;
        have_pending = false;
      } else {
        // The common line: straight from the block, its CR (if any) just before the LF.
        size_t plain = len;
        if (plain > 0 && p[plain - 1] == '\r') --plain;
        if (!any_cr || !std::memchr(p, '\r', plain)) {
          lines.emplace_back(p, std::min<size_t>(plain, kMaxLineLength));
        } else {
          LineBuilder b;
          b.Add(p, len);
          lines.emplace_back(b.buf, b.len);
        }
      }
      p = lf + 1;
    }
    pos += static_cast<int64_t>(got);
    remainder -= static_cast<int64_t>(got);
  }
}

std::string OriginAddress() {
  const std::vector<std::string>& lines = Store().text.lines;
  if (lines.empty()) return std::string();
  const std::string& last = lines.back();
  if (last.find(" * Origin: ") == std::string::npos) return std::string();
  const size_t close = last.rfind(')');
  if (close == std::string::npos || close == 0) return std::string();
  const size_t open = last.rfind('(', close - 1);
  if (open == std::string::npos) return std::string();
  return last.substr(open + 1, close - open - 1);
}
