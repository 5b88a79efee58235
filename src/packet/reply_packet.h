// The reply packet <packet>.tr: the pending operations of a packet, in the order they were
// recorded, as the items of the packet command format that go back to the BBS.
#pragma once

#include <string>

// Builds <packet>.tr from MSGS/<packet>.nob and the message text files its Post operations
// name, printing "Making <packet>.TR", a point per written operation and " %d operations.".
// A <packet>.tr that is there already was never packed (packing moves it away): its items
// stay, in front of the new ones. True when the reply packet holds at least one operation;
// false when there was nothing to send (no operations file, or only deleted operations, and no
// earlier reply packet), and then no new <packet>.tr exists.
// The packet is written under a temporary name and renamed into place; only then are the
// operations file and the text files it consumed deleted, so a build that stops half-way
// (a missing text file, a full disk, a kill) leaves everything the user wrote on disk for the
// next try. File errors end the program through Fatal with the path and " open error",
// " create error", " read error" or " write error".
bool BuildReplyPacket(const char* packet);

// "<packet>.tr", as the packer is given it.
std::string ReplyPacketPath(const char* packet);
