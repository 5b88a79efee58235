// The thread view (T): the current message's discussion as a tree built from the reply links,
// one line per message, indented by depth; Enter shows the chosen message.
#pragma once

struct PacketStore;
struct ReaderSession;

#include <vector>

#include "packet/records.h"

struct ThreadLine {
  int record;  // record number in the index
  int depth;   // 0 for the discussion's first message
};

// The discussion of record current in tree order: links are matched by number to the
// messages of the same area run; links to numbers outside it are left out, and a link that
// would repeat a message is cut. Never empty for a record of the packet.
std::vector<ThreadLine> BuildThread(ReaderSession& s, int current);
// Every record of an area run in the order of its reply trees: each tree after its root, the
// trees by their roots in packet order.
std::vector<int> RunInDiscussionOrder(PacketStore& store, const AreaEntry& run);
// Shows the window over the message screen: Up, Down, PgUp, PgDn, Home and End move, Enter
// shows the message under the bar, Esc (or Q) closes.
void ThreadView(ReaderSession& s);
