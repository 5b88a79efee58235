// The twit file's lines and the links of a message on arbitrary bytes, split at LF as a file
// and a message are: a rule writes back as one line that reads as the same rule, and a link
// is a run of non-blank bytes of one line that starts with one of the link forms, found once.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "commands/links.h"
#include "packet/twits.h"

namespace {

bool StartsWithForm(const std::string& link) {
  for (const char* form : {"http://", "https://", "ftp://", "gopher://", "telnet://", "mailto:", "www."}) {
    const std::string f = form;
    if (link.size() <= f.size()) continue;
    bool same = true;
    for (size_t i = 0; i < f.size() && same; ++i) {
      char c = link[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      same = c == f[i];
    }
    if (same) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines;
  for (size_t start = 0; start <= text.size();) {
    const size_t lf = text.find('\n', start);
    lines.push_back(text.substr(start, lf == std::string::npos ? std::string::npos : lf - start));
    if (lf == std::string::npos) break;
    start = lf + 1;
  }
  for (const std::string& line : lines) {
    const std::optional<TwitRule> rule = ParseTwitRule(line);
    if (!rule) continue;
    const std::string written = FormatTwitRule(*rule);
    for (char c : written)
      if (static_cast<unsigned char>(c) < 0x20 && c != '\t') std::abort();
    // A rule without control bytes (as K makes them) reads back as itself; the others lose
    // theirs to blanks, so that no tab, CR or LF can split a rule.
    bool plain = true;
    for (char c : line) plain = plain && (static_cast<unsigned char>(c) >= 0x20 || c == '\t');
    if (plain && ParseTwitRule(written) != rule) std::abort();
  }
  const std::vector<std::string> links = FindLinks(lines);
  for (size_t i = 0; i < links.size(); ++i) {
    const std::string& link = links[i];
    if (!StartsWithForm(link)) std::abort();
    for (char c : link)
      if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) std::abort();
    bool in_a_line = false;
    for (const std::string& line : lines) in_a_line = in_a_line || line.find(link) != std::string::npos;
    if (!in_a_line) std::abort();
    for (size_t j = 0; j < i; ++j)
      if (links[j] == link) std::abort();
  }
  return 0;
}
