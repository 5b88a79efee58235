// Case-blind text search through the packet's headers and message texts (keys F and Alt-F).
#pragma once

#include <cstdint>
#include <vector>

constexpr int kSearchTextMax = 30;

// What a search looks at: bit 0 the text lines, bit 1 the headers (subject, sender, addressee).
constexpr int kScopeText = 1;
constexpr int kScopeHeader = 2;

// The last search text, upper-cased; empty at start. Kept for the whole run, across packets.
extern char LastSearchText[kSearchTextMax + 1];
// The scope of the last search; both at start. Kept for the whole run, across packets.
extern int SearchScope;

// With an empty text asks for scope and text first; with a text searches for it at once in the
// remembered scope, from the line after the top line on screen through the packet and round to
// it. A hit becomes the current message, shown from its first line (header hit) or with the hit
// line at the top (text hit); a miss or Esc beeps and says "'%s' not found.". A text that a
// message or header field carries as UTF-8 is compared in its letters. Keys typed while the
// search runs, other than the Esc that stops it, act after it in their order.
void SearchText(const char* text);

// The records whose header (scope kScopeHeader) or text (kScopeText) holds the text, compared
// as SearchText compares: matches[n] set for record n (index 0 unused). The walk shows the
// "Searching" window; false when Esc stopped it. Messages may have been loaded on the way:
// the caller shows the current one again.
bool MatchingRecords(const char* text, int scope, std::vector<uint8_t>* matches);
