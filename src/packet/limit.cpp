/*
 * Setting and clearing replace the whole state, and every move tries record numbers one by one
 * through InLimit, so an inactive limit needs no separate case.
 */
#include "packet/limit.h"

#include <algorithm>

void SetLimit(ReadingLimit& limit, const std::string& text, std::vector<uint8_t> matches) {
  limit.active = true;
  limit.text = text;
  limit.matches = std::move(matches);
}

void ClearLimit(ReadingLimit& limit) { limit = ReadingLimit(); }

bool InLimit(const ReadingLimit& limit, int n) {
  if (!limit.active) return true;
  // Numbers outside the table are refused before it is indexed, so a table shorter than the packet
  // just leaves the later records out.
  return n >= 1 && static_cast<size_t>(n) < limit.matches.size() &&
         limit.matches[static_cast<size_t>(n)] != 0;
}

std::string LimitLabel(const std::string& text) {
  std::string label = "Limit: ";
  return label.append(text, 0, 20);
}

int NextInLimit(const ReadingLimit& limit, int current, int count) {
  for (int n = std::max(current, 0) + 1; n <= count; ++n)
    if (InLimit(limit, n)) return n;
  return -1;
}

int PreviousInLimit(const ReadingLimit& limit, int current, int count) {
  // With count 5 and current 9 the search starts at 5.
  for (int n = std::min(current, count + 1) - 1; n >= 1; --n)
    if (InLimit(limit, n)) return n;
  return -1;
}

int FirstInLimit(const ReadingLimit& limit, int first, int count) {
  for (int n = first; n < first + count; ++n)
    if (InLimit(limit, n)) return n;
  return -1;
}
