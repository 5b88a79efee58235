#include "platform/cp437.h"

#include <langinfo.h>

#include <clocale>
#include <cstring>

const uint16_t kCp437ToUnicode[256] = {
    // 0x00: byte 0 shows as a blank; 1-31 are the PC's control pictures.
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    // 0x20-0x7E: ASCII.
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    // 0x80
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    // 0xB0: shades and box drawing
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // 0xE0: Greek and mathematics
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

namespace {

constexpr unsigned char kNationalLower[] = {0x81, 0x82, 0x84, 0x86, 0x91, 0x94, 0xA4};
constexpr unsigned char kNationalUpper[] = {0x9A, 0x90, 0x8E, 0x8F, 0x92, 0x99, 0xA5};

constexpr Cp437CaseTable MakeCaseTable() {
  Cp437CaseTable t{};
  for (int i = 0; i < 256; ++i) {
    t.up[i] = static_cast<unsigned char>(i);
    t.down[i] = static_cast<unsigned char>(i);
  }
  for (int c = 'a'; c <= 'z'; ++c) {
    t.up[c] = static_cast<unsigned char>(c - 'a' + 'A');
    t.down[c - 'a' + 'A'] = static_cast<unsigned char>(c);
  }
  for (int i = 0; i < 7; ++i) {
    t.up[kNationalLower[i]] = kNationalUpper[i];
    t.down[kNationalUpper[i]] = kNationalLower[i];
  }
  return t;
}

}  // namespace

constexpr Cp437CaseTable kCp437Case = MakeCaseTable();

namespace {

int EncodeUtf8(uint32_t cp, char* out) {
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  out[0] = static_cast<char>(0xE0 | (cp >> 12));
  out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (cp & 0x3F));
  return 3;
}

// Other code points that people type for a code page 437 glyph.
struct Alias {
  uint32_t cp;
  uint8_t byte;
};
constexpr Alias kAliases[] = {
    {0x03B2, 0xE1},  // Greek beta for the sharp s glyph
    {0x2211, 0xE4},  // n-ary sum for capital sigma
    {0x2126, 0xEA},  // ohm sign for capital omega
    {0x00F0, 0xEB},  // eth for delta
    {0x2205, 0xED},  // empty set for phi
    {0x2208, 0xEE},  // element of for epsilon
    {0x2022, 0xF9},  // bullet for the bullet operator
};

}  // namespace

int Cp437GlyphUtf8(uint8_t b, char out[4]) {
  int n = EncodeUtf8(kCp437ToUnicode[b], out);
  out[n] = '\0';
  return n;
}

uint8_t UnicodeToCp437(uint32_t cp) {
  if (cp >= 0x20 && cp < 0x7F) return static_cast<uint8_t>(cp);
  for (int b = 0x80; b < 256; ++b)
    if (kCp437ToUnicode[b] == cp) return static_cast<uint8_t>(b);
  for (const Alias& a : kAliases)
    if (a.cp == cp) return a.byte;
  return 0;
}

namespace {

// Look-alikes of characters that code page 437 lacks, by block: one letter per code point,
// '*' where the multi-letter table below has it, '?' where none is sound.
constexpr char kLatin1Upper[] =  // U+00C0-U+00FF (those code page 437 has are found before)
    "AAAAAAECEEEEIIII" "DNOOOOOxOUUUUY*s" "aaaaaaeceeeeiiii" "dnooooo/ouuuuy*y";
constexpr char kLatinExtendedA[] =  // U+0100-U+017F
    "AaAaAaCcCcCcCcDd" "DdEeEeEeEeEeGgGg" "GgGgHhHhIiIiIiIi" "Ii**JjKkkLlLlLlL"
    "lLlNnNnNn*NnOoOo" "Oo**RrRrRrSsSsSs" "SsTtTtTtUuUuUuUu" "UuUuWwYyYZzZzZzs";
constexpr char kGreek[] =  // U+0391-U+03C9
    "ABGDEZHTIKLMNXOPR?STYFX*O" "IYaehiy" "abgdezhtiklmnxoprsstyfx*o";
static_assert(sizeof kLatin1Upper == 65 && sizeof kLatinExtendedA == 129 && sizeof kGreek == 58,
              "one letter per code point");

struct Spelled {
  uint32_t cp;
  const char* text;
};
// Sorted by code point: the characters whose look-alike is not one letter of a block above.
constexpr Spelled kSpelled[] = {
    {0x00A6, "|"},   {0x00A8, "\""},  {0x00A9, "(c)"}, {0x00AD, "-"},
    {0x00AE, "(R)"}, {0x00AF, "-"},   {0x00B3, "3"},   {0x00B4, "'"},   {0x00B8, ","},
    {0x00B9, "1"},   {0x00BE, "3/4"}, {0x00DE, "Th"},  {0x00FE, "th"},  {0x0132, "IJ"},
    {0x0133, "ij"},  {0x0149, "'n"},  {0x0152, "OE"},  {0x0153, "oe"},  {0x0192, "f"},
    {0x02BC, "'"},   {0x02C6, "^"},   {0x02DC, "~"},   {0x03A8, "Ps"},  {0x03C8, "ps"},
    {0x0490, "G"},   {0x0491, "g"},
    {0x2002, " "},   {0x2003, " "},   {0x2009, " "},   {0x200A, " "},   {0x2010, "-"},
    {0x2011, "-"},   {0x2012, "-"},   {0x2013, "-"},   {0x2014, "-"},   {0x2015, "-"},
    {0x2016, "||"},  {0x2018, "'"},   {0x2019, "'"},   {0x201A, ","},   {0x201B, "'"},
    {0x201C, "\""},  {0x201D, "\""},  {0x201E, "\""},  {0x201F, "\""},  {0x2020, "+"},
    {0x2021, "+"},   {0x2023, ">"},   {0x2026, "..."}, {0x2030, "%o"},  {0x2032, "'"},
    {0x2033, "\""},  {0x2039, "<"},   {0x203A, ">"},   {0x2044, "/"},   {0x20AC, "EUR"},
    {0x2116, "No"},  {0x2122, "TM"},  {0x2190, "<-"},  {0x2191, "^"},   {0x2192, "->"},
    {0x2193, "v"},   {0x2194, "<->"}, {0x21D0, "<="},  {0x21D2, "=>"},  {0x2212, "-"},
    {0x2260, "!="},  {0x2605, "*"},   {0x2713, "v"},   {0x2714, "v"},
};

constexpr bool SpelledInOrder() {
  for (size_t i = 1; i < sizeof kSpelled / sizeof kSpelled[0]; ++i)
    if (kSpelled[i - 1].cp >= kSpelled[i].cp) return false;
  return true;
}
static_assert(SpelledInOrder(), "kSpelled is searched by halves");

// Cyrillic U+0400-U+045F, transliterated.
constexpr const char* kCyrillic[] = {
    "E",  "E",  "Dj", "G",  "Ye", "Dz", "I",  "Yi", "J",  "Lj", "Nj", "C",  "K",  "I",  "U",  "Dz",
    "A",  "B",  "V",  "G",  "D",  "E",  "Zh", "Z",  "I",  "J",  "K",  "L",  "M",  "N",  "O",  "P",
    "R",  "S",  "T",  "U",  "F",  "H",  "C",  "Ch", "Sh", "Shch", "\"", "Y", "'",  "E",  "Yu", "Ya",
    "a",  "b",  "v",  "g",  "d",  "e",  "zh", "z",  "i",  "j",  "k",  "l",  "m",  "n",  "o",  "p",
    "r",  "s",  "t",  "u",  "f",  "h",  "c",  "ch", "sh", "shch", "\"", "y", "'",  "e",  "yu", "ya",
    "e",  "e",  "dj", "g",  "ye", "dz", "i",  "yi", "j",  "lj", "nj", "c",  "k",  "i",  "u",  "dz",
};
static_assert(sizeof kCyrillic / sizeof kCyrillic[0] == 0x60, "one text per code point");

// Every ASCII letter as a NUL-terminated text of its own.
struct Letters {
  char text[128][2];
};
constexpr Letters MakeLetters() {
  Letters l{};
  for (int i = 0; i < 128; ++i) l.text[i][0] = static_cast<char>(i);
  return l;
}
constexpr Letters kLetters = MakeLetters();

const char* Letter(char c) { return kLetters.text[static_cast<unsigned char>(c) & 0x7F]; }

const char* SpelledText(uint32_t cp) {
  size_t lo = 0, hi = sizeof kSpelled / sizeof kSpelled[0];
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    if (kSpelled[mid].cp == cp) return kSpelled[mid].text;
    if (kSpelled[mid].cp < cp) lo = mid + 1;
    else hi = mid;
  }
  return nullptr;
}

}  // namespace

const char* UnicodeLookAlike(uint32_t cp) {
  if (const char* s = SpelledText(cp)) return s;
  // A combining mark that joins no letter of code page 437 leaves its letter as it is.
  if (cp >= 0x300 && cp <= 0x36F) return "";
  char c = '?';
  if (cp >= 0xC0 && cp <= 0xFF) c = kLatin1Upper[cp - 0xC0];
  else if (cp >= 0x100 && cp <= 0x17F) c = kLatinExtendedA[cp - 0x100];
  else if (cp >= 0x391 && cp <= 0x3C9) c = kGreek[cp - 0x391];
  else if (cp >= 0x400 && cp <= 0x45F) return kCyrillic[cp - 0x400];
  else if ((cp >= 0x2000 && cp <= 0x200A) || cp == 0x202F || cp == 0x205F || cp == 0x3000) c = ' ';
  return Letter(c);
}

void Replacements::Add(uint32_t cp, const char* text) {
  ++count;
  for (const auto& d : distinct)
    if (d.first == cp) return;
  // A text in another script can hold thousands of different letters; a report names a few.
  if (distinct.size() < kMaxDistinct)
    distinct.emplace_back(cp, text);
  else
    moreDistinct = true;
}

namespace {

// Letters written as a base letter and a combining mark (as some systems write é), made the
// one letter they stand for: {mark, base letters, the letters they make from U+00C0 on}.
struct Composition {
  uint32_t mark;
  const char* bases;
  const uint8_t* composed;
};
constexpr uint8_t kGrave[] = {0xC0, 0xC8, 0xCC, 0xD2, 0xD9, 0xE0, 0xE8, 0xEC, 0xF2, 0xF9};
constexpr uint8_t kAcute[] = {0xC1, 0xC9, 0xCD, 0xD3, 0xDA, 0xDD, 0xE1, 0xE9, 0xED, 0xF3, 0xFA, 0xFD};
constexpr uint8_t kCircumflex[] = {0xC2, 0xCA, 0xCE, 0xD4, 0xDB, 0xE2, 0xEA, 0xEE, 0xF4, 0xFB};
constexpr uint8_t kTilde[] = {0xC3, 0xD1, 0xD5, 0xE3, 0xF1, 0xF5};
constexpr uint8_t kDiaeresis[] = {0xC4, 0xCB, 0xCF, 0xD6, 0xDC, 0xE4, 0xEB, 0xEF, 0xF6, 0xFC, 0xFF};
constexpr uint8_t kRing[] = {0xC5, 0xE5};
constexpr uint8_t kCedilla[] = {0xC7, 0xE7};
constexpr Composition kCompositions[] = {
    {0x300, "AEIOUaeiou", kGrave},      {0x301, "AEIOUYaeiouy", kAcute},
    {0x302, "AEIOUaeiou", kCircumflex}, {0x303, "ANOano", kTilde},
    {0x308, "AEIOUaeiouy", kDiaeresis}, {0x30A, "Aa", kRing},
    {0x327, "Cc", kCedilla},
};

// The code point that base and a combining mark make, or 0.
uint32_t Compose(char base, uint32_t mark) {
  for (const Composition& c : kCompositions) {
    if (c.mark != mark) continue;
    const char* at = std::strchr(c.bases, base);
    return at && base != '\0' ? c.composed[at - c.bases] : 0;
  }
  return 0;
}

}  // namespace

std::string Utf8ToCp437(std::string_view utf8, Replacements* replaced) {
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  bool after_ascii = false;  // the last character written was one ASCII letter
  while (i < utf8.size()) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      after_ascii = true;
      ++i;
      continue;
    }
    int more = c >= 0xF0 && c <= 0xF4 ? 3 : c >= 0xE0 && c <= 0xEF ? 2 : c >= 0xC2 && c <= 0xDF ? 1 : -1;
    if (more < 0 || i + static_cast<size_t>(more) >= utf8.size()) {
      ++i;
      continue;
    }
    uint32_t cp = c & (0x3F >> more);
    bool ok = true;
    for (int k = 1; k <= more; ++k) {
      unsigned char d = static_cast<unsigned char>(utf8[i + k]);
      if ((d & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (d & 0x3F);
    }
    if (!ok) {
      ++i;
      continue;
    }
    i += static_cast<size_t>(more) + 1;
    const bool base_before = after_ascii;
    after_ascii = false;
    if (cp >= 0x300 && cp <= 0x36F && base_before) {
      // A combining mark joins the letter before it where code page 437 has the two as one.
      if (uint8_t b = UnicodeToCp437(Compose(out.back(), cp))) {
        out.back() = static_cast<char>(b);
        continue;
      }
    }
    if (uint8_t b = UnicodeToCp437(cp)) {
      out += static_cast<char>(b);
    } else if (cp == kCp437ToUnicode[0x7F]) {
      // The house is byte 127 in text; only as a typed key would it be a control.
      out += '\x7f';
    } else if (cp == 0xFEFF) {
      // A byte order mark is no character of the text: some editors put one at the start.
    } else {
      const char* look = UnicodeLookAlike(cp);
      out += look;
      if (replaced) replaced->Add(cp, look);
    }
  }
  return out;
}

int CheckUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  bool multi = false;
  while (p < end) {
    // Skip ASCII four words, then a word, at a time: most of a packet is plain text.
    while (end - p >= 32) {
      uint64_t w[4];
      std::memcpy(w, p, 32);
      if ((w[0] | w[1] | w[2] | w[3]) & 0x8080808080808080ull) break;
      p += 32;
    }
    while (end - p >= 8) {
      uint64_t w;
      std::memcpy(&w, p, 8);
      if (w & 0x8080808080808080ull) break;
      p += 8;
    }
    if (p >= end) break;
    unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    // Lead byte ranges and the tight second-byte ranges that shut out overlong forms,
    // surrogates and code points past U+10FFFF.
    int more;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) more = 1;
    else if (c == 0xE0) more = 2, lo = 0xA0;
    else if (c == 0xED) more = 2, hi = 0x9F;
    else if (c >= 0xE1 && c <= 0xEF) more = 2;
    else if (c == 0xF0) more = 3, lo = 0x90;
    else if (c == 0xF4) more = 3, hi = 0x8F;
    else if (c >= 0xF1 && c <= 0xF3) more = 3;
    else return -1;
    if (end - p <= more) return -1;
    if (p[1] < lo || p[1] > hi) return -1;
    for (int k = 2; k <= more; ++k)
      if ((p[k] & 0xC0) != 0x80) return -1;
    p += more + 1;
    multi = true;
  }
  return multi ? 1 : 0;
}

bool IsUtf8Text(std::string_view text) { return CheckUtf8(text) == 1; }

namespace {

// The length of the sequence that lead byte c starts (1 for ASCII and for bytes that start none).
size_t SequenceLength(unsigned char c) { return c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1; }

}  // namespace

void Utf8Checker::Feed(const char* p, size_t n) {
  if (!valid_ || n == 0) return;
  if (carry_len_ > 0) {
    // Complete the character split at the end of the last piece.
    const size_t need = SequenceLength(static_cast<unsigned char>(carry_[0]));
    while (carry_len_ < need && n > 0) {
      carry_[carry_len_++] = *p++;
      --n;
    }
    if (carry_len_ < need) return;
    const int kind = CheckUtf8(std::string_view(carry_, carry_len_));
    carry_len_ = 0;
    if (kind < 0) {
      valid_ = false;
      return;
    }
    multi_ = true;
  }
  // A character cut off at the end waits for the next piece.
  size_t end = n, back = 0;
  while (back < 3 && end > 0 && (static_cast<unsigned char>(p[end - 1]) & 0xC0) == 0x80) --end, ++back;
  if (end > 0) {
    const unsigned char lead = static_cast<unsigned char>(p[end - 1]);
    if (lead >= 0xC0 && back + 1 < SequenceLength(lead)) {
      carry_len_ = back + 1;
      std::memcpy(carry_, p + end - 1, carry_len_);
      n = end - 1;
    }
  }
  const int kind = CheckUtf8(std::string_view(p, n));
  if (kind < 0) valid_ = false;
  if (kind > 0) multi_ = true;
}

bool IsWellFormedUtf8(std::string_view text) { return CheckUtf8(text) >= 0; }

std::string Cp437ToUtf8(std::string_view text, bool glyphs) {
  std::string out;
  out.reserve(text.size());
  char buf[4];
  for (char ch : text) {
    uint8_t b = static_cast<uint8_t>(ch);
    if (b == 0 && !glyphs) continue;
    if (!glyphs && (b < 0x20 || b == 0x7F)) {
      out += ch;
      continue;
    }
    out.append(buf, static_cast<size_t>(Cp437GlyphUtf8(b, buf)));
  }
  return out;
}

namespace {

// One look-alike per byte, sixteen to a line; ASCII (0x20-0x7E) stands for itself. "\?" keeps
// two question marks from reading as a trigraph.
constexpr char kLookAlikes[] =
    " ??????*?o?????*"  // 0x00: byte 0 blank; the faces, suits, notes and bullets
    "><|!?\?-|^v><?-^v"  // 0x10: triangles, arrows
    " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNO"
    "PQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~"
    "?"                 // 0x7F: the house
    "CueaaaaceeeiiiAA"  // 0x80: accented letters
    "EaAooouuyOUcLYPf"  // 0x90
    "aiounNao?--?\?!<>"  // 0xA0
    "###|++++++|+++++"  // 0xB0: shades, box drawing
    "++++-++++++++-++"  // 0xC0
    "+++++++++++#####"  // 0xD0: box drawing, blocks
    "aB?n?out?O?d??en"  // 0xE0: Greek and mathematics
    "=+><?\?/~o..vn2# "; // 0xF0
static_assert(sizeof kLookAlikes == 257, "one look-alike per byte");

}  // namespace

char Cp437LookAlike(uint8_t b) { return kLookAlikes[b]; }

char Cp437LineDrawing(uint8_t b) {
  switch (b) {
    case 0xB3: case 0xBA: return 'x';
    case 0xC4: case 0xCD: return 'q';
    case 0xDA: case 0xC9: case 0xD5: case 0xD6: return 'l';
    case 0xBF: case 0xBB: case 0xB8: case 0xB7: return 'k';
    case 0xC0: case 0xC8: case 0xD4: case 0xD3: return 'm';
    case 0xD9: case 0xBC: case 0xBE: case 0xBD: return 'j';
    case 0xC3: case 0xCC: case 0xC6: case 0xC7: return 't';
    case 0xB4: case 0xB9: case 0xB5: case 0xB6: return 'u';
    case 0xC1: case 0xCA: case 0xCF: case 0xD0: return 'v';
    case 0xC2: case 0xCB: case 0xD1: case 0xD2: return 'w';
    case 0xC5: case 0xCE: case 0xD8: case 0xD7: return 'n';
    default: return 0;
  }
}

std::string Cp437ToAscii(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    uint8_t b = static_cast<uint8_t>(ch);
    if (b == 0) continue;
    out += b < 0x20 || b == 0x7F ? ch : Cp437LookAlike(b);
  }
  return out;
}

bool LocaleIsUtf8() {
  static int known = -1;
  if (known < 0) {
    // Only the character type is taken from the environment: numbers keep their C form.
    std::setlocale(LC_CTYPE, "");
    const char* cs = nl_langinfo(CODESET);
    known = cs && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0) ? 1 : 0;
  }
  return known == 1;
}
