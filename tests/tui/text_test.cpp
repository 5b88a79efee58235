/*
 * Checks the text helpers on code page 437 bytes: case mapping, comparing, trimming, padding, tab
 * expansion, name case, formatting and copying to a fixed width. Helpers that edit a C string in
 * place mostly run through Apply, which gives each call its own buffer and turns the result into a
 * std::string. The case tables print their input when a check fails.
 */
#include "tui/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The buffer is larger than the input needs because fn may lengthen the text, as ExpandTabs does.
// It holds 255 characters and the terminator, so s must not be longer than that. The result is
// copied into a std::string before buf goes out of scope.
std::string Apply(char* (*fn)(char*), std::string s) {
  char buf[256] = {};
  std::strcpy(buf, s.c_str());
  return fn(buf);
}

TEST(TextCase, OnlyAsciiAndSevenNationalPairsChange) {
  // The two tables pair up by index: 0x81 and 0x9A are one letter, small and capital.
  const unsigned char lower[] = {0x81, 0x82, 0x84, 0x86, 0x91, 0x94, 0xA4};
  const unsigned char upper[] = {0x9A, 0x90, 0x8E, 0x8F, 0x92, 0x99, 0xA5};
  int changed = 0;
  for (int c = 0; c < 256; ++c) {
    unsigned char u = ToUpper437(static_cast<unsigned char>(c));
    if (u != c) ++changed;
    if (c >= 'a' && c <= 'z') {
      EXPECT_EQ(u, c - 32);
    }
  }
  // The 26 ASCII letters and the seven pairs are checked one by one, so a total of 33 means no
  // other byte was changed.
  EXPECT_EQ(changed, 26 + 7);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(ToUpper437(lower[i]), upper[i]);
    EXPECT_EQ(ToLower437(upper[i]), lower[i]);
  }
  // Letters without a capital of their own, and c-cedilla, stay as they are.
  for (unsigned char c : {0xE1, 0x87, 0x85, 0x80}) {
    EXPECT_EQ(ToUpper437(c), c);
    EXPECT_EQ(ToLower437(c), c);
  }
  for (int c = 0; c < 0x61; ++c) EXPECT_EQ(ToUpper437(static_cast<unsigned char>(c)), c);
}

TEST(TextCase, CompareNoCase) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {
      {"\x8Err\x84", "\x84RR\x8E", 0}, {"abc", "ABD", -1}, {"", "", 0},
      {"abc", "ab", 1},                {"General", "GENERAL", 0},
  };
  for (const auto& c : cases) {
    int r = CompareNoCase(c.a, c.b);
    // Reduces the result to -1, 0 or 1: only its sign matters, not its size.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
  }
  // No length limit: strings far longer than any buffer compare whole.
  std::string a(5000, 'x'), b(5000, 'X');
  EXPECT_EQ(CompareNoCase(a.c_str(), b.c_str()), 0);
  // Only the last of 5000 characters differs, so a compare that stopped early would still give 0.
  b.back() = 'Y';
  EXPECT_LT(CompareNoCase(a.c_str(), b.c_str()), 0);
}

TEST(TextTrimPad, Cases) {
  EXPECT_EQ(Apply(TrimRight, "  "), "");
  EXPECT_EQ(Apply(TrimRight, "a b \t\r\n"), "a b");
  EXPECT_EQ(Apply(TrimRight, ""), "");
  EXPECT_EQ(Apply(TrimRight, "x\xFF "), "x\xFF");  // high bytes are never white space
  char buf[16] = "abc";
  // Text already wider than asked is left whole, not cut; buf is still "abc" for the next call.
  EXPECT_STREQ(PadRight(buf, 2), "abc");
  EXPECT_STREQ(PadRight(buf, 6), "abc   ");
}

// Tab stops lie every 8 columns. After 7 characters a tab gives one blank; after 8 it gives eight
// more.
TEST(TextExpandTabs, Cases) {
  struct Case {
    const char* in;
    std::string out;
  } cases[] = {
      {"\t", std::string(8, ' ')},
      {"abc\td", "abc     d"},
      {"\t\t", std::string(16, ' ')},
      {"no tabs", "no tabs"},
      {"1234567\tx", "1234567 x"},
      {"12345678\tx", "12345678        x"},
      {"a\tb\tc", "a       b       c"},
  };
  for (const auto& c : cases) EXPECT_EQ(Apply(ExpandTabs, c.in), c.out) << c.in;
}

TEST(TextExpandTabs, StopsAt255Characters) {
  // The first tab would need 6 blanks to reach column 256, one more than the limit allows.
  std::string line(250, 'x');
  line += "\tyz\t";
  EXPECT_EQ(Apply(ExpandTabs, line).size(), 255u);
  std::string tabs(40, '\t');
  std::string out = Apply(ExpandTabs, tabs);
  EXPECT_EQ(out, std::string(255, ' '));
}

// A blank, hyphen, period or comma starts a new word, but an apostrophe does not: "o'neil" gives
// "O'neil".
TEST(TextNameCase, Cases) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"JOHN SMITH-JONES", "John Smith-Jones"},
      {"mary o.brown", "Mary O.Brown"},
      {"o'neil-SMITH,ANN", "O'neil-Smith,Ann"},
      {"", ""},
      {"\x84RRA", "\x8Erra"},
  };
  for (const auto& c : cases) EXPECT_EQ(Apply(NameCase, c.in), c.out) << c.in;
}

// The whole text, however long, with printf's widths and precisions.
TEST(TextStringPrintf, GivesTheWholeFormattedText) {
  const std::string long_name(1000, 'n');
  EXPECT_EQ(StringPrintf("%s", ""), "");
  EXPECT_EQ(StringPrintf("%d of %zu", -3, static_cast<size_t>(7)), "-3 of 7");
  // The precision keeps "abc", then the width of 5 adds two blanks on the right.
  EXPECT_EQ(StringPrintf("[%-5.3s]", "abcdef"), "[abc  ]");
  EXPECT_EQ(StringPrintf("'%s' not found.", long_name.c_str()), "'" + long_name + "' not found.");
  EXPECT_EQ(StringPrintf("%03d", 7), "007");
}

TEST(TextCopyField, CutsToWidth) {
  char dst[5];
  // The width counts the terminator: 5 bytes hold four characters.
  CopyField(dst, "abcdefgh", sizeof dst);
  EXPECT_STREQ(dst, "abcd");
  CopyField(dst, "ab", sizeof dst);
  EXPECT_STREQ(dst, "ab");
}

}  // namespace
