#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(Cp437, GlyphTableHasThePcGlyphs) {
  EXPECT_EQ(kCp437ToUnicode[0x00], 0x0020);  // byte 0 shows as a blank
  EXPECT_EQ(kCp437ToUnicode[0x01], 0x263A);  // ☺
  EXPECT_EQ(kCp437ToUnicode[0x02], 0x263B);  // ☻
  EXPECT_EQ(kCp437ToUnicode[0x03], 0x2665);  // ♥
  EXPECT_EQ(kCp437ToUnicode[0x0D], 0x266A);  // ♪
  EXPECT_EQ(kCp437ToUnicode[0x1A], 0x2192);  // →
  EXPECT_EQ(kCp437ToUnicode[0x1F], 0x25BC);  // ▼
  EXPECT_EQ(kCp437ToUnicode[0x41], 'A');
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
  EXPECT_EQ(Utf8ToCp437("K\xc3\xa4se \xe2\x94\x80\xe4\xb8\xad!"), "K\x84se \xC4!");
  EXPECT_EQ(Utf8ToCp437("\xc3"), "");    // cut short
  EXPECT_EQ(Utf8ToCp437("\xff" "a"), "a");  // not UTF-8
  EXPECT_EQ(Cp437ToUtf8("\x84\r\n\x01"), "\xc3\xa4\r\n\x01");
  EXPECT_EQ(Cp437ToUtf8("\x01", true), "\xe2\x98\xba");
  EXPECT_EQ(Cp437ToAscii("ab\x84\xC4\r\n"), "ab??\r\n");
}
