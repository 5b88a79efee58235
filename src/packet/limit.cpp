#include "packet/limit.h"

#include <algorithm>

namespace {

struct Limit {
  bool active = false;
  std::string text;
  std::vector<uint8_t> matches;
};
Limit g_limit;

}  // namespace

void SetLimit(const std::string& text, std::vector<uint8_t> matches) {
  g_limit.active = true;
  g_limit.text = text;
  g_limit.matches = std::move(matches);
}

void ClearLimit() { g_limit = Limit(); }

bool LimitActive() { return g_limit.active; }

bool InLimit(int n) {
  if (!g_limit.active) return true;
  return n >= 1 && static_cast<size_t>(n) < g_limit.matches.size() &&
         g_limit.matches[static_cast<size_t>(n)] != 0;
}

std::string LimitLabel(const std::string& text) {
  std::string label = "Limit: ";
  return label.append(text, 0, 20);
}

std::string CurrentLimitLabel() { return g_limit.active ? LimitLabel(g_limit.text) : ""; }

int NextInLimit(int current, int count) {
  for (int n = current + 1; n <= count; ++n)
    if (InLimit(n)) return n;
  return -1;
}

int PreviousInLimit(int current, int count) {
  for (int n = std::min(current, count + 1) - 1; n >= 1; --n)
    if (InLimit(n)) return n;
  return -1;
}

int FirstInLimit(int first, int count) {
  for (int n = first; n < first + count; ++n)
    if (InLimit(n)) return n;
  return -1;
}
