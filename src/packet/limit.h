// The limit of the reading (key |): while it holds, the moves between messages, M's rows and
// the catch-up go over only the messages whose header or text holds its text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ReadingLimit {
  bool active = false;
  std::string text;              // as typed, for the status bar
  std::vector<uint8_t> matches;  // matches[n] set for record n in the limit (index 0 unused)
};

// Limits the reading to the records n whose matches[n] is set.
void SetLimit(ReadingLimit& limit, const std::string& text, std::vector<uint8_t> matches);
void ClearLimit(ReadingLimit& limit);
// True when record n is in the limit (every record is while none holds).
bool InLimit(const ReadingLimit& limit, int n);
// What the lower status bar shows in place of the system name: "Limit: " and the first 20
// characters of the text.
std::string LimitLabel(const std::string& text);

// The moves inside the limit over records 1 .. count; -1 when there is nowhere to go.
// The next record in the limit after current (no wrap), and the one before it.
int NextInLimit(const ReadingLimit& limit, int current, int count);
int PreviousInLimit(const ReadingLimit& limit, int current, int count);
// The first record in the limit from first to first + count - 1, or -1.
int FirstInLimit(const ReadingLimit& limit, int first, int count);
