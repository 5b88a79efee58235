// What a stop left of the messages being written, offered when a packet is opened: each
// draft (a message not yet confirmed) with its area, receiver, subject and first lines, to
// record, edit again or delete; and each text file in MSGS that no message names, to record
// as a new message, edit or delete. Nothing is recorded unasked.
#pragma once

struct ReaderSession;

// Asks about every draft and text file of the open packet left over, then shows the message
// again.
void OfferUnfinishedWriting(ReaderSession& s);
