#include "commands/text_search.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <climits>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "config/colors.h"
#include "config/options.h"
#include "packet/message_text.h"
#include "packet/store.h"
#include "platform/cp437.h"
#include "tui/console.h"
#include "tui/fatal.h"
#include "tui/keyboard.h"
#include "tui/leave.h"
#include "tui/line_editor.h"
#include "tui/screen.h"
#include "tui/text.h"
#include "tui/window.h"
#include "tui/yes_no.h"
#include "viewer/message_screen.h"
#include "viewer/text_rows.h"
#include "viewer/session.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The case table itself, so that the scan folds a byte with a single load.
const unsigned char* const kFold = kCp437Case.up;

// The search text, upper-cased, with the two raw forms its first and last bytes can have
// (a byte and its lower-case partner fold to the same upper-case byte).
struct Needle {
  unsigned char text[kSearchTextMax + 1] = {};
  size_t len = 0;
  unsigned char first[2] = {};
  unsigned char last[2] = {};
  bool inText = true;  // a line never holds CR or LF, so such a text is never in one
  // A byte of 128 or more (a national letter, a box-drawing glyph): only such a text can
  // differ between a UTF-8 message and its code page 437 form, as ASCII is the same in both.
  bool high = false;
};

Needle MakeNeedle(const char* upper) {
  Needle n;
  n.len = strnlen(upper, kSearchTextMax);
  std::memcpy(n.text, upper, n.len);
  unsigned char f = n.text[0], l = n.text[n.len - 1];
  n.first[0] = f;
  n.first[1] = ToLower437(f);
  n.last[0] = l;
  n.last[1] = ToLower437(l);
  n.inText = !std::memchr(n.text, '\n', n.len) && !std::memchr(n.text, '\r', n.len);
  n.high = std::any_of(n.text, n.text + n.len, [](unsigned char c) { return c >= 0x80; });
  return n;
}

bool MatchesAt(const unsigned char* p, const Needle& n) {
  for (size_t k = 0; k < n.len; ++k)
    if (kFold[p[k]] != n.text[k]) return false;
  return true;
}

// True when the needle occurs case-blind in the len bytes.
bool ContainsFolded(const unsigned char* p, size_t len, const Needle& n) {
  if (len < n.len) return false;
  size_t i = 0;
#if defined(__SSE2__)
  // 16 starting positions at a time, by their first and last needle bytes (as the text scan).
  const __m128i f0 = _mm_set1_epi8(static_cast<char>(n.first[0]));
  const __m128i f1 = _mm_set1_epi8(static_cast<char>(n.first[1]));
  const __m128i l0 = _mm_set1_epi8(static_cast<char>(n.last[0]));
  const __m128i l1 = _mm_set1_epi8(static_cast<char>(n.last[1]));
  while (i + 16 + n.len - 1 <= len) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + n.len - 1));
    const __m128i hit =
        _mm_and_si128(_mm_or_si128(_mm_cmpeq_epi8(a, f0), _mm_cmpeq_epi8(a, f1)),
                      _mm_or_si128(_mm_cmpeq_epi8(b, l0), _mm_cmpeq_epi8(b, l1)));
    for (unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit)); mask != 0; mask &= mask - 1)
      if (MatchesAt(p + i + static_cast<size_t>(__builtin_ctz(mask)), n)) return true;
    i += 16;
  }
#endif
  for (; i + n.len <= len; ++i)
    if ((p[i] == n.first[0] || p[i] == n.first[1]) && MatchesAt(p + i, n)) return true;
  return false;
}

// Where the needle first occurs case-blind in s, or npos.
size_t FindFolded(std::string_view s, const Needle& n) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(s.data());
  for (size_t i = 0; i + n.len <= s.size(); ++i)
    if (MatchesAt(p + i, n)) return i;
  return std::string_view::npos;
}

bool ContainsFolded(std::string_view s, const Needle& n) {
  return ContainsFolded(reinterpret_cast<const unsigned char*>(s.data()), s.size(), n);
}

// A field that the packet carries as UTF-8 is compared in its code page 437 form.
bool FieldContains(std::string_view field, const Needle& n) {
  if (n.high && IsUtf8Text(field)) return ContainsFolded(Utf8ToCp437(field), n);
  return ContainsFolded(field, n);
}

bool HeaderContains(const HeaderTexts& h, const Needle& n) {
  return FieldContains(h.subject, n) || FieldContains(h.from, n) || FieldContains(h.to, n);
}

constexpr int kNoLine = -1;
constexpr int kOddText = -2;  // the fast scan cannot tell; the text is loaded as lines instead
constexpr int kLastLine = INT_MAX;  // a text has any number of lines

// Finds the first line in [from, to] that holds the needle, straight in the raw bytes of a
// message text. The lines are those LoadMessageText makes: split at LF, CRs dropped, whole however
// long, ended by a NUL, the bytes after the last LF not a line. A CR
// anywhere but just before an LF changes where a line's characters stand, so such a text is
// answered with kOddText.
class RawScan {
 public:
  RawScan(const unsigned char* p, size_t len, const Needle& n) : p_(p), n_(n) {
    // Texts end with an LF, so this stops at once.
    end_ = len;
    while (end_ > 0 && p[end_ - 1] != '\n') --end_;
  }

  int Find(int from, int to) {
    to = std::min(to, kLastLine);
    if (from > to) return kNoLine;
    // To the start of line `from`.
    while (line_ < from) {
      const void* lf = std::memchr(p_ + line_start_, '\n', end_ - line_start_);
      if (!lf) return kNoLine;
      line_start_ = static_cast<size_t>(static_cast<const unsigned char*>(lf) - p_) + 1;
      ++line_;
    }
    to_ = to;
    size_t i = line_start_;
    const size_t n = n_.len;
#if defined(__SSE2__)
    const __m128i f0 = _mm_set1_epi8(static_cast<char>(n_.first[0]));
    const __m128i f1 = _mm_set1_epi8(static_cast<char>(n_.first[1]));
    const __m128i l0 = _mm_set1_epi8(static_cast<char>(n_.last[0]));
    const __m128i l1 = _mm_set1_epi8(static_cast<char>(n_.last[1]));
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    // Each step looks at 16 starting positions: their first and last needle bytes, and
    // whether a CR stands without its LF. The loads stay inside the scanned bytes.
    const size_t reach = 16 + std::max<size_t>(n - 1, 1);
    while (i + reach <= end_) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p_ + i));
      const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p_ + i + 1));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p_ + i + n - 1));
      const __m128i lone_cr = _mm_andnot_si128(_mm_cmpeq_epi8(a1, lf), _mm_cmpeq_epi8(a, cr));
      if (_mm_movemask_epi8(lone_cr) != 0) return kOddText;
      const __m128i hit =
          _mm_and_si128(_mm_or_si128(_mm_cmpeq_epi8(a, f0), _mm_cmpeq_epi8(a, f1)),
                        _mm_or_si128(_mm_cmpeq_epi8(b, l0), _mm_cmpeq_epi8(b, l1)));
      unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
      while (mask != 0) {
        int r = Candidate(i + static_cast<size_t>(__builtin_ctz(mask)));
        if (r != kContinue) return r;
        mask &= mask - 1;
      }
      i += 16;
    }
#endif
    for (; i < end_; ++i) {
      const unsigned char c = p_[i];
      // The last scanned byte is an LF, so p_[i + 1] exists after a CR.
      if (c == '\r' && p_[i + 1] != '\n') return kOddText;
      if ((c == n_.first[0] || c == n_.first[1]) && i + n <= end_) {
        int r = Candidate(i);
        if (r != kContinue) return r;
      }
    }
    return kNoLine;
  }

 private:
  static constexpr int kContinue = -3;

  // A position whose first and last bytes fit: the line it lies in, if it is a hit there.
  int Candidate(size_t pos) {
    if (!MatchesAt(p_ + pos, n_)) return kContinue;
    for (;;) {
      const void* lf = std::memchr(p_ + line_start_, '\n', pos - line_start_);
      if (!lf) break;
      line_start_ = static_cast<size_t>(static_cast<const unsigned char*>(lf) - p_) + 1;
      ++line_;
    }
    if (line_ > to_) return kNoLine;
    const size_t column = pos - line_start_;
    if (std::memchr(p_ + line_start_, '\0', column)) return kContinue;
    return line_;
  }

  const unsigned char* p_;
  const Needle& n_;
  size_t end_ = 0;         // just after the last LF
  size_t line_start_ = 0;  // where line_ starts
  int line_ = 0;
  int to_ = kLastLine;
};

// Texts longer than this are searched through the normal loading (their lines are cut anyway).
constexpr size_t kScratchMax = 1 << 20;
std::vector<unsigned char> g_scratch;

// Where a message's text lies in the packet, as its index record says.
struct TextPlace {
  int32_t pos = 0, len = 0;
};

// The bytes of a message text in one piece: straight from the packet's read window, or copied
// when the text crosses the window's end. Null when it is too long for the scratch buffer.
const unsigned char* TextBytes(ReaderSession& s, const TextPlace& r, size_t* len) {
  *len = 0;
  static const unsigned char kNone = 0;
  if (r.len <= 0 || r.pos < 0) return &kNone;
  const size_t want = static_cast<size_t>(r.len);
  size_t got = 0;
  const char* p = PacketBytesAt(s.store, r.pos, want, &got);
  if (got == want) {
    *len = got;
    return reinterpret_cast<const unsigned char*>(p);
  }
  if (want > kScratchMax) return nullptr;
  g_scratch.resize(want);
  size_t have = 0;
  while (have < want && got > 0) {
    std::memcpy(g_scratch.data() + have, p, got);
    have += got;
    if (have < want)
      p = PacketBytesAt(s.store, r.pos + static_cast<int64_t>(have), want - have, &got);
  }
  *len = have;  // a packet cut short holds only the lines that reached the file
  return g_scratch.data();
}

int ScanText(const unsigned char* p, size_t len, int from, int to, const Needle& needle) {
  RawScan scan(p, len, needle);
  return scan.Find(from, to);
}

// The first line in [from, to] of record n's text that holds the needle, or kNoLine.
//
// A text that the packet carries as UTF-8 is searched in its code page 437 form, where its
// letters fold as the user typed them. Its ASCII bytes are the same in both forms, so that is
// needed only for a needle with a byte of 128 or more.
int FindInText(ReaderSession& s, int n, const TextPlace& r, int from, int to,
               const Needle& needle) {
  size_t len = 0;
  if (const unsigned char* p = TextBytes(s, r, &len)) {
    const std::string_view raw(reinterpret_cast<const char*>(p), len);
    int line = kOddText;
    if (!needle.high || !IsUtf8Text(raw)) {
      line = ScanText(p, len, from, to, needle);
    } else {
      const std::string text = Utf8ToCp437(raw);
      line = ScanText(reinterpret_cast<const unsigned char*>(text.data()), text.size(), from, to,
                      needle);
    }
    if (line != kOddText) return line;
  }
  // The loaded lines, each compared in its code page 437 form where it is UTF-8.
  LoadMessageText(s.store, n);
  const MessageText& text = s.store.text;
  const int last = std::min(to, static_cast<int>(text.Count()) - 1);
  for (int l = std::max(from, 0); l <= last; ++l) {
    const std::string& raw = text.lines[static_cast<size_t>(l)];
    const std::string_view line(raw.c_str(), std::strlen(raw.c_str()));  // up to a NUL, as shown
    if (needle.high && IsUtf8Text(line) ? ContainsFolded(Utf8ToCp437(line), needle)
                                        : ContainsFolded(line, needle))
      return l;
  }
  return kNoLine;
}

// A hit in a line that the screen hides is none: the search goes on after it.
int FindShownInText(ReaderSession& s, int n, const TextPlace& r, int from, int to,
                    const Needle& needle) {
  for (;;) {
    const int l = FindInText(s, n, r, from, to, needle);
    if (l < 0 || !s.options.hideControlLines) return l;
    LoadMessageText(s.store, n);
    const std::vector<std::string>& lines = s.store.text.lines;
    if (static_cast<size_t>(l) >= lines.size() || !IsControlLine(lines[static_cast<size_t>(l)]))
      return l;
    if (l >= to) return kNoLine;
    from = l + 1;
  }
}

// The bytes of record n, valid until the index is read again; where its text lies in *r.
const uint8_t* ReadRecordOrDie(ReaderSession& s, int n, TextPlace* r) {
  const uint8_t* raw = IndexRecordBytes(s.store, n);
  if (!raw) Fatal("Index file", " read error", 1);
  DecodeTextPlace(raw, &r->pos, &r->len);
  return raw;
}

// How often a running search looks at the keyboard for Esc and shows where it is: often
// enough that Esc stops it at once, seldom enough that the looks cost nothing beside the scan.
constexpr int64_t kLookMs = 25;
// An Esc byte is known to be Esc only once the Alt delay has passed without a second byte.
constexpr int64_t kPendingLookMs = 10;

// The "Searching" window with the record number of the message the search is in, and the
// keyboard looked at by time: Esc stops the search, every other key is kept and put back for
// afterwards, in its order.
class Progress {
 public:
  Progress(ReaderSession& s, int start) : shown_(start) {
    OpenWindow(34, 11, 48, 15, 0, s.Color(kWindowFrames), s.Color(kWindowTexts), "Searching");
    // Drawn whole before anything can push it to the terminal.
    GotoXY(3, 1);
    Cputs("Message");
    GotoXY(3, 3);
    Cputs("Esc stops");
    ShowNumber();
  }
  ~Progress() {
    if (!kept_.empty()) UnreadKeys(kept_.data(), static_cast<int>(kept_.size()));
    CloseWindow();
  }

  // Called with each message the search enters; true once it is to stop. The first message
  // looks at once (a key typed ahead of the search is seen before any work), then by time.
  bool Enter(int n) {
    shown_ = n;
    // A signal or a lost terminal ends the program at the next key wait: stop here for it.
    if (LeavePending()) stopped_ = true;
    if (!stopped_ && (looks_ == 0 || MonotonicMs() >= next_look_)) Look();
    return stopped_;
  }

 private:
  // Up to five digits (65,535 records at most) and a blank: never as far as the frame, so the
  // number never wraps into the next row.
  void ShowNumber() {
    GotoXY(3, 2);
    Cprintf("%-6d", shown_);
  }

  void Look() {
    ++looks_;
    ShowNumber();
    ScreenFlush();
    while (!LeavePending() && KeyWaiting()) {
      const KeyCode k = ReadKeyDirect();
      if (k == kKeyEsc && !stopped_)
        stopped_ = true;
      else
        kept_.push_back(k);
    }
    // A lone Esc byte waits in the decoder for the Alt delay: look again as soon as it is over.
    next_look_ = MonotonicMs() + (KeysBuffered() > 0 ? kPendingLookMs : kLookMs);
  }

  bool stopped_ = false;  // Esc or an asked-for end
  int shown_;
  unsigned looks_ = 0;
  int64_t next_look_ = 0;
  std::vector<KeyCode> kept_;
};

// Asks for scope and text; false when the user left with Esc or an empty text.
bool AskSearch(ReaderSession& s) {
  OpenWindow(10, 11, 71, 16, 0, s.Color(kWindowFrames), s.Color(kWindowTexts),
             "Case insensitive search");
  const std::optional<int> scope = AskScope("\r\n Search from Header, Text of Both (h/t/B)? ");
  if (!scope) {
    CloseWindow();
    return false;
  }
  s.search.SearchScope = *scope;
  Cputs(" Enter text to be searched: ");
  const std::optional<std::string> text = EditLine(s.search.LastSearchText, kSearchTextMax,
                                                   WhereX(), WhereY(), s.Color(kWindowHightexts));
  CloseWindow();
  // Esc leaves nothing to search for again.
  s.search.LastSearchText = text.value_or("");
  return text && !text->empty();
}

}  // namespace

void SearchText(ReaderSession& s, const char* text) {
  if (text[0] == '\0') {
    if (!AskSearch(s)) return;
  } else {
    // A copy first: Alt-F hands in the text itself.
    const std::string given(text, strnlen(text, kSearchTextMax));
    s.search.LastSearchText = given;
  }
  StrUpper437(s.search.LastSearchText.data());

  const Needle needle = MakeNeedle(s.search.LastSearchText.c_str());
  const bool in_headers = (s.search.SearchScope & kScopeHeader) != 0;
  const bool in_texts = (s.search.SearchScope & kScopeText) != 0 && needle.inText;
  const int count = RecordCount(s.store);
  const int start = s.pos.current;
  int found = 0, line = 0;

  if (count >= 1 && start >= 1 && start <= count) {
    // The top line on screen is looked at last, after the walk has come round to it.
    const int start_line = TopLine(s);
    Progress progress(s, start);
    TextPlace r;
    if (in_texts) {
      ReadRecordOrDie(s, start, &r);
      int l = FindShownInText(s, start, r, start_line + 1, kLastLine, needle);
      if (l >= 0) found = start, line = l;
    }
    for (int m = start; found == 0;) {
      m = m % count + 1;
      if (progress.Enter(m)) break;
      // The header is looked at in the record's bytes, before anything reads the index again.
      const uint8_t* raw = ReadRecordOrDie(s, m, &r);
      if (in_headers && HeaderContains(ViewHeaderTexts(raw), needle)) {
        found = m;
        line = 0;
        break;
      }
      if (in_texts) {
        int l = FindShownInText(s, m, r, 0, m == start ? start_line : kLastLine, needle);
        if (l >= 0) {
          found = m;
          line = l;
          break;
        }
      }
      if (m == start) break;
    }
  }
  std::vector<unsigned char>().swap(g_scratch);

  if (found != 0) {
    s.pos.current = static_cast<uint16_t>(found);
    // The row that holds the hit comes to the top: in a long line it may be a later one.
    LoadMessageText(s.store, found);
    const std::vector<std::string>& lines = s.store.text.lines;
    size_t byte = 0;
    if (static_cast<size_t>(line) < lines.size()) {
      const std::string& hit = lines[static_cast<size_t>(line)];
      byte = FindFolded(std::string_view(hit.c_str(), std::strlen(hit.c_str())), needle);
      if (byte == std::string_view::npos) byte = 0;
    }
    ShowMessageAtLine(s, line, byte);
    return;
  }
  // The walk may have loaded other messages: the one on screen is the current one again.
  if (start >= 1 && start <= count) LoadMessageText(s.store, start);
  Beep(100, 50);
  ShowInfo(s, StringPrintf("'%s' not found.", s.search.LastSearchText.c_str()).c_str());
}

bool MatchingRecords(ReaderSession& s, const char* text, int scope, std::vector<uint8_t>* matches) {
  std::string upper(text, strnlen(text, kSearchTextMax));
  StrUpper437(upper.data());
  const int count = RecordCount(s.store);
  matches->assign(static_cast<size_t>(std::max(count, 0)) + 1, 0);
  if (upper.empty()) return true;
  const Needle needle = MakeNeedle(upper.c_str());
  const bool in_headers = (scope & kScopeHeader) != 0;
  const bool in_texts = (scope & kScopeText) != 0 && needle.inText;
  bool stopped = false;
  {
    Progress progress(s, 1);
    TextPlace r;
    for (int n = 1; n <= count; ++n) {
      if (progress.Enter(n)) {
        stopped = true;
        break;
      }
      // No header is decoded: its texts are looked at in the record's bytes, before anything
      // reads the index again.
      const uint8_t* raw = ReadRecordOrDie(s, n, &r);
      if ((in_headers && HeaderContains(ViewHeaderTexts(raw), needle)) ||
          (in_texts && FindShownInText(s, n, r, 0, kLastLine, needle) >= 0))
        (*matches)[static_cast<size_t>(n)] = 1;
    }
  }
  std::vector<unsigned char>().swap(g_scratch);
  return !stopped;
}

std::optional<int> AskScope(const char* question) {
  Cputs(question);
  const KeyCode key = ReadAnswerKey("HTB\r\x1b");
  if (key == kKeyEsc) return std::nullopt;
  const char letter = key == kKeyEnter ? 'B' : static_cast<char>(key);
  Cprintf(" %c\r\n", letter);
  return letter == 'H' ? kScopeHeader : letter == 'T' ? kScopeText : kScopeText | kScopeHeader;
}
