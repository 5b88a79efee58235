#include "platform/line_ends.h"

namespace {

// Each line end of text replaced by eol; a lone CR counts as one, as the texts are read.
std::string WithLineEnds(std::string_view text, std::string_view eol) {
  std::string out;
  out.reserve(text.size() + text.size() / 32 + 2);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += eol;
    } else if (c == '\n') {
      out += eol;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string LfLineEnds(std::string_view text) { return WithLineEnds(text, "\n"); }

std::string CrLfLineEnds(std::string_view text) { return WithLineEnds(text, "\r\n"); }
