// Lines of message text made screen rows: wrapping, the control-line classifier and rot13.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// One row of a line: the bytes [start, start + len) of its shown text.
struct RowSpan {
  int start;
  int len;
};

// Breaks a line into rows of at most width columns, after the last blank that fits; a word longer
// than a row is broken at the row's end. One blank that falls just past a full row stays with it
// (it is not drawn), so that the next row starts with the next word. An empty line is one empty
// row. Nothing of the line is dropped: the spans cover it end to end.
void WrapLine(std::string_view text, int width, std::vector<RowSpan>* rows);
// A kludge line (first byte 01h) or a SEEN-BY: or PATH: line.
bool IsControlLine(std::string_view line);
// Letters moved 13 places (A-Z and a-z only; every other byte stays).
void Rot13(std::string* text);
// Tabs expanded to multiples of 8 columns; per is, when given, kept in step (one entry per byte,
// repeated for the blanks a tab becomes).
template <typename T>
void ExpandTabsInPlace(std::string* text, std::vector<T>* per = nullptr) {
  if (text->find('\t') == std::string::npos) return;
  std::string out;
  std::vector<T> out_per;
  for (size_t i = 0; i < text->size(); ++i) {
    const size_t n = (*text)[i] == '\t' ? 8 - out.size() % 8 : 1;
    out.append(n, (*text)[i] == '\t' ? ' ' : (*text)[i]);
    if (per && i < per->size()) out_per.insert(out_per.end(), n, (*per)[i]);
  }
  text->swap(out);
  if (per) per->swap(out_per);
}
