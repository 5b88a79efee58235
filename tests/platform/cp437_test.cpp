#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

TEST(Cp437, GlyphTableHasThePcGlyphs) {
  EXPECT_EQ(kCp437ToUnicode[0x00], 0x0020);  // byte 0 shows as a blank
  EXPECT_EQ(kCp437ToUnicode[0x01], 0x263A);  // ☺
  EXPECT_EQ(kCp437ToUnicode[0x02], 0x263B);  // ☻
  EXPECT_EQ(kCp437ToUnicode[0x03], 0x2665);  // ♥
  EXPECT_EQ(kCp437ToUnicode[0x0D], 0x266A);  // ♪
  EXPECT_EQ(kCp437ToUnicode[0x1A], 0x2192);  // →
  EXPECT_EQ(kCp437ToUnicode[0x1F], 0x25BC);  // ▼
  EXPECT_EQ(kCp437ToUnicode[static_cast<uint8_t>('A')], 'A');
  EXPECT_EQ(kCp437ToUnicode[0x7F], 0x2302);  // ⌂
  EXPECT_EQ(kCp437ToUnicode[0x84], 0x00E4);  // ä
  EXPECT_EQ(kCp437ToUnicode[0x9E], 0x20A7);  // ₧
  EXPECT_EQ(kCp437ToUnicode[0xB3], 0x2502);  // │
  EXPECT_EQ(kCp437ToUnicode[0xC4], 0x2500);  // ─
  EXPECT_EQ(kCp437ToUnicode[0xDA], 0x250C);  // ┌
  EXPECT_EQ(kCp437ToUnicode[0xDB], 0x2588);  // █
  EXPECT_EQ(kCp437ToUnicode[0xE1], 0x00DF);  // ß
  EXPECT_EQ(kCp437ToUnicode[0xFE], 0x25A0);  // ■
  EXPECT_EQ(kCp437ToUnicode[0xFF], 0x00A0);
  // Every byte from 1 on has its own glyph.
  std::set<uint16_t> seen;
  for (int b = 1; b < 256; ++b) seen.insert(kCp437ToUnicode[b]);
  EXPECT_EQ(seen.size(), 255u);
}

TEST(Cp437, EveryGlyphRoundTripsFrom32On) {
  for (int b = 0x20; b < 256; ++b) {
    if (b == 0x7F) continue;
    EXPECT_EQ(UnicodeToCp437(kCp437ToUnicode[b]), b) << b;
  }
  EXPECT_EQ(UnicodeToCp437(0x263A), 0);  // control pictures are not typed as controls
  EXPECT_EQ(UnicodeToCp437(0x4E2D), 0);  // no glyph
  EXPECT_EQ(UnicodeToCp437(0x03B2), 0xE1);  // beta for the sharp s
}

TEST(Cp437, Utf8Conversions) {
  char buf[4];
  EXPECT_EQ(Cp437GlyphUtf8(0x84, buf), 2);
  EXPECT_STREQ(buf, "\xc3\xa4");
  EXPECT_EQ(Cp437GlyphUtf8(0xC4, buf), 3);
  EXPECT_STREQ(buf, "\xe2\x94\x80");
  EXPECT_EQ(Cp437GlyphUtf8(0, buf), 1);
  EXPECT_STREQ(buf, " ");
  // A character without a byte and without a look-alike is a question mark, never nothing.
  EXPECT_EQ(Utf8ToCp437("K\xc3\xa4se \xe2\x94\x80\xe4\xb8\xad!"), "K\x84se \xC4?!");
  EXPECT_EQ(Utf8ToCp437("\xe2\x8c\x82"), "\x7f");  // the house is byte 127 in text
  EXPECT_EQ(Utf8ToCp437("\xc3"), "");    // cut short
  EXPECT_EQ(Utf8ToCp437("\xff" "a"), "a");  // not UTF-8
  EXPECT_EQ(Cp437ToUtf8("\x84\r\n\x01"), "\xc3\xa4\r\n\x01");
  EXPECT_EQ(Cp437ToUtf8("\x01", true), "\xe2\x98\xba");
  EXPECT_EQ(Cp437ToAscii("ab\x84\xC4\r\n\x01"), "aba-\r\n\x01");  // controls stay controls
}

// Only well-formed UTF-8 with a multi-byte character counts as UTF-8 text.
TEST(Cp437, IsUtf8Text) {
  struct Case {
    const char* text;
    bool utf8;
  } cases[] = {
      {"plain ASCII only", false},
      {"Gr\xc3\xbc\xc3\x9f" "e", true},
      {"Gr\x81\xe1" "e", false},                    // the same word in code page 437
      {"\xc9\xcd\xcd\xbb \xb0\xb1\xb2", false},    // box drawing and shades
      {"\xe2\x82\xac 5", true},                      // euro sign
      {"\xf0\x9f\x98\x80", true},                    // emoji
      {"\xc3", false},                                // cut short at the end
      {"\xc0\xaf", false},                            // overlong
      {"\xe0\x80\xaf", false},                        // overlong, three bytes
      {"\xed\xa0\x80", false},                        // encoded surrogate
      {"\xf4\x90\x80\x80", false},                    // past U+10FFFF
      {"\xc3\xa4 then \xff", false},                  // a stray byte after a good one
      // Whole code page 437 texts, as BBSs send them: none may be taken for UTF-8.
      {"Viele Gr\x81\xe1" "e aus K\x94ln, sch\x94ne Tage! \x8e\x99\x9a \x84\x94\x81", false},
      {"\xda\xc4\xc4\xc4\xc4\xbf\r\n\xb3 Menu \xb3\r\n\xc0\xc4\xc4\xc4\xc4\xd9", false},
      {"\xc9\xcd\xcd\xcd\xbb\n\xba \x8e \xba\n\xc8\xcd\xcd\xcd\xbc", false},
      {"\xb0\xb1\xb2\xdb\xb2\xb1\xb0 BBS \xdc\xdf\xdd\xde", false},
      {"Gr\x94\xe1" "e: 5 \xe6m \xf1" "2\xf8 \xab \xac \xae\xaf \xa8\xad", false},
      {"Caf\x82 cr\x8ame br\x81l\x82" "e, \xa4" "and\xa3 ni\xa4o", false},
      {"\xcd\xcd\xcd \xc4\xc4 \xfe \xf9 \xfa \xfb \xfd \x9b\x9c\x9d", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsUtf8Text(c.text), c.utf8) << c.text;
}

// Without UTF-8 a glyph shows as the ASCII character that looks like it, else as "?".
TEST(Cp437, AsciiLookAlikes) {
  const struct {
    uint8_t byte;
    char shown;
  } cases[] = {
      {'A', 'A'},  {'~', '~'},  {0x00, ' '}, {0x84, 'a'}, {0x8F, 'A'}, {0x86, 'a'}, {0x8E, 'A'},
      {0x94, 'o'}, {0x99, 'O'}, {0x82, 'e'}, {0x90, 'E'}, {0x81, 'u'}, {0x9A, 'U'}, {0x87, 'c'},
      {0xA4, 'n'}, {0xAF, '>'}, {0xAE, '<'}, {0x18, '^'}, {0x19, 'v'}, {0x1A, '>'}, {0x1B, '<'},
      {0x1E, '^'}, {0x1F, 'v'}, {0x10, '>'}, {0x11, '<'}, {0xB0, '#'}, {0xB1, '#'}, {0xB2, '#'},
      {0xDB, '#'}, {0xDC, '#'}, {0xDF, '#'}, {0xFE, '#'}, {0xC4, '-'}, {0xCD, '-'}, {0xB3, '|'},
      {0xBA, '|'}, {0xDA, '+'}, {0xC9, '+'}, {0xC5, '+'}, {0xD9, '+'}, {0xE1, 'B'}, {0xF8, 'o'},
      {0xFD, '2'}, {0xFF, ' '}, {0x01, '?'}, {0x03, '?'}, {0x7F, '?'}, {0xEC, '?'}, {0xAB, '?'},
  };
  for (const auto& c : cases) EXPECT_EQ(Cp437LookAlike(c.byte), c.shown) << std::hex << +c.byte;
  // Every byte has a printable stand-in: nothing that would move the cursor or start a sequence.
  for (int b = 0; b < 256; ++b) {
    char c = Cp437LookAlike(static_cast<uint8_t>(b));
    EXPECT_TRUE(c >= 0x20 && c < 0x7F) << b;
  }
}

TEST(Cp437, BoxDrawingInTheLineDrawingSet) {
  const struct {
    uint8_t byte;
    char letter;
  } cases[] = {
      {0xC4, 'q'}, {0xCD, 'q'}, {0xB3, 'x'}, {0xBA, 'x'}, {0xDA, 'l'}, {0xC9, 'l'}, {0xBF, 'k'},
      {0xBB, 'k'}, {0xC0, 'm'}, {0xC8, 'm'}, {0xD9, 'j'}, {0xBC, 'j'}, {0xC3, 't'}, {0xB4, 'u'},
      {0xC1, 'v'}, {0xC2, 'w'}, {0xC5, 'n'}, {0xCE, 'n'},
      // Only box drawing: blocks, shades, arrows and letters have look-alikes instead.
      {0xB1, 0},   {0xDB, 0},   {0xFE, 0},   {0x18, 0},   {0x84, 0},   {'q', 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Cp437LineDrawing(c.byte), c.letter) << std::hex << +c.byte;
}

TEST(Cp437, LookAlikesOfCharactersWithoutAByte) {
  const struct {
    uint32_t cp;
    const char* look;
  } cases[] = {
      {0x0142, "l"},   {0x0141, "L"},    {0x0151, "o"},   {0x0150, "O"},    {0x0153, "oe"},
      {0x00C3, "A"},   {0x00F5, "o"},    {0x00FE, "th"},  {0x00A4, "?"},    {0x00A9, "(c)"},
      {0x20AC, "EUR"}, {0x2026, "..."},  {0x2013, "-"},   {0x2014, "-"},    {0x201C, "\""},
      {0x201D, "\""},  {0x2018, "'"},    {0x2019, "'"},   {0x2122, "TM"},   {0x2192, "->"},
      {0x2260, "!="},  {0x2714, "v"},    {0x0416, "Zh"},  {0x0449, "shch"}, {0x044F, "ya"},
      {0x0394, "D"},   {0x03BB, "l"},    {0x2009, " "},   {0x1F600, "?"},   {0x4E2D, "?"},
  };
  for (const auto& c : cases) EXPECT_STREQ(UnicodeLookAlike(c.cp), c.look) << std::hex << c.cp;
}

TEST(Cp437, Utf8CheckerAcrossPieces) {
  const struct {
    std::vector<std::string> pieces;
    int result;
  } cases[] = {
      {{"Gr\xc3", "\xbc\xc3\x9f" "e"}, 1},             // split after a lead byte
      {{"\xe2\x82", "\xac"}, 1},                         // inside a three-byte letter
      {{"\xf0", "\x9f", "\x98", "\x80"}, 1},             // one byte a piece
      {{"plain", " ascii"}, 0},
      {{"ok \xc3"}, -1},                                 // cut short at the very end
      {{"\xc3", "a"}, -1},                               // the next piece does not continue it
      {{"Gr\x81", "\xe1" "e"}, -1},                      // code page 437
      {{"\xed\xa0", "\x80"}, -1},                        // a surrogate split in two
  };
  for (const auto& c : cases) {
    Utf8Checker checker;
    std::string whole;
    for (const std::string& p : c.pieces) {
      checker.Feed(p.data(), p.size());
      whole += p;
    }
    EXPECT_EQ(checker.Result(), c.result) << whole;
    EXPECT_EQ(CheckUtf8(whole), c.result) << whole;
  }
}

TEST(Cp437, SpelledLookAlikesAreFoundWhereverTheyStand) {
  // The table is searched by halves: every entry must be found, so it must stay sorted.
  for (uint32_t cp : {0x00A6u, 0x00AEu, 0x0153u, 0x0491u, 0x2026u, 0x20ACu, 0x2714u})
    EXPECT_STRNE(UnicodeLookAlike(cp), "?") << std::hex << cp;
}
