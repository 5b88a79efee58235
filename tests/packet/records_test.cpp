/*
 * Checks the byte layout of the index, packet state and area records by running raw buffers
 * through their encode and decode functions. One test decodes buffers without a single zero byte,
 * to see that texts are cut to their fields; the other encodes known numbers and looks at chosen
 * offsets.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "packet/records.h"

namespace {

// Fields read from a file are taken as at most their width, terminator or not.
TEST(PacketRecordsTest, UnterminatedFieldsStayInsideTheirWidth) {
  uint8_t raw[kIndexRecordSize];
  std::memset(raw, 'x', sizeof raw);
  IndexRecord r;
  DecodeIndexRecord(raw, &r);
  EXPECT_EQ(std::strlen(r.header.area), 40u);
  EXPECT_EQ(std::strlen(r.header.date), 18u);
  EXPECT_EQ(std::strlen(r.header.from), 35u);
  EXPECT_EQ(std::strlen(r.header.to), 35u);
  EXPECT_EQ(std::strlen(r.header.subject), 70u);
  // The fill character x is 0x78, so a two-byte number reads as 0x7878 and a four-byte one as
  // 0x78787878.
  EXPECT_EQ(r.header.number, 0x7878);
  EXPECT_EQ(r.textPos, 0x78787878);

  uint8_t state[kPacketStateSize];
  std::memset(state, 'y', sizeof state);
  PacketState s;
  DecodePacketState(state, &s);
  EXPECT_EQ(std::strlen(s.archiverType), 3u);
  EXPECT_EQ(std::strlen(s.systemName), 30u);
  // Bookmark 0 is not taken from the record: it is 0 although each byte there is y (0x79).
  EXPECT_EQ(s.bookmarks[0], 0);
  EXPECT_EQ(s.bookmarks[9], 0x7979);

  uint8_t entry[kAreaEntrySize], info[kAreaInfoRecordSize];
  std::memset(entry, 'z', sizeof entry);
  std::memset(info, 'z', sizeof info);
  AreaEntry e;
  AreaInfoRecord a;
  DecodeAreaEntry(entry, &e);
  DecodeAreaInfo(info, &a);
  EXPECT_EQ(std::strlen(e.name), 40u);
  EXPECT_EQ(std::strlen(a.name), 40u);
  EXPECT_EQ(e.count, 0x7A7A);
}

TEST(PacketRecordsTest, NumbersAreLittleEndianAtTheirOffsets) {
  IndexRecord r{};
  r.textPos = -2;
  r.textLen = 0x01020304;
  r.header.number = 0x0A0B;
  r.header.next = 0x0C0D;
  r.header.reply = 0x0E0F;
  r.header.nreply = 0x1011;
  r.header.status = 3;
  uint8_t raw[kIndexRecordSize];
  EncodeIndexRecord(r, raw);
  const uint8_t want[] = {0xFE, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01};
  EXPECT_EQ(std::memcmp(raw, want, sizeof want), 0);
  EXPECT_EQ(raw[68], 0x0B);
  EXPECT_EQ(raw[69], 0x0A);
  EXPECT_EQ(raw[70], 0x0D);
  EXPECT_EQ(raw[72], 0x0F);
  EXPECT_EQ(raw[74], 0x11);
  EXPECT_EQ(raw[219], 3);
  IndexRecord back;
  DecodeIndexRecord(raw, &back);
  EXPECT_EQ(back.textPos, -2);
  EXPECT_EQ(back.header.nreply, 0x1011);

  PacketState s{};
  // Bookmark i gets the value i in both bytes, 0x0101 up to 0x0909, and sits at 37 + 2 * (i - 1),
  // so number 9 is at 53 and 54.
  for (int i = 1; i <= 9; ++i) s.bookmarks[i] = static_cast<uint16_t>(0x100 * i + i);
  uint8_t st[kPacketStateSize];
  EncodePacketState(s, st);
  EXPECT_EQ(st[37], 0x01);
  EXPECT_EQ(st[38], 0x01);
  EXPECT_EQ(st[53], 0x09);
  EXPECT_EQ(st[54], 0x09);
}

}  // namespace
