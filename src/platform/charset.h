// Text between the program's code page 437 and the character set of the user's locale: the
// one place where text that leaves for a person (the editor's file, print and clip files) is
// converted, and where what comes back is converted again.
#pragma once

#include <string>
#include <string_view>

#include "platform/cp437.h"

// The character set that LC_CTYPE of the environment names (nl_langinfo(CODESET)), read
// afresh on each call.
std::string LocaleCharset();

// Code page 437 text in charset. UTF-8 goes by the program's own table, other sets through
// iconv; ASCII (the C and POSIX locales) and a set that iconv does not know get the bytes
// unchanged, as an ASCII editor keeps bytes it does not know. A glyph that the set lacks is
// written as its ASCII look-alike. Control bytes stay controls unless glyph_controls is set:
// then all but CR, LF and tab are written as their glyphs (a file that people read must not
// hold escapes that a terminal would act on).
std::string Cp437ToCharset(std::string_view text, const std::string& charset, bool glyph_controls);

// Text that came back in charset, as code page 437. A character without a code page 437
// byte becomes its look-alike and is counted in replaced. Text that is not valid in charset
// is taken byte for byte as code page 437 with notValid set: never half converted.
struct CharsetText {
  std::string text;
  Replacements replaced;
  bool notValid = false;
};
CharsetText CharsetToCp437(std::string_view text, const std::string& charset);

// False when charset passes text unchanged both ways (ASCII, a set that iconv does not know).
bool CharsetConverts(const std::string& charset);
// True for a set this program knows (UTF-8, ASCII or one of its tables), converting or not.
bool CharsetKnown(const std::string& charset);

// The same in the locale's character set.
std::string Cp437ToLocale(std::string_view text, bool glyph_controls);
CharsetText LocaleToCp437(std::string_view text);

// Text of a packet, as code page 437: text that IsUtf8Text takes for UTF-8 is decoded (a
// character without a code page 437 byte as its look-alike), anything else is kept as it is.
std::string PacketTextToCp437(std::string_view text);
