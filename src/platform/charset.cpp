#include "platform/charset.h"

#include <iconv.h>
#include <langinfo.h>

#include <array>
#include <cerrno>
#include <clocale>
#include <cstring>

namespace {

enum class Kind { kUnchanged, kUtf8, kIconv };

std::string Upper(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

bool IsUtf8Name(const std::string& charset) {
  const std::string u = Upper(charset);
  return u == "UTF-8" || u == "UTF8";
}

bool IsAsciiName(const std::string& charset) {
  const std::string u = Upper(charset);
  return u.empty() || u == "ANSI_X3.4-1968" || u == "ASCII" || u == "US-ASCII" || u == "646" ||
         u == "POSIX" || u == "C";
}

// iconv from one set to another for the whole text; false when the text is not valid in from
// or the pair is not known.
bool Iconv(std::string_view text, const char* to, const char* from, std::string* out) {
  iconv_t cd = ::iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  out->assign(text.size() * 2 + 16, '\0');
  char* in = const_cast<char*>(text.data());
  size_t in_left = text.size();
  size_t done = 0;
  bool ok = true;
  while (in_left > 0) {
    char* o = &(*out)[done];
    size_t o_left = out->size() - done;
    const size_t r = ::iconv(cd, &in, &in_left, &o, &o_left);
    done = out->size() - o_left;
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      out->resize(out->size() * 2);
      continue;
    }
    ok = false;  // EILSEQ, or EINVAL for a sequence cut short at the end
    break;
  }
  if (ok) {
    // Stateful sets end their shift state.
    char* o;
    size_t o_left;
    for (;;) {
      o = &(*out)[done];
      o_left = out->size() - done;
      if (::iconv(cd, nullptr, nullptr, &o, &o_left) != static_cast<size_t>(-1)) break;
      if (errno != E2BIG) {
        ok = false;
        break;
      }
      out->resize(out->size() * 2);
    }
    done = out->size() - o_left;
  }
  ::iconv_close(cd);
  out->resize(ok ? done : 0);
  return ok;
}

// The form of every byte in one set that iconv knows: its glyph converted, or its look-alike.
struct ByteTable {
  std::string charset;
  bool known = false;  // iconv knows the set
  std::array<std::string, 256> glyph;
};

const ByteTable& TableFor(const std::string& charset) {
  static ByteTable table;
  static bool built = false;
  if (built && table.charset == charset) return table;
  built = true;
  table.charset = charset;
  iconv_t cd = ::iconv_open(charset.c_str(), "UTF-8");
  table.known = cd != reinterpret_cast<iconv_t>(-1);
  if (table.known) ::iconv_close(cd);
  for (int b = 0; b < 256; ++b) {
    char utf8[4];
    const int n = Cp437GlyphUtf8(static_cast<uint8_t>(b), utf8);
    std::string out;
    if (table.known && Iconv(std::string_view(utf8, static_cast<size_t>(n)), charset.c_str(),
                             "UTF-8", &out) &&
        !out.empty())
      table.glyph[b] = out;
    else
      table.glyph[b] = std::string(1, Cp437LookAlike(static_cast<uint8_t>(b)));
  }
  return table;
}

Kind KindOf(const std::string& charset) {
  if (IsUtf8Name(charset)) return Kind::kUtf8;
  if (IsAsciiName(charset)) return Kind::kUnchanged;
  return TableFor(charset).known ? Kind::kIconv : Kind::kUnchanged;
}

// Byte 127 is the house glyph of a message, not a control to keep.
bool StaysControl(uint8_t b, bool glyph_controls) {
  if (b == '\r' || b == '\n' || b == '\t') return true;
  return !glyph_controls && b < 0x20;
}

}  // namespace

std::string LocaleCharset() {
  // Only the character type is taken from the environment: numbers keep their C form.
  std::setlocale(LC_CTYPE, "");
  const char* cs = nl_langinfo(CODESET);
  return cs ? cs : "";
}

std::string Cp437ToCharset(std::string_view text, const std::string& charset,
                           bool glyph_controls) {
  const Kind kind = KindOf(charset);
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  const ByteTable* table = kind == Kind::kIconv ? &TableFor(charset) : nullptr;
  char buf[4];
  for (char ch : text) {
    const uint8_t b = static_cast<uint8_t>(ch);
    if (StaysControl(b, glyph_controls)) {
      out += ch;
    } else if (kind == Kind::kUtf8) {
      out.append(buf, static_cast<size_t>(Cp437GlyphUtf8(b, buf)));
    } else if (kind == Kind::kIconv) {
      out += table->glyph[b];
    } else {
      // An ASCII set: bytes from 128 on pass as they are; a control's glyph has no form.
      out += b < 0x20 || (b == 0x7F && glyph_controls) ? Cp437LookAlike(b) : ch;
    }
  }
  return out;
}

CharsetText CharsetToCp437(std::string_view text, const std::string& charset) {
  CharsetText result;
  const Kind kind = KindOf(charset);
  if (kind == Kind::kUnchanged) {
    result.text.assign(text);
    return result;
  }
  std::string utf8;
  bool valid;
  if (kind == Kind::kUtf8) {
    valid = IsWellFormedUtf8(text);
  } else {
    valid = Iconv(text, "UTF-8", charset.c_str(), &utf8);
  }
  if (!valid) {
    result.text.assign(text);
    result.notValid = true;
    return result;
  }
  result.text = Utf8ToCp437(kind == Kind::kUtf8 ? text : std::string_view(utf8), &result.replaced);
  return result;
}

bool CharsetConverts(const std::string& charset) { return KindOf(charset) != Kind::kUnchanged; }

bool CharsetKnown(const std::string& charset) {
  return IsUtf8Name(charset) || IsAsciiName(charset) || TableFor(charset).known;
}

std::string Cp437ToLocale(std::string_view text, bool glyph_controls) {
  return Cp437ToCharset(text, LocaleCharset(), glyph_controls);
}

CharsetText LocaleToCp437(std::string_view text) { return CharsetToCp437(text, LocaleCharset()); }

std::string PacketTextToCp437(std::string_view text) {
  if (!IsUtf8Text(text)) return std::string(text);
  return Utf8ToCp437(text);
}
