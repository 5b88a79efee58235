// Programs started from the reader: the message editor and the OS shell (Alt-D).
#pragma once

struct ReaderSession;

#include <string>
#include <vector>

#include "platform/cp437.h"

// Runs editorCommand on the file with screen, text colour and directory saved and restored,
// the keys typed ahead dropped before and after; false after the "Error" window when the
// command processor could not be started or it found no editor to run (exit code 127 or 126).
[[nodiscard]] bool RunEditor(ReaderSession& s, const char* file);

// What reading an editor's file found.
enum class EditorFile { kRead, kMissing, kReadError };

// The text of an editor's file: every line end (CR LF, LF or a lone CR) made "\n".
std::string EditorLines(const std::string& bytes);

// What one run of the editor on a message text gave, made once as it ends: what the user must
// hear of, and the file as the editor left it (in code page 437 again), so that what follows
// checks, signs and writes it without reading it back.
struct EditorText {
  std::string charset;   // the locale's character set the file was handed over in
  Replacements replaced; // letters that code page 437 lacks, written as look-alikes
  bool notValid = false; // not valid in that set: taken byte for byte as code page 437
  int status = 0;        // how the editor ended: its exit status, or 128 + a signal
  EditorFile file = EditorFile::kMissing;  // the file after the editor
  std::string bytes;                       // its code page 437 bytes (kRead)
  bool changed = false;                    // the editor changed the file (or made or removed it)

  // The file is gone or holds nothing but blanks and line ends; a file that could not be
  // read may hold text, and never counts as empty.
  bool NothingWritten() const;
  // Some line ends with a lone CR (an editor set to old Mac line ends).
  bool HasLoneCr() const;
};
// RunEditor on a message text file: the code page 437 file is handed to the editor in the
// locale's character set with LF line ends, and is code page 437 with CR LF again when this
// returns, replaced whole. A
// note beside it (packet/drafts CharsetNotePath) lets RecoverEditorTexts finish that after a
// stop.
[[nodiscard]] bool RunEditorOnText(ReaderSession& s, const char* file, EditorText* result);
// After a stop while the editor had a message text of the packet in the locale's character
// set (a kill, a crash): each such text back in code page 437, as if the editor had ended.
// What each text that was converted back, or left alone, came to.
struct RecoveredText {
  std::string path;        // MSGS/<packet>.nnn
  EditorText text;         // as after an editor run (letters written as look-alikes, ...)
  bool unknownSet = false; // the note names a set that is not known here: the text is as it was
};
std::vector<RecoveredText> RecoverEditorTexts(const char* packet);
// Says what RecoverEditorTexts did to a text: the look-alike notice of an editor run, or that
// the note's set is not known and the text is offered as it is; nothing when all went through.
void TellRecoveredText(ReaderSession& s, const RecoveredText& recovered);
// A window that says which letters had no form in the packet, or that the file was taken
// byte for byte; nothing when all went through. It grows up to the screen's height before a
// list says "and more".
void TellEditorText(ReaderSession& s, const EditorText& text);
// The rows of that window's two lists ("U+0142 U+017A," and "written as l z."), each at most
// width cells, together at most room rows: as many characters as fit in both, "and more"
// after the last when some are left out.
struct ReplacedRows {
  std::vector<std::string> codes, looks;
};
ReplacedRows LayOutReplaced(const Replacements& r, size_t width, size_t room);
// Alt-D: an interactive command processor; afterwards the directory and the reader's screen
// are restored.
void OsShell(ReaderSession& s);
