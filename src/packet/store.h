// The open packet: its files, area table, state, current message and signature.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "packet/read_marks.h"
#include "packet/records.h"

// A reply quotes at most this many lines of the answered message.
constexpr int kMaxQuotedLines = 5000;
constexpr int kMaxLineLength = 80;

// The lines of the current message (all of them, each of at most 80 characters): a node list
// or a file list is shown, searched and quoted whole.
struct MessageText {
  std::vector<std::string> lines;
  int Count() const { return static_cast<int>(lines.size()); }
};

struct PacketStore {
  FILE* packet = nullptr;  // <packet>.td, read only, shared lock
  FILE* index = nullptr;   // <packet>.idx
  FILE* areas = nullptr;   // <packet>.are
  std::vector<AreaEntry> areaTable;
  PacketState state;
  MessageHeader header;  // of the current message
  MessageText text;
  // Line strings of the message before, reused by the next one (LoadMessageText).
  std::vector<std::string> spareLines;
  std::string signature;  // the line of <packet>.sig, at most kMaxLineLength characters
  ReadMarks marks;  // one byte per record, <packet>.mrk
  // The index file's size, taken once it is complete (opened, or built to its end): it is
  // only read after that, so the record count needs no fstat per call. An index still being
  // written (sizedIndex is not index) is asked each time.
  FILE* sizedIndex = nullptr;
  int64_t indexSize = -1;
};

// Closes whatever is open and clears every field (tests, and before each packet).
void ResetPacketStore(PacketStore& store);

// Keeps the descriptor of a file that was replaced (ignored when negative) and closes it with
// the packet's files, so that the space of an old index is given back when nobody waits.
void RetireFile(int fd);

// Index files and record access.
bool OpenIndex(PacketStore& store, const char* packet);
// Whether another reader has the packet open: the process id of that reader, -1 when it is
// in use but who holds it cannot be told, 0 when it is free. Asked before this process opens
// the packet's files.
long PacketInUseBy(const char* packet);
// Also lets go of the read marks; with remove_files they are deleted with the index files.
void ClosePacket(PacketStore& store, const char* packet, bool remove_files);
// Takes the read marks of the open index (packet/read_marks).
void LoadPacketReadMarks(PacketStore& store, const char* packet);
// Writes <packet>.dat; without sync it is not forced to the disk (a fresh index's state,
// which holds nothing that indexing cannot make again).
void SavePacketState(PacketStore& store, const char* packet, bool sync = true);
void FreeAreaTable(PacketStore& store);
int RecordCount(PacketStore& store);
// The open index is complete: its size, and so the record count, is taken once for all.
void TakeIndexSize(PacketStore& store);
void ReadHeader(PacketStore& store, int n, MessageHeader* out);
int AreaInfoCount(PacketStore& store);
// The name of area n of the area list; empty when there is no such area.
std::string AreaInfoName(PacketStore& store, int n);
uint16_t AreaInfoFlags(PacketStore& store, int n);
int FindAreaInfo(PacketStore& store, const char* name);
bool AreaIsMust(PacketStore& store, int n);
bool AreaIsNetmail(PacketStore& store, int n);
bool AreaIsMail(PacketStore& store, int n);
bool AreaNoReply(PacketStore& store, int n);
bool AreaIsMember(PacketStore& store, int n);
bool AreaCanWrite(PacketStore& store, int n);
int FindMessageNumber(PacketStore& store, uint16_t number, int current,
                      const MessageHeader& current_header);
int FindNextPersonal(PacketStore& store, const char* user_name, int current);
// Record n of the open index in full (0 is the header record); false when it cannot be read.
bool ReadIndexRecord(PacketStore& store, int n, IndexRecord* out);
// The 220 bytes of record n as the file holds them, or nullptr; valid until the next read.
const uint8_t* IndexRecordBytes(PacketStore& store, int n);
// Up to len bytes of the open packet from byte pos, read ahead in large blocks; *got is the
// count available (0 at the end of the file). Valid until the next call.
const char* PacketBytesAt(PacketStore& store, int64_t pos, size_t len, size_t* got);

// Lets go of the current message's text and its line table.
void FreeMessageText(PacketStore& store);
// Reads <packet>.sig, the BBS's signature line, when there is one.
void LoadPacketSignature(PacketStore& store, const char* packet);
