#include "packet/tags.h"

#include <set>

namespace {
std::set<int> g_tags;
}  // namespace

bool ToggleTag(int n) {
  if (g_tags.erase(n)) return false;
  g_tags.insert(n);
  return true;
}

bool IsTagged(int n) { return g_tags.count(n) != 0; }

int TagCount() { return static_cast<int>(g_tags.size()); }

std::vector<int> TaggedRecords() { return std::vector<int>(g_tags.begin(), g_tags.end()); }

int ClearTags() {
  const int n = TagCount();
  g_tags.clear();
  return n;
}
