// Code page 437: the glyph of every byte as Unicode, and conversions to and from UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Unicode code point of the glyph of each byte; byte 0 is a blank.
extern const uint16_t kCp437ToUnicode[256];

// The case of every byte: ASCII letters and exactly seven national pairs (ü Ü, é É, ä Ä, å Å,
// æ Æ, ö Ö, ñ Ñ) change case, every other byte stays. The one table of the program: names,
// headers, keys and the text search fold with it.
struct Cp437CaseTable {
  unsigned char up[256];
  unsigned char down[256];
};
extern const Cp437CaseTable kCp437Case;

// The UTF-8 bytes of the glyph of b into out (NUL-terminated); returns their count (1-3).
int Cp437GlyphUtf8(uint8_t b, char out[4]);
// The code page 437 byte (32-255) that shows code point cp, or 0 when there is none.
// Control-picture glyphs (bytes 1-31, 127) are not given back: typed, they would be controls.
uint8_t UnicodeToCp437(uint32_t cp);
// The look-alike of a character that has no code page 437 byte: ł l, “ ", – -, … ...,
// € EUR, Cyrillic transliterated (ж zh), "" for a combining mark (its letter stays), "?" for
// a character without a sound one.
const char* UnicodeLookAlike(uint32_t cp);
// What a conversion to code page 437 had to write as look-alikes: how many characters, and
// each different one once (in order of appearance, the first 64) with what it became.
struct Replacements {
  static constexpr size_t kMaxDistinct = 64;
  size_t count = 0;
  std::vector<std::pair<uint32_t, std::string>> distinct;
  bool moreDistinct = false;  // some other characters did not fit into distinct
  void Add(uint32_t cp, const char* text);
};
// UTF-8 text as code page 437; a letter followed by a combining mark is the one letter they
// make (e and U+0301 give é), a character without a byte becomes its look-alike (counted in
// *replaced when given), the house glyph is byte 127, a byte order mark goes, and bytes that
// are not UTF-8 are dropped: callers check the text with IsUtf8Text or IsWellFormedUtf8 first.
std::string Utf8ToCp437(std::string_view utf8, Replacements* replaced = nullptr);
// True when text is well-formed UTF-8 (no overlong forms, surrogates or code points past
// U+10FFFF) and holds at least one multi-byte character: the test for text that a packet
// carries as UTF-8. Code page 437 text with letters or box drawing fails it in practice, as
// those bytes seldom form valid sequences.
bool IsUtf8Text(std::string_view text);
// -1 when text is not well-formed UTF-8, 0 when it is ASCII only, 1 when it is well-formed
// and holds a multi-byte character.
int CheckUtf8(std::string_view text);
// CheckUtf8 over text that comes in pieces (a character may be split between two).
class Utf8Checker {
 public:
  void Feed(const char* p, size_t n);
  // -1, 0 or 1 as CheckUtf8 gives for all the pieces together.
  int Result() const { return !valid_ || carry_len_ > 0 ? -1 : multi_ ? 1 : 0; }

 private:
  bool valid_ = true, multi_ = false;
  char carry_[4] = {};
  size_t carry_len_ = 0;
};
// True when text is well-formed UTF-8, ASCII alone included.
bool IsWellFormedUtf8(std::string_view text);
// Code page 437 text as UTF-8; control bytes (1-31, 127) stay controls unless glyphs is set.
std::string Cp437ToUtf8(std::string_view text, bool glyphs = false);
// The ASCII look-alike of a byte's glyph for a terminal without UTF-8 (\x84 a, \x8F A, \xAF >,
// arrows ^ v < >, blocks #, box drawing + - |), "?" for a glyph without one; ASCII is itself
// and byte 0 a blank.
char Cp437LookAlike(uint8_t b);
// The VT100 line-drawing letter (acsc: q x l k m j t u v w n) of a box-drawing byte, or 0.
char Cp437LineDrawing(uint8_t b);
// Code page 437 text for a terminal without UTF-8: control bytes stay controls, byte 0 goes,
// everything else becomes its look-alike.
std::string Cp437ToAscii(std::string_view text);
// True when the locale's character set (LC_CTYPE from the environment) is UTF-8.
bool LocaleIsUtf8();
