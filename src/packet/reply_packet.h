// The reply packet <packet>.tr: the pending operations of a packet, in the order they were
// recorded, as the items of the packet command format that go back to the BBS.
#pragma once

#include <string>
#include <vector>

// Builds <packet>.tr from MSGS/<packet>.nob and the message text files its Post operations
// name, printing "Making <packet>.TR", a point per written operation and " %d operations.".
// A <packet>.tr that is there already was never packed (packing moves it away): its items
// stay, in front of the new ones. True when the reply packet holds at least one operation;
// false when there was nothing to send (no operations file, or only deleted operations, and no
// earlier reply packet), and then no new <packet>.tr exists.
// The packet is written under a temporary name, complete and synced; then the operations file
// becomes the journal MSGS/<packet>.sent, the packet is renamed into place, and the text files
// and the journal are deleted. A build that stops before the journal (a missing text file, a
// full disk, a kill) leaves everything as it was for the next try; one that stops after it is
// finished by FinishInterruptedReply, which this runs first, so each operation goes into the
// reply packet once. File errors end the program through Fatal with the path and
// " open error", " create error", " read error" or " write error".
// A text that cannot be deleted once it is in the reply packet is noted in
// MSGS/<packet>.unremoved (deleted at a later build or open when it can be), so that it is
// never offered or sent again, and told in *not_removed: "<file> could not be removed: <reason>".
bool BuildReplyPacket(const char* packet, std::vector<std::string>* not_removed = nullptr);
// Finishes a build that a stop cut short after its journal: the complete temporary packet is
// renamed into place, the journal's text files and the journal deleted. Without a journal a
// temporary packet left behind is deleted. Run when the packet is opened, too.
// Texts listed as sent but not deleted are tried again first.
void FinishInterruptedReply(const char* packet, std::vector<std::string>* not_removed = nullptr);
// "MSGS/<packet>.packed": a copy of the reply packet that the reply archive holds, kept from
// before packing until the packet's files are removed, so that a stop in between can send it
// again when the old archive is given up.
std::string PackedReplyPath(const char* packet);

// "<packet>.tr", as the packer is given it.
std::string ReplyPacketPath(const char* packet);
