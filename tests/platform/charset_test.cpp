#include "platform/charset.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <iterator>
#include <string>

#include "../latin1_locale.h"
#include "../scoped_env.h"

namespace {

std::string Byte(int b) { return std::string(1, static_cast<char>(b)); }

// The locale's character set under LC_ALL=name, and the process's locale as before afterwards.
class LocaleScope {
 public:
  LocaleScope(const char* name, const char* locpath = nullptr)
      : all_("LC_ALL", name), path_("LOCPATH", locpath) {}
 private:
  ScopedEnv all_;
  ScopedEnv path_;
};

void RestoreProcessLocale() { std::setlocale(LC_CTYPE, ""); }

}  // namespace

TEST(Charset, EveryByteRoundTripsThroughAUtf8Locale) {
  {
    LocaleScope scope("C.UTF-8");
    ASSERT_EQ(LocaleCharset(), "UTF-8");
    for (int b = 32; b < 256; ++b) {
      const std::string out = Cp437ToLocale(Byte(b), false);
      char glyph[4];
      EXPECT_EQ(out, std::string(glyph, static_cast<size_t>(Cp437GlyphUtf8(static_cast<uint8_t>(b), glyph))))
          << b;
      const CharsetText back = LocaleToCp437(out);
      EXPECT_EQ(back.text, Byte(b)) << b;
      EXPECT_FALSE(back.notValid) << b;
      EXPECT_EQ(back.replaced.count, 0u) << b;
    }
  }
  RestoreProcessLocale();
}

TEST(Charset, EveryByteRoundTripsThroughALatin1Locale) {
  const std::string& dir = Latin1LocaleDir();
  if (dir.empty()) GTEST_SKIP() << "localedef cannot make a Latin-1 locale here";
  {
    LocaleScope scope(kLatin1LocaleName, dir.c_str());
    ASSERT_EQ(LocaleCharset(), "ISO-8859-1");
    EXPECT_EQ(Cp437ToLocale("Gr\x81\xe1" "e", false), "Gr\xfc\xdf" "e");
    for (int b = 32; b < 256; ++b) {
      const std::string out = Cp437ToLocale(Byte(b), false);
      ASSERT_EQ(out.size(), 1u) << b;
      // Latin-1 holds the first 256 code points; every other glyph goes as its look-alike.
      const bool held = kCp437ToUnicode[b] < 0x100 && b != 0x7F;
      const std::string expected = held ? Byte(b) : Byte(Cp437LookAlike(static_cast<uint8_t>(b)));
      const CharsetText back = LocaleToCp437(out);
      EXPECT_EQ(back.text, expected) << b;
      EXPECT_FALSE(back.notValid) << b;
    }
  }
  RestoreProcessLocale();
}

TEST(Charset, TheLocaleDecides) {
  {
    LocaleScope scope("C.UTF-8");
    EXPECT_EQ(Cp437ToLocale("Gr\x81\xe1" "e", false), "Gr\xc3\xbc\xc3\x9f" "e");
    EXPECT_EQ(LocaleToCp437("Stra\xc3\x9f" "e").text, "Stra\xe1" "e");
  }
  {
    // Plain ASCII: an editor there keeps the bytes it does not know.
    LocaleScope scope("C");
    EXPECT_EQ(Cp437ToLocale("Gr\x81\xe1" "e", false), "Gr\x81\xe1" "e");
    const CharsetText back = LocaleToCp437("Gr\x81\xe1" "e \xc3\x9f");
    EXPECT_EQ(back.text, "Gr\x81\xe1" "e \xc3\x9f");
    EXPECT_FALSE(back.notValid);
  }
  RestoreProcessLocale();
}

TEST(Charset, FilesForPeopleHoldNoControlsButLineEndsAndTabs) {
  static const char kHostile[] = "a\x1b]52;c;eA==\x07\tb\x1b[2J\r\n\x08\x7f\x00z";
  const std::string text(kHostile, sizeof kHostile - 1);
  const struct {
    const char* charset;
    std::string expected;
  } cases[] = {
      {"UTF-8", "a\xe2\x86\x90]52;c;eA==\xe2\x80\xa2\tb\xe2\x86\x90[2J\r\n\xe2\x97\x98\xe2\x8c\x82 z"},
      {"ANSI_X3.4-1968", "a<]52;c;eA==*\tb<[2J\r\n?? z"},
      {"ISO-8859-1", "a<]52;c;eA==*\tb<[2J\r\n?? z"},
  };
  for (const auto& c : cases) {
    const std::string out = Cp437ToCharset(text, c.charset, true);
    EXPECT_EQ(out, c.expected) << c.charset;
    for (char ch : out) {
      const auto b = static_cast<unsigned char>(ch);
      EXPECT_TRUE(b >= 0x20 || ch == '\r' || ch == '\n' || ch == '\t') << c.charset << " " << int(b);
      EXPECT_NE(b, 0x7F) << c.charset;
    }
  }
  // The editor's file keeps the controls, so that they come back as they went.
  EXPECT_EQ(Cp437ToCharset("a\x1b\tb", "UTF-8", false), "a\x1b\tb");
}

TEST(Charset, LettersWithoutAByteBecomeLookAlikesAndAreCounted) {
  const CharsetText back =
      CharsetToCp437("\xc5\x82\xc3\xb3" "d\xc5\xba \xe2\x82\xac \xe2\x80\x9cok\xe2\x80\x9d \xe2\x80\x93 "
                     "\xe2\x80\xa6 \xd0\xb6\xd0\xb0\xd1\x80 \xf0\x9f\x98\x80 \xc5\x82",
                     "UTF-8");
  EXPECT_FALSE(back.notValid);
  // ó is in code page 437 (0xA2); ł, ź, €, the quotes, the dash, the ellipsis, Cyrillic and
  // the emoji are not.
  EXPECT_EQ(back.text, "l\xa2" "dz EUR \"ok\" - ... zhar ? l");
  EXPECT_EQ(back.replaced.count, 12u);
  const std::pair<uint32_t, std::string> distinct[] = {
      {0x142, "l"},    {0x17A, "z"}, {0x20AC, "EUR"}, {0x201C, "\""}, {0x201D, "\""},
      {0x2013, "-"},   {0x2026, "..."}, {0x436, "zh"}, {0x430, "a"},  {0x440, "r"},
      {0x1F600, "?"},
  };
  ASSERT_EQ(back.replaced.distinct.size(), std::size(distinct));
  for (size_t i = 0; i < std::size(distinct); ++i) EXPECT_EQ(back.replaced.distinct[i], distinct[i]) << i;
}

TEST(Charset, CombiningMarksJoinTheirLetters) {
  // e and the combining acute, u and the combining diaeresis, as some systems write them.
  const CharsetText back = CharsetToCp437("Caf" "e\xcc\x81 gr" "u\xcc\x88" "n " "e\xcc\x83" "!", "UTF-8");
  EXPECT_EQ(back.text, "Caf\x82 gr\x81n e!");
  // A mark that makes no code page 437 letter leaves its letter, and is told of.
  EXPECT_EQ(back.replaced.count, 1u);
  ASSERT_EQ(back.replaced.distinct.size(), 1u);
  EXPECT_EQ(back.replaced.distinct[0], (std::pair<uint32_t, std::string>{0x303, ""}));
}

TEST(Charset, TextNotValidInTheSetIsTakenByteForByte) {
  const char* cases[] = {
      "Gr\x81\xe1" "e",          // an editor set to code page 437
      "Gr\xfc\xdf" "e",          // an editor set to Latin-1
      "ok \xc3",                 // cut short at the end
      "\xc0\xaf",                // overlong
      "\xed\xa0\x80",            // encoded surrogate
      "\xc3\xa4 then \xff",      // a stray byte after a good character
      "\xf4\x90\x80\x80",        // past U+10FFFF
  };
  for (const char* c : cases) {
    const CharsetText back = CharsetToCp437(c, "UTF-8");
    EXPECT_TRUE(back.notValid) << c;
    EXPECT_EQ(back.text, c);
    EXPECT_EQ(back.replaced.count, 0u);
  }
  // NUL bytes are valid UTF-8 and stay where they are.
  const std::string with_nul("a\0\xc3\xa4", 4);
  const CharsetText back = CharsetToCp437(with_nul, "UTF-8");
  EXPECT_FALSE(back.notValid);
  EXPECT_EQ(back.text, std::string("a\0\x84", 3));
}

TEST(Charset, OtherSetsGoThroughIconv) {
  // Code page 850 holds the box drawing but not all of it; the euro sign is not in Latin-1.
  EXPECT_EQ(Cp437ToCharset("\x84\xc4\xe0", "ISO-8859-15", false), "\xe4-a");
  const CharsetText back = CharsetToCp437("\xa4 5", "ISO-8859-15");  // the euro sign there
  EXPECT_EQ(back.text, "EUR 5");
  EXPECT_EQ(back.replaced.count, 1u);
  // A set that iconv does not know is treated as ASCII: the bytes stay.
  EXPECT_EQ(Cp437ToCharset("\x84", "NO-SUCH-SET", false), "\x84");
  EXPECT_EQ(CharsetToCp437("\x84", "NO-SUCH-SET").text, "\x84");
}

TEST(Charset, PacketTextIsDecodedOnlyWhenItIsUtf8) {
  EXPECT_EQ(PacketTextToCp437("Gr\xc3\xbc\xc3\x9f" "e \xe2\x95\x94"), "Gr\x81\xe1" "e \xc9");
  EXPECT_EQ(PacketTextToCp437("Gr\x81\xe1" "e \xc9\xcd\xbb"), "Gr\x81\xe1" "e \xc9\xcd\xbb");
  EXPECT_EQ(PacketTextToCp437("plain"), "plain");
}
