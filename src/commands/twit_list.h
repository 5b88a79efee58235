// The twit list's commands: K adds a rule for the message on screen, Alt-K lists the rules
// and deletes them; the rules are taken up when a packet is opened.
#pragma once

#include <string>

#include "packet/twits.h"

// Loads the twit file for the packet just opened and marks the messages under its rules
// read; the number so marked (the reader says so once the first message shows). A damaged
// or unreadable file is kept for TellTwitRules to tell of; its readable rules hold.
int TakeUpTwitRules();
// What the reader says after TakeUpTwitRules: "n messages from twits marked as read." (nothing
// for none), and any trouble with the file.
void TellTwitRules(int marked);
// K: "Twit by (F)rom, (S)ubject or (B)oth?", "In (T)his area or (A)ll areas?", then the rule is
// appended to the file and applied at once.
void AddTwitRule();
// Alt-K: the rules in a pick list; D deletes the one under the bar (after asking).
void ListTwitRules();
// A rule as a row of the list: what it matches, where, and the text.
std::string TwitRuleRow(const TwitRule& rule);
