// The orders of M's rows: packet order, discussion (the reply trees of each area run), sender,
// subject (a leading "Re: " ignored) and date.
#pragma once

#include <string>
#include <vector>

#include "packet/records.h"
#include "viewer/session.h"

// The next order of the cycle S goes through.
MessageOrder NextMessageOrder(MessageOrder order);
// The order's name on M's bottom frame.
const char* MessageOrderName(MessageOrder order);
// A key of a header that sorts as the order wants: upper-cased sender, upper-cased subject without
// its leading "Re: "s, or the date as YYYYMMDDHHMM (what is not a date sorts first).
std::string MessageSortKey(MessageOrder order, const MessageHeader& h);
// The records 1..count in the order; records whose keys are equal keep their packet order.
std::vector<int> OrderMessages(PacketStore& store, MessageOrder order, int count);
// The order of this sitting's M, and its records (made once for the packet open).
MessageOrder& CurrentMessageOrder(ReaderSession& s);
const std::vector<int>& MessagesInCurrentOrder(ReaderSession& s, int count);
// Forgets the records made for the packet (a new packet is opened).
void ForgetMessageOrder(ReaderSession& s);
