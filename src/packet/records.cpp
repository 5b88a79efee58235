#include "packet/records.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/cp437.h"

namespace {

// Field offsets of the index record; the message header is bytes 8-219.
namespace idx {
constexpr int kTextPos = 0, kTextLen = 4, kHeader = 8;
}
// Offsets inside the 212-byte message header (index record offset minus 8).
namespace hdr {
constexpr int kArea = 0, kDate = 41, kNumber = 60, kNext = 62, kReply = 64, kNReply = 66,
              kFrom = 68, kTo = 104, kSubject = 140, kStatus = 211;
}
namespace are {
constexpr int kName = 0, kFlags = 41;
}
namespace run {
constexpr int kName = 0, kFirst = 41, kCount = 43;
}
namespace dat {
constexpr int kLastRead = 0, kArchiver = 2, kSystem = 6, kBookmarks = 37;
}

void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* p, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

int32_t Get32(const uint8_t* p) {
  uint32_t u = 0;
  for (int i = 3; i >= 0; --i) u = (u << 8) | p[i];
  return static_cast<int32_t>(u);
}

// String fields are written byte for byte (the writers clear their records first) and read as
// at most their width, so a field without a terminator still gives a terminated string.
template <size_t N>
void PutField(uint8_t* p, const char (&field)[N]) {
  std::memcpy(p, field, N);
}

template <size_t N>
void GetField(const uint8_t* p, char (&field)[N]) {
  std::memcpy(field, p, N);
  field[N - 1] = '\0';
}

void EncodeMessageHeader(const MessageHeader& h, uint8_t* out) {
  PutField(out + hdr::kArea, h.area);
  PutField(out + hdr::kDate, h.date);
  Put16(out + hdr::kNumber, h.number);
  Put16(out + hdr::kNext, h.next);
  Put16(out + hdr::kReply, h.reply);
  Put16(out + hdr::kNReply, h.nreply);
  PutField(out + hdr::kFrom, h.from);
  PutField(out + hdr::kTo, h.to);
  PutField(out + hdr::kSubject, h.subject);
  out[hdr::kStatus] = h.status;
}

}  // namespace

void EncodeIndexRecord(const IndexRecord& r, uint8_t out[kIndexRecordSize]) {
  Put32(out + idx::kTextPos, r.textPos);
  Put32(out + idx::kTextLen, r.textLen);
  EncodeMessageHeader(r.header, out + idx::kHeader);
}

void DecodeIndexRecord(const uint8_t in[kIndexRecordSize], IndexRecord* r) {
  r->textPos = Get32(in + idx::kTextPos);
  r->textLen = Get32(in + idx::kTextLen);
  DecodeMessageHeader(in + idx::kHeader, &r->header);
}

void DecodeMessageHeader(const uint8_t in[212], MessageHeader* h) {
  GetField(in + hdr::kArea, h->area);
  GetField(in + hdr::kDate, h->date);
  h->number = Get16(in + hdr::kNumber);
  h->next = Get16(in + hdr::kNext);
  h->reply = Get16(in + hdr::kReply);
  h->nreply = Get16(in + hdr::kNReply);
  GetField(in + hdr::kFrom, h->from);
  GetField(in + hdr::kTo, h->to);
  GetField(in + hdr::kSubject, h->subject);
  h->status = in[hdr::kStatus];
}

void DecodeTextPlace(const uint8_t in[kIndexRecordSize], IndexRecord* r) {
  r->textPos = Get32(in + idx::kTextPos);
  r->textLen = Get32(in + idx::kTextLen);
}

void DecodeMessageLinks(const uint8_t in[kIndexRecordSize], MessageLinks* l) {
  const uint8_t* h = in + idx::kHeader;
  l->number = Get16(h + hdr::kNumber);
  l->next = Get16(h + hdr::kNext);
  l->reply = Get16(h + hdr::kReply);
  l->nreply = Get16(h + hdr::kNReply);
}

void EncodeAreaInfo(const AreaInfoRecord& r, uint8_t out[kAreaInfoRecordSize]) {
  PutField(out + are::kName, r.name);
  Put16(out + are::kFlags, r.flags);
}

void DecodeAreaInfo(const uint8_t in[kAreaInfoRecordSize], AreaInfoRecord* r) {
  GetField(in + are::kName, r->name);
  r->flags = Get16(in + are::kFlags);
}

void EncodeAreaEntry(const AreaEntry& e, uint8_t out[kAreaEntrySize]) {
  PutField(out + run::kName, e.name);
  Put16(out + run::kFirst, e.first);
  Put16(out + run::kCount, e.count);
}

void DecodeAreaEntry(const uint8_t in[kAreaEntrySize], AreaEntry* e) {
  GetField(in + run::kName, e->name);
  e->first = Get16(in + run::kFirst);
  e->count = Get16(in + run::kCount);
}

void EncodePacketState(const PacketState& s, uint8_t out[kPacketStateSize]) {
  Put16(out + dat::kLastRead, s.lastRead);
  PutField(out + dat::kArchiver, s.archiverType);
  PutField(out + dat::kSystem, s.systemName);
  // Slot 0 of the bookmarks is not stored; the file holds markers 1 to 9.
  for (int i = 1; i <= 9; ++i) Put16(out + dat::kBookmarks + 2 * (i - 1), s.bookmarks[i]);
}

void DecodePacketState(const uint8_t in[kPacketStateSize], PacketState* s) {
  s->lastRead = Get16(in + dat::kLastRead);
  GetField(in + dat::kArchiver, s->archiverType);
  GetField(in + dat::kSystem, s->systemName);
  s->bookmarks[0] = 0;
  for (int i = 1; i <= 9; ++i) s->bookmarks[i] = Get16(in + dat::kBookmarks + 2 * (i - 1));
}

namespace {

template <size_t N>
void DecodeField(char (&field)[N]) {
  const std::string_view text(field, strnlen(field, N));
  if (!IsUtf8Text(text)) return;
  const std::string decoded = Utf8ToCp437(text);
  // Look-alikes may be longer than their character: what the field cannot hold is cut.
  const size_t n = std::min(decoded.size(), N - 1);
  std::memcpy(field, decoded.data(), n);
  std::memset(field + n, 0, N - n);
}

}  // namespace

void DecodeHeaderFields(MessageHeader* h) {
  DecodeField(h->from);
  DecodeField(h->to);
  DecodeField(h->subject);
}
