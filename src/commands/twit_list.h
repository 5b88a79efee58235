// The twit list's commands: K adds a rule for the message on screen, Alt-K lists the rules
// and deletes them; the rules are taken up when a packet is opened.
#pragma once

#include <string>

#include "packet/twits.h"

struct ReaderSession;

// What taking up the twit file for a packet found.
struct TwitTakeUp {
  int marked = 0;       // messages under the rules, all of them read now
  std::string trouble;  // what is wrong with the file, or ""
};

// Loads the twit file into s.twitRules for the packet just opened and marks the messages
// under its rules read. A damaged or unreadable file is told of by TellTwitRules; its
// readable rules hold.
TwitTakeUp TakeUpTwitRules(ReaderSession& s);
// What the reader says once the first message shows: any trouble with the file, then
// "n messages from twits marked as read." (nothing for none).
void TellTwitRules(ReaderSession& s, const TwitTakeUp& taken);
// K: "Twit by (F)rom, (S)ubject or (B)oth?", "In (T)his area or (A)ll areas?", then the rule is
// appended to the file and applied at once.
void AddTwitRule(ReaderSession& s);
// Alt-K: the rules in a pick list; D deletes the one under the bar (after asking), at once.
void ListTwitRules(ReaderSession& s);
// A rule as a row of the list: what it matches, where, and the text.
std::string TwitRuleRow(const TwitRule& rule);
