/*
 * Keeps tags as membership in one ordered set, so listing them needs no sort.
 */
#include "packet/tags.h"

bool ToggleTag(MessageTags& tags, int n) {
  // The erase count is 1 if n was tagged, 0 if not.
  if (tags.records.erase(n)) return false;
  tags.records.insert(n);
  return true;
}

bool IsTagged(const MessageTags& tags, int n) { return tags.records.count(n) != 0; }

int TagCount(const MessageTags& tags) { return static_cast<int>(tags.records.size()); }

std::vector<int> TaggedRecords(const MessageTags& tags) {
  return std::vector<int>(tags.records.begin(), tags.records.end());
}

int ClearTags(MessageTags& tags) {
  // Taken before the clear, after which it would be 0.
  const int n = TagCount(tags);
  tags.records.clear();
  return n;
}
