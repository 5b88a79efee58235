/*
 * Turns operations into fixed-size records and back, and keeps them in one file per packet. What
 * is written passes through EncodeOperation and what is read through DecodeOperation, so the two
 * must agree on every offset. Appending and the search for the highest text number open the file
 * by its path and close it again, while counting and access by index work on a file the caller
 * holds open. The number in a Post kind links a record to its text file.
 */
#include "packet/operations.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/files.h"
#include "tui/fatal.h"
#include "tui/text.h"

namespace {

// Widths of the string fields, terminator included.
namespace width {
constexpr size_t kKind = 21, kArea = 41, kStatus = 21, kSubject = 71, kReceiver = 36;
}
// Each width must equal the distance to the next offset, as 62 - 21 = 41 for the area, so changing
// one without the other stops the build.
static_assert(operation_offset::kArea - operation_offset::kKind == width::kKind &&
              operation_offset::kStatus - operation_offset::kArea == width::kArea &&
              operation_offset::kReplyNumber - operation_offset::kStatus == width::kStatus &&
              operation_offset::kReceiver - operation_offset::kSubject == width::kSubject &&
              kOperationSize - operation_offset::kReceiver == width::kReceiver);

// The text up to a NUL in it, at most the width less the terminator; zeros after it.
void PutString(uint8_t* p, const std::string& text, size_t width) {
  // One byte stays free for the terminator: a kind of 25 characters is stored as 20, and the fill
  // below then writes at least one zero.
  const size_t n = strnlen(text.c_str(), std::min(text.size(), width - 1));
  std::memcpy(p, text.data(), n);
  std::memset(p + n, 0, width - n);
}

void GetString(const uint8_t* p, size_t width, std::string* text) {
  const char* field = reinterpret_cast<const char*>(p);
  text->assign(field, strnlen(field, width - 1));
}

std::string PacketPath(const char* packet, const char* ext) {
  return std::string(kMessageDir) + "/" + (packet ? packet : "") + "." + ext;
}

}  // namespace

void EncodeOperation(const Operation& op, uint8_t out[kOperationSize]) {
  namespace o = operation_offset;
  std::memset(out, 0, kOperationSize);
  PutString(out + o::kKind, op.kind, width::kKind);
  PutString(out + o::kArea, op.area, width::kArea);
  PutString(out + o::kStatus, op.status, width::kStatus);
  // Low byte first whatever the machine's byte order: 300 is stored as 2C 01 hex.
  out[o::kReplyNumber] = static_cast<uint8_t>(op.replyNumber);
  out[o::kReplyNumber + 1] = static_cast<uint8_t>(op.replyNumber >> 8);
  PutString(out + o::kSubject, op.subject, width::kSubject);
  PutString(out + o::kReceiver, op.receiver, width::kReceiver);
}

void DecodeOperation(const uint8_t in[kOperationSize], Operation* op) {
  namespace o = operation_offset;
  GetString(in + o::kKind, width::kKind, &op->kind);
  GetString(in + o::kArea, width::kArea, &op->area);
  GetString(in + o::kStatus, width::kStatus, &op->status);
  op->replyNumber = static_cast<uint16_t>(in[o::kReplyNumber] | (in[o::kReplyNumber + 1] << 8));
  GetString(in + o::kSubject, width::kSubject, &op->subject);
  GetString(in + o::kReceiver, width::kReceiver, &op->receiver);
}

void MarkDeleted(Operation* op) {
  op->kind.insert(0, 1, ';');
  // The encoder would cut it too; doing it here keeps the kind in memory equal to what reading the
  // record back gives.
  if (op->kind.size() > width::kKind - 1) op->kind.resize(width::kKind - 1);
}

void UnmarkDeleted(Operation* op) {
  if (!op->kind.empty() && op->kind[0] == ';') op->kind.erase(0, 1);
}

std::string OperationsFilePath(const char* packet) { return PacketPath(packet, "nob"); }

std::string MessageTextPath(const char* packet, int text_number) {
  return PacketPath(packet, StringPrintf("%03d", text_number).c_str());
}

std::string EditorBackupPath(const char* packet) { return PacketPath(packet, "bak"); }

std::string SentOperationsPath(const char* packet) { return PacketPath(packet, "sent"); }

std::string UnremovedTextsPath(const char* packet) { return PacketPath(packet, "unremoved"); }

int PostTextNumber(std::string_view kind, bool* deleted) {
  // Cleared before any return and set again only for a valid Post kind, so ";Join" gives 0 and
  // false.
  if (deleted) *deleted = false;
  // As a C string: a NUL ends the kind.
  kind = kind.substr(0, kind.find('\0'));
  const bool marked = !kind.empty() && kind[0] == ';';
  if (marked) kind.remove_prefix(1);
  if (kind.substr(0, 3) != "MSG") return 0;
  kind.remove_prefix(3);
  int n = 0;
  size_t digits = 0;
  // A damaged kind may hold a long run of digits: only the first three can count.
  for (; digits < kind.size() && kind[digits] >= '0' && kind[digits] <= '9'; ++digits)
    if (digits < 3) n = n * 10 + (kind[digits] - '0');
  // All digits were counted, so "MSG0007" is refused for its length and "MSG7x" for what follows
  // the digit. "MSG000" passes but also gives 0, the value for no Post.
  if (digits < 1 || digits > 3 || digits != kind.size()) return 0;
  if (deleted) *deleted = marked;
  return n;
}

void SetPostKind(Operation* op, int text_number) {
  // The three digits are a minimum: 1000 would make "MSG1000", which PostTextNumber reads as 0.
  op->kind = StringPrintf("MSG%03d", text_number);
}

bool AppendOperationRecord(const char* packet, const Operation& op) {
  uint8_t rec[kOperationSize];
  EncodeOperation(op, rec);
  const std::string path = OperationsFilePath(packet);
  FILE* f = OpenRegularLocked(path.c_str(), "ab");
  if (!f) return false;
  // Unbuffered: a failed write leaves nothing behind in stdio that the close would still send.
  std::setvbuf(f, nullptr, _IONBF, 0);
  const int fd = ::fileno(f);
  struct stat st;
  // The size to go back to if the append fails; -1 when it is unknown, which turns off both cuts
  // below. A file of 400 bytes is first cut to 384, two whole records.
  off_t before = ::fstat(fd, &st) == 0 ? st.st_size : -1;
  // A half record left at the end (a write torn by a crash) can never be read: cut off, so
  // that this record starts on a boundary instead of being misread with every later one.
  if (before > 0 && before % kOperationSize != 0 &&
      ::ftruncate(fd, before - before % kOperationSize) == 0)
    before -= before % kOperationSize;
  bool ok = std::fwrite(rec, 1, sizeof rec, f) == sizeof rec && ::fsync(fd) == 0;
  // Kept now because the cut and the close below can overwrite errno.
  int err = errno;
  if (!ok && before >= 0 && ::ftruncate(fd, before) != 0) {
    // Nothing more can be done: the short record stays, and is not a whole record.
  }
  // A failed close also fails the append, but an earlier error keeps its own errno.
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    err = errno;
  }
  errno = err;
  return ok;
}

void AppendOperation(const char* packet, const Operation& op) {
  if (!AppendOperationRecord(packet, op))
    Fatal(OperationsFilePath(packet).c_str(), " append/create error", 1, errno);
}

int NextTextNumber(const char* packet) {
  FILE* f = OpenRegularLocked(OperationsFilePath(packet).c_str(), "rb");
  if (!f) return 0;
  int highest = 0;
  uint8_t rec[kOperationSize];
  // A short read ends the scan, so an incomplete record at the end is ignored.
  while (std::fread(rec, 1, sizeof rec, f) == sizeof rec) {
    Operation op;
    DecodeOperation(rec, &op);
    int n = PostTextNumber(op.kind);
    if (n > highest) highest = n;
  }
  std::fclose(f);
  return highest;
}

long OperationCount(FILE* file) {
  struct stat st;
  if (file == nullptr || ::fstat(::fileno(file), &st) != 0) return 0;
  // The division drops an incomplete last record: 400 bytes count as 2. The size leaves out bytes
  // still in stdio's buffer.
  return static_cast<long>(st.st_size / kOperationSize);
}

bool ReadOperationAt(FILE* file, long index, Operation* op) {
  uint8_t rec[kOperationSize];
  if (index < 0 || std::fseek(file, index * kOperationSize, SEEK_SET) != 0) return false;
  // Seeking past the end succeeds, so an index beyond the last record is caught by this short
  // read, and op stays unchanged.
  if (std::fread(rec, 1, sizeof rec, file) != sizeof rec) return false;
  DecodeOperation(rec, op);
  return true;
}

bool WriteOperationAt(FILE* file, long index, const Operation& op) {
  uint8_t rec[kOperationSize];
  EncodeOperation(op, rec);
  // The seek also lets a write follow a read on the same stream, which C requires to be separated
  // by a positioning call.
  if (index < 0 || std::fseek(file, index * kOperationSize, SEEK_SET) != 0) return false;
  // The flush hands the record to the system but does not wait for the disk, as the append does
  // with fsync.
  return std::fwrite(rec, 1, sizeof rec, file) == sizeof rec && std::fflush(file) == 0;
}
