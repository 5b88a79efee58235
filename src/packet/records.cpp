/*
 * Turns the fixed-size index, area and packet state records from bytes into structs and back.
 * Offset and width constants hold the layout; Put16, Get16 and their 32-bit pair move the numbers,
 * while PutField, GetField and FieldView move the texts. EncodeIndexRecord fills an
 * IndexRecordImage, so a whole struct and a record set field by field follow the same byte rules.
 * Decoding either copies into the caller's struct or gives views into the caller's bytes. No
 * failure is reported: long texts are cut and numbers are taken as stored.
 */
#include "packet/records.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>

#include "platform/cp437.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Field offsets of the index record; the message header is bytes 8-219.
namespace idx {
// The header's 212 bytes after these 8 make up kIndexRecordSize: the status byte, at 8 + 211 =
// 219, is the last one.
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

// Low byte first on any host, so 0x1234 is stored as 34 12. Going byte by byte also allows odd
// offsets, such as the 41 and 43 of an area run.
void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// The shifts work on the unsigned form, so a negative value keeps its bit pattern: -2 goes out as
// FE FF FF FF, and Get32 brings it back.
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

// Widths of the string fields, terminator included.
namespace width {
constexpr size_t kArea = 41, kDate = 19, kName = 36, kSubject = 71, kAreaName = 41, kArchiver = 4,
                 kSystem = 31;
}
// Ties each text width to the gap up to the next offset, so changing one without the other stops
// the build. The four two-byte numbers at 60 to 67 have no width constant and are not covered.
static_assert(hdr::kDate - hdr::kArea == width::kArea &&
              hdr::kNumber - hdr::kDate == width::kDate && hdr::kTo - hdr::kFrom == width::kName &&
              hdr::kSubject - hdr::kTo == width::kName &&
              hdr::kStatus - hdr::kSubject == width::kSubject && are::kFlags == width::kAreaName &&
              run::kFirst == width::kAreaName &&
              dat::kSystem - dat::kArchiver == width::kArchiver &&
              dat::kBookmarks - dat::kSystem == width::kSystem);

// Copies n bytes (fewer than 128) with a few overlapping word moves, all inside the n bytes:
// a record of five short texts costs no string library calls, which the indexer and the scans
// over every record would feel.
void CopyShort(char* d, const char* s, size_t n) {
  // The last 16 bytes are copied on their own and may overlap the block before: for n = 40 the
  // loop moves bytes 0-15 and 16-31, then the tail moves 24-39. For n = 16 the loop does not run.
  // The tail is read after earlier blocks were written, so s and d must not overlap.
  if (n >= 16) {
    char t[16];
    for (size_t i = 0; i + 16 < n; i += 16) {
      std::memcpy(t, s + i, 16);
      std::memcpy(d + i, t, 16);
    }
    std::memcpy(t, s + n - 16, 16);
    std::memcpy(d + n - 16, t, 16);
  } else if (n >= 8) {
    // Two words cover 8 to 15 bytes: n = 11 moves bytes 0-7 and 3-10.
    uint64_t a, b;
    std::memcpy(&a, s, 8);
    std::memcpy(&b, s + n - 8, 8);
    std::memcpy(d, &a, 8);
    std::memcpy(d + n - 8, &b, 8);
  } else if (n >= 4) {
    uint32_t a, b;
    std::memcpy(&a, s, 4);
    std::memcpy(&b, s + n - 4, 4);
    std::memcpy(d, &a, 4);
    std::memcpy(d + n - 4, &b, 4);
  } else if (n > 0) {
    // First, middle and last byte cover 1 to 3 bytes: n = 3 writes 0, 1, 2; n = 2 writes 0, 1, 1;
    // n = 1 writes byte 0 three times.
    d[0] = s[0];
    d[n / 2] = s[n / 2];
    d[n - 1] = s[n - 1];
  }
}

// A field of Width bytes: the text's bytes, at most the width less the terminator, and zeros
// up to the width.
template <size_t Width>
void PutField(uint8_t* p, std::string_view text) {
  static_assert(Width < 128);
  // Clearing the whole field first removes the tail of a longer earlier text and supplies the
  // terminator. It also means that text must not be a view into this same field, which would be
  // wiped before it is copied.
  std::memset(p, 0, Width);
  CopyShort(reinterpret_cast<char*>(p), text.data(), std::min(text.size(), Width - 1));
}

// The length of a string field: up to its terminator, and at most the width less one byte.
// Looked at 16 bytes at a time inside the field (the last look overlaps the one before).
template <size_t Width>
size_t FieldLength(const uint8_t* p) {
  constexpr size_t kMax = Width - 1;
#if defined(__SSE2__)
  // A 16-byte load would run past a narrower field; the archiver's, with 3 usable bytes, goes to
  // strnlen instead.
  if constexpr (kMax >= 16) {
    const __m128i zero = _mm_setzero_si128();
    // Bit i of the mask is set when byte at + i is zero, so counting the trailing zero bits gives
    // the first terminator.
    auto nul_at = [&](size_t at) {
      return static_cast<unsigned>(_mm_movemask_epi8(
          _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)), zero)));
    };
    for (size_t at = 0; at + 16 <= kMax; at += 16)
      if (const unsigned m = nul_at(at)) return at + static_cast<size_t>(__builtin_ctz(m));
    if (kMax % 16 == 0) return kMax;
    // The last look ends exactly at kMax: for a 41-byte area name the loop checks bytes 0-15 and
    // 16-31, and this one 24-39. Bytes 24-31 are already known to be nonzero, so the lowest bit
    // still marks the first terminator. No bit at all means a full field.
    const unsigned m = nul_at(kMax - 16);
    return m != 0 ? kMax - 16 + static_cast<size_t>(__builtin_ctz(m)) : kMax;
  }
#endif
  return strnlen(reinterpret_cast<const char*>(p), kMax);
}

// Points into the record without copying. The view must be used with its length, as a damaged
// field may have no terminator behind it.
template <size_t Width>
std::string_view FieldView(const uint8_t* p) {
  return std::string_view(reinterpret_cast<const char*>(p), FieldLength<Width>(p));
}

// Up to the terminator, and at most the width less one byte. The string keeps its room:
// decoding record after record into one struct allocates nothing.
template <size_t Width>
void GetField(const uint8_t* p, std::string* text) {
  static_assert(Width < 128);
  const size_t n = FieldLength<Width>(p);
  text->resize(n);
  CopyShort(text->data(), reinterpret_cast<const char*>(p), n);
}

// Carries a width as a type, so that a lambda with an auto parameter can get it back through
// decltype and use it as a template argument.
template <size_t N>
using FieldWidth = std::integral_constant<size_t, N>;

// Calls f(field bytes, width as a constant) for a text of a header at h.
template <typename F>
auto WithTextField(const uint8_t* h, HeaderText field, F f) {
  // Each case calls f with a different width type, so f must return the same type for all of them.
  // The subject leaves the switch for the shared return at the end, which gives every path a
  // value.
  switch (field) {
    case HeaderText::kArea: return f(h + hdr::kArea, FieldWidth<width::kArea>());
    case HeaderText::kDate: return f(h + hdr::kDate, FieldWidth<width::kDate>());
    case HeaderText::kFrom: return f(h + hdr::kFrom, FieldWidth<width::kName>());
    case HeaderText::kTo: return f(h + hdr::kTo, FieldWidth<width::kName>());
    case HeaderText::kSubject: break;
  }
  return f(h + hdr::kSubject, FieldWidth<width::kSubject>());
}

// Indexed by the value of HeaderNumber, so the order must follow that enum: kReply is 2 and finds
// offset 64.
constexpr int kNumberOffsets[] = {hdr::kNumber, hdr::kNext, hdr::kReply, hdr::kNReply};

// The 212 bytes of the header, from byte 8 of the record.
void DecodeMessageHeader(const uint8_t* in, MessageHeader* h) {
  GetField<width::kArea>(in + hdr::kArea, &h->area);
  GetField<width::kDate>(in + hdr::kDate, &h->date);
  h->number = Get16(in + hdr::kNumber);
  h->next = Get16(in + hdr::kNext);
  h->reply = Get16(in + hdr::kReply);
  h->nreply = Get16(in + hdr::kNReply);
  GetField<width::kName>(in + hdr::kFrom, &h->from);
  GetField<width::kName>(in + hdr::kTo, &h->to);
  GetField<width::kSubject>(in + hdr::kSubject, &h->subject);
  h->status = in[hdr::kStatus];
}

}  // namespace

void MessageHeader::Clear() {
  area.clear();
  date.clear();
  number = next = reply = nreply = 0;
  from.clear();
  to.clear();
  subject.clear();
  status = 0;
}

void IndexRecordImage::Clear() { std::memset(bytes_, 0, sizeof bytes_); }

void IndexRecordImage::ClearHeader() {
  std::memset(bytes_ + idx::kHeader, 0, sizeof bytes_ - idx::kHeader);
}

void IndexRecordImage::SetTextPlace(int32_t text_pos, int32_t text_len) {
  Put32(bytes_ + idx::kTextPos, text_pos);
  Put32(bytes_ + idx::kTextLen, text_len);
}

void IndexRecordImage::SetText(HeaderText field, const char* text) {
  WithTextField(bytes_ + idx::kHeader, field, [text](const uint8_t* p, auto width) {
    constexpr size_t kWidth = decltype(width)::value;
    // strnlen stops at what the field can hold, so a long text is not scanned to its end: a
    // 100-character subject is read for 70 characters only.
    PutField<kWidth>(const_cast<uint8_t*>(p), std::string_view(text, strnlen(text, kWidth - 1)));
  });
}

void IndexRecordImage::SetText(HeaderText field, std::string_view text) {
  WithTextField(bytes_ + idx::kHeader, field, [text](const uint8_t* p, auto width) {
    PutField<decltype(width)::value>(const_cast<uint8_t*>(p), text);
  });
}

std::string_view IndexRecordImage::Text(HeaderText field) const {
  return WithTextField(bytes_ + idx::kHeader, field, [](const uint8_t* p, auto width) {
    return FieldView<decltype(width)::value>(p);
  });
}

// Writing through this pointer bypasses the clearing and cutting of SetText. The writer must stay
// within the 19 bytes and leave a terminator, because the message number follows directly.
char* IndexRecordImage::DateField() {
  return reinterpret_cast<char*>(bytes_ + idx::kHeader + hdr::kDate);
}

void IndexRecordImage::SetNumber(HeaderNumber field, uint16_t value) {
  Put16(bytes_ + idx::kHeader + kNumberOffsets[static_cast<int>(field)], value);
}

// Flags only accumulate; a bit goes away only when the image or its header is cleared.
// EncodeIndexRecord starts from a zeroed image, so there the OR stores the status exactly.
void IndexRecordImage::AddStatus(uint8_t flags) { bytes_[idx::kHeader + hdr::kStatus] |= flags; }

void EncodeIndexRecord(const IndexRecord& r, uint8_t out[kIndexRecordSize]) {
  IndexRecordImage image;
  image.SetTextPlace(r.textPos, r.textLen);
  const MessageHeader& h = r.header;
  image.SetText(HeaderText::kArea, std::string_view(h.area));
  image.SetText(HeaderText::kDate, std::string_view(h.date));
  image.SetText(HeaderText::kFrom, std::string_view(h.from));
  image.SetText(HeaderText::kTo, std::string_view(h.to));
  image.SetText(HeaderText::kSubject, std::string_view(h.subject));
  image.SetNumber(HeaderNumber::kNumber, h.number);
  image.SetNumber(HeaderNumber::kNext, h.next);
  image.SetNumber(HeaderNumber::kReply, h.reply);
  image.SetNumber(HeaderNumber::kNReply, h.nreply);
  image.AddStatus(h.status);
  std::memcpy(out, image.Bytes(), kIndexRecordSize);
}

// Nothing is checked against the packet: a negative or oversized position or length comes out as
// stored, and the caller has to check it before using it.
void DecodeIndexRecord(const uint8_t in[kIndexRecordSize], IndexRecord* r) {
  r->textPos = Get32(in + idx::kTextPos);
  r->textLen = Get32(in + idx::kTextLen);
  DecodeMessageHeader(in + idx::kHeader, &r->header);
}

void DecodeRecordHeader(const uint8_t in[kIndexRecordSize], MessageHeader* h) {
  DecodeMessageHeader(in + idx::kHeader, h);
}

HeaderTexts ViewHeaderTexts(const uint8_t in[kIndexRecordSize]) {
  const uint8_t* h = in + idx::kHeader;
  // The order must match the members of HeaderTexts. All five are string views, so a swapped pair
  // would still compile.
  return {FieldView<width::kArea>(h + hdr::kArea), FieldView<width::kDate>(h + hdr::kDate),
          FieldView<width::kName>(h + hdr::kFrom), FieldView<width::kName>(h + hdr::kTo),
          FieldView<width::kSubject>(h + hdr::kSubject)};
}

// These views span the whole strings, which may be longer than the record's fields would allow.
HeaderTexts ViewHeaderTexts(const MessageHeader& h) {
  return {h.area, h.date, h.from, h.to, h.subject};
}

void DecodeTextPlace(const uint8_t in[kIndexRecordSize], int32_t* text_pos, int32_t* text_len) {
  *text_pos = Get32(in + idx::kTextPos);
  *text_len = Get32(in + idx::kTextLen);
}

void DecodeMessageLinks(const uint8_t in[kIndexRecordSize], MessageLinks* l) {
  const uint8_t* h = in + idx::kHeader;
  l->number = Get16(h + hdr::kNumber);
  l->next = Get16(h + hdr::kNext);
  l->reply = Get16(h + hdr::kReply);
  l->nreply = Get16(h + hdr::kNReply);
}

void EncodeAreaInfo(const AreaInfoRecord& r, uint8_t out[kAreaInfoRecordSize]) {
  PutField<width::kAreaName>(out + are::kName, r.name);
  Put16(out + are::kFlags, r.flags);
}

void DecodeAreaInfo(const uint8_t in[kAreaInfoRecordSize], AreaInfoRecord* r) {
  GetField<width::kAreaName>(in + are::kName, &r->name);
  r->flags = Get16(in + are::kFlags);
}

void EncodeAreaEntry(const AreaEntry& e, uint8_t out[kAreaEntrySize]) {
  PutField<width::kAreaName>(out + run::kName, e.name);
  Put16(out + run::kFirst, e.first);
  Put16(out + run::kCount, e.count);
}

void DecodeAreaEntry(const uint8_t in[kAreaEntrySize], AreaEntry* e) {
  GetField<width::kAreaName>(in + run::kName, &e->name);
  e->first = Get16(in + run::kFirst);
  e->count = Get16(in + run::kCount);
}

// Marker i lies at 37 + 2 * (i - 1): marker 1 at 37, marker 9 at 53, which ends the record at its
// 55 bytes. The archiver type keeps at most 3 characters.
void EncodePacketState(const PacketState& s, uint8_t out[kPacketStateSize]) {
  Put16(out + dat::kLastRead, s.lastRead);
  PutField<width::kArchiver>(out + dat::kArchiver, s.archiverType);
  PutField<width::kSystem>(out + dat::kSystem, s.systemName);
  // Slot 0 of the bookmarks is not stored; the file holds markers 1 to 9.
  for (int i = 1; i <= 9; ++i) Put16(out + dat::kBookmarks + 2 * (i - 1), s.bookmarks[i]);
}

void DecodePacketState(const uint8_t in[kPacketStateSize], PacketState* s) {
  s->lastRead = Get16(in + dat::kLastRead);
  GetField<width::kArchiver>(in + dat::kArchiver, &s->archiverType);
  GetField<width::kSystem>(in + dat::kSystem, &s->systemName);
  // The file has no slot 0, so it is reset here; otherwise a reused struct would keep its old
  // value.
  s->bookmarks[0] = 0;
  for (int i = 1; i <= 9; ++i) s->bookmarks[i] = Get16(in + dat::kBookmarks + 2 * (i - 1));
}

namespace {

// Here width is the field's size in the record, terminator included, so a name ends up with at
// most 35 bytes. A text that IsUtf8Text turns down keeps its bytes.
void DecodeField(std::string* field, size_t width) {
  if (!IsUtf8Text(*field)) return;
  *field = Utf8ToCp437(*field);
  // Look-alikes may be longer than their character: what the field cannot hold is cut.
  if (field->size() > width - 1) field->resize(width - 1);
}

}  // namespace

// Works in place on a decoded header. The area keeps its bytes and so still matches the names from
// DecodeAreaEntry and DecodeAreaInfo, which are not converted either. Encoding a header after this
// call would put the converted texts into the record instead of the packet's own bytes.
void DecodeHeaderFields(MessageHeader* h) {
  DecodeField(&h->from, width::kName);
  DecodeField(&h->to, width::kName);
  DecodeField(&h->subject, width::kSubject);
}
