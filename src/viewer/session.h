// What one sitting of the reader works on: the settings and colours, the packet store with its
// read marks, the reading position, the run's state, the search and the alarm, the twit rules,
// tags and limit. main owns the one session of a run and hands it to the packet selection and
// the reader, whose key loop passes it to every command. Header only: it is plain data.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "config/colors.h"
#include "config/config.h"
#include "config/options.h"
#include "packet/limit.h"
#include "packet/store.h"
#include "packet/tags.h"
#include "packet/twits.h"
#include "viewer/app_state.h"
#include "viewer/text_layout.h"

// Where the reader stands in the open packet.
struct ReaderPosition {
  uint16_t current = 1;  // record number of the current message
  int top = 0;           // first text row shown: a line wider than the text area has several
};

constexpr int kSearchTextMax = 30;

// What a search looks at: bit 0 the text lines, bit 1 the headers (subject, sender, addressee).
constexpr int kScopeText = 1;
constexpr int kScopeHeader = 2;

// The text search's memory, kept for the whole run, across packets.
struct SearchState {
  // The last search text (at most kSearchTextMax characters), upper-cased; empty at start.
  std::string LastSearchText;
  // The scope of the last search; both at start.
  int SearchScope = kScopeText | kScopeHeader;
};

// The alarm time of the run: hour and minute, 99 for none.
struct AlarmTime {
  uint16_t hour = 99, minute = 99;
};

// How the reader's key loop ends with the packet: quitting ends it; saving asks for the reply
// packet and the removal of the packet's files.
struct ReaderFlags {
  bool quit = false;
  bool save = false;
};

// The orders of M's rows, which S goes through.
enum class MessageOrder { kPacket, kDiscussion, kSender, kSubject, kDate, kCount };

// M's order for the whole run, and its records, made once for the packet open.
struct MessageOrderState {
  MessageOrder order = MessageOrder::kPacket;
  MessageOrder madeFor = MessageOrder::kCount;
  int madeCount = -1;
  std::vector<int> records;
};

struct ReaderSession {
  Config config{};       // Nobrak2.cfg; all zero until loaded or set to defaults
  ColorScheme colors{};  // Nobrak.col; all zero until loaded or set to defaults
  Options options;       // Nobrak2.opt; the defaults until loaded
  PacketStore store;     // the open packet (bookmarks in its state)
  ReaderPosition pos;
  AppState app;
  SearchState search;
  AlarmTime alarm;
  ReaderFlags flags;  // of the packet being read
  std::function<uint32_t()> taglineRandom;  // the tagline picker's random source; empty: std::rand
  MessageOrderState messageOrder;
  TextLayout layout;  // the rows of the message on screen
  // The work through a big packet: the twit rules in force, the tags and the limit of the
  // packet open (the limit ends with it), the tags of the other packets of the run by their
  // names, and the pipe's last command, offered again.
  std::vector<TwitRule> twitRules;
  MessageTags tags;
  std::map<std::string, MessageTags> keptTags;
  ReadingLimit limit;
  std::string pipeCommand;

  uint8_t Color(ColorRole role) const { return colors[role]; }
};
