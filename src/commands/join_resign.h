// Join and resign: requests to the BBS to add the user to an area or remove the user from one,
// recorded as operations of the packet.
#pragma once

#include <string>

struct ReaderSession;

// Key J: picks or asks for an area and records a Join operation ("Joined %s.").
void JoinArea(ReaderSession& s);
// Key U: the same for a Resign operation, starting on the current message's area
// ("Resign from %s.").
void ResignArea(ReaderSession& s);
// The manual area entry: a window with the title asking "Area name:" (40 characters); the
// name typed, empty after Esc or an empty answer.
std::string AskAreaName(ReaderSession& s, const char* title);
