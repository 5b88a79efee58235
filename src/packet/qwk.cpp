#include "packet/qwk.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_set>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "packet/format.h"
#include "tui/text.h"

namespace {

constexpr unsigned char kLineEnd = 0xE3;
constexpr unsigned char kActive = 0xE1, kInactive = 0xE2;
constexpr size_t kNameField = 25;
const char kInfoMagic[] = "Nobrak/2 QWK packet 1";

// Offsets of the header block.
constexpr size_t kOffNumber = 1, kOffDate = 8, kOffTime = 16, kOffTo = 21, kOffFrom = 46,
                 kOffSubject = 71, kOffPassword = 96, kOffReference = 108, kOffBlocks = 116,
                 kOffActive = 122, kOffConference = 123, kOffLogical = 125, kOffNetTag = 127;

// A left-justified number of a header field: blanks, at least one digit, then only blanks
// or NULs. False for anything else, so that a text block is not taken for a header.
bool FieldNumber(const char* p, size_t width, uint32_t* out) {
  size_t i = 0;
  while (i < width && p[i] == ' ') ++i;
  uint64_t n = 0;
  size_t digits = 0;
  for (; i < width && p[i] >= '0' && p[i] <= '9'; ++i, ++digits) n = n * 10 + (p[i] - '0');
  for (; i < width; ++i)
    if (p[i] != ' ' && p[i] != '\0') return false;
  if (digits == 0 || n > UINT32_MAX) return false;
  *out = static_cast<uint32_t>(n);
  return true;
}

// A text field: up to its first NUL, trailing blanks dropped.
std::string_view FieldText(const char* p, size_t width) {
  size_t n = 0;
  while (n < width && p[n] != '\0') ++n;
  while (n > 0 && p[n - 1] == ' ') --n;
  return std::string_view(p, n);
}

// A header value of the packet text: a line end would start another header line, and the
// reader drops CR; the rest travels on and is shown as glyphs.
std::string HeaderValue(std::string_view s, size_t width) {
  std::string out;
  out.reserve(std::min(s.size(), width));
  for (char c : s) {
    if (c == '\0') break;
    out += (c == '\r' || c == '\n') ? ' ' : c;
  }
  if (out.size() > width) out.resize(width);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// A header line "<key><value>" with the value as HeaderValue makes it, without a string
// of its own.
void AppendHeader(std::string* out, std::string_view key, std::string_view s, size_t width) {
  out->append(key);
  size_t n = 0;
  while (n < s.size() && n < width && s[n] != '\0') ++n;
  while (n > 0 && s[n - 1] == ' ') --n;
  const size_t start = out->size();
  out->append(s.data(), n);
  for (size_t i = start; i < out->size(); ++i)
    if ((*out)[i] == '\r' || (*out)[i] == '\n') (*out)[i] = ' ';
  // A line end made a blank: trailing ones go as the others did.
  while (out->size() > start && out->back() == ' ') out->pop_back();
  out->append("\r\n", 2);
}

// The decimal digits of n, appended in one piece (this runs a few times per message).
void AppendDecimal(std::string* out, uint32_t n) {
  char digits[10];
  char* p = digits + sizeof digits;
  do {
    *--p = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  out->append(p, static_cast<size_t>(digits + sizeof digits - p));
}

void AppendNumber(std::string* out, std::string_view key, uint32_t n) {
  out->append(key);
  AppendDecimal(out, n);
  out->append("\r\n", 2);
}

bool StartsNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (ToUpper437(static_cast<unsigned char>(text[i])) !=
        ToUpper437(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

bool SameNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && StartsNoCase(a, b);
}

// Room for the converted lines of one message, kept from one message to the next.
struct LineBuffer {
  std::unique_ptr<char[]> data;
  size_t capacity = 0;
  char* Room(size_t n) {
    if (n > capacity) {
      capacity = std::max(n, capacity * 2);
      data = std::make_unique<char[]>(capacity);
    }
    return data.get();
  }
};

// The bytes of a text that end a line (E3h, LF) or are dropped (CR) among 16 bytes, as bits.
#if defined(__SSE2__)
inline unsigned LineBytes16(const char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i hit = _mm_or_si128(
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(kLineEnd))),
                   _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))),
      _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')));
  return static_cast<unsigned>(_mm_movemask_epi8(hit));
}
#else
inline unsigned LineBytes16(const char* p) {
  unsigned bits = 0;
  for (unsigned i = 0; i < 16; ++i) {
    const unsigned char b = static_cast<unsigned char>(p[i]);
    if (b == kLineEnd || b == '\n' || b == '\r') bits |= 1u << i;
  }
  return bits;
}
#endif

// Appends the lines of a text, each ending in CR LF: lines end at E3h and LF, CR is dropped,
// and a line end at the very end makes no empty line. Returns the number of lines. A
// packet's worth of text passes here: 16 bytes are copied at a time up to the next of those
// bytes, into room for the worst case (every byte a line end).
size_t AppendTextLines(std::string_view text, LineBuffer* room, std::string* out) {
  const char* p = text.data();
  const size_t n = text.size();
  char* const start = room->Room(2 * n + 16);
  char* w = start;
  size_t lines = 0;
  bool line_open = false;  // the current line holds at least one byte
  size_t i = 0;
  auto special = [&](unsigned char b) {
    if (b == '\r') return;
    *w++ = '\r';
    *w++ = '\n';
    ++lines;
    line_open = false;
  };
  while (i + 16 <= n) {
    const unsigned bits = LineBytes16(p + i);
    std::memcpy(w, p + i, 16);
    if (bits == 0) {
      w += 16;
      i += 16;
      line_open = true;
      continue;
    }
    const unsigned k = static_cast<unsigned>(__builtin_ctz(bits));
    if (k > 0) line_open = true;
    w += k;
    i += k;
    special(static_cast<unsigned char>(p[i]));
    ++i;
  }
  for (; i < n; ++i) {
    const unsigned char b = static_cast<unsigned char>(p[i]);
    if (b == kLineEnd || b == '\n' || b == '\r') {
      special(b);
    } else {
      *w++ = static_cast<char>(b);
      line_open = true;
    }
  }
  if (line_open) {
    *w++ = '\r';
    *w++ = '\n';
    ++lines;
  }
  out->append(start, static_cast<size_t>(w - start));
  return lines;
}

// "@MSGID: ..." and its kin: '@', letters, digits or '-', then a colon.
bool IsAtKludge(const std::string& line) {
  if (line.size() < 3 || line[0] != '@') return false;
  size_t i = 1;
  while (i < line.size() && ((line[i] >= 'A' && line[i] <= 'Z') || (line[i] >= '0' && line[i] <= '9') ||
                             line[i] == '-'))
    ++i;
  return i > 1 && i < line.size() && line[i] == ':';
}

// The long form of a header field at the start of a text; it replaces the field only when the
// field is empty or its beginning, so a text that merely starts with "To:" stays text.
bool TakeLongField(const std::string& line, const char* key, std::string* field) {
  const size_t k = std::strlen(key);
  if (!StartsNoCase(line, key) || line.size() <= k) return false;
  size_t v = k;
  while (v < line.size() && line[v] == ' ') ++v;
  std::string value = line.substr(v);
  while (!value.empty() && value.back() == ' ') value.pop_back();
  if (value.empty() || !StartsNoCase(value, *field)) return false;
  *field = value;
  return true;
}

std::vector<std::string> SplitControlLines(std::string_view data) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : data) {
    if (c == '\n') {
      lines.push_back(std::move(line));
      line.clear();
    } else if (c != '\r') {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
  return s.substr(a, b - a);
}

// A whole line of digits (blanks around them allowed), bounded.
bool LineNumber(const std::string& s, uint32_t max, uint32_t* out) {
  const std::string t = Trim(s);
  if (t.empty() || t.size() > 9) return false;
  uint32_t n = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<uint32_t>(c - '0');
  }
  if (n > max) return false;
  *out = n;
  return true;
}

bool TwoDigits(const std::string& s, size_t at, int* out) {
  if (at + 2 > s.size() || s[at] < '0' || s[at] > '9' || s[at + 1] < '0' || s[at + 1] > '9')
    return false;
  *out = (s[at] - '0') * 10 + (s[at + 1] - '0');
  return true;
}

// "MM-DD-YY" and "HH:MM" as the 14-digit packet date, or empty.
std::string PacketDate(const std::string& date, const std::string& time) {
  int mo, d, y, h, mi;
  if (date.size() < 8 || date[2] != '-' || date[5] != '-' || time.size() < 5 || time[2] != ':')
    return std::string();
  if (!TwoDigits(date, 0, &mo) || !TwoDigits(date, 3, &d) || !TwoDigits(date, 6, &y) ||
      !TwoDigits(time, 0, &h) || !TwoDigits(time, 3, &mi))
    return std::string();
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59) return std::string();
  // Digits by hand: this runs once per message.
  const int year = y >= 80 ? 1900 + y : 2000 + y;
  char buf[15] = {static_cast<char>('0' + year / 1000), static_cast<char>('0' + year / 100 % 10),
                  static_cast<char>('0' + year / 10 % 10), static_cast<char>('0' + year % 10),
                  date[0], date[1], date[3], date[4], time[0], time[1], time[3], time[4],
                  '0', '0', '\0'};
  return std::string(buf, 14);
}

// Status bytes of private messages: private, comments to the sysop, password protected.
bool IsPrivateStatus(char s) { return std::strchr("+*~`%^!#", s) != nullptr && s != '\0'; }

void AppendLine(std::string* out, std::string_view key, std::string_view value) {
  out->append(key);
  out->append(value);
  out->append("\r\n", 2);
}

// A message's header block and where its text lies in the file; the fields are read from
// the block when they are needed (a packet's worth of copies costs more than the reading).
struct Parsed {
  size_t headerPos = 0, textPos = 0, textLen = 0;
  uint16_t conference = 0;
  uint8_t active = 0;
};

// Walks the header blocks of MESSAGES.DAT (or a REP's .MSG) after its first block.
class BlockReader {
 public:
  explicit BlockReader(std::string_view data) : data_(data), blocks_(data.size() / kQwkBlock) {}
  // The next readable message; false at the end. Unreadable ones are counted in damaged.
  bool Next(Parsed* p) {
    while (b_ < blocks_) {
      const char* h = data_.data() + b_ * kQwkBlock;
      uint32_t count = 0, number = 0;
      if (!FieldNumber(h + kOffBlocks, 6, &count) || count == 0) {
        if (!in_damage_) ++damaged;  // a run of unreadable blocks counts once
        in_damage_ = true;
        ++b_;
        continue;
      }
      in_damage_ = false;
      // Bounded by the file's real size: a message cut short is never shown as whole.
      if (count > blocks_ - b_) {
        ++damaged;
        b_ = blocks_;
        return false;
      }
      const size_t b = b_;
      b_ += count;
      if (!FieldNumber(h + kOffNumber, 7, &number)) {
        ++damaged;
        continue;
      }
      p->headerPos = b * kQwkBlock;
      p->active = static_cast<uint8_t>(h[kOffActive]);
      p->conference = static_cast<uint16_t>(static_cast<unsigned char>(h[kOffConference]) |
                                            static_cast<unsigned char>(h[kOffConference + 1]) << 8);
      p->textPos = (b + 1) * kQwkBlock;
      p->textLen = (count - 1) * kQwkBlock;
      return true;
    }
    return false;
  }
  int damaged = 0;

 private:
  std::string_view data_;
  size_t blocks_;
  size_t b_ = 1;
  bool in_damage_ = false;
};

// The text of a message without the blanks that pad its last block (looked at only when the
// text is read: a pass over the headers that touches the texts' ends too costs twice).
std::string_view MessageText(std::string_view data, const Parsed& p) {
  size_t len = p.textLen;
  while (len > 0 && (data[p.textPos + len - 1] == ' ' || data[p.textPos + len - 1] == '\0')) --len;
  return data.substr(p.textPos, len);
}

// The fields of a header block that ParseBlocks accepted; the strings keep their room from
// one message to the next.
void ReadHeaderFields(const char* h, QwkMessage* m) {
  m->status = h[0];
  FieldNumber(h + kOffNumber, 7, &m->number);
  m->date.assign(FieldText(h + kOffDate, 8));
  m->time.assign(FieldText(h + kOffTime, 5));
  m->to.assign(FieldText(h + kOffTo, kNameField));
  m->from.assign(FieldText(h + kOffFrom, kNameField));
  m->subject.assign(FieldText(h + kOffSubject, kNameField));
  if (!FieldNumber(h + kOffReference, 8, &m->reference)) m->reference = 0;
  m->active = static_cast<uint8_t>(h[kOffActive]);
  m->conference = static_cast<uint16_t>(static_cast<unsigned char>(h[kOffConference]) |
                                        static_cast<unsigned char>(h[kOffConference + 1]) << 8);
}

}  // namespace

QwkBlocks ReadQwkBlocks(const std::string& data) {
  BlockReader reader(data);
  QwkBlocks out;
  Parsed p;
  while (reader.Next(&p)) {
    QwkMessage m;
    ReadHeaderFields(data.data() + p.headerPos, &m);
    m.text.assign(MessageText(data, p));
    out.messages.push_back(std::move(m));
  }
  out.damaged = reader.damaged;
  return out;
}

bool ValidBbsId(const std::string& id) {
  if (id.empty() || id.size() > 8) return false;
  for (char c : id)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

QwkConversion ConvertQwk(std::string_view control_dat, std::string_view messages_dat,
                         const QwkWriter& write, const QwkProgress& done) {
  QwkConversion out;
  const std::vector<std::string> lines = SplitControlLines(control_dat);
  // Line 5: "<serial>,<BBSID>".
  std::string id;
  if (lines.size() >= 5) {
    const size_t comma = lines[4].find(',');
    id = Trim(comma == std::string::npos ? lines[4] : lines[4].substr(comma + 1));
  }
  if (!ValidBbsId(id)) {
    out.error = lines.size() < 5 ? "CONTROL.DAT names no BBSID"
                                 : "its BBSID is not 1 to 8 letters and digits";
    return out;
  }
  for (char& c : id) c = static_cast<char>(ToUpper437(static_cast<unsigned char>(c)));
  out.info.bbsId = id;
  out.system = lines.empty() ? std::string() : HeaderValue(Trim(lines[0]), kSystemNameMax);

  // Line 11: the number of conferences less one, then number and name of each; a count the
  // file does not hold is bounded by its lines.
  uint32_t listed = 0;
  if (lines.size() > 10 && LineNumber(lines[10], 65535, &listed)) {
    const size_t pairs = std::min<size_t>(listed + 1, (lines.size() - 11) / 2);
    std::vector<bool> seen(65536, false);
    for (size_t i = 0; i < pairs; ++i) {
      uint32_t n;
      if (!LineNumber(lines[11 + 2 * i], 65535, &n) || seen[n]) continue;
      seen[n] = true;
      out.info.conferences.push_back({static_cast<uint16_t>(n), Trim(lines[12 + 2 * i])});
    }
  }
  std::stable_sort(out.info.conferences.begin(), out.info.conferences.end(),
                   [](const QwkConference& a, const QwkConference& b) { return a.number < b.number; });
  // Area names: cut to their width, never empty, and distinct as the area list compares them
  // (found in a set: a CONTROL.DAT may list 65,536 conferences).
  std::unordered_set<std::string> taken;
  auto upper = [](std::string n) {
    for (char& ch : n) ch = static_cast<char>(ToUpper437(static_cast<unsigned char>(ch)));
    return n;
  };
  for (QwkConference& c : out.info.conferences) {
    std::string name = HeaderValue(Trim(c.area), kAreaNameMax);
    if (name.empty()) name = "Conference " + std::to_string(c.number);
    for (int k = 0; taken.count(upper(name)) > 0; ++k) {
      // The number makes it distinct; a name already taken with it too gets a count.
      const std::string suffix = " (" + std::to_string(c.number) + (k ? "." + std::to_string(k) : "") + ")";
      name = HeaderValue(Trim(c.area), kAreaNameMax - suffix.size()) + suffix;
    }
    taken.insert(upper(name));
    c.area = name;
  }

  std::string& td = out.td;
  // Written on in pieces of about this size when there is a writer.
  constexpr size_t kPiece = 1 << 20;
  td.reserve(write ? kPiece + (1 << 16) : messages_dat.size() + messages_dat.size() / 4 + 4096);
  td += "Command: Info\r\n";
  AppendLine(&td, "System: ", out.system);
  for (const QwkConference& c : out.info.conferences) {
    AppendLine(&td, "Area: ", c.area);
    // QWK says nothing of rights: the conferences offered are the user's to read and write.
    td += "Access: MEMBER READ WRITE\r\n";
  }
  td += "Lines: 0\r\n";

  std::vector<int> slot(65536, -1);
  for (size_t i = 0; i < out.info.conferences.size(); ++i)
    slot[out.info.conferences[i].number] = static_cast<int>(i);

  // One pass in the packet's order (BBSes send each conference's messages together): the
  // area runs are as the BBS made them.
  BlockReader reader(messages_dat);
  std::string body;  // the text lines of one message, as they go into the packet
  body.reserve(1 << 16);
  QwkMessage m;
  LineBuffer room;
  Parsed p;
  while (reader.Next(&p)) {
    // The reader never goes back before the header it gave.
    if (done) done(p.headerPos);
    if (p.active == kInactive) continue;  // killed on the BBS
    const int s = slot[p.conference];
    if (s < 0) {
      ++out.damaged;
      continue;
    }
    const QwkConference& conf = out.info.conferences[static_cast<size_t>(s)];
    ReadHeaderFields(messages_dat.data() + p.headerPos, &m);
    std::string_view rest = MessageText(messages_dat, p);
    body.clear();
    // QWKE long fields and "@" kludges lead the text; the fields leave it, the kludges
    // become the reader's hidden lines.
    size_t count = 0;
    while (!rest.empty() && (rest[0] == '@' || rest[0] == 'T' || rest[0] == 't' ||
                             rest[0] == 'F' || rest[0] == 'f' || rest[0] == 'S' ||
                             rest[0] == 's')) {
      size_t end = 0;
      while (end < rest.size() && static_cast<unsigned char>(rest[end]) != kLineEnd &&
             rest[end] != '\n')
        ++end;
      std::string line(rest.substr(0, end));
      line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
      if (IsAtKludge(line)) {
        line[0] = '\x01';
        body += line;
        body += "\r\n";
        ++count;
      } else if (!TakeLongField(line, "To:", &m.to) && !TakeLongField(line, "From:", &m.from) &&
                 !TakeLongField(line, "Subject:", &m.subject)) {
        break;
      }
      rest.remove_prefix(std::min(rest.size(), end + 1));
    }
    count += AppendTextLines(rest, &room, &body);

    td += "Command: Message\r\n";
    AppendLine(&td, "Area: ", conf.area);
    AppendNumber(&td, "Number: ", m.number);
    if (m.reference != 0) AppendNumber(&td, "Reply: ", m.reference);
    AppendHeader(&td, "From: ", m.from, kNameMax);
    AppendHeader(&td, "To: ", m.to, kNameMax);
    AppendHeader(&td, "Subject: ", m.subject, kSubjectMax);
    const std::string date = PacketDate(m.date, m.time);
    if (!date.empty()) AppendLine(&td, "Date: ", date);
    if (IsPrivateStatus(m.status)) td += "Status: Private\r\n";
    AppendNumber(&td, "Lines: ", static_cast<uint32_t>(count));
    td += body;
    if (write && td.size() >= kPiece) {
      if (!write(td)) {
        out.error = "the packet file could not be written";
        return out;
      }
      td.clear();
    }
    if (m.number > 0xFFFF)
      out.info.numbers.push_back(
          {conf.number, static_cast<uint16_t>(m.number & 0xFFFF), m.number});
    ++out.messages;
  }
  out.damaged += reader.damaged;
  if (write) {
    if (!write(td)) {
      out.error = "the packet file could not be written";
      return out;
    }
    td.clear();
  }
  out.ok = true;
  return out;
}

std::string QwkDamageNotice(int damaged) {
  return std::to_string(damaged) + (damaged == 1 ? " message" : " messages") +
         " of MESSAGES.DAT could not be read.";
}

std::string EncodeQwkInfo(const QwkInfo& info) {
  std::string out = std::string(kInfoMagic) + "\r\n";
  AppendLine(&out, "BBSID: ", info.bbsId);
  for (const QwkConference& c : info.conferences)
    AppendLine(&out, "Conference: ", std::to_string(c.number) + " " + c.area);
  // One line for each message of the packet whose number is over 16 bits.
  out.reserve(out.size() + info.numbers.size() * 30);
  for (const QwkNumber& n : info.numbers) {
    out += "Number: ";
    AppendDecimal(&out, n.conference);
    out += ' ';
    AppendDecimal(&out, n.low);
    out += ' ';
    AppendDecimal(&out, n.whole);
    out += "\r\n";
  }
  return out;
}

bool DecodeQwkInfo(const std::string& text, QwkInfo* info) {
  *info = QwkInfo();
  const std::vector<std::string> lines = SplitControlLines(text);
  if (lines.empty() || lines[0] != kInfoMagic) return false;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    if (l.rfind("BBSID: ", 0) == 0) {
      info->bbsId = l.substr(7);
    } else if (l.rfind("Conference: ", 0) == 0) {
      const std::string rest = l.substr(12);
      const size_t blank = rest.find(' ');
      uint32_t n;
      if (blank == std::string::npos || !LineNumber(rest.substr(0, blank), 65535, &n)) continue;
      info->conferences.push_back({static_cast<uint16_t>(n), rest.substr(blank + 1)});
    } else if (l.rfind("Number: ", 0) == 0) {
      unsigned conf, low;
      unsigned long whole;
      if (std::sscanf(l.c_str() + 8, "%u %u %lu", &conf, &low, &whole) == 3 && conf <= 65535 &&
          low <= 65535 && whole <= UINT32_MAX)
        info->numbers.push_back({static_cast<uint16_t>(conf), static_cast<uint16_t>(low),
                                 static_cast<uint32_t>(whole)});
    }
  }
  return ValidBbsId(info->bbsId);
}

std::string QwkInfoPath(const char* packet) { return std::string(packet ? packet : "") + ".qwi"; }
std::string RepMessagesName(const QwkInfo& info) { return info.bbsId + ".MSG"; }
std::string RepArchiveName(const QwkInfo& info) { return info.bbsId + ".REP"; }

namespace {

// A header field of the REP: no control bytes, cut or padded to its width.
void PutField(char* block, size_t at, size_t width, const std::string& value) {
  std::memset(block + at, ' ', width);
  std::memcpy(block + at, value.data(), std::min(width, value.size()));
}

struct ReplyItem {
  std::string command, area, subject, to;
  uint32_t reply = 0;
  std::vector<std::string> lines;
};

// The items of a reply packet as its writer makes them (and as any packet text is read:
// keys case-blind, the first "Lines" ends the header).
std::vector<ReplyItem> ReadReplyItems(const std::string& data) {
  std::vector<ReplyItem> items;
  const std::vector<std::string> lines = SplitControlLines(data);
  ReplyItem item;
  bool have = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    const size_t colon = l.find(':');
    if (colon == std::string::npos) continue;
    std::string key = l.substr(0, colon);
    for (char& c : key) c = static_cast<char>(ToUpper437(static_cast<unsigned char>(c)));
    size_t v = colon + 1;
    while (v < l.size() && l[v] == ' ') ++v;
    const std::string value = l.substr(v);
    if (key == kKeyCommand) {
      item = ReplyItem();
      have = true;
      item.command = value;
      for (char& c : item.command) c = static_cast<char>(ToUpper437(static_cast<unsigned char>(c)));
    } else if (key == kKeyArea) {
      item.area = value;
    } else if (key == kKeyReply) {
      uint32_t n = 0;
      for (size_t k = 0; k < value.size() && value[k] >= '0' && value[k] <= '9' && n < 100000000; ++k)
        n = n * 10 + static_cast<uint32_t>(value[k] - '0');
      item.reply = n;
    } else if (key == kKeySubject) {
      item.subject = value;
    } else if (key == kKeyTo) {
      item.to = value;
    } else if (key == kKeyLines) {
      const size_t n = ParsePacketNumber(value.c_str());
      for (size_t k = 0; k < n && i + 1 < lines.size(); ++k) item.lines.push_back(lines[++i]);
      if (have) items.push_back(item);
      have = false;
    }
  }
  return items;
}

void AppendMessage(std::string* out, const QwkConference& conf, const std::string& to,
                   const std::string& from, const std::string& subject, uint32_t reference,
                   const std::vector<std::string>& lines, const std::tm& now) {
  std::string text;
  // What the 25-character fields cannot hold goes along as QWKE lines.
  if (to.size() > kNameField) text += "To: " + to + static_cast<char>(kLineEnd);
  if (from.size() > kNameField) text += "From: " + from + static_cast<char>(kLineEnd);
  if (subject.size() > kNameField) text += "Subject: " + subject + static_cast<char>(kLineEnd);
  for (const std::string& l : lines) {
    text += l;
    text += static_cast<char>(kLineEnd);
  }
  const size_t text_blocks = (text.size() + kQwkBlock - 1) / kQwkBlock;
  text.resize(text_blocks * kQwkBlock, ' ');

  char h[kQwkBlock];
  std::memset(h, ' ', sizeof h);
  h[0] = ' ';
  PutField(h, kOffNumber, 7, std::to_string(conf.number));
  char date[16], time[8];
  std::snprintf(date, sizeof date, "%02d-%02d-%02d", (now.tm_mon + 1) % 100, now.tm_mday % 100,
                (now.tm_year + 1900) % 100);
  std::snprintf(time, sizeof time, "%02d:%02d", now.tm_hour % 100, now.tm_min % 100);
  PutField(h, kOffDate, 8, date);
  PutField(h, kOffTime, 5, time);
  PutField(h, kOffTo, kNameField, to);
  PutField(h, kOffFrom, kNameField, from);
  PutField(h, kOffSubject, kNameField, subject);
  PutField(h, kOffPassword, 12, std::string());
  PutField(h, kOffReference, 8, reference ? std::to_string(reference) : std::string());
  PutField(h, kOffBlocks, 6, std::to_string(1 + text_blocks));
  h[kOffActive] = static_cast<char>(kActive);
  h[kOffConference] = static_cast<char>(conf.number & 0xFF);
  h[kOffConference + 1] = static_cast<char>(conf.number >> 8);
  h[kOffLogical] = '\0';
  h[kOffLogical + 1] = '\0';
  h[kOffNetTag] = ' ';
  out->append(h, sizeof h);
  out->append(text);
}

}  // namespace

RepBuild BuildRepMessages(const std::string& reply_packet, const QwkInfo& info,
                          const char* user_name, const std::tm& now) {
  RepBuild out;
  out.msg.assign(kQwkBlock, ' ');
  std::memcpy(out.msg.data(), info.bbsId.data(), std::min(info.bbsId.size(), kQwkBlock));
  const std::string from = WithoutControls(user_name ? user_name : "");
  for (const ReplyItem& item : ReadReplyItems(reply_packet)) {
    const bool post = item.command == "POST", join = item.command == "JOIN",
               resign = item.command == "RESIGN";
    if (!post && !join && !resign) continue;
    // The conference by its area name, or by its number when the user typed that.
    const QwkConference* conf = nullptr;
    for (const QwkConference& c : info.conferences)
      if (SameNoCase(c.area, item.area)) {
        conf = &c;
        break;
      }
    uint32_t typed;
    if (!conf && LineNumber(item.area, 65535, &typed))
      for (const QwkConference& c : info.conferences)
        if (c.number == typed) conf = &c;
    if (!conf) {
      out.error = "The area " + item.area + " is no conference of this QWK packet.";
      out.msg.clear();
      out.messages = 0;
      return out;
    }
    if (post) {
      uint32_t reference = item.reply;
      for (const QwkNumber& n : info.numbers)
        if (n.conference == conf->number && n.low == item.reply) {
          reference = n.whole;
          break;
        }
      AppendMessage(&out.msg, *conf, WithoutControls(item.to), from, WithoutControls(item.subject),
                    reference, item.lines, now);
    } else {
      AppendMessage(&out.msg, *conf, "QMAIL", from, join ? "ADD" : "DROP", 0, {}, now);
    }
    ++out.messages;
  }
  out.ok = true;
  return out;
}
