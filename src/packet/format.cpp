/*
 * Turns header lines of the packet into key kinds, numbers and flag bits, and builds the fixed
 * texts the reader writes. The indexer hands each header line to ParseHeaderLine, whose key kind
 * decides which of the other functions gets the value. The word lookups compare case-sensitively,
 * so their callers upper-case the value first. Nothing is kept between calls; the functions share
 * only constant tables. The built texts end their lines with a bare line feed, which ToCrLf
 * expands.
 */
#include "packet/format.h"

#include <cstdio>
#include <cstring>

#include "platform/cp437.h"
#include "tui/text.h"

// The whole name must match: "MESSAGE" with a trailing blank is kCmdUnknown.
PacketCommand ClassifyCommand(const char* upper_name) {
  if (std::strcmp(upper_name, "MESSAGE") == 0) return kCmdMessage;
  if (std::strcmp(upper_name, "NEWFILES") == 0) return kCmdNewFiles;
  if (std::strcmp(upper_name, "INFO") == 0) return kCmdInfo;
  if (std::strcmp(upper_name, "BULLETIN") == 0) return kCmdBulletin;
  return kCmdUnknown;
}

bool SplitHeaderLine(const char* line, size_t len, char* key, char* value) {
  // The clip keeps both copies within the caller's buffers. A colon beyond the first 255 bytes
  // therefore counts as no colon.
  if (len > static_cast<size_t>(kMaxHeaderLine)) len = kMaxHeaderLine;
  const char* colon = static_cast<const char*>(std::memchr(line, ':', len));
  if (!colon) return false;
  size_t klen = static_cast<size_t>(colon - line);
  std::memcpy(key, line, klen);
  key[klen] = '\0';
  StrUpper437(key);
  const char* v = colon + 1;
  const char* end = line + len;
  while (v < end && *v == ' ') ++v;  // blanks only: a tab stays part of the value
  size_t vlen = static_cast<size_t>(end - v);
  std::memcpy(value, v, vlen);
  value[vlen] = '\0';
  return true;
}

namespace {

// True when the key's characters, upper-cased, are the upper-case name (of the same length).
bool KeyIs(const unsigned char* up, const char* key, const char* name, size_t len) {
  // Both casts matter where char is signed: a byte above 127 would otherwise index before the
  // table.
  for (size_t i = 0; i < len; ++i)
    if (up[static_cast<unsigned char>(key[i])] != static_cast<unsigned char>(name[i])) return false;
  return true;
}

}  // namespace

HeaderKey ParseHeaderLine(const char* line, size_t len, const char** value) {
  // Keys are short: a plain loop finds the colon sooner than memchr gets going. As a C
  // string the key ends at a NUL byte, as the copy of SplitHeaderLine does.
  const char* end = line + len;
  const char* colon = line;
  const char* key_end = nullptr;
  // The scan goes on past a NUL to the colon, remembering only where the first one stood. "TO",
  // NUL, "X:Bob" thus has a key of length 2, is kHeaderTo, and its value is "Bob".
  for (; colon < end && *colon != ':'; ++colon)
    if (*colon == '\0' && !key_end) key_end = colon;
  // *value is left unset here, so the caller must test for kHeaderNoColon before using it.
  if (colon == end) return kHeaderNoColon;
  const char* v = colon + 1;
  while (*v == ' ') ++v;  // blanks only: a tab stays part of the value
  *value = v;
  size_t klen = static_cast<size_t>((key_end ? key_end : colon) - line);
  const unsigned char* up = kCp437Case.up;  // a table, for the many keys of the indexer
  // Candidates by length, then by the first character.
  auto is = [&](const char* name) { return KeyIs(up, line, name, klen); };
  // A colon was found, so line[0] exists. For a line that starts with the colon the length is 0
  // and the default case answers.
  unsigned char first = up[static_cast<unsigned char>(line[0])];
  switch (klen) {
    case 2:
      return is(kKeyTo) ? kHeaderTo : kHeaderOther;
    case 4:
      switch (first) {
        case 'A': return is(kKeyArea) ? kHeaderArea : kHeaderOther;
        case 'N': return is(kKeyNext) ? kHeaderNext : kHeaderOther;
        case 'D': return is(kKeyDate) ? kHeaderDate : kHeaderOther;
        case 'F': return is(kKeyFrom) ? kHeaderFrom : kHeaderOther;
        default: return kHeaderOther;
      }
    case 5:
      switch (first) {
        case 'R': return is(kKeyReply) ? kHeaderReply : kHeaderOther;
        case 'L': return is(kKeyLines) ? kHeaderLines : kHeaderOther;
        default: return kHeaderOther;
      }
    case 6:
      switch (first) {
        // Two keys share this length and first letter, so a failed comparison has to try the
        // second one; the same holds for 'S' below.
        case 'N':
          if (is(kKeyNumber)) return kHeaderNumber;
          return is(kKeyNReply) ? kHeaderNReply : kHeaderOther;
        case 'S':
          if (is(kKeyStatus)) return kHeaderStatus;
          return is(kKeySystem) ? kHeaderSystem : kHeaderOther;
        case 'A': return is(kKeyAccess) ? kHeaderAccess : kHeaderOther;
        default: return kHeaderOther;
      }
    case 7:
      switch (first) {
        case 'C': return is(kKeyCommand) ? kHeaderCommand : kHeaderOther;
        case 'S': return is(kKeySubject) ? kHeaderSubject : kHeaderOther;
        default: return kHeaderOther;
      }
    default:
      return kHeaderOther;
  }
}

uint16_t ParsePacketNumber(const char* value) {
  const char* p = value;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  // Unsigned arithmetic wraps without harm, and the cast keeps the low 16 bits: "65537" gives 1
  // and "-1" gives 65535.
  uint32_t n = 0;
  while (*p >= '0' && *p <= '9') n = n * 10 + static_cast<uint32_t>(*p++ - '0');
  if (negative) n = 0u - n;
  return static_cast<uint16_t>(n);
}

uint16_t ParseLinkNumber(const char* value) {
  const char* p = value;
  if (*p == '-') return 0;
  if (*p == '+') ++p;
  uint32_t n = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    n = n * 10 + static_cast<uint32_t>(*p - '0');
    // Tested after each digit, so n never passes 655359 and cannot wrap itself. "70000" is given
    // up at its fifth digit.
    if (n > 65535) return 0;  // wrapped it would point at an unrelated message
  }
  return static_cast<uint16_t>(n);
}

// The order is tied to the AreaFlag values: "RESUME" at index 7 gives 1 << 7 = 128, kAreaResume.
// The ranges below also rely on the "ACCESS" words being the last three.
const char* const kAreaFlagWords[12] = {"MUST",    "NET",     "MAIL",   "PRIVATE",
                                        "NOREPLY", "ALLFIX",  "NAMEFIX", "RESUME",
                                        "FILEINFO", "MEMBER", "READ",   "WRITE"};

namespace {

// Words need no separator, since each is searched for anywhere in the value: "NETMAIL" sets bits 1
// and 2, giving 6.
uint16_t FlagsInRange(const char* upper_value, int from, int to) {
  uint16_t flags = 0;
  for (int bit = from; bit <= to; ++bit)
    if (std::strstr(upper_value, kAreaFlagWords[bit])) flags |= static_cast<uint16_t>(1u << bit);
  return flags;
}

}  // namespace

// The range keeps the two word sets apart: "READ" in an area's "STATUS" value sets nothing, as its
// bit is 10.
uint16_t AreaStatusFlags(const char* upper_value) { return FlagsInRange(upper_value, 0, 8); }

uint16_t AreaAccessFlags(const char* upper_value) { return FlagsInRange(upper_value, 9, 11); }

uint8_t MessageStatusFlags(const char* upper_value) {
  uint8_t s = 0;
  if (std::strstr(upper_value, "PRIVATE")) s |= 1;
  if (std::strstr(upper_value, "READ")) s |= 2;
  return s;
}

std::string EmptyMessageFileText(const char* user_name, const char* packet, const char* date14) {
  std::string out = "Command: Message\nArea: Nobrak\nNumber: 1\n";
  out += "Date: ";
  out += date14;
  out += "\n";
  out += "From: Nobrak Reader\nTo: ";
  out += user_name;
  out += "\n";
  // The count must match the single text line that follows, because the indexer uses it to find
  // where the next header starts.
  out += "Subject: empty message file\nLines: 1\n";
  out += "This is an empty message file for ";
  out += packet;
  out += ", created by Nobrak.\n";
  return out;
}

// A line count of 0 ends the item at its header, with no text after it.
std::string ReplyJoinOrResign(const char* kind, const char* area) {
  return std::string("Command: ") + kind + "\nArea: " + area + "\nLines: 0\n";
}

// The header stops short of its "Lines" line, which ReplyLinesLine builds. To the indexer's
// reading of the format, text starts right after that line.
std::string ReplyPostHeader(const char* area, uint16_t reply, const char* subject, const char* to) {
  std::string out = std::string("Command: Post\nArea: ") + area + "\n";
  // 0 stands for no link, as in ParseLinkNumber, so the line is left out.
  if (reply != 0) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "Reply: %u\n", static_cast<unsigned>(reply));
    out += buf;
  }
  out += std::string("Subject: ") + subject + "\nTo: " + to + "\n";
  return out;
}

std::string ReplyLinesLine(int lines) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "Lines: %d\n", lines);
  return buf;
}

std::string ToCrLf(const std::string& text) {
  std::string out;
  // Leaves room for one line feed in every 16 bytes; text with shorter lines makes the string grow
  // as needed.
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    // A carriage return already present is not looked for, so "\r\n" would become "\r\r\n": pass
    // text with bare line feeds.
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}
