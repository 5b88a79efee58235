// The pending work of a packet: the operations file MSGS/<packet>.nob, an array of 192-byte
// Operation records in the order they were made, and the message text files MSGS/<packet>.nnn
// that its Post operations name.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

constexpr int kOperationSize = 192;
// Text numbers keep the extension at three digits.
constexpr int kMaxTextNumber = 999;

inline constexpr char kMessageDir[] = "MSGS";

// Field offsets of the record.
namespace operation_offset {
constexpr int kKind = 0, kArea = 21, kStatus = 62, kReplyNumber = 83, kSubject = 85,
              kReceiver = 156;
}

// "Join", "Resign" or "MSG%03d"; a deleted operation has ";" in front of its kind. The texts
// are std::string in memory; the codec below alone knows the widths of their fields.
struct Operation {
  std::string kind;
  std::string area;
  std::string status;  // written as zeros here; shown when another program filled it
  uint16_t replyNumber = 0;  // number of the answered message as the packet gave it, or 0
  std::string subject;
  std::string receiver;
};

inline constexpr char kKindJoin[] = "Join";
inline constexpr char kKindResign[] = "Resign";

// Encodes field by field: a text is cut to its field less the terminator, and every byte after
// it is zero.
void EncodeOperation(const Operation& op, uint8_t out[kOperationSize]);
// Decodes; string fields are taken up to their terminator and as at most their width less one
// byte, terminator or not.
void DecodeOperation(const uint8_t in[kOperationSize], Operation* op);
// Marks the operation deleted: ";" in front of the kind, which keeps to its field (a kind that
// fills it loses its last character). UnmarkDeleted takes the ";" off again.
void MarkDeleted(Operation* op);
void UnmarkDeleted(Operation* op);

// "MSGS/<packet>.nob", "MSGS/<packet>.nnn" (at least three digits), "MSGS/<packet>.bak".
std::string OperationsFilePath(const char* packet);
std::string MessageTextPath(const char* packet, int text_number);
std::string EditorBackupPath(const char* packet);
// "MSGS/<packet>.sent": the operations file while quit and save has put its operations into
// the reply packet and not yet removed their text files (the reply packet builder's journal).
std::string SentOperationsPath(const char* packet);
// "MSGS/<packet>.unremoved": Post records (kind "MSGnnn") of texts that went into a reply
// packet but could not be deleted, so that they are neither offered nor sent again.
std::string UnremovedTextsPath(const char* packet);

// The text number of a Post kind: "MSG" followed by one to three digits and nothing else,
// also with the ";" of a deleted operation in front; 0 for every other kind, so a damaged
// record can never name a file outside the message directory. *deleted (when given) tells
// whether the kind had the ";".
int PostTextNumber(std::string_view kind, bool* deleted = nullptr);
// Sets the kind to "MSG%03d" of the text number.
void SetPostKind(Operation* op, int text_number);

// Appends one record to the operations file of the packet, creating it when needed (exclusive
// use). The record is on disk, flushed and closed, when this returns true; false with errno set
// otherwise (nothing half-written is left behind: a short append is cut off again).
bool AppendOperationRecord(const char* packet, const Operation& op);
// The same, as the commands use it: a file error ends the program through Fatal with the path
// and " append/create error" (exit code 1); the operations recorded before stay on disk.
void AppendOperation(const char* packet, const Operation& op);
// The highest text number of the Post operations of the packet's operations file, deleted ones
// included; 0 when there are none or the file cannot be read.
int NextTextNumber(const char* packet);
// Number of complete records in an open operations file (its size / 192).
long OperationCount(FILE* file);
// Reads or writes record index (0-based) of an open operations file in place; true on success
// (a write is flushed).
bool ReadOperationAt(FILE* file, long index, Operation* op);
bool WriteOperationAt(FILE* file, long index, const Operation& op);
