// The packet text format: the one place that knows its line grammar, key and command
// names, area flag words, message status words and the fixed texts the reader writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr int kMaxHeaderLine = 255;

// Key names, upper case.
inline constexpr char kKeyCommand[] = "COMMAND";
inline constexpr char kKeyArea[] = "AREA";
inline constexpr char kKeyNumber[] = "NUMBER";
inline constexpr char kKeyReply[] = "REPLY";
inline constexpr char kKeyNext[] = "NEXT";
inline constexpr char kKeyNReply[] = "NREPLY";
inline constexpr char kKeySubject[] = "SUBJECT";
inline constexpr char kKeyDate[] = "DATE";
inline constexpr char kKeyFrom[] = "FROM";
inline constexpr char kKeyTo[] = "TO";
inline constexpr char kKeyStatus[] = "STATUS";
inline constexpr char kKeyAccess[] = "ACCESS";
inline constexpr char kKeySystem[] = "SYSTEM";
inline constexpr char kKeyLines[] = "LINES";

// Commands of a downloaded packet, by their upper-cased names.
enum PacketCommand : int { kCmdMessage, kCmdNewFiles, kCmdInfo, kCmdBulletin, kCmdUnknown };
PacketCommand ClassifyCommand(const char* upper_name);

// Pseudo areas and the sender of the reader's own items.
inline constexpr char kNewFilesArea[] = "Nobrak/New files";
inline constexpr char kBulletinArea[] = "Nobrak/Bulletins";
inline constexpr char kPseudoArea[] = "Nobrak";
inline constexpr char kReaderName[] = "Nobrak Reader";

// Field widths (characters, without the terminator).
constexpr int kAreaNameMax = 40, kNameMax = 35, kSubjectMax = 70, kSystemNameMax = 30;

// A header line split at its first colon: the key upper-cased and not trimmed, the value
// with leading blanks (byte 32 only) removed. Returns false for a line without a colon.
// key and value are buffers of at least kMaxHeaderLine + 1 bytes.
bool SplitHeaderLine(const char* line, size_t len, char* key, char* value);
// The known keys of header lines, and the others.
enum HeaderKey : int {
  kHeaderCommand, kHeaderArea, kHeaderNumber, kHeaderReply, kHeaderNext, kHeaderNReply,
  kHeaderSubject, kHeaderDate, kHeaderFrom, kHeaderTo, kHeaderStatus, kHeaderAccess,
  kHeaderSystem, kHeaderLines, kHeaderOther, kHeaderNoColon
};
// The split of SplitHeaderLine without copies, for the indexer's one pass: the key's kind and
// *value pointing at the value inside line, which must be NUL-terminated at len (len <= 255).
HeaderKey ParseHeaderLine(const char* line, size_t len, const char** value);
// Optional sign and the digits up to the first non-digit, as 16-bit unsigned (no digits: 0).
uint16_t ParsePacketNumber(const char* value);
// A link (the values of "REPLY", "NEXT", "NREPLY"): as ParsePacketNumber, but a value outside
// 1 to 65535 (negative, or too large) is no link, 0.
uint16_t ParseLinkNumber(const char* value);

// Area flag bits of the "STATUS" and "ACCESS" words of an "INFO" area.
enum AreaFlag : uint16_t {
  kAreaMust = 1, kAreaNet = 2, kAreaMail = 4, kAreaPrivate = 8, kAreaNoReply = 16,
  kAreaAllFix = 32, kAreaNameFix = 64, kAreaResume = 128, kAreaFileInfo = 256,
  kAreaMember = 512, kAreaRead = 1024, kAreaWrite = 2048
};
// The flag words, indexed by bit number 0-11.
extern const char* const kAreaFlagWords[12];
// Flags found by substring search in an upper-cased "STATUS" (bits 0-8) or "ACCESS" (9-11) value.
uint16_t AreaStatusFlags(const char* upper_value);
uint16_t AreaAccessFlags(const char* upper_value);
// Message status byte of an upper-cased "STATUS" value: PRIVATE bit 0, READ bit 1.
uint8_t MessageStatusFlags(const char* upper_value);

// The empty message file, with "\n" line ends, for the user and packet at a 14-digit date.
std::string EmptyMessageFileText(const char* user_name, const char* packet, const char* date14);
// Reply packet items, with "\n" line ends.
std::string ReplyJoinOrResign(const char* kind, const char* area);
std::string ReplyPostHeader(const char* area, uint16_t reply, const char* subject, const char* to);
std::string ReplyLinesLine(int lines);
// Replaces every "\n" by "\r\n", as text files are written.
std::string ToCrLf(const std::string& text);
