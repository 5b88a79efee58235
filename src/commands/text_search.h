// Case-blind text search through the packet's headers and message texts (keys F and Alt-F).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "viewer/session.h"

// The last search text and its scope are the session's SearchState (s.search).

// With an empty text asks for scope and text first; with a text searches for it at once in the
// remembered scope, from the line after the top line on screen through the packet and round to
// it. A hit becomes the current message, shown from its first line (header hit) or with the hit
// line at the top (text hit); a miss or Esc beeps and says "'%s' not found.". A text that a
// message or header field carries as UTF-8 is compared in its letters. Keys typed while the
// search runs, other than the Esc that stops it, act after it in their order.
void SearchText(ReaderSession& s, const char* text);

// The records whose header (scope kScopeHeader) or shown text (kScopeText) holds the text,
// compared as SearchText compares: matches[n] set for record n (index 0 unused). The walk
// shows the "Searching" window; false when Esc stopped it. Messages may have been loaded on
// the way: the caller shows the current one again.
bool MatchingRecords(ReaderSession& s, const char* text, int scope, std::vector<uint8_t>* matches);

// Writes the question and reads its answer, h, t or b (Enter is b), echoed after it:
// kScopeHeader, kScopeText or both; std::nullopt for Esc. As F asks it, and | too.
std::optional<int> AskScope(const char* question);
