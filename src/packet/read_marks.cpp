/*
 * Keeps one read flag per message of a packet, in memory and in a mark file named after the packet
 * with ".mrk" added. LoadReadMarks has to come first: it takes the flags from a mark file whose
 * header matches, or else seeds them from the index. After that, queries are answered from memory,
 * while changes go to memory first and then straight to the file if one is open. Without a file
 * the marks still work, but last only until they are reset.
 */
#include "packet/read_marks.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"

namespace {

constexpr uint8_t kMarkRead = 1;

std::string MarksName(const char* packet) { return std::string(packet) + ".mrk"; }

// Message n sits at index n, so slot 0 is not counted. Before a load the vector is empty and this
// gives -1, which makes the range checks refuse every message number.
int Count(ReadMarks& marks) { return static_cast<int>(marks.read.size()) - 1; }

// Low byte first whatever the host's byte order: 0x01020304 is stored as 04 03 02 01.
void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void EncodeHeader(uint32_t packet_size, uint32_t count, uint8_t out[kReadMarksHeaderSize]) {
  std::memcpy(out, kReadMarksMagic, 4);
  PutLe32(out + 4, packet_size);
  PutLe32(out + 8, count);
}

// Returns fewer bytes than asked at end of file or on an error; callers tell the two apart from
// success by the count alone. pread leaves the descriptor's file position as it was.
size_t ReadAtFd(int fd, int64_t pos, void* out, size_t len) {
  char* p = static_cast<char*>(out);
  size_t done = 0;
  while (done < len) {
    ssize_t r = ::pread(fd, p + done, len - done, static_cast<off_t>(pos + done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    done += static_cast<size_t>(r);
  }
  return done;
}

bool WriteAtFd(int fd, int64_t pos, const void* data, size_t len) {
  const char* p = static_cast<const char*>(data);
  size_t done = 0;
  while (done < len) {
    ssize_t r = ::pwrite(fd, p + done, len - done, static_cast<off_t>(pos + done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    done += static_cast<size_t>(r);
  }
  return true;
}

// The packet's own READ status of every record, read straight from the index in large blocks
// (only the status byte of each record is wanted).
void SeedFromIndex(ReadMarks& marks, FILE* index, int count) {
  if (!index) return;
  const int fd = ::fileno(index);
  constexpr int kBlockRecords = 4096;
  std::vector<uint8_t> block(static_cast<size_t>(kBlockRecords) * kIndexRecordSize);
  // Message n's record starts at n times the record size, so the record at offset 0 is passed
  // over. With 5000 messages the batches are 1 to 4096, then 4097 to 5000 (904 records).
  for (int n = 1; n <= count;) {
    const int batch = std::min(kBlockRecords, count - n + 1);
    const size_t got = ReadAtFd(fd, static_cast<int64_t>(n) * kIndexRecordSize, block.data(),
                                static_cast<size_t>(batch) * kIndexRecordSize);
    // The division drops a record that was read only in part; its message stays unread, as do
    // those after it.
    const int have = static_cast<int>(got / kIndexRecordSize);
    for (int i = 0; i < have; ++i)
      if (block[static_cast<size_t>(i) * kIndexRecordSize + kIndexRecordSize - 1] & kStatusRead)
        marks.read[static_cast<size_t>(n + i)] = kMarkRead;
    if (have < batch) break;
    n += batch;
  }
}

// Takes the marks from an open mark file; false when it was made for another index.
bool TakeFromFile(ReadMarks& marks, FILE* f, uint32_t packet_size, int count) {
  const int fd = ::fileno(f);
  uint8_t head[kReadMarksHeaderSize], want[kReadMarksHeaderSize];
  EncodeHeader(packet_size, static_cast<uint32_t>(count), want);
  // A newly created, empty file fails here on the short read. The marks are not touched before
  // this check passes, so seeding from the index still starts with everything unread.
  if (ReadAtFd(fd, 0, head, sizeof head) != sizeof head ||
      std::memcmp(head, want, sizeof head) != 0)
    return false;
  // A file cut short leaves the rest unread; any byte but the read mark is unread too.
  const size_t got =
      ReadAtFd(fd, kReadMarksHeaderSize, marks.read.data() + 1, static_cast<size_t>(count));
  for (size_t i = 1; i <= static_cast<size_t>(count); ++i)
    marks.read[i] = i <= got && marks.read[i] == kMarkRead ? kMarkRead : 0;
  return true;
}

// Writes the marks in memory as the whole file (when it was missing or made for another index).
void WriteWholeFile(ReadMarks& marks, FILE* f, uint32_t packet_size, int count) {
  std::vector<uint8_t> data(kReadMarksHeaderSize + static_cast<size_t>(count));
  EncodeHeader(packet_size, static_cast<uint32_t>(count), data.data());
  std::memcpy(data.data() + kReadMarksHeaderSize, marks.read.data() + 1,
              static_cast<size_t>(count));
  const int fd = ::fileno(f);
  // Emptying the file first keeps the tail of a longer old one from staying behind the new marks.
  if (::ftruncate(fd, 0) != 0 || !WriteAtFd(fd, 0, data.data(), data.size())) {
    // Marks that cannot be kept are kept for this run: no half-written file is trusted later.
    (void)::ftruncate(fd, 0);
    std::fclose(f);
    marks.file = nullptr;
  }
}

// The sum is done in 64 bits so that a large first and count cannot overflow and pass as valid.
bool ValidRange(ReadMarks& marks, int first, int count) {
  return count > 0 && first >= 1 && static_cast<int64_t>(first) + count - 1 <= Count(marks);
}

}  // namespace

void ResetReadMarks(ReadMarks& marks) {
  if (marks.file) std::fclose(marks.file);
  marks = ReadMarks();
}

void LoadReadMarks(ReadMarks& marks, const char* packet, int count, uint32_t packet_size,
                   FILE* index) {
  ResetReadMarks(marks);
  count = std::max(0, std::min(count, 65535));
  marks.read.assign(static_cast<size_t>(count) + 1, 0);
  // Slot 0 belongs to no message and is held as read so that it never looks like an unread one.
  marks.read[0] = kMarkRead;

  const std::string name = MarksName(packet);
  FILE* f = OpenLocked(name.c_str(), "r+b");
  // A file held by another reader of the same packet is left to it.
  if (!f && errno == ENOENT) f = OpenLocked(name.c_str(), "w+b");
  marks.file = f;
  if (f && TakeFromFile(marks, f, packet_size, count)) return;
  // Also reached when no file could be opened: the marks then start from the packet's own statuses
  // and stay in memory.
  SeedFromIndex(marks, index, count);
  if (f) WriteWholeFile(marks, f, packet_size, count);
}

// The file is closed before its path is removed, and the marks in memory are gone afterwards
// either way.
void CloseReadMarks(ReadMarks& marks, const char* packet, bool remove_file) {
  ResetReadMarks(marks);
  if (remove_file) RemovePath(MarksName(packet).c_str());
}

bool IsRead(ReadMarks& marks, int n) {
  return n >= 1 && n <= Count(marks) && marks.read[static_cast<size_t>(n)];
}

void MarkRead(ReadMarks& marks, int n) {
  if (n < 1 || n > Count(marks) || marks.read[static_cast<size_t>(n)]) return;
  marks.read[static_cast<size_t>(n)] = kMarkRead;
  // A mark that cannot be written stays for this run; the message simply reads as unread later.
  if (marks.file) WriteAtFd(::fileno(marks.file), kReadMarksHeaderSize + n - 1, &kMarkRead, 1);
}

// Returns whether the message was read before this showing, and marks it read. The answer is
// remembered, so showing unread message 7 twice in a row gives false both times although the first
// call marked it.
bool MarkShown(ReadMarks& marks, int n) {
  if (n != marks.shown) {
    marks.shown = n;
    marks.shownWasRead = IsRead(marks, n);
    marks.shownKeptUnread = false;
  }
  if (!marks.shownKeptUnread) MarkRead(marks, n);
  return marks.shownWasRead;
}

void MarkUnread(ReadMarks& marks, int n) {
  if (n < 1 || n > Count(marks)) return;
  if (n == marks.shown) {
    // Without this flag the next MarkShown for the same message would mark it read again. Showing
    // another message clears it.
    marks.shownKeptUnread = true;
    marks.shownWasRead = false;
  }
  if (!marks.read[static_cast<size_t>(n)]) return;
  marks.read[static_cast<size_t>(n)] = 0;
  static const uint8_t kUnread = 0;
  if (marks.file) WriteAtFd(::fileno(marks.file), kReadMarksHeaderSize + n - 1, &kUnread, 1);
}

void MarkRangeRead(ReadMarks& marks, int first, int count) {
  if (!ValidRange(marks, first, count)) return;
  std::fill_n(marks.read.begin() + first, count, kMarkRead);
  if (marks.file) {
    std::vector<uint8_t> ones(static_cast<size_t>(count), kMarkRead);
    WriteAtFd(::fileno(marks.file), kReadMarksHeaderSize + first - 1, ones.data(), ones.size());
  }
}

int UnreadInRange(ReadMarks& marks, int first, int count) {
  // A range starting before message 1 loses the part in front: first -2 with count 5 becomes first
  // 1 with count 2.
  if (first < 1) {
    count += first - 1;
    first = 1;
  }
  count = std::min<int64_t>(count, static_cast<int64_t>(Count(marks)) - first + 1);
  if (count <= 0) return 0;
  const auto begin = marks.read.begin() + first;
  return static_cast<int>(std::count(begin, begin + count, 0));
}

int UnreadInArea(ReadMarks& marks, const AreaEntry& e) {
  return UnreadInRange(marks, e.first, e.count);
}

// Searches after current to the end, then wraps to the messages before it: with 10 messages and
// current 4, 5 to 10 and then 1 to 3. Current itself is left out, so -1 can come back while it is
// still unread.
int NextUnread(ReadMarks& marks, int current) {
  const int count = Count(marks);
  if (count < 1) return -1;
  const uint8_t* bytes = marks.read.data();
  auto find = [&](int from, int to) -> int {  // first unread in from .. to, or -1
    if (from > to) return -1;
    const void* hit = std::memchr(bytes + from, 0, static_cast<size_t>(to - from + 1));
    return hit ? static_cast<int>(static_cast<const uint8_t*>(hit) - bytes) : -1;
  };
  if (current < 0) current = 0;
  if (current > count) current = count;
  int n = find(current + 1, count);
  if (n < 0) n = find(1, current - 1);
  return n;
}
