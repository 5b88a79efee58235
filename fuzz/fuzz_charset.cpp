// Converts arbitrary bytes between code page 437 and UTF-8 or Latin-1 the ways the editor's
// file, print files and packet texts go: a text that is not valid comes back byte for byte,
// code page 437 text makes the round trip unchanged, and nothing else is given back half done.
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "packet/message_text.h"
#include "platform/charset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const char* set : {"UTF-8", "ISO-8859-1"}) {
    const CharsetText back = CharsetToCp437(text, set);
    if (back.notValid && back.text != text) std::abort();
    if (back.notValid && back.replaced.count != 0) std::abort();
    if (back.replaced.distinct.size() > back.replaced.count) std::abort();
    // Code page 437 to the set and back gives the same bytes where the set holds every glyph.
    const std::string out = Cp437ToCharset(text, set, false);
    const CharsetText again = CharsetToCp437(out, set);
    if (again.notValid) std::abort();
    if (std::string(set) == "UTF-8" && again.text != text) std::abort();
    // Files for people hold no control bytes but CR, LF and tab.
    for (char c : Cp437ToCharset(text, set, true)) {
      const auto b = static_cast<unsigned char>(c);
      if ((b < 0x20 && c != '\r' && c != '\n' && c != '\t') || (b == 0x7F && std::string(set) != "UTF-8"))
        std::abort();
    }
  }
  // Pieces of a text checked one after another say what the whole text does.
  Utf8Checker checker;
  const size_t cut = size / 2 + (size > 0 ? data[0] % 4 : 0);
  checker.Feed(text.data(), std::min(cut, size));
  checker.Feed(text.data() + std::min(cut, size), size - std::min(cut, size));
  if (checker.Result() != CheckUtf8(text)) std::abort();
  // The lines of a message, made its text: as many lines as came, each kept whole.
  std::vector<std::string> lines;
  for (size_t i = 0; i < size; i += 320) lines.push_back(text.substr(i, 320));
  const size_t count = lines.size();
  FinishLoadedLines(&lines, checker.Result() > 0);
  if (lines.size() != count) std::abort();
  return 0;
}
