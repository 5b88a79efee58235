// QWK packets at the archive border: CONTROL.DAT and MESSAGES.DAT read into the packet text
// format, and the reply packet written back as the <BBSID>.MSG of a REP packet. Bytes in,
// a result out: nothing here touches the program's state or files.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr size_t kQwkBlock = 128;

// One conference as the reader shows it: its number and the area name it got.
struct QwkConference {
  uint16_t number = 0;
  std::string area;
};

// A message number the packet format's 16 bits cannot hold, kept whole by conference.
struct QwkNumber {
  uint16_t conference = 0;
  uint16_t low = 0;  // the number as the index holds it
  uint32_t whole = 0;
};

// What a converted packet keeps beside itself (<packet>.qwi) for its REP.
struct QwkInfo {
  std::string bbsId;  // 1 to 8 letters and digits, upper case
  std::vector<QwkConference> conferences;
  std::vector<QwkNumber> numbers;
};

// One message as its header block and text blocks give it (MESSAGES.DAT and REP alike).
struct QwkMessage {
  char status = ' ';
  uint32_t number = 0;     // the number field: the message number, in a REP the conference
  std::string date, time;  // "MM-DD-YY", "HH:MM" as written
  std::string to, from, subject;  // the 25-character fields, trailing blanks dropped
  uint32_t reference = 0;
  uint8_t active = 0xE1;
  uint16_t conference = 0;
  std::string text;  // the text blocks, trailing blanks dropped
};

// The header and text blocks after the first one; unreadable ones are counted, one per run
// of blocks or per message, and skipped.
struct QwkBlocks {
  std::vector<QwkMessage> messages;
  int damaged = 0;
};
QwkBlocks ReadQwkBlocks(const std::string& data);

struct QwkConversion {
  bool ok = false;
  std::string error;  // why the packet is refused, when not ok
  std::string td;     // the packet text, CR LF line ends (without a writer)
  QwkInfo info;
  std::string system;  // the BBS's name
  int messages = 0;    // messages converted
  int damaged = 0;     // messages of MESSAGES.DAT that could not be read
};

// True for 1 to 8 ASCII letters and digits: the only BBSIDs that may name files.
bool ValidBbsId(const std::string& id);
// Takes the packet text piece by piece; false stops the conversion (a write error).
using QwkWriter = std::function<bool(std::string_view)>;
// Told, as the conversion goes on, the offset of MESSAGES.DAT below which it reads nothing
// again: the caller may let those bytes go.
using QwkProgress = std::function<void(size_t)>;
// Converts the two files; refused (ok false, error set) without a usable BBSID. With a
// writer the packet text goes to it in pieces of about 1 MB instead of into td.
QwkConversion ConvertQwk(std::string_view control_dat, std::string_view messages_dat,
                         const QwkWriter& write = nullptr, const QwkProgress& done = nullptr);

// The notice for messages that could not be read ("3 messages of MESSAGES.DAT could not be
// read.").
std::string QwkDamageNotice(int damaged);

// <packet>.qwi: what ConvertQwk kept, as text lines; Decode is false for a file of another
// kind or a bad BBSID.
std::string EncodeQwkInfo(const QwkInfo& info);
bool DecodeQwkInfo(const std::string& text, QwkInfo* info);
std::string QwkInfoPath(const char* packet);
// "<BBSID>.MSG" and "<BBSID>.REP", from a checked BBSID.
std::string RepMessagesName(const QwkInfo& info);
std::string RepArchiveName(const QwkInfo& info);

struct RepBuild {
  bool ok = false;
  std::string error;  // why it cannot be built (an area that is no conference)
  std::string msg;    // the bytes of <BBSID>.MSG
  int messages = 0;
};
// The items of a reply packet (<packet>.tr) as the blocks of <BBSID>.MSG, from user_name,
// dated now.
RepBuild BuildRepMessages(const std::string& reply_packet, const QwkInfo& info,
                          const char* user_name, const std::tm& now);
