#include "viewer/ansi.h"

namespace {

// ANSI's colour order (black, red, green, yellow, blue, magenta, cyan, white) in PC colours.
constexpr uint8_t kPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void ApplySgr(int code, AnsiState* s) {
  if (code == 0) {
    *s = AnsiState();
  } else if (code == 1) {
    s->bold = true;
  } else if (code == 22) {
    s->bold = false;
  } else if (code == 5) {
    s->blink = true;
  } else if (code == 25) {
    s->blink = false;
  } else if (code >= 30 && code <= 37) {
    s->fg = code - 30;
  } else if (code >= 90 && code <= 97) {
    s->fg = code - 90 + 8;
  } else if (code == 39) {
    s->fg = -1;
  } else if (code >= 40 && code <= 47) {
    s->bg = code - 40;
  } else if (code >= 100 && code <= 107) {
    s->bg = code - 100 + 8;
  } else if (code == 49) {
    s->bg = -1;
  }
  // Underline, reverse and the rest have no PC colour: they change nothing.
}

uint8_t Pc(int ansi) { return static_cast<uint8_t>(kPcColour[ansi & 7] | (ansi & 8)); }

}  // namespace

AnsiColour AnsiState::Colour() const {
  AnsiColour c;
  if (fg >= 0) c.fg = static_cast<uint8_t>(Pc(fg) | (bold ? 8 : 0));
  c.bright = fg < 0 && bold;
  if (bg >= 0) c.bg = static_cast<uint8_t>(Pc(bg) | (blink ? 8 : 0));
  c.brightBg = bg < 0 && blink;
  return c;
}

std::string StripAnsi(std::string_view line, AnsiState* state, std::vector<AnsiColour>* colours) {
  std::string out;
  out.reserve(line.size());
  if (colours) colours->clear();
  AnsiColour current = state->Colour();
  const size_t n = line.size();
  size_t i = 0;
  while (i < n) {
    const char c = line[i];
    if (c != '\x1b') {
      out += c;
      if (colours) colours->push_back(current);
      ++i;
      continue;
    }
    if (i + 1 >= n) break;  // a lone ESC at the line's end
    const char kind = line[i + 1];
    if (kind == '[') {
      // Parameters 0x30-0x3F, intermediates 0x20-0x2F, then the final byte 0x40-0x7E.
      size_t j = i + 2;
      while (j < n && line[j] >= 0x30 && line[j] <= 0x3F) ++j;
      const size_t params_end = j;
      while (j < n && line[j] >= 0x20 && line[j] <= 0x2F) ++j;
      if (j >= n) break;  // cut off at the line's end: the rest is the sequence
      const char final_byte = line[j];
      const bool plain_params = params_end == j;
      if (final_byte == 'm' && plain_params && (line[i + 2] < 0x3C || line[i + 2] > 0x3F)) {
        int value = 0;
        bool any = false;
        for (size_t k = i + 2; k <= params_end; ++k) {
          if (k == params_end || line[k] == ';' || line[k] == ':') {
            ApplySgr(any ? value : 0, state);
            value = 0;
            any = false;
          } else if (line[k] >= '0' && line[k] <= '9') {
            if (value < 10000) value = value * 10 + (line[k] - '0');
            any = true;
          }
        }
        current = state->Colour();
      }
      i = (final_byte >= 0x40 && final_byte <= 0x7E) ? j + 1 : j;
    } else if (kind == ']' || kind == 'P' || kind == '_' || kind == '^' || kind == 'X') {
      // A string sequence runs to BEL or ESC \ (or the line's end).
      size_t j = i + 2;
      while (j < n && line[j] != '\x07' && !(line[j] == '\x1b' && j + 1 < n && line[j + 1] == '\\'))
        ++j;
      i = j >= n ? n : line[j] == '\x07' ? j + 1 : j + 2;
    } else {
      // ESC, intermediates and one final byte: a character set choice, a cursor save and the like.
      size_t j = i + 1;
      while (j < n && line[j] >= 0x20 && line[j] <= 0x2F) ++j;
      i = j < n ? j + 1 : n;
    }
  }
  return out;
}

uint8_t AnsiAttr(AnsiColour colour, uint8_t base) {
  uint8_t fg = base & 0x0F, bg = static_cast<uint8_t>(base >> 4);
  if (colour.fg != kAnsiDefault)
    fg = colour.fg & 0x0F;
  else if (colour.bright)
    fg |= 8;
  if (colour.bg != kAnsiDefault)
    bg = colour.bg & 0x0F;
  else if (colour.brightBg)
    bg |= 8;
  return static_cast<uint8_t>(bg << 4 | fg);
}
