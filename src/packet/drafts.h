// Messages being written. A draft is the operation of a message that the user has not yet
// confirmed (area, receiver, subject, reply link, kind "MSGnnn"), kept beside its text file
// MSGS/<packet>.nnn as MSGS/<packet>.nnn.draft, one 192-byte record encoded as in the
// operations file. It is written before the editor starts and removed once the message is
// recorded or given up, so a stop at any point in between leaves text and operation on disk.
#pragma once

#include <string>
#include <vector>

struct Operation;

// "MSGS/<packet>.nnn.draft".
std::string DraftPath(const char* packet, int text_number);
// Writes the draft of op (whose kind names its text number) whole or not at all, synced;
// false with errno set.
bool WriteDraft(const char* packet, const Operation& op);
// Reads the draft of the text number; false when there is none or it is not one whole record
// naming that number.
bool ReadDraft(const char* packet, int text_number, Operation* op);
void RemoveDraft(const char* packet, int text_number);

// "MSGS/<packet>.nnn.charset": written while the editor has text nnn in the locale's character
// set; it names that set and what the file holds once it is code page 437 again, so that a
// stop in that time is put right at the next start (commands/programs RecoverEditorTexts).
std::string CharsetNotePath(const char* packet, int text_number);
std::vector<int> CharsetNoteNumbers(const char* packet);

// Text numbers, ascending, of the packet's drafts and of its text files MSGS/<packet>.nnn
// (regular files only).
std::vector<int> DraftNumbers(const char* packet);
std::vector<int> TextFileNumbers(const char* packet);
// Text numbers that the Post operations of the operations file name, deleted ones included,
// and those of operations already put into a reply packet (the journal of quit and save).
std::vector<int> RecordedTextNumbers(const char* packet);

// What a stop left among the packet's messages being written, drafts removed that were
// recorded already (a stop after recording, before the draft was removed):
struct UnfinishedWriting {
  std::vector<int> drafts;   // drafts to offer
  std::vector<int> orphans;  // text files that no operation and no draft names
  // Names under which a link, FIFO, device or directory stands (never read, never sent);
  // a draft whose text is one of them is not offered, nor is a text whose draft is.
  std::vector<std::string> irregular;
};
UnfinishedWriting FindUnfinishedWriting(const char* packet);
// "MSGS/<packet>...." of every text, draft, note, operations file and journal of the packet
// that is not a regular file, sorted.
std::vector<std::string> IrregularWritingFiles(const char* packet);
// Post operations of the operations file whose area holds control bytes (which cannot go into
// the reply packet) become drafts again, to be offered with the area to choose anew: each
// draft is written before its record leaves the file. Their text numbers.
std::vector<int> ReturnBadAreasToDrafts(const char* packet);
