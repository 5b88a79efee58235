#include "tui/key_decoder.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/charset.h"
#include "platform/cp437.h"

namespace {

// The key of one typed character: its code page 437 byte, else the first letter of its
// look-alike ("?" when it has none), never nothing.
int CharacterKey(uint32_t cp) {
  if (uint8_t b = UnicodeToCp437(cp)) return b;
  return static_cast<unsigned char>(UnicodeLookAlike(cp)[0]);
}

// PC scan codes: plain (shift gives the same), with Ctrl, with Alt; 0 where the PC has none.
struct PcKey {
  int plain, ctrl, alt, shift;
};

constexpr PcKey kUp{0x148, 0x18D, 0x198, 0};
constexpr PcKey kDown{0x150, 0x191, 0x1A0, 0};
constexpr PcKey kLeft{0x14B, 0x173, 0x19B, 0};
constexpr PcKey kRight{0x14D, 0x174, 0x19D, 0};
constexpr PcKey kHome{0x147, 0x177, 0x197, 0};
constexpr PcKey kEnd{0x14F, 0x175, 0x19F, 0};
constexpr PcKey kPgUp{0x149, 0x184, 0x199, 0};
constexpr PcKey kPgDn{0x151, 0x176, 0x1A1, 0};
constexpr PcKey kIns{0x152, 0x192, 0x1A2, 0};
constexpr PcKey kDel{0x153, 0x193, 0x1A3, 0};
constexpr PcKey kCenter{0x14C, 0x18F, 0, 0};

PcKey FKey(int n) {  // n = 1..12
  if (n <= 10) return {0x13A + n, 0x15D + n, 0x167 + n, 0x153 + n};
  return {0x184 + (n - 10), 0x188 + (n - 10), 0x18A + (n - 10), 0x186 + (n - 10)};
}

// xterm's modifier parameter m is 1 + bits (1 shift, 2 alt, 4 ctrl, 8 meta).
int WithModifiers(const PcKey& k, int bits) {
  int code = 0;
  if (bits & 4)
    code = k.ctrl;
  else if (bits & 10)
    code = k.alt;
  else if (bits & 1)
    code = k.shift;
  return code ? code : k.plain;
}

struct Entry {
  std::string bytes;
  int key;
};

std::vector<Entry> BuildTable() {
  std::vector<Entry> t;
  auto add = [&](const std::string& s, int key) { t.push_back({s, key}); };
  const std::string csi = "\x1b[", ss3 = "\x1bO";
  // Cursor block and keypad as letters: CSI, SS3 (keypad-transmit mode) and CSI 1;m.
  struct Letter {
    char final;
    PcKey key;
  };
  const Letter letters[] = {{'A', kUp},   {'B', kDown}, {'C', kRight}, {'D', kLeft},
                            {'H', kHome}, {'F', kEnd},  {'E', kCenter}};
  for (const Letter& l : letters) {
    add(csi + l.final, l.key.plain);
    add(ss3 + l.final, l.key.plain);
    for (int m = 2; m <= 16; ++m) add(csi + "1;" + std::to_string(m) + l.final, WithModifiers(l.key, m - 1));
  }
  // Keys with a number and a tilde: VT220 and xterm, rxvt's Home 7 and End 8, F1-F12.
  struct Tilde {
    int n;
    PcKey key;
  };
  const Tilde tildes[] = {{1, kHome},    {2, kIns},     {3, kDel},     {4, kEnd},     {5, kPgUp},
                          {6, kPgDn},    {7, kHome},    {8, kEnd},     {11, FKey(1)}, {12, FKey(2)},
                          {13, FKey(3)}, {14, FKey(4)}, {15, FKey(5)}, {17, FKey(6)}, {18, FKey(7)},
                          {19, FKey(8)}, {20, FKey(9)}, {21, FKey(10)}, {23, FKey(11)}, {24, FKey(12)}};
  for (const Tilde& k : tildes) {
    std::string n = std::to_string(k.n);
    add(csi + n + "~", k.key.plain);
    add(csi + n + "^", WithModifiers(k.key, 4));  // rxvt: Ctrl
    add(csi + n + "$", k.key.plain);              // rxvt: Shift
    for (int m = 2; m <= 16; ++m) add(csi + n + ";" + std::to_string(m) + "~", WithModifiers(k.key, m - 1));
  }
  // F1-F4: SS3 P-S, xterm's CSI 1;m P-S, the Linux console's CSI [ A-E (F1-F5).
  for (int i = 0; i < 4; ++i) {
    char f = static_cast<char>('P' + i);
    add(ss3 + f, FKey(i + 1).plain);
    add(csi + f, FKey(i + 1).plain);
    for (int m = 2; m <= 16; ++m) add(csi + "1;" + std::to_string(m) + f, WithModifiers(FKey(i + 1), m - 1));
  }
  for (int i = 0; i < 5; ++i) add(csi + "[" + static_cast<char>('A' + i), FKey(i + 1).plain);
  // rxvt: Ctrl-arrows as SS3 a-d, Shift-arrows as CSI a-d.
  add(ss3 + "a", kUp.ctrl);
  add(ss3 + "b", kDown.ctrl);
  add(ss3 + "c", kRight.ctrl);
  add(ss3 + "d", kLeft.ctrl);
  add(csi + "a", kUp.plain);
  add(csi + "b", kDown.plain);
  add(csi + "c", kRight.plain);
  add(csi + "d", kLeft.plain);
  // st outside keypad-transmit mode: Ctrl-End as CSI J, Shift-End as CSI K, Shift-Home as
  // CSI 2 J, Insert as CSI 4 h (in that mode it sends the xterm forms).
  add(csi + "J", kEnd.ctrl);
  add(csi + "K", kEnd.plain);
  add(csi + "2J", kHome.plain);
  add(csi + "4h", kIns.plain);
  // Shift-Tab.
  add(csi + "Z", 0x10F);
  // The marks around a bracketed paste.
  add(csi + "200~", KeyDecoder::kPasteBegin);
  add(csi + "201~", KeyDecoder::kPasteEnd);
  // The numeric keypad in application mode gives its characters.
  add(ss3 + "M", 13);
  add(ss3 + "X", '=');
  const char* pad = "*+,-./0123456789";
  for (int i = 0; pad[i]; ++i) add(ss3 + static_cast<char>('j' + i), pad[i]);
  return t;
}

const std::vector<Entry>& Table() {
  static const std::vector<Entry> table = BuildTable();
  return table;
}

bool IsParam(int c) { return c >= 0x30 && c <= 0x3F; }
bool IsFinal(int c) { return c >= 0x40 && c <= 0x7E; }

// Numbers of a parameter string "a;b;c" (empty numbers are 0); false on anything else.
bool ParseParams(const uint8_t* p, int n, int* out, int max, int* count) {
  *count = 0;
  int v = 0;
  bool any = false;
  for (int i = 0; i < n; ++i) {
    if (p[i] == ';') {
      if (*count >= max) return false;
      out[(*count)++] = v;
      v = 0;
      any = false;
    } else if (p[i] >= '0' && p[i] <= '9') {
      v = v * 10 + (p[i] - '0');
      if (v > 0x10FFFF) return false;
      any = true;
    } else {
      return false;
    }
  }
  (void)any;
  if (*count >= max) return false;
  out[(*count)++] = v;
  return true;
}

}  // namespace

bool ParseSgrMouse(const uint8_t* params, int len, uint8_t final_byte, MouseEvent* event) {
  if (final_byte != 'M' && final_byte != 'm') return false;
  int p[4], pc = 0;
  if (!ParseParams(params, len, p, 4, &pc) || pc != 3) return false;
  const int b = p[0];
  if (b & 32) return false;  // motion: not asked for
  if (p[1] < 1 || p[2] < 1 || p[1] > 10000 || p[2] > 10000) return false;
  MouseEvent e;
  e.x = p[1];
  e.y = p[2];
  e.press = final_byte == 'M';
  e.modifiers = b & 28;
  const int base = b & ~28;
  if (base == 64 || base == 65) {
    e.wheel = base == 64 ? -1 : 1;
  } else if (base >= 0 && base <= 2) {
    e.button = base;
  } else {
    return false;  // the wheel's sideways turns and the extra buttons
  }
  *event = e;
  return true;
}

int AltKeyCode(int ch) {
  // Scan codes of the letter rows, as the PC keyboard orders them.
  static const char* const rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static const int starts[] = {0x10, 0x1E, 0x2C};
  if (ch >= 'A' && ch <= 'Z') ch += 'a' - 'A';
  for (int r = 0; r < 3; ++r)
    if (const char* p = std::strchr(rows[r], ch); p && ch)
      return 0x100 + starts[r] + static_cast<int>(p - rows[r]);
  if (ch >= '1' && ch <= '9') return 0x178 + (ch - '1');
  if (ch == '0') return 0x181;
  if (ch == '-') return 0x182;
  if (ch == '=') return 0x183;
  return 0;
}

int KeyFromCodePoint(uint32_t cp, int bits) {
  bool ctrl = bits & 4, alt = bits & 10, shift = bits & 1;
  switch (cp) {
    case 8:
    case 127:
      return ctrl ? 127 : alt ? 0x10E : 8;
    case 9:
      return shift ? 0x10F : alt ? 0 : 9;
    case 10:
    case 13:
      return alt ? 0x11C : 13;
    case 27:
      return alt ? 0x101 : 27;
    default:
      break;
  }
  if (alt && cp < 0x80) {
    if (int a = AltKeyCode(static_cast<int>(cp))) return a;
  }
  if (ctrl && cp < 0x80) {
    if ((cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || (cp >= '@' && cp <= '_'))
      return static_cast<int>(cp & 0x1F);
    if (cp == ' ') return 0;  // Ctrl-Space has no PC code
  }
  if (shift && cp >= 'a' && cp <= 'z') cp -= 'a' - 'A';
  if (cp < 0x20) return static_cast<int>(cp);
  return CharacterKey(cp);
}

bool KeyDecoder::AddSequence(const std::string& bytes, int key) {
  if (bytes.size() < 2 || bytes[0] != '\x1b' || bytes.size() > static_cast<size_t>(kLookAhead) || key <= 0)
    return false;
  for (auto& e : extra_) {
    if (e.first == bytes) {
      e.second = key;
      return true;
    }
  }
  extra_.emplace_back(bytes, key);
  return true;
}

int KeyDecoder::KeyOfCapability(const char* name) {
  struct Cap {
    const char* name;
    int key;
  };
  static const Cap caps[] = {
      {"kcuu1", kUp.plain},   {"kcud1", kDown.plain},  {"kcub1", kLeft.plain},  {"kcuf1", kRight.plain},
      {"khome", kHome.plain}, {"kend", kEnd.plain},    {"kpp", kPgUp.plain},    {"knp", kPgDn.plain},
      {"kich1", kIns.plain},  {"kdch1", kDel.plain},   {"kf1", FKey(1).plain},  {"kf2", FKey(2).plain},
      {"kf3", FKey(3).plain}, {"kf4", FKey(4).plain},  {"kf5", FKey(5).plain},  {"kf6", FKey(6).plain},
      {"kf7", FKey(7).plain}, {"kf8", FKey(8).plain},  {"kf9", FKey(9).plain},  {"kf10", FKey(10).plain},
      {"kf11", FKey(11).plain}, {"kf12", FKey(12).plain}, {"kLFT5", kLeft.ctrl}, {"kRIT5", kRight.ctrl},
      {"kHOM5", kHome.ctrl},  {"kEND5", kEnd.ctrl},    {"kUP5", kUp.ctrl},      {"kDN5", kDown.ctrl},
      {"kPRV5", kPgUp.ctrl},  {"kNXT5", kPgDn.ctrl},   {"kIC5", kIns.ctrl},     {"kDC5", kDel.ctrl},
      {"kcbt", 0x10F},        {"kb2", kCenter.plain},  {"kent", 13}};
  for (const Cap& c : caps)
    if (std::strcmp(c.name, name) == 0) return c.key;
  return 0;
}

bool KeyDecoder::Push(uint8_t byte) {
  if (count_ == kLookAhead) return false;
  buf_[count_++] = byte;
  return true;
}

void KeyDecoder::Consume(int n) {
  if (n >= count_) {
    count_ = 0;
    return;
  }
  std::memmove(buf_, buf_ + n, static_cast<size_t>(count_ - n));
  count_ -= n;
}

int KeyDecoder::Escape(bool expired, int* used) {
  Reader r{buf_, count_};
  r.Get();  // the ESC
  // Take as many bytes as the look-ahead holds and compare with the table.
  uint8_t seq[kLookAhead];
  int n = 0;
  seq[n++] = 0x1B;
  for (int c; n < kLookAhead && (c = r.Get()) >= 0;) seq[n++] = static_cast<uint8_t>(c);
  // A mouse report: ESC [ < b ; x ; y M or m. Releases and motion give no key.
  if (n >= 3 && seq[1] == '[' && seq[2] == '<') {
    int i = 3;
    while (i < n && (IsParam(seq[i]))) ++i;
    if (i == n) return expired || n == kLookAhead ? (*used = n, kDropped) : kNeedMore;
    *used = i + 1;
    MouseEvent e;
    if (!ParseSgrMouse(seq + 3, i - 3, seq[i], &e) || !e.press) return kDropped;
    mouse_ = e;
    return kMouse;
  }
  bool prefix = false;
  for (const auto& [bytes, key] : extra_) {
    int len = static_cast<int>(bytes.size());
    if (len <= n && std::memcmp(bytes.data(), seq, static_cast<size_t>(len)) == 0) {
      *used = len;
      return key;
    }
    if (len > n && std::memcmp(bytes.data(), seq, static_cast<size_t>(n)) == 0) prefix = true;
  }
  for (const Entry& e : Table()) {
    int len = static_cast<int>(e.bytes.size());
    if (len <= n && std::memcmp(e.bytes.data(), seq, static_cast<size_t>(len)) == 0) {
      *used = len;
      return e.key;
    }
    if (len > n && std::memcmp(e.bytes.data(), seq, static_cast<size_t>(n)) == 0) prefix = true;
  }
  // A CSI still collecting its parameters may become a key this table does not list in full
  // (the CSI u and modifyOtherKeys forms).
  int end = -1;  // index of a CSI's final byte
  if (n >= 2 && seq[1] == '[') {
    int i = 2;
    while (i < n && IsParam(seq[i])) ++i;
    if (i < n && IsFinal(seq[i]))
      end = i;
    else if (i == n)
      prefix = true;
  }
  if (end > 0) {
    int p[4], pc = 0;
    if (ParseParams(seq + 2, end - 2, p, 4, &pc)) {
      int cp = -1, bits = 0;
      if (seq[end] == 'u' && pc <= 2) {  // CSI code ; m u
        cp = p[0];
        bits = pc == 2 && p[1] > 0 ? p[1] - 1 : 0;
      } else if (seq[end] == '~' && pc == 3 && p[0] == 27) {  // CSI 27 ; m ; code ~
        cp = p[2];
        bits = p[1] > 0 ? p[1] - 1 : 0;
      }
      if (cp >= 0) {
        *used = end + 1;
        return KeyFromCodePoint(static_cast<uint32_t>(cp), bits);
      }
    }
  }
  if (prefix && !expired && n < kLookAhead) return kNeedMore;
  // ESC and a letter or digit is Alt + that key; "ESC O" and "ESC [" only when nothing follows
  // them, since there they start sequences.
  if (n >= 2) {
    bool starter = seq[1] == 'O' || seq[1] == '[';
    if (!starter || n == 2) {
      if (int a = AltKeyCode(seq[1])) {
        *used = 2;
        return a;
      }
    }
  }
  // Anything else: the ESC alone; the bytes after it come back one by one.
  *used = 1;
  return 27;
}

int KeyDecoder::Utf8(bool expired, int* used) {
  Reader r{buf_, count_};
  int c = r.Get();
  int more = c >= 0xF0 && c <= 0xF4 ? 3 : c >= 0xE0 && c <= 0xEF ? 2 : c >= 0xC2 && c <= 0xDF ? 1 : -1;
  *used = 1;
  if (more < 0) return kDropped;
  uint32_t cp = static_cast<uint32_t>(c) & (0x3Fu >> more);
  for (int k = 0; k < more; ++k) {
    int d = r.Get();
    if (d < 0) return expired ? kDropped : kNeedMore;
    if ((d & 0xC0) != 0x80) return kDropped;  // the lead byte alone is dropped
    cp = (cp << 6) | (static_cast<uint32_t>(d) & 0x3F);
  }
  *used = more + 1;
  if (uint8_t b = UnicodeToCp437(cp)) return b;
  // A character without a byte is typed as its look-alike (ł l, € EUR).
  return TypedText(UnicodeLookAlike(cp), used);
}

int KeyDecoder::TypedText(const char* text, int* used) {
  const int rest = static_cast<int>(std::strlen(text)) - 1;
  if (rest > 0 && count_ - *used + rest <= kLookAhead) {
    std::memmove(buf_ + rest, buf_ + *used, static_cast<size_t>(count_ - *used));
    std::memcpy(buf_, text + 1, static_cast<size_t>(rest));
    count_ += rest - *used;
    *used = 0;
  }
  return static_cast<unsigned char>(text[0]);
}

void KeyDecoder::SetUtf8(bool on) {
  utf8_ = on;
  if (!on) SetSingleByteCharset(LocaleCharset());
}

void KeyDecoder::SetSingleByteCharset(const std::string& charset) {
  // A set that the conversion passes unchanged (the C locale's ASCII) is read as Latin-1,
  // the likeliest thing a terminal there sends.
  const std::string probe = "\xe4";
  const bool unchanged = CharsetToCp437(probe, charset).text == probe;
  for (int b = 0x80; b < 0x100; ++b) {
    const std::string byte(1, static_cast<char>(b));
    // There no byte from 128 on is a character of the set: a terminal that sends Alt as the
    // eighth bit (xterm's and mlterm's default) means Alt + that key by 80h + a letter or digit.
    const int low = b - 0x80;
    const bool alnum = (low >= '0' && low <= '9') || (low >= 'a' && low <= 'z') || (low >= 'A' && low <= 'Z');
    meta_[low] = unchanged && alnum ? AltKeyCode(low) : 0;
    if (unchanged) {
      const int key = CharacterKey(static_cast<uint32_t>(b));
      single_[b - 0x80] = key > 0 ? std::string(1, static_cast<char>(key)) : std::string();
      continue;
    }
    const CharsetText text = CharsetToCp437(byte, charset);
    // A byte that the set leaves undefined is no character.
    single_[b - 0x80] = text.notValid ? std::string() : text.text;
  }
}

int KeyDecoder::Pasted(bool expired, int* used) {
  const int c = buf_[0];
  if (c == 0x1B) {
    static const char kEnd[] = "\x1b[201~";
    const int len = static_cast<int>(sizeof kEnd - 1);
    const int n = count_ < len ? count_ : len;
    if (std::memcmp(buf_, kEnd, static_cast<size_t>(n)) == 0) {
      if (n == len) {
        *used = len;
        pasting_ = false;
        return kPasteEnd;
      }
      if (!expired) return kNeedMore;
    }
    return kDropped;  // no key inside a paste
  }
  if (c == '\t') return c;
  if (c < 0x20 || c == 0x7F) return kDropped;  // line ends and controls: the text only
  if (c < 0x80) return c;
  int key = Utf8(expired, used);
  if (!utf8_ && key == kDropped && *used == 1) {
    const std::string& text = single_[c - 0x80];
    key = text.empty() ? kDropped : TypedText(text.c_str(), used);
  }
  return key;
}

int KeyDecoder::Next(bool expired) {
  if (count_ == 0) return kEmpty;
  int c = buf_[0];
  int used = 1;
  int key;
  if (pasting_) {
    key = Pasted(expired, &used);
  } else if (c == 0x1B) {
    key = Escape(expired, &used);
  } else if (c >= 0x80) {
    key = Utf8(expired, &used);
    // Without a UTF-8 locale a byte that starts no whole UTF-8 character is one Latin-1
    // character; a whole one is still taken (a UTF-8 terminal reached by a login without a
    // locale sends them).
    if (!utf8_ && key == kDropped && used == 1) {
      const std::string& text = single_[c - 0x80];
      if (meta_[c - 0x80] != 0)
        key = meta_[c - 0x80];
      else
        key = text.empty() ? kDropped : TypedText(text.c_str(), &used);
    }
  } else if (c == 0x7F) {
    key = 8;  // the terminal's Backspace
  } else if (c == 0x08) {
    // Backspace where the terminal erases with ^H; else Ctrl-Backspace (or Ctrl-H) beside a
    // Backspace that sends 127.
    key = erase_is_ctrl_h_ ? 8 : 127;
  } else if (c == '\r' || c == '\n') {
    key = 13;
  } else if (c == 0) {
    key = kDropped;
  } else {
    key = c;
  }
  if (key == kNeedMore) return key;
  if (key == kPasteBegin) pasting_ = true;
  Consume(used);
  return key;
}
