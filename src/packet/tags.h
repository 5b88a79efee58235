// The tagged messages of a packet (key *): kept for the sitting, never written.
#pragma once

#include <set>
#include <vector>

struct MessageTags {
  std::set<int> records;
  int recordCount = 0;  // of the packet's index when they were made: another index has other records
};

// Tags record n, or takes its tag off; true when it is tagged now.
bool ToggleTag(MessageTags& tags, int n);
bool IsTagged(const MessageTags& tags, int n);
int TagCount(const MessageTags& tags);
// The tagged records in packet order.
std::vector<int> TaggedRecords(const MessageTags& tags);
// Takes every tag off (the record count stays); how many there were.
int ClearTags(MessageTags& tags);
