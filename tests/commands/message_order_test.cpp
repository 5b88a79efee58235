/*
 * Checks the keys that messages are sorted by, as exact strings for sample headers, and the cycle
 * through the orders with the name of each.
 */
#include "commands/message_order.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

MessageHeader Header(const char* from, const char* subject, const char* date) {
  MessageHeader h{};
  h.from = from;
  h.subject = subject;
  h.date = date;
  return h;
}

TEST(MessageOrder, SortKeys) {
  const MessageHeader h = Header("j\x84rvi Smith", "Re: re: RE: Hello again", "05-Jul-1995, 14:03");
  // Upper-casing reaches beyond ASCII: the byte \x84 becomes \x8e.
  EXPECT_EQ(MessageSortKey(MessageOrder::kSender, h), "J\x8eRVI SMITH");
  // Repeated reply prefixes all go, whatever their case.
  EXPECT_EQ(MessageSortKey(MessageOrder::kSubject, h), "HELLO AGAIN");
  // Year, month number, day and time run from largest unit to smallest, so comparing keys as text
  // gives time order: 05-Jul-1995 becomes 19950705, then 1403.
  EXPECT_EQ(MessageSortKey(MessageOrder::kDate, h), "199507051403");
  // "Re:" without its blank, or inside the subject, stays.
  EXPECT_EQ(MessageSortKey(MessageOrder::kSubject, Header("", "Re:tired", "")), "RE:TIRED");
  EXPECT_EQ(MessageSortKey(MessageOrder::kSubject, Header("", "Fw: Re: x", "")), "FW: RE: X");
  // What is not a date has the empty key: it sorts before every date.
  for (const char* odd : {"", "05-Xyz-1995, 14:03", "5-Jul-1995, 14:03", "05-Jul-95, 14:03",
                          "0a-Jul-1995, 14:03"})
    EXPECT_EQ(MessageSortKey(MessageOrder::kDate, Header("", "", odd)), "") << odd;
  EXPECT_EQ(MessageSortKey(MessageOrder::kDate, Header("", "", "31-Dec-1999, 23:59")),
            "199912312359");
}

TEST(MessageOrder, TheCycleAndItsNames) {
  MessageOrder o = MessageOrder::kPacket;
  const char* names[] = {"Discussion", "Sender", "Subject", "Date", "Packet order"};
  for (const char* name : names) {
    // Steps before comparing, so the names start with the order after kPacket and the fifth step
    // returns to it.
    o = NextMessageOrder(o);
    EXPECT_STREQ(MessageOrderName(o), name);
  }
  EXPECT_EQ(o, MessageOrder::kPacket);
}

}  // namespace
