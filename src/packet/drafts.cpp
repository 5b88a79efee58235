/*
 * Keeps track of message texts whose posts are not yet recorded, using small files named after the
 * text's path. A draft is a single encoded operation record stored beside its text; once the same
 * text number appears in one of the packet's record files, the draft is obsolete.
 * FindUnfinishedWriting compares the numbers found in file names with the recorded ones and sorts
 * the rest into drafts, texts without a usable draft, and irregular files. ReturnBadAreasToDrafts
 * goes the other way, turning recorded posts back into drafts. Nothing is held in memory between
 * calls, so the order of file writes decides what an interrupted run leaves.
 */
#include "packet/drafts.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "packet/operations.h"
#include "platform/files.h"
#include "tui/text.h"

namespace {

// The text number of a name "<packet>.nnn" (with suffix after it), or 0.
int NumberOfName(const std::string& name, const char* packet, const char* suffix) {
  // The length must match exactly: for packet "bbs" and suffix ".draft", "bbs.012.draft" has 3 + 4
  // + 6 = 13 characters and yields 12. With an empty suffix that name is too long, so drafts are
  // not mistaken for texts.
  const size_t plen = std::strlen(packet), slen = std::strlen(suffix);
  if (name.size() != plen + 4 + slen || name[plen] != '.') return 0;
  if (CompareNoCase(name.substr(0, plen).c_str(), packet) != 0) return 0;
  if (CompareNoCase(name.substr(plen + 4).c_str(), suffix) != 0) return 0;
  int n = 0;
  for (size_t i = plen + 1; i < plen + 4; ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    n = n * 10 + (name[i] - '0');
  }
  // A name ending in 000 also gives 0 and so counts as no match.
  return n;
}

// Only regular files count: a link, FIFO, device or directory under such a name is never read
// (IrregularWritingFiles names them).
std::vector<int> NumbersOfFiles(const char* packet, const char* suffix) {
  std::vector<int> out;
  for (const FoundFile& f : FindFiles((std::string(kMessageDir) + "/*").c_str()))
    if (int n = NumberOfName(f.name, packet, suffix))
      if (RegularOrMissing(f.path.c_str())) out.push_back(n);
  // Contains needs sorted input, and names differing only in case can yield the same number twice.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// Appends unsorted numbers, so the caller must sort. A file that cannot be opened adds nothing,
// and an incomplete record at the end stops the loop undecoded.
void AddPostNumbers(const std::string& path, std::vector<int>* out) {
  FILE* f = OpenRegularLocked(path.c_str(), "rb");
  if (!f) return;
  uint8_t rec[kOperationSize];
  while (std::fread(rec, 1, sizeof rec, f) == sizeof rec) {
    Operation op;
    DecodeOperation(rec, &op);
    if (int n = PostTextNumber(op.kind)) out->push_back(n);
  }
  std::fclose(f);
}

bool Contains(const std::vector<int>& v, int n) { return std::binary_search(v.begin(), v.end(), n); }

}  // namespace

std::string DraftPath(const char* packet, int text_number) {
  return MessageTextPath(packet, text_number) + ".draft";
}

// An operation that is not a post has no text number to name the file by, so it is refused before
// anything is written.
bool WriteDraft(const char* packet, const Operation& op) {
  const int n = PostTextNumber(op.kind);
  if (n == 0) return false;
  uint8_t rec[kOperationSize];
  EncodeOperation(op, rec);
  return WriteFileAtomic(DraftPath(packet, n).c_str(), rec, sizeof rec);
}

bool ReadDraft(const char* packet, int text_number, Operation* op) {
  FILE* f = OpenRegularLocked(DraftPath(packet, text_number).c_str(), "rb");
  if (!f) return false;
  // The extra byte exposes a file that is too long: it reads as kOperationSize + 1 and is rejected
  // like a short one.
  uint8_t rec[kOperationSize + 1];
  const size_t got = std::fread(rec, 1, sizeof rec, f);
  std::fclose(f);
  if (got != kOperationSize) return false;
  DecodeOperation(rec, op);
  bool deleted = false;
  // The record must carry the number in its file name. On this failure *op has already been
  // overwritten, so callers must go by the result.
  return PostTextNumber(op->kind, &deleted) == text_number && !deleted;
}

void RemoveDraft(const char* packet, int text_number) {
  RemovePath(DraftPath(packet, text_number).c_str());
}

std::string CharsetNotePath(const char* packet, int text_number) {
  return MessageTextPath(packet, text_number) + ".charset";
}

std::vector<int> CharsetNoteNumbers(const char* packet) {
  return NumbersOfFiles(packet, ".charset");
}

std::vector<int> DraftNumbers(const char* packet) { return NumbersOfFiles(packet, ".draft"); }

std::vector<int> TextFileNumbers(const char* packet) { return NumbersOfFiles(packet, ""); }

std::vector<int> RecordedTextNumbers(const char* packet) {
  std::vector<int> out;
  AddPostNumbers(OperationsFilePath(packet), &out);
  AddPostNumbers(SentOperationsPath(packet), &out);
  AddPostNumbers(UnremovedTextsPath(packet), &out);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// Not a pure query: drafts whose text number is already recorded are deleted along the way.
UnfinishedWriting FindUnfinishedWriting(const char* packet) {
  UnfinishedWriting found;
  const std::vector<int> recorded = RecordedTextNumbers(packet);
  for (int n : DraftNumbers(packet)) {
    Operation op;
    if (Contains(recorded, n))
      RemoveDraft(packet, n);
    else if (ReadDraft(packet, n, &op))
      found.drafts.push_back(n);
  }
  found.irregular = IrregularWritingFiles(packet);
  // A draft whose text is not a regular file has nothing to offer: both stay as they are.
  found.drafts.erase(std::remove_if(found.drafts.begin(), found.drafts.end(),
                                    [&](int n) {
                                      // A missing text passes this test, so its draft is still
                                      // offered.
                                      return !RegularOrMissing(MessageTextPath(packet, n).c_str());
                                    }),
                     found.drafts.end());
  // A draft file that cannot be read as one still has its text, which is then offered alone.
  for (int n : TextFileNumbers(packet))
    if (!Contains(recorded, n) && !Contains(found.drafts, n) &&
        RegularOrMissing(DraftPath(packet, n).c_str()))
      found.orphans.push_back(n);
  return found;
}

std::vector<std::string> IrregularWritingFiles(const char* packet) {
  std::vector<std::string> out;
  const std::string dir = std::string(kMessageDir) + "/";
  for (const std::string& name : ListDirectory(kMessageDir)) {
    const bool ours = NumberOfName(name, packet, "") || NumberOfName(name, packet, ".draft") ||
                      NumberOfName(name, packet, ".charset") ||
                      CompareNoCase(name.c_str(), (std::string(packet) + ".nob").c_str()) == 0 ||
                      CompareNoCase(name.c_str(), (std::string(packet) + ".sent").c_str()) == 0 ||
                      CompareNoCase(name.c_str(), (std::string(packet) + ".unremoved").c_str()) == 0;
    if (ours && !RegularOrMissing((dir + name).c_str())) out.push_back(dir + name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<int> ReturnBadAreasToDrafts(const char* packet) {
  std::vector<int> out;
  const std::string path = OperationsFilePath(packet);
  std::string records;
  if (!ReadRegularFile(path.c_str(), &records)) return out;
  // Cuts an incomplete record off the end, so that every step of the loop has a full record to
  // decode.
  records.resize(records.size() - records.size() % kOperationSize);
  std::string kept;
  for (size_t at = 0; at < records.size(); at += kOperationSize) {
    Operation op;
    DecodeOperation(reinterpret_cast<const uint8_t*>(records.data() + at), &op);
    bool deleted = false;
    const int n = PostTextNumber(op.kind, &deleted);
    // The draft first: a stop before the record leaves the file has both, and the record wins.
    if (n > 0 && !deleted && WithoutControls(op.area) != op.area && WriteDraft(packet, op)) {
      out.push_back(n);
      continue;
    }
    // A record also lands here when its draft could not be written, so the post is not lost.
    kept.append(records, at, kOperationSize);
  }
  if (out.empty()) return out;
  // When every record became a draft, the file is removed instead of being left empty.
  const bool ok = kept.empty() ? RemovePath(path.c_str()) == 0
                               : WriteFileAtomic(path.c_str(), kept.data(), kept.size());
  if (!ok) {
    // The record stays; its draft would be removed as recorded already.
    for (int n : out) RemoveDraft(packet, n);
    out.clear();
  }
  return out;
}
