/*
 * Changes case, compares, trims, pads and cleans text held as single code page 437 bytes. Case
 * work goes through the kCp437Case tables, one lookup per byte, so changing case never changes a
 * string's length. The char* helpers edit the caller's buffer and return it, which lets calls be
 * nested; the caller owns the buffer and its size.
 */
#include "tui/text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/cp437.h"

namespace {

bool IsNameSeparator(unsigned char c) { return c == ' ' || c == '.' || c == ',' || c == '-'; }

}  // namespace

unsigned char ToUpper437(unsigned char c) { return kCp437Case.up[c]; }

unsigned char ToLower437(unsigned char c) { return kCp437Case.down[c]; }

char* StrUpper437(char* s) {
  for (unsigned char* p = reinterpret_cast<unsigned char*>(s); *p; ++p) *p = kCp437Case.up[*p];
  return s;
}

// Ends at the first differing byte or where both strings end; the result is the difference of the
// upper-cased bytes, so "abc" against "ABD" gives 'C' - 'D' = -1.
int CompareNoCase(const char* a, const char* b) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* q = reinterpret_cast<const unsigned char*>(b);
  for (;; ++p, ++q) {
    int x = kCp437Case.up[*p];
    int y = kCp437Case.up[*q];
    if (x != y || x == 0) return x - y;
  }
}

int CompareNoCase(std::string_view a, std::string_view b) {
  for (size_t i = 0;; ++i) {
    // Past its end a text counts as 0, so a prefix sorts first: "ab" against "abc" gives 0 - 'C' =
    // -67.
    int x = i < a.size() ? kCp437Case.up[static_cast<unsigned char>(a[i])] : 0;
    int y = i < b.size() ? kCp437Case.up[static_cast<unsigned char>(b[i])] : 0;
    if (x != y || x == 0) return x - y;
  }
}

std::string StringPrintf(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  va_list again;
  // The measuring pass uses up ap, so the second pass needs its own copy.
  va_copy(again, ap);
  const int n = std::vsnprintf(nullptr, 0, format, ap);
  va_end(ap);
  std::string out;
  if (n > 0) {
    out.resize(static_cast<size_t>(n));
    // n leaves out the terminator; the extra byte lets vsnprintf write its NUL over the string's
    // own.
    std::vsnprintf(out.data(), out.size() + 1, format, again);
  }
  va_end(again);
  return out;
}

bool IsWhite437(unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); }

char* TrimRight(char* s) {
  size_t n = std::strlen(s);
  while (n > 0 && IsWhite437(static_cast<unsigned char>(s[n - 1]))) --n;
  s[n] = '\0';
  return s;
}

char* PadRight(char* s, int width) {
  size_t n = std::strlen(s);
  while (static_cast<int>(n) < width) s[n++] = ' ';
  s[n] = '\0';
  return s;
}

char* ExpandTabs(char* line) {
  constexpr size_t kMax = 255;
  if (!std::strchr(line, '\t')) return line;
  char out[kMax + 1];
  size_t n = 0;
  for (const char* p = line; *p && n < kMax; ++p) {
    if (*p == '\t') {
      // Measured from the output column: in "ab\tc" the tab stands at n = 2 and gives 6 blanks, so
      // c lands at column 8.
      size_t blanks = 8 - (n % 8);
      while (blanks-- > 0 && n < kMax) out[n++] = ' ';
    } else {
      out[n++] = *p;
    }
  }
  out[n] = '\0';
  std::memcpy(line, out, n + 1);
  return line;
}

char* NameCase(char* s) {
  // Starting as if after a separator gives the first letter its capital.
  unsigned char prev = '.';
  for (unsigned char* p = reinterpret_cast<unsigned char*>(s); *p; ++p) {
    unsigned char c = ToLower437(*p);
    if (IsNameSeparator(prev)) c = ToUpper437(c);
    *p = c;
    prev = c;
  }
  return s;
}

void CopyField(char* dst, const char* src, int width) {
  if (width <= 0) return;
  // Reads no further than width - 1 bytes, so src needs no terminator within them.
  size_t n = strnlen(src, static_cast<size_t>(width - 1));
  std::memcpy(dst, src, n);
  dst[n] = '\0';
}

std::string WithoutControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const unsigned char b = static_cast<unsigned char>(c);
    // Tested as unsigned: with a signed char the bytes from 0x80 up would be negative and the
    // national letters would be lost.
    if (b >= 0x20 && b != 0x7F) out += c;
  }
  return out;
}
