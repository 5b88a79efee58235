#include "packet/reply_packet.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "packet/drafts.h"
#include "packet/editor_leftovers.h"
#include "packet/operations.h"
#include "platform/files.h"
#include "tui/console.h"
#include "tui/fatal.h"
#include "tui/screen.h"
#include "tui/text.h"

namespace {

// A text line goes out in pieces of at most this many characters, its line feed included.
constexpr size_t kPieceMax = 254;
constexpr size_t kReadBlock = 64 * 1024;

// The reply packet while it is written: a temporary file beside its final name.
struct ReplyFile {
  std::string path;  // <packet>.tr
  std::string temp;  // what is written until it is complete
  FILE* file = nullptr;
};

// Ends the program without leaving a half-written reply packet behind; the operations file
// and every text file are still where they were.
[[noreturn]] void FailBuild(ReplyFile* out, FILE* ops, const std::string& name,
                            const char* reason) {
  if (out->file) std::fclose(out->file);
  ::unlink(out->temp.c_str());
  if (ops) std::fclose(ops);
  Fatal(name.c_str(), reason, 1);
}

// The whole message text file with every CR dropped (text that is read ignores CR); false when
// it cannot be opened.
bool ReadText(const std::string& path, std::string* text, bool* read_error) {
  *read_error = false;
  text->clear();
  FILE* f = OpenRegularLocked(path.c_str(), "rb");
  if (!f) return false;
  // Read straight into the text, no stdio buffer in between: the file is read only here.
  const int fd = ::fileno(f);
  struct stat st;
  text->resize(::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0);
  size_t have = 0;
  char more[4096];
  for (;;) {
    // Into the room the size left, then on to the end (the file may have grown meanwhile).
    const bool room = have < text->size();
    const ssize_t got = room ? ::read(fd, text->data() + have, text->size() - have)
                             : ::read(fd, more, sizeof more);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      *read_error = got < 0;
      break;
    }
    if (!room) text->append(more, static_cast<size_t>(got));
    have += static_cast<size_t>(got);
  }
  text->resize(have);
  std::fclose(f);
  // Most texts were written with CR LF: the CRs are squeezed out in runs.
  char* data = text->data();
  const char* end = data + text->size();
  char* to = data;
  for (const char* from = data; from < end;) {
    const char* cr = static_cast<const char*>(std::memchr(from, '\r', static_cast<size_t>(end - from)));
    const size_t run = static_cast<size_t>((cr ? cr : end) - from);
    if (to != from) std::memmove(to, from, run);
    to += run;
    from += run + (cr ? 1 : 0);
  }
  text->resize(static_cast<size_t>(to - data));
  return true;
}

// The next piece of the text from *pos: up to a line feed, or kPieceMax characters when no
// line feed comes within them. Returns its length without the line feed.
size_t NextPiece(const std::string& text, size_t* pos) {
  const size_t start = *pos;
  const size_t room = std::min(kPieceMax, text.size() - start);
  const void* lf = std::memchr(text.data() + start, '\n', room);
  if (lf) {
    const size_t len = static_cast<size_t>(static_cast<const char*>(lf) - (text.data() + start));
    *pos = start + len + 1;
    return len;
  }
  *pos = start + room;
  return room;
}

int CountPieces(const std::string& text) {
  int n = 0;
  for (size_t pos = 0; pos < text.size(); ++n) NextPiece(text, &pos);
  return n;
}

// Appends the pieces, each as a line of its own (a last line without a line feed gets one).
void AppendPieces(const std::string& text, std::string* out) {
  for (size_t pos = 0; pos < text.size();) {
    const size_t start = pos;
    const size_t len = NextPiece(text, &pos);
    out->append(text, start, len);
    out->append("\r\n", 2);
  }
}

// Appends the printf-style text.
void AppendF(std::string* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void AppendF(std::string* out, const char* format, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, format);
  const int n = std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  if (n > 0) out->append(buf, std::min(static_cast<size_t>(n), sizeof buf - 1));
}

// The area names the BBS's own area and goes back byte for byte, but for control bytes: CR
// and LF would end its header line and start another item, and none belongs in a header line.
std::string AreaValue(const std::string& area) { return WithoutControls(area); }

// So that the rename is on disk before the files it replaces are deleted.
void SyncDirectory(const char* dir) {
  int fd = ::open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Puts the items of a reply packet that an earlier quit and save could not pack (or that a stop
// before packing left) in front of the new ones: they exist nowhere else, and overwriting them
// would lose them. False when there is none; a file error ends the build.
bool CarryEarlierReply(ReplyFile* out, FILE* ops) {
  FILE* in = OpenLocked(out->path.c_str(), "rb");
  if (!in) {
    if (errno == ENOENT) return false;
    FailBuild(out, ops, out->path, " open error");
  }
  static char block[kReadBlock];
  size_t got, total = 0;
  char last = '\n';
  while ((got = std::fread(block, 1, sizeof block, in)) > 0) {
    if (std::fwrite(block, 1, got, out->file) != got) {
      std::fclose(in);
      FailBuild(out, ops, out->path, " write error");
    }
    total += got;
    last = block[got - 1];
  }
  const bool failed = std::ferror(in) != 0;
  std::fclose(in);
  if (failed) FailBuild(out, ops, out->path, " read error");
  // An item must start on a line of its own.
  if (last != '\n' && std::fputs("\r\n", out->file) == EOF)
    FailBuild(out, ops, out->path, " write error");
  return total > 0;
}

bool CloseComplete(FILE* f) {
  bool ok = std::fflush(f) == 0 && std::ferror(f) == 0 && ::fsync(::fileno(f)) == 0;
  return std::fclose(f) == 0 && ok;
}

// The names as written are the usual case; only a missing one is looked for ignoring case.
// True when the text is gone.
bool RemoveText(const std::string& path) {
  if (::unlink(path.c_str()) == 0) return true;
  if (errno != ENOENT) return false;
  return RemovePath(path.c_str()) == 0 || errno == ENOENT;
}

std::vector<int> PostNumbersOf(const std::string& records) {
  std::vector<int> out;
  for (size_t at = 0; at + kOperationSize <= records.size(); at += kOperationSize) {
    Operation op;
    DecodeOperation(reinterpret_cast<const uint8_t*>(records.data() + at), &op);
    out.push_back(PostTextNumber(op.kind));
  }
  return out;
}

// Adds the text numbers to the list of sent texts that are still on disk; false (errno set)
// when the list cannot be written.
bool NoteUnremoved(const char* packet, const std::vector<int>& numbers) {
  const std::string list = UnremovedTextsPath(packet);
  std::string records;
  if (!ReadRegularFile(list.c_str(), &records) && errno != ENOENT) return false;
  records.resize(records.size() - records.size() % kOperationSize);
  const std::vector<int> listed = PostNumbersOf(records);
  for (int n : numbers) {
    if (std::find(listed.begin(), listed.end(), n) != listed.end()) continue;
    Operation op;
    SetPostKind(&op, n);
    uint8_t rec[kOperationSize];
    EncodeOperation(op, rec);
    records.append(reinterpret_cast<const char*>(rec), sizeof rec);
  }
  return WriteFileAtomic(list.c_str(), records.data(), records.size());
}

// Deletes the texts that went into the reply packet. One that cannot be deleted is noted as
// sent (never offered or sent again) before the journal naming it goes, and told in
// *not_removed with its file and reason.
void RemoveConsumedTexts(const char* packet, const std::vector<int>& numbers,
                         std::vector<std::string>* not_removed) {
  std::vector<int> left;
  for (int n : numbers) {
    const std::string path = MessageTextPath(packet, n);
    // What an editor left beside a sent text must not greet the next text of that number.
    RemoveEditorLeftovers(path);
    if (RemoveText(path)) continue;
    const int err = errno;
    left.push_back(n);
    if (not_removed) not_removed->push_back(path + " could not be removed: " + std::strerror(err));
  }
  if (!left.empty() && !NoteUnremoved(packet, left)) {
    const int err = errno;
    if (not_removed)
      not_removed->push_back(UnremovedTextsPath(packet) + " could not be written: " +
                             std::strerror(err));
  }
}

// Tries again to delete the texts that were sent but could not be deleted; the list keeps
// those still there. A number whose file is gone is dropped, and so is one that a new draft
// or operation names now (its file is then another text).
void RetryUnremovedTexts(const char* packet) {
  const std::string list = UnremovedTextsPath(packet);
  std::string records, ops;
  if (!ReadRegularFile(list.c_str(), &records)) return;
  ReadRegularFile(OperationsFilePath(packet).c_str(), &ops);
  std::vector<int> named = PostNumbersOf(ops);
  std::string keep;
  const std::vector<int> listed = PostNumbersOf(records);
  for (size_t i = 0; i < listed.size(); ++i) {
    const int n = listed[i];
    if (n == 0 || std::find(named.begin(), named.end(), n) != named.end() ||
        PathExists(DraftPath(packet, n).c_str()))
      continue;
    const std::string path = MessageTextPath(packet, n);
    struct stat st;
    if (::lstat(ResolveName(path.c_str()).c_str(), &st) != 0 || RemoveText(path)) continue;
    keep.append(records, i * kOperationSize, kOperationSize);
  }
  if (keep.empty())
    ::unlink(list.c_str());
  else if (keep != records)
    // A list that cannot be rewritten stays as it was: the texts it still names are only
    // tried again.
    (void)WriteFileAtomic(list.c_str(), keep.data(), keep.size());
}

std::string TempReplyPath(const char* packet) { return ReplyPacketPath(packet) + ".tmp~"; }

}  // namespace

void FinishInterruptedReply(const char* packet, std::vector<std::string>* not_removed) {
  RetryUnremovedTexts(packet);
  const std::string sent_path = SentOperationsPath(packet);
  const std::string temp = TempReplyPath(packet);
  FILE* sent = OpenRegularLocked(sent_path.c_str(), "rb");
  if (!sent) {
    // Without the journal a temporary packet is one that a stop cut off while it was written.
    ::unlink(temp.c_str());
    return;
  }
  std::vector<int> texts;
  uint8_t rec[kOperationSize];
  while (std::fread(rec, 1, sizeof rec, sent) == sizeof rec) {
    Operation op;
    DecodeOperation(rec, &op);
    if (const int n = PostTextNumber(op.kind)) texts.push_back(n);
  }
  std::fclose(sent);
  // The journal is written only once the temporary packet is complete and synced.
  if (::access(temp.c_str(), F_OK) == 0) {
    if (std::rename(temp.c_str(), ReplyPacketPath(packet).c_str()) != 0)
      Fatal(ReplyPacketPath(packet).c_str(), " write error", 1);
    SyncDirectory(".");
  }
  RemoveConsumedTexts(packet, texts, not_removed);
  ::unlink(sent_path.c_str());
}

std::string PackedReplyPath(const char* packet) {
  return std::string(kMessageDir) + "/" + (packet ? packet : "") + ".packed";
}

std::string ReplyPacketPath(const char* packet) { return std::string(packet ? packet : "") + ".tr"; }

bool BuildReplyPacket(const char* packet, std::vector<std::string>* not_removed) {
  FinishInterruptedReply(packet, not_removed);
  const std::string ops_path = OperationsFilePath(packet);
  FILE* ops = OpenRegularLocked(ops_path.c_str(), "rb");
  // No file: nothing pending. One that is there but cannot be read must not pass for none,
  // or the packet would be removed with the user's work unsent.
  if (!ops && errno != ENOENT) Fatal(ops_path.c_str(), " open error", 1, errno);
  ReplyFile out;
  out.path = ReplyPacketPath(packet);
  // Found as names are, ignoring case.
  const std::string earlier_name = ResolveName(out.path.c_str());
  if (!ops && !PathExists(out.path.c_str())) return false;

  Cprintf("Making %s.TR", packet);

  out.temp = TempReplyPath(packet);
  out.file = OpenLocked(out.temp.c_str(), "wb");
  if (!out.file) {
    const int err = errno;
    if (ops) std::fclose(ops);
    Fatal(out.path.c_str(), " create error", 1, err);
  }
  static char out_buffer[kReadBlock];
  std::setvbuf(out.file, out_buffer, _IOFBF, sizeof out_buffer);
  const bool earlier = CarryEarlierReply(&out, ops);

  // Text files are deleted only once the reply packet holding them is in place.
  std::vector<int> consumed;
  std::string text, item;
  int count = 0;
  uint8_t rec[kOperationSize];
  while (ops && std::fread(rec, 1, sizeof rec, ops) == sizeof rec) {
    Operation op;
    DecodeOperation(rec, &op);
    bool deleted = false;
    const int number = PostTextNumber(op.kind, &deleted);
    item.clear();
    if (op.kind == kKindJoin || op.kind == kKindResign) {
      AppendF(&item, "Command: %s\r\nArea: %s\r\nLines: 0\r\n", op.kind.c_str(),
              AreaValue(op.area).c_str());
    } else if (number > 0 && !deleted) {
      const std::string text_path = MessageTextPath(packet, number);
      bool read_error = false;
      if (!ReadText(text_path, &text, &read_error))
        FailBuild(&out, ops, text_path, " open error");
      if (read_error) FailBuild(&out, ops, text_path, " read error");
      AppendF(&item, "Command: Post\r\nArea: %s\r\n", AreaValue(op.area).c_str());
      if (op.replyNumber != 0) AppendF(&item, "Reply: %u\r\n", op.replyNumber);
      AppendF(&item, "Subject: %s\r\nTo: %s\r\nLines: %d\r\n",
              WithoutControls(op.subject).c_str(), WithoutControls(op.receiver).c_str(),
              CountPieces(text));
      AppendPieces(text, &item);
      consumed.push_back(number);
    } else {
      // A deleted message leaves its text file to be removed; a deleted join or resign, and a
      // kind that names no text file of this packet, are skipped.
      if (number > 0) consumed.push_back(number);
      continue;
    }
    if (std::fwrite(item.data(), 1, item.size(), out.file) != item.size())
      FailBuild(&out, ops, out.path, " write error");
    Cputs(".");
    ScreenFlushIfDue();
    ++count;
  }
  if (ops && std::ferror(ops)) FailBuild(&out, ops, ops_path, " read error");

  FILE* written = out.file;
  out.file = nullptr;
  if (!CloseComplete(written)) FailBuild(&out, ops, out.path, " write error");
  const bool send = count > 0 || earlier;
  if (!send) ::unlink(out.temp.c_str());
  if (ops) std::fclose(ops);
  // The journal: from this rename on, the operations are in the complete temporary packet,
  // and a stop is finished by FinishInterruptedReply instead of building them in again.
  const std::string sent_path = SentOperationsPath(packet);
  // Found as names are, ignoring case.
  if (ops && RenamePath(ops_path.c_str(), sent_path.c_str()) != 0)
    FailBuild(&out, nullptr, ops_path, " write error");
  if (ops) SyncDirectory(kMessageDir);
  if (send) {
    if (std::rename(out.temp.c_str(), out.path.c_str()) != 0) {
      // Not sent after all: the operations go back to be built again.
      if (ops && std::rename(sent_path.c_str(), ops_path.c_str()) != 0)
        Fatal(sent_path.c_str(), " write error", 1);
      FailBuild(&out, nullptr, out.path, " write error");
    }
    // Carried under the packer's name: the old one in another letter case must not be
    // carried again.
    if (earlier && earlier_name != out.path) ::unlink(earlier_name.c_str());
    SyncDirectory(".");
  }
  // The texts go before the journal that names them: a text left without it would be offered
  // again as one that no message names.
  RemoveConsumedTexts(packet, consumed, not_removed);
  if (ops) ::unlink(sent_path.c_str());

  Cprintf(" %d operations.\r\n", count);
  return count > 0 || earlier;
}
