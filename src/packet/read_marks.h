// Which messages of the open packet were read: one mark per record, kept in <packet>.mrk
// beside the index files (layout in docs/file-formats.md). A message the packet itself marks
// READ starts out read. Showing a message costs at most one one-byte write.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "packet/records.h"

constexpr int kReadMarksHeaderSize = 12;
inline constexpr char kReadMarksMagic[4] = {'N', 'B', 'R', 'M'};

// The read marks of the open packet, held by its store.
struct ReadMarks {
  // Index 0 stands for no record and counts as read, so that the searches skip it.
  std::vector<uint8_t> read;
  FILE* file = nullptr;  // <packet>.mrk, held for update while the packet is open
  int shown = 0;         // the record the message screen shows
  bool shownWasRead = false;
  bool shownKeptUnread = false;  // Z: the shown record stays unread while it is drawn again
};

// Takes the marks of an index of count records, built for a packet of packet_size bytes and
// open as index, from <packet>.mrk; a missing file, or one that was made for another index,
// starts again from the packet's own READ status in the index. A damaged or truncated file
// counts the messages it does not hold soundly as unread. Marks that cannot be written (the
// file is held by another reader, or cannot be made) are kept for this run only.
void LoadReadMarks(ReadMarks& marks, const char* packet, int count, uint32_t packet_size,
                   FILE* index);
// Lets go of the marks; with remove_file set (a finished packet) <packet>.mrk is deleted.
void CloseReadMarks(ReadMarks& marks, const char* packet, bool remove_file);
// Forgets the marks without touching any file (tests, and before each packet).
void ResetReadMarks(ReadMarks& marks);

// True once record n is read (false for numbers outside the packet).
bool IsRead(ReadMarks& marks, int n);
// Marks record n read: one write of one byte when it was unread, none otherwise.
void MarkRead(ReadMarks& marks, int n);
// Marks record n read as the message screen shows it, and tells whether it was read before:
// a message reads as new the first time it is shown, and stays so while it is drawn again
// (a redraw after a window, a resize) until another message is shown.
bool MarkShown(ReadMarks& marks, int n);
// Marks record n unread (Z): one write of one byte when it was read. The message on screen
// then stays unread while it is drawn again, until another message is shown.
void MarkUnread(ReadMarks& marks, int n);
// Marks records first .. first + count - 1 read with one write.
void MarkRangeRead(ReadMarks& marks, int first, int count);
// The unread records among first .. first + count - 1.
int UnreadInRange(ReadMarks& marks, int first, int count);
// The unread records of an area run.
int UnreadInArea(ReadMarks& marks, const AreaEntry& e);
// The first unread record after current, to the end and then from record 1, the current one
// left out; -1 when every other record is read.
int NextUnread(ReadMarks& marks, int current);
