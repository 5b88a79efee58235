// The rows of a message's text as the screen shows them: each line in its shown form (escape
// sequences taken out, tabs expanded, translated), its colour, and the rows it wraps into.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "viewer/ansi.h"

struct LayoutSettings {
  int width = 80;                 // columns of a row
  bool hideControlLines = false;  // kludge, SEEN-BY: and PATH: lines take no rows
  bool ansiColour = false;        // SGR colours kept per byte, other sequences removed
  bool rot13 = false;             // letters shown rot13-decoded
};

struct LayoutRow {
  int line;   // index of the message line
  int start;  // first byte of the row in the line's shown text
  int len;    // bytes of the row (a blank hanging past a full row included)
};

struct TextLayout {
  std::vector<std::string> shown;                // per line; empty for a hidden line
  std::vector<std::vector<AnsiColour>> colours;  // per line, one per byte; empty without ANSI
  std::vector<uint8_t> attr;                     // per line: the colour of its role
  std::vector<int> firstRow;                     // per line, then one more: the row count
  std::vector<LayoutRow> rows;
  int RowCount() const { return static_cast<int>(rows.size()); }
};

// The colour of a shown line, given its index and the number of lines among those shown.
using LineColourFn = std::function<uint8_t(const std::string& shown, int index, int count)>;
// A translation of the shown text (SF7), applied after tab expansion.
using TranslateFn = std::function<void(std::string* shown)>;

// Lays the lines out; a line is shown up to a NUL byte in it. A hidden line has firstRow equal to
// the next shown line's.
void LayOutText(const std::vector<std::string>& lines, const LayoutSettings& settings,
                const TranslateFn& translate, const LineColourFn& colour, TextLayout* out);
// The row of a message line's byte (in the stored line): the line's row that shows it.
int RowOfLineByte(const TextLayout& layout, const std::vector<std::string>& lines, int line,
                  size_t byte, const LayoutSettings& settings);
