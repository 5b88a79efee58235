/*
 * Pins the byte layout of the fixed-size packet records by filling raw buffers, decoding them and
 * encoding them back. The first test floods the buffers with one letter to check field widths. The
 * second drives each header text through decoder, view, encoder and record image and compares the
 * results, and the third checks numbers byte by byte. Everything happens in memory, without packet
 * files.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "packet/records.h"

namespace {

// Fields read from a file are taken as at most their width, terminator or not.
TEST(PacketRecordsTest, UnterminatedFieldsStayInsideTheirWidth) {
  uint8_t raw[kIndexRecordSize];
  std::memset(raw, 'x', sizeof raw);
  IndexRecord r;
  DecodeIndexRecord(raw, &r);
  EXPECT_EQ(r.header.area.size(), 40u);
  EXPECT_EQ(r.header.date.size(), 18u);
  EXPECT_EQ(r.header.from.size(), 35u);
  EXPECT_EQ(r.header.to.size(), 35u);
  EXPECT_EQ(r.header.subject.size(), 70u);
  EXPECT_EQ(r.header.number, 0x7878);
  EXPECT_EQ(r.textPos, 0x78787878);

  uint8_t state[kPacketStateSize];
  std::memset(state, 'y', sizeof state);
  PacketState s;
  DecodePacketState(state, &s);
  EXPECT_EQ(s.archiverType.size(), 3u);
  EXPECT_EQ(s.systemName.size(), 30u);
  // Each byte of the buffer is 'y', so a zero here shows that bookmark 0 has no place in the
  // record; the stored ones are 1 to 9.
  EXPECT_EQ(s.bookmarks[0], 0);
  EXPECT_EQ(s.bookmarks[9], 0x7979);

  uint8_t entry[kAreaEntrySize], info[kAreaInfoRecordSize];
  std::memset(entry, 'z', sizeof entry);
  std::memset(info, 'z', sizeof info);
  AreaEntry e;
  AreaInfoRecord a;
  DecodeAreaEntry(entry, &e);
  DecodeAreaInfo(info, &a);
  EXPECT_EQ(e.name.size(), 40u);
  EXPECT_EQ(a.name.size(), 40u);
  EXPECT_EQ(e.count, 0x7A7A);
}

// Every length of every text, with a terminator and bytes after it or without one: the decoder,
// the views of the walks and the encoder take exactly the text, and the indexer's record in the
// file's form holds the same bytes as the encoder's.
TEST(PacketRecordsTest, TextsOfEveryLengthDecodeViewAndEncodeAlike) {
  struct Field {
    const char* name;
    size_t offset, width;
    std::string MessageHeader::*text;
    std::string_view HeaderTexts::*view;
    HeaderText image;
  };
  const Field fields[] = {
      {"area", 8, 41, &MessageHeader::area, &HeaderTexts::area, HeaderText::kArea},
      {"date", 49, 19, &MessageHeader::date, &HeaderTexts::date, HeaderText::kDate},
      {"from", 76, 36, &MessageHeader::from, &HeaderTexts::from, HeaderText::kFrom},
      {"to", 112, 36, &MessageHeader::to, &HeaderTexts::to, HeaderText::kTo},
      {"subject", 148, 71, &MessageHeader::subject, &HeaderTexts::subject, HeaderText::kSubject},
  };
  IndexRecord r;  // decoded into again and again, as the walks do
  for (const Field& f : fields) {
    // From the second field on, length 0 follows rounds that left this field full of 'j', so text
    // kept from an earlier decode would show.
    for (size_t length = 0; length <= f.width; ++length) {
      SCOPED_TRACE(std::string(f.name) + " " + std::to_string(length));
      uint8_t raw[kIndexRecordSize];
      std::memset(raw, 'j', sizeof raw);
      std::string text;
      for (size_t i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
      std::memcpy(raw + f.offset, text.data(), text.size());
      if (length < f.width) raw[f.offset + length] = 0;  // else no terminator at all
      // One byte of the width is reserved for the terminator: for subject, width 71, lengths 70
      // and 71 both keep 70 characters.
      const std::string kept = text.substr(0, std::min(length, f.width - 1));

      DecodeIndexRecord(raw, &r);
      EXPECT_EQ(r.header.*f.text, kept);
      EXPECT_EQ(ViewHeaderTexts(raw).*f.view, kept);

      uint8_t out[kIndexRecordSize];
      EncodeIndexRecord(r, out);
      EXPECT_EQ(std::string(reinterpret_cast<char*>(out + f.offset), kept.size()), kept);
      for (size_t i = kept.size(); i < f.width; ++i) EXPECT_EQ(out[f.offset + i], 0) << i;

      IndexRecordImage image;
      // At 58 characters this overfills every field but subject, so the first SetText also has to
      // cut. The memcmp below spans the whole width and would catch bytes it left behind.
      image.SetText(f.image, "a longer text that was there first and must leave no trace");
      image.SetText(f.image, text.c_str());
      EXPECT_EQ(image.Text(f.image), kept);
      EXPECT_EQ(std::memcmp(image.Bytes() + f.offset, out + f.offset, f.width), 0);
    }
  }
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
  // -2 in two's complement is FF FF FF FE, stored lowest byte first; textLen follows directly at
  // offset 4.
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
  // Bookmark i gets i in both bytes, 0x0101 to 0x0909, so the checks tell which bookmark lies
  // where: number i starts at 37 + 2 * (i - 1), which puts the ninth at 53.
  for (int i = 1; i <= 9; ++i) s.bookmarks[i] = static_cast<uint16_t>(0x100 * i + i);
  uint8_t st[kPacketStateSize];
  EncodePacketState(s, st);
  EXPECT_EQ(st[37], 0x01);
  EXPECT_EQ(st[38], 0x01);
  EXPECT_EQ(st[53], 0x09);
  EXPECT_EQ(st[54], 0x09);
}

}  // namespace
