/*
 * Turns stored message lines into screen rows and finds the row of a stored byte. LayOutText
 * counts the shown lines first, then cleans, translates, colours and wraps each one. RowOfLineByte
 * searches that layout, so it needs the lines and settings the layout was made from.
 */
#include "viewer/text_layout.h"

#include <algorithm>
#include <cstring>

#include "viewer/text_rows.h"

namespace {

// Up to a NUL, as the line is drawn.
std::string_view Visible(const std::string& line) {
  return std::string_view(line.data(), std::strlen(line.c_str()));
}

// The shown form of a stored line before translation.
std::string ShownText(std::string_view line, bool ansi, AnsiState* state,
                      std::vector<AnsiColour>* colours) {
  std::string text = ansi ? StripAnsi(line, state, colours) : std::string(line);
  if (ansi)
    ExpandTabsInPlace(&text, colours);
  else
    ExpandTabsInPlace<AnsiColour>(&text);
  return text;
}

}  // namespace

void LayOutText(const std::vector<std::string>& lines, const LayoutSettings& settings,
                const TranslateFn& translate, const LineColourFn& colour, TextLayout* out) {
  const size_t n = lines.size();
  out->shown.resize(n);
  out->colours.resize(n);
  out->attr.assign(n, 0);
  out->firstRow.assign(n + 1, 0);
  out->rows.clear();
  std::vector<bool> hidden(n, false);
  int count = 0;
  for (size_t i = 0; i < n; ++i) {
    hidden[i] = settings.hideControlLines && IsControlLine(lines[i]);
    if (!hidden[i]) ++count;
  }
  // One state passes from shown line to shown line; hidden lines do not touch it.
  AnsiState state;
  std::vector<RowSpan> spans;
  int index = 0;
  for (size_t i = 0; i < n; ++i) {
    out->firstRow[i] = static_cast<int>(out->rows.size());
    std::string& shown = out->shown[i];
    std::vector<AnsiColour>& colours = out->colours[i];
    colours.clear();
    if (hidden[i]) {
      shown.clear();
      continue;
    }
    shown = ShownText(Visible(lines[i]), settings.ansiColour, &state, &colours);
    if (translate) translate(&shown);
    // The colour is chosen before rot13 changes the letters; index counts shown lines only, from 0
    // to count - 1.
    out->attr[i] = colour(shown, index++, count);
    if (settings.rot13) Rot13(&shown);
    spans.clear();
    WrapLine(shown, settings.width, &spans);
    for (const RowSpan& s : spans) out->rows.push_back({static_cast<int>(i), s.start, s.len});
  }
  // This closing entry gives the last line an end in RowOfLineByte.
  out->firstRow[n] = static_cast<int>(out->rows.size());
}

int RowOfLineByte(const TextLayout& layout, const std::vector<std::string>& lines, int line,
                  size_t byte, const LayoutSettings& settings) {
  if (line < 0 || static_cast<size_t>(line) >= lines.size()) return layout.RowCount();
  const int first = layout.firstRow[static_cast<size_t>(line)];
  const int end = layout.firstRow[static_cast<size_t>(line) + 1];
  // A hidden line has no rows and yields the next shown line's first row, or RowCount() at the
  // end.
  if (end - first <= 1) return first;
  // How wide the part before the byte is once shown: sequences and tabs change it, a translation
  // does not.
  std::string_view prefix = Visible(lines[static_cast<size_t>(line)]);
  prefix = prefix.substr(0, std::min(byte, prefix.size()));
  AnsiState state;
  const int column =
      static_cast<int>(ShownText(prefix, settings.ansiColour, &state, nullptr).size());
  // A tab and 75 letters before the byte make column 83, so of rows starting at 0 and 80 the
  // second is taken, though the byte is number 76.
  int row = first;
  while (row + 1 < end && layout.rows[static_cast<size_t>(row + 1)].start <= column) ++row;
  return row;
}
