// The fixed records of the index files, encoded field by field, little-endian. In memory the
// records hold their texts as std::string; only the codecs here know the widths of the fields.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

constexpr int kIndexRecordSize = 220;
constexpr int kAreaInfoRecordSize = 43;
constexpr int kAreaEntrySize = 45;
constexpr int kPacketStateSize = 55;

// Bytes 8-219 of an index record: everything but where the text lies.
struct MessageHeader {
  std::string area;
  std::string date;  // the display form, "05-Jul-1995, 14:03"
  uint16_t number = 0;
  uint16_t next = 0;
  uint16_t reply = 0;
  uint16_t nreply = 0;
  std::string from;
  std::string to;
  std::string subject;
  uint8_t status = 0;  // bit 0 private, bit 1 read

  // Empties every field; the strings keep their room for the next record.
  void Clear();
};

// From, To and Subject that the packet carries in UTF-8 (each field decided alone by
// IsUtf8Text) as code page 437, for showing and comparing; the index keeps the packet's bytes.
// What a field of the record could not hold of the code page 437 form is cut.
void DecodeHeaderFields(MessageHeader* h);

constexpr uint8_t kStatusPrivate = 1;
constexpr uint8_t kStatusRead = 2;

struct IndexRecord {
  int32_t textPos = 0;
  int32_t textLen = 0;
  MessageHeader header;
};

// One area run of the index: consecutive records with the same area name.
struct AreaEntry {
  std::string name;
  uint16_t first = 0;
  uint16_t count = 0;
};

// One area of the packet's area list.
struct AreaInfoRecord {
  std::string name;
  uint16_t flags = 0;
};

// Bookmarks: slots 1-9 (index 0 unused), record numbers, 0 = empty.
struct PacketState {
  uint16_t lastRead = 0;
  std::string archiverType;
  std::string systemName;
  uint16_t bookmarks[10] = {};
};

// The packet's own number and the three reply links of a message.
struct MessageLinks {
  uint16_t number, next, reply, nreply;
};

// The texts and the numbers of a message header, by name.
enum class HeaderText : uint8_t { kArea, kDate, kFrom, kTo, kSubject };
enum class HeaderNumber : uint8_t { kNumber, kNext, kReply, kNReply };

// An index record in the file's form, filled field by field: the indexer's one pass over a
// packet sets each field as its header line comes, straight in the bytes that the index gets
// (a string per field and record would cost that pass measurably more). A text is cut to its
// field; set again, it leaves zeros after its terminator.
class IndexRecordImage {
 public:
  void Clear();        // every byte 0
  void ClearHeader();  // the header, for a new item; where the text lies stays
  void SetTextPlace(int32_t text_pos, int32_t text_len);
  void SetText(HeaderText field, const char* text);
  void SetText(HeaderText field, std::string_view text);
  std::string_view Text(HeaderText field) const;  // as the decoder takes it
  // The 19 bytes of the date field, which PacketDateToDisplay forms in place.
  char* DateField();
  void SetNumber(HeaderNumber field, uint16_t value);
  void AddStatus(uint8_t flags);
  const uint8_t* Bytes() const { return bytes_; }

 private:
  uint8_t bytes_[kIndexRecordSize] = {};
};

// The encoders write a string field's bytes, at most its width less one, and zeros after them;
// a longer text is cut there. The decoders take a string field up to its terminator and at most
// its width less one byte, terminator or not, and reuse the strings' room.
void EncodeIndexRecord(const IndexRecord& r, uint8_t out[kIndexRecordSize]);
void DecodeIndexRecord(const uint8_t in[kIndexRecordSize], IndexRecord* r);
// The header of a whole index record, without where its text lies.
void DecodeRecordHeader(const uint8_t in[kIndexRecordSize], MessageHeader* h);
// Only the number and the links of an index record (the thread view reads whole areas).
void DecodeMessageLinks(const uint8_t in[kIndexRecordSize], MessageLinks* l);
// Only where the text of an index record lies.
void DecodeTextPlace(const uint8_t in[kIndexRecordSize], int32_t* text_pos, int32_t* text_len);

// The texts of an index record's header as views into its bytes, taken as the decoder takes
// them: for the walks over every record (the search, the orders of M), which keep none of
// them. Valid as long as the bytes are.
struct HeaderTexts {
  std::string_view area, date, from, to, subject;
};
HeaderTexts ViewHeaderTexts(const uint8_t in[kIndexRecordSize]);
// The same of a header in memory, valid as long as it is unchanged.
HeaderTexts ViewHeaderTexts(const MessageHeader& h);
void EncodeAreaInfo(const AreaInfoRecord& r, uint8_t out[kAreaInfoRecordSize]);
void DecodeAreaInfo(const uint8_t in[kAreaInfoRecordSize], AreaInfoRecord* r);
void EncodeAreaEntry(const AreaEntry& e, uint8_t out[kAreaEntrySize]);
void DecodeAreaEntry(const uint8_t in[kAreaEntrySize], AreaEntry* e);
void EncodePacketState(const PacketState& s, uint8_t out[kPacketStateSize]);
void DecodePacketState(const uint8_t in[kPacketStateSize], PacketState* s);
