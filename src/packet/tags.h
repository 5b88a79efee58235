// The tagged messages of the open packet (key *): kept for the sitting, never written.
#pragma once

#include <vector>

// Tags record n, or takes its tag off; true when it is tagged now.
bool ToggleTag(int n);
bool IsTagged(int n);
int TagCount();
// The tagged records in packet order.
std::vector<int> TaggedRecords();
// Takes every tag off; how many there were.
int ClearTags();
