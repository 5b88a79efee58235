#include "commands/quoting.h"

#include <algorithm>
#include <cstring>

#include "config/options.h"
#include "tui/text.h"

namespace {

constexpr size_t kMaxInitials = 3;  // letters of an earlier quoter's prefix ("MK", "JRR")

bool IsIndicator(char c, const char* indicators) {
  return c != '\0' && std::strchr(indicators, c) != nullptr;
}

// Letters as names and prefixes have them: ASCII and the national letters of code page 437.
bool IsLetter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0x80 && c <= 0xA5);
}

std::string TrimmedRight(std::string s) {
  while (!s.empty() && IsWhite437(static_cast<unsigned char>(s.back()))) s.pop_back();
  return s;
}

// A quoted line's text after its prefix is a paragraph's when it carries the writer's words.
bool IsParagraphText(std::string_view text) {
  if (text.empty() || text.find('\t') != std::string_view::npos) return false;
  if (IsKludgeLine(text)) return false;
  // Quoting defused them: "-+-" and "+ Origin: " (and any left as they were).
  if (text.substr(0, 3) == "-+-" || text.substr(0, 3) == "---") return false;
  if (text.substr(0, 10) == "+ Origin: " || text.substr(0, 10) == "* Origin: ") return false;
  return true;
}

std::string_view FirstWord(std::string_view text) {
  const size_t blank = text.find(' ');
  return blank == std::string_view::npos ? text : text.substr(0, blank);
}

// The words of a paragraph, wrapped under the prefix to width.
void WrapParagraph(const std::string& prefix, const std::string& text, size_t width,
                   std::vector<std::string>* out) {
  const size_t room = width > prefix.size() ? width - prefix.size() : 1;
  std::string line;
  size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] == ' ') {
      ++pos;
      continue;
    }
    size_t end = text.find(' ', pos);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(pos, end - pos);
    pos = end;
    if (!line.empty() && line.size() + 1 + word.size() > room) {
      out->push_back(prefix + line);
      line.clear();
    }
    // A word longer than the room is cut at it.
    while (word.size() > room) {
      if (!line.empty()) {
        out->push_back(prefix + line);
        line.clear();
      }
      out->push_back(prefix + word.substr(0, room));
      word.erase(0, room);
    }
    if (word.empty()) continue;
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty()) out->push_back(prefix + line);
}

}  // namespace

QuoteSettings QuoteSettingsOf(const Options& options) {
  QuoteSettings s;
  s.initials = options.quoteStyle == 1;
  s.attribution = options.attribution;
  s.rewrapWidth = options.rewrapWidth <= 0 ? 0 : std::clamp(options.rewrapWidth, 40, 79);
  return s;
}

std::string NameInitials(std::string_view name) {
  std::vector<std::string_view> words;
  size_t pos = 0;
  while (pos < name.size()) {
    const size_t start = name.find_first_not_of(' ', pos);
    if (start == std::string_view::npos) break;
    size_t end = name.find(' ', start);
    if (end == std::string_view::npos) end = name.size();
    if (IsLetter(static_cast<unsigned char>(name[start]))) words.push_back(name.substr(start, end - start));
    pos = end;
  }
  std::string out;
  if (words.empty()) return out;
  out += static_cast<char>(ToUpper437(static_cast<unsigned char>(words.front()[0])));
  if (words.size() > 1) out += static_cast<char>(ToUpper437(static_cast<unsigned char>(words.back()[0])));
  return out;
}

bool IsKludgeLine(std::string_view line) {
  return (!line.empty() && line[0] == '\x01') || line.substr(0, 9) == "SEEN-BY: ";
}

bool IsTearLine(std::string_view line) {
  return line.substr(0, 3) == "---" && (line.size() == 3 || line[3] == ' ');
}

bool IsOriginLine(std::string_view line) { return line.substr(0, 11) == " * Origin: "; }

size_t QuotePrefixLength(std::string_view line, const char* indicators) {
  size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  size_t letters = 0;
  while (i + letters < line.size() && letters < kMaxInitials &&
         IsLetter(static_cast<unsigned char>(line[i + letters])))
    ++letters;
  // Letters that no indicator follows are the text's own.
  size_t k = i + letters;
  if (k >= line.size() || !IsIndicator(line[k], indicators)) {
    k = i;
    if (k >= line.size() || !IsIndicator(line[k], indicators)) return 0;
  }
  while (k < line.size() && IsIndicator(line[k], indicators)) ++k;
  if (k < line.size() && line[k] == ' ') ++k;
  return k;
}

bool QuoteLineInitials(const std::string& line, const std::string& initials, char quote_char,
                       const char* indicators, std::string* out) {
  out->clear();
  if (IsKludgeLine(line)) return false;
  std::string s = TrimmedRight(line);
  // A quoted tear line or origin line must not read as the reply's own.
  if (IsTearLine(s)) s[1] = '+';
  if (IsOriginLine(s)) s[1] = '+';
  const size_t text = s.find_first_not_of(' ');
  if (text == std::string::npos) return true;
  s.erase(0, text);

  const size_t prefix = QuotePrefixLength(s, indicators);
  if (prefix > 0) {
    // The earlier quoter's letters and indicators, one more quote character after them.
    size_t run = prefix;
    if (s[run - 1] == ' ') --run;
    const size_t rest = s.find_first_not_of(' ', prefix);
    // Appended piece by piece: " " + substr() makes gcc 12 warn of an overlap that is none.
    out->assign(1, ' ');
    out->append(s, 0, run);
    out->push_back(quote_char);
    if (rest != std::string::npos) {
      out->push_back(' ');
      out->append(s, rest);
    }
    return true;
  }
  *out = " " + initials + quote_char + " " + s;
  return true;
}

std::string ExpandAttribution(std::string_view tmpl, const AttributionFields& f) {
  std::string out;
  for (size_t i = 0; i < tmpl.size(); ++i) {
    if (tmpl[i] != '%' || i + 1 >= tmpl.size()) {
      out += tmpl[i];
      continue;
    }
    const char c = tmpl[i + 1];
    const std::string* value = c == 'f'   ? &f.from
                               : c == 't' ? &f.to
                               : c == 'd' ? &f.date
                               : c == 'a' ? &f.area
                               : c == 's' ? &f.subject
                                          : nullptr;
    if (value) {
      out += *value;
      ++i;
    } else if (c == '%') {
      out += '%';
      ++i;
    } else {
      out += '%';
    }
  }
  return out;
}

std::vector<std::string> RewrapQuoted(const std::vector<std::string>& lines, int width,
                                      const char* indicators) {
  if (width <= 0) return lines;
  const size_t w = static_cast<size_t>(width);
  std::vector<std::string> out;
  out.reserve(lines.size());
  size_t i = 0;
  while (i < lines.size()) {
    const std::string& line = lines[i];
    const size_t plen = QuotePrefixLength(line, indicators);
    if (plen == 0 || !IsParagraphText(std::string_view(line).substr(plen))) {
      out.push_back(line);
      ++i;
      continue;
    }
    const std::string prefix = line.substr(0, plen);
    std::string text = line.substr(plen);
    size_t last = line.size();  // the length of the paragraph's latest line as written
    ++i;
    while (i < lines.size()) {
      const std::string& next = lines[i];
      if (QuotePrefixLength(next, indicators) != plen || next.compare(0, plen, prefix) != 0) break;
      const std::string_view rest = std::string_view(next).substr(plen);
      if (!IsParagraphText(rest)) break;
      // A line that the next word would have fitted on was ended by its writer.
      if (last + 1 + FirstWord(rest).size() <= w) break;
      text += ' ';
      text += rest;
      last = next.size();
      ++i;
    }
    WrapParagraph(prefix, text, w, &out);
  }
  return out;
}
