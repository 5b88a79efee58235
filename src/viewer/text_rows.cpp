#include "viewer/text_rows.h"

void WrapLine(std::string_view text, int width, std::vector<RowSpan>* rows) {
  const int len = static_cast<int>(text.size());
  if (width < 1) width = 1;
  if (len <= width) {
    rows->push_back({0, len});
    return;
  }
  int start = 0;
  while (start < len) {
    if (len - start <= width) {
      rows->push_back({start, len - start});
      break;
    }
    int end = start + width;  // first byte that does not fit
    if (text[end] == ' ') {
      // The row is full up to a word's end: the blank after it goes with the row.
      rows->push_back({start, width + 1});
      start = end + 1;
      continue;
    }
    int blank = end - 1;
    while (blank > start && text[blank] != ' ') --blank;
    // A blank with a word before it on the row breaks there; else the word is broken.
    bool word_before = false;
    for (int i = start; i < blank && !word_before; ++i) word_before = text[i] != ' ';
    if (blank > start && word_before) end = blank + 1;
    rows->push_back({start, end - start});
    start = end;
  }
}

bool IsControlLine(std::string_view line) {
  return (!line.empty() && line[0] == '\x01') || line.starts_with("SEEN-BY:") ||
         line.starts_with("PATH:");
}

void Rot13(std::string* text) {
  for (char& c : *text) {
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>('a' + (c - 'a' + 13) % 26);
    else if (c >= 'A' && c <= 'Z')
      c = static_cast<char>('A' + (c - 'A' + 13) % 26);
  }
}
