// The fixed records of the index files, encoded field by field, little-endian.
#pragma once

#include <cstdint>

constexpr int kIndexRecordSize = 220;
constexpr int kAreaInfoRecordSize = 43;
constexpr int kAreaEntrySize = 45;
constexpr int kPacketStateSize = 55;

// Bytes 8-219 of an index record: everything but where the text lies.
struct MessageHeader {
  char area[41];
  char date[19];
  uint16_t number;
  uint16_t next;
  uint16_t reply;
  uint16_t nreply;
  char from[36];
  char to[36];
  char subject[71];
  uint8_t status;  // bit 0 private, bit 1 read
};

// From, To and Subject that the packet carries in UTF-8 (each field decided alone by
// IsUtf8Text) as code page 437, for showing and comparing; the index keeps the packet's bytes.
void DecodeHeaderFields(MessageHeader* h);

constexpr uint8_t kStatusPrivate = 1;
constexpr uint8_t kStatusRead = 2;

struct IndexRecord {
  int32_t textPos;
  int32_t textLen;
  MessageHeader header;
};

// One area run of the index: consecutive records with the same area name.
struct AreaEntry {
  char name[41];
  uint16_t first;
  uint16_t count;
};

// One area of the packet's area list.
struct AreaInfoRecord {
  char name[41];
  uint16_t flags;
};

// Bookmarks: slots 1-9 (index 0 unused), record numbers, 0 = empty.
struct PacketState {
  uint16_t lastRead;
  char archiverType[4];
  char systemName[31];
  uint16_t bookmarks[10];
};

// The packet's own number and the three reply links of a message.
struct MessageLinks {
  uint16_t number, next, reply, nreply;
};

void EncodeIndexRecord(const IndexRecord& r, uint8_t out[kIndexRecordSize]);
void DecodeIndexRecord(const uint8_t in[kIndexRecordSize], IndexRecord* r);
void DecodeMessageHeader(const uint8_t in[212], MessageHeader* h);
// Only the number and the links of an index record (the thread view reads whole areas).
void DecodeMessageLinks(const uint8_t in[kIndexRecordSize], MessageLinks* l);
// Only where the text lies (a walk through the texts alone needs no header).
void DecodeTextPlace(const uint8_t in[kIndexRecordSize], IndexRecord* r);
void EncodeAreaInfo(const AreaInfoRecord& r, uint8_t out[kAreaInfoRecordSize]);
void DecodeAreaInfo(const uint8_t in[kAreaInfoRecordSize], AreaInfoRecord* r);
void EncodeAreaEntry(const AreaEntry& e, uint8_t out[kAreaEntrySize]);
void DecodeAreaEntry(const uint8_t in[kAreaEntrySize], AreaEntry* e);
void EncodePacketState(const PacketState& s, uint8_t out[kPacketStateSize]);
void DecodePacketState(const uint8_t in[kPacketStateSize], PacketState* s);
