// The twit list: rules that pass over the messages of a sender or on a subject for good. The
// rules live in Nobrak.twt in the working directory (layout in docs/file-formats.md), one a
// line; matching messages are marked read when a packet is opened.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "packet/records.h"

struct PacketStore;

inline constexpr char kTwitFileName[] = "Nobrak.twt";

enum class TwitField { kFrom, kSubject, kBoth };

struct TwitRule {
  TwitField field = TwitField::kFrom;
  std::string from;     // the whole name (kFrom, kBoth)
  std::string subject;  // without a leading "Re: " (kSubject, kBoth)
  std::string area;     // the area's name; empty for all areas
  bool operator==(const TwitRule&) const = default;
};

// The rule of one line of the file (CR and LF already taken off); nothing for a line that is
// no rule (a damaged one).
std::optional<TwitRule> ParseTwitRule(std::string_view line);
// The line of a rule, without its line end. Control bytes of the texts become blanks.
std::string FormatTwitRule(const TwitRule& rule);
// A subject without its leading "Re: " (also "RE:", and several of them).
std::string_view SubjectWithoutRe(std::string_view subject);
// Whether the message (its header as shown: fields decoded) falls under the rule: the sender
// by the whole name, the subject by its text without "Re: ", both without regard to case.
bool TwitMatches(const TwitRule& rule, const MessageHeader& h);

// The lines of the twit file as read: each a rule or a line kept as it stood (empty, a note
// with "#" first, or damaged), so that writing the file back loses nothing the user wrote.
struct TwitLine {
  std::string text;
  std::optional<TwitRule> rule;
};
struct TwitList {
  std::vector<TwitLine> lines;
  int Damaged() const;  // lines that are neither rules, notes nor empty
  std::vector<TwitRule> Rules() const;
};
// The file's lines; a missing file is an empty list (false only when it is there and cannot
// be read).
bool LoadTwitList(const char* path, TwitList* out);
// Writes the list back whole (atomically); false with errno when it cannot.
bool SaveTwitList(const char* path, const TwitList& list);
// Appends one rule's line; false with errno when it cannot.
bool AppendTwitRule(const char* path, const TwitRule& rule);

// True when the message's header falls under one of the rules.
bool IsTwit(const std::vector<TwitRule>& rules, const MessageHeader& h);
// Marks read every message of the open packet that falls under one of the rules; how many
// do (those that were read already included).
int MarkTwitsRead(PacketStore& store, const std::vector<TwitRule>& rules);
