#include "commands/programs.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config/colors.h"
#include "config/config.h"
#include "packet/drafts.h"
#include "packet/operations.h"
#include "packet/store.h"
#include "platform/charset.h"
#include "platform/files.h"
#include "platform/line_ends.h"
#include "platform/process.h"
#include "tui/clock.h"
#include "tui/console.h"
#include "tui/keyboard.h"
#include "tui/screen.h"
#include "tui/terminal_restore.h"
#include "tui/text.h"
#include "tui/window.h"
#include "viewer/message_screen.h"
#include "viewer/session.h"

namespace {

// Runs the editor with the screen saved and restored; the command processor's result.
int RunEditorProgram(ReaderSession& s, const char* file, int* err) {
  const int cols = ScreenCols(), rows = ScreenRows();
  std::vector<uint8_t> saved(static_cast<size_t>(cols) * rows * 2);
  SaveRect(1, 1, cols, rows, saved.data());
  const uint8_t attr = GetTextAttr();
  SetCursorShape(1);
  const std::string dir = CurrentDirectory();

  // What was typed before the editor belongs to no one: it must neither reach the editor as
  // text nor, once the editor ends, answer the question that follows.
  DiscardTypeAhead();
  int rc = RunProgram(EditorCommand(s.config), ShellQuote(file ? file : "").c_str());
  *err = errno;
  DiscardTypeAhead();

  // The editor may have gone elsewhere; the message files are found from here.
  ChangeDirectory(dir.c_str());
  SetCursorShape(0);
  SetTextAttr(attr);
  RestoreRect(1, 1, cols, rows, saved.data());
  return rc;
}

// True when the editor ran; otherwise false after the "Error" window. The command processor's
// own answers for an editor that is missing (127) or cannot be run (126) count as not run: the
// editor never had the file, so that is no text written either.
bool EditorRan(ReaderSession& s, int rc, int err) {
  const char* why = rc == 127 ? "command not found" : rc == 126 ? "cannot be run" : nullptr;
  if (rc != -1 && why == nullptr) return true;
  // The command stands whole on its row, with a cell to spare: a long one widens the window
  // on both sides, and one too long for the screen is cut.
  std::string command = EditorCommand(s.config);
  const int cols = ScreenCols();
  const size_t room = static_cast<size_t>(cols > 8 ? cols - 5 : 3);
  if (command.size() > room) command = command.substr(0, room - 3) + "...";
  int left = 21, right = 60;
  const int extra = static_cast<int>(command.size()) + 5 - (right - left + 1);
  if (extra > 0) {
    left = std::max(1, left - (extra + 1) / 2);
    right = std::min(cols, left + static_cast<int>(command.size()) + 4);
  }
  OpenWindow(left, 11, right, 17, 0, s.Color(kWindowFrames), s.Color(kWindowHightexts), "Error");
  if (why)
    Cprintf("\r\n Exit code %d (%s)\r\n", rc, why);
  else
    Cprintf("\r\n Error %d (%s)\r\n", err, std::strerror(err));
  Cputs(" while trying to run program\r\n");
  Cprintf(" %s!\r\n", command.c_str());
  PutText(left + 2, 17, " Press any key to continue ", s.Color(kWindowFrames), 1);
  WaitKey();
  CloseWindow();
  return false;
}

// Length and FNV-1a hash of a text: what a charset note compares the file with.
std::string TextMark(const std::string& text) {
  uint64_t h = 14695981039346656037ull;
  for (char c : text) h = (h ^ static_cast<uint8_t>(c)) * 1099511628211ull;
  return StringPrintf("%zu %016llx\n", text.size(), static_cast<unsigned long long>(h));
}

// The note beside a message text while the editor has it in charset: the set, and the mark
// of the code page 437 text that the file holds when it is not in that set.
bool WriteCharsetNote(const std::string& note, const std::string& charset,
                      const std::string& cp437) {
  const std::string body = charset + "\n" + TextMark(cp437);
  return WriteFileAtomic(note.c_str(), body.data(), body.size());
}

// Words laid into rows of at most width cells, one blank between them.
std::vector<std::string> WrapWords(const std::vector<std::string>& words, size_t width) {
  std::vector<std::string> rows;
  for (const std::string& w : words) {
    if (!rows.empty() && rows.back().size() + 1 + w.size() <= width)
      rows.back() += " " + w;
    else
      rows.push_back(w.substr(0, width));
  }
  return rows;
}

// The first shown of the replaced characters as words: by code point, or by what each became;
// "and more" ends a list that leaves some out.
std::vector<std::string> ReplacedWords(const Replacements& r, bool as_code_points, size_t shown) {
  std::vector<std::string> words;
  if (!as_code_points) words = {"written", "as"};
  for (size_t i = 0; i < shown && i < r.distinct.size(); ++i) {
    const std::string code = StringPrintf("U+%04X", static_cast<unsigned>(r.distinct[i].first));
    const std::string& look = r.distinct[i].second;
    words.push_back(as_code_points ? code : look.empty() ? "(nothing)" : look);
  }
  if (shown < r.distinct.size() || r.moreDistinct) words.push_back("and more");
  words.back() += as_code_points ? "," : ".";
  return words;
}

}  // namespace

ReplacedRows LayOutReplaced(const Replacements& r, size_t width, size_t room) {
  // As many characters as both lists can show within the rows; at least one, cut if need be.
  for (size_t shown = r.distinct.size();; --shown) {
    ReplacedRows rows{WrapWords(ReplacedWords(r, true, shown), width),
                      WrapWords(ReplacedWords(r, false, shown), width)};
    if (shown <= 1 || rows.codes.size() + rows.looks.size() <= room) return rows;
  }
}

std::string EditorLines(const std::string& bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r')
      text += bytes[i];
    else if (i + 1 >= bytes.size() || bytes[i + 1] != '\n')
      text += '\n';
  }
  return text;
}

bool EditorText::NothingWritten() const {
  if (file == EditorFile::kMissing) return true;
  if (file == EditorFile::kReadError) return false;  // there may be text: never thrown away
  return bytes.find_first_not_of(" \t\r\n") == std::string::npos;
}

bool EditorText::HasLoneCr() const {
  for (size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')) return true;
  return false;
}

bool RunEditor(ReaderSession& s, const char* file) {
  int err = 0;
  const int rc = RunEditorProgram(s, file, &err);
  return EditorRan(s, rc, err);
}

bool RunEditorOnText(ReaderSession& s, const char* file, EditorText* result) {
  *result = EditorText();
  result->charset = LocaleCharset();
  const bool converts = CharsetConverts(result->charset);
  const std::string note = std::string(file) + ".charset";
  // The file as it was and as the editor got it: a file that comes back untouched is put
  // back byte for byte, even where the locale's set lacks some of its glyphs.
  std::string stored, handed;
  const bool readable = ReadRegularFile(file, &stored);
  // A POSIX editor's text file ends its lines with LF (one that keeps CR LF shows ^M).
  if (readable) handed = LfLineEnds(Cp437ToCharset(stored, result->charset, false));
  // While the editor has it, the file is in the locale's set: the note says so for a stop
  // in that time (even a file that reads the same there gets the editor's letters).
  const bool noted = readable && (converts || handed != stored) &&
                     WriteCharsetNote(note, result->charset, stored);
  if (readable && handed != stored && !WriteFileAtomic(file, handed.data(), handed.size()))
    handed = stored;
  int err = 0;
  const int rc = RunEditorProgram(s, file, &err);
  if (rc >= 0) result->status = rc;
  // Back to code page 437 before anything else can happen (a key wait may end the program).
  std::string back;
  bool settled = true;  // the file is code page 437 again (or gone)
  if (!ReadRegularFile(file, &back)) {
    result->file = errno == ENOENT ? EditorFile::kMissing : EditorFile::kReadError;
    result->changed = readable || result->file == EditorFile::kReadError;
  } else {
    std::string text, as_left;  // as_left: in code page 437 with the editor's line ends
    if (readable && back == handed) {
      text = as_left = stored;
    } else {
      CharsetText converted = CharsetToCp437(back, result->charset);
      result->replaced = std::move(converted.replaced);
      result->notValid = converted.notValid;
      // CR LF, LF or mixed ends from the editor read the same: stored with CR LF.
      text = CrLfLineEnds(converted.text);
      as_left = std::move(converted.text);
    }
    if (text != back) {
      // The note names the text to come first, so that a stop before it is in place is
      // still put right, and one after it changes nothing.
      if (noted && !WriteCharsetNote(note, result->charset, text)) RemovePath(note.c_str());
      settled = WriteFileAtomic(file, text.data(), text.size());
    }
    result->file = EditorFile::kRead;
    result->changed = !readable || back != handed;
    // A file that could not take its CR LF form keeps the editor's line ends, and the result
    // says so (HasLoneCr), for the caller to tell.
    result->bytes = settled ? std::move(text) : std::move(as_left);
  }
  if (noted && settled) RemovePath(note.c_str());
  return EditorRan(s, rc, err);
}

std::vector<RecoveredText> RecoverEditorTexts(const char* packet) {
  std::vector<RecoveredText> out;
  for (int n : CharsetNoteNumbers(packet)) {
    const std::string file = MessageTextPath(packet, n), note = CharsetNotePath(packet, n);
    std::string says, text;
    if (!ReadRegularFile(note.c_str(), &says)) continue;
    const size_t eol = says.find('\n');
    if (ReadRegularFile(file.c_str(), &text) && eol != std::string::npos &&
        says.substr(eol + 1) != TextMark(text)) {
      RecoveredText done;
      done.path = file;
      done.text.charset = says.substr(0, eol);
      if (!CharsetKnown(done.text.charset)) {
        // A note is written only for a set known here (one that converts, or any whose line
        // ends were changed): this one cannot be trusted to say what the file holds. The text stays as it is, for the user to look at.
        done.unknownSet = true;
      } else {
        // Still in the editor's set: as when the editor ends, back to code page 437.
        CharsetText cp437 = CharsetToCp437(text, done.text.charset);
        cp437.text = CrLfLineEnds(cp437.text);
        if (!WriteFileAtomic(file.c_str(), cp437.text.data(), cp437.text.size())) continue;
        done.text.replaced = std::move(cp437.replaced);
        done.text.notValid = cp437.notValid;
      }
      out.push_back(std::move(done));
    }
    RemovePath(note.c_str());
  }
  return out;
}

void TellRecoveredText(ReaderSession& s, const RecoveredText& recovered) {
  if (!recovered.unknownSet) {
    TellEditorText(s, recovered.text);
    return;
  }
  OpenWindow(9, 9, 72, 16, 0, s.Color(kWindowFrames), s.Color(kWindowTexts), nullptr);
  Cputs("\r\n The editor's file\r\n ");
  CputsData(recovered.path.substr(0, 58).c_str());
  Cputs("\r\n was left in the character set \"");
  CputsData(recovered.text.charset.substr(0, 20).c_str());
  Cputs("\",\r\n which is not known here: it is offered as it is.\r\n");
  PutText(27, 16, " Press any key to continue ", s.Color(kWindowFrames), 1);
  WaitKey();
  CloseWindow();
}

void TellEditorText(ReaderSession& s, const EditorText& text) {
  if (text.replaced.count == 0 && !text.notValid) return;
  // Columns 9 to 72; the rows grow from 9 to 16 down, then up, as far as the lists need.
  constexpr int kLeft = 9, kRight = 72, kTop = 9, kMinInner = 6;
  constexpr size_t kWidth = kRight - kLeft - 3;  // a blank before the list, a cell to spare
  const int screen_rows = ScreenRows();
  ReplacedRows lists;
  if (!text.notValid)
    lists = LayOutReplaced(text.replaced, kWidth, static_cast<size_t>(screen_rows - 4));
  const int inner =
      std::max(kMinInner, 2 + static_cast<int>(lists.codes.size() + lists.looks.size()));
  const int top = std::max(1, std::min(kTop, screen_rows - inner - 1));
  const int bottom = top + inner + 1;
  OpenWindow(kLeft, top, kRight, bottom, 0, s.Color(kWindowFrames), s.Color(kWindowTexts), nullptr);
  if (text.notValid) {
    Cprintf("\r\n The editor's file is not valid %.20s text: it is taken\r\n",
            text.charset.c_str());
    Cputs(" byte for byte as code page 437.\r\n");
  } else {
    Cprintf("\r\n %zu character%s no form in the packet:", text.replaced.count,
            text.replaced.count == 1 ? " has" : "s have");
    for (const std::vector<std::string>* list : {&lists.codes, &lists.looks})
      for (const std::string& row : *list) Cprintf("\r\n %s", row.c_str());
  }
  PutText(27, bottom, " Press any key to continue ", s.Color(kWindowFrames), 1);
  WaitKey();
  CloseWindow();
}

void OsShell(ReaderSession& s) {
  // A POSIX shell knows only the lower-case exit.
  static const char kHint[] = "Enter exit to return to Nobrak.\r\n\n";
  FreeMessageText(s.store);
  SetWindow(1, 1, ScreenCols(), ScreenRows());
  SetTextAttr(0x07);
  ClrScr();
  Cputs(kHint);
  SetCursorShape(1);
  const std::string dir = CurrentDirectory();

  // The shell works on the terminal's own screen: the hint must be written there as well.
  bool full = FullScreenActive();
  if (full) {
    LeaveFullScreen();
    WriteCp437(stdout, kHint);
    std::fflush(stdout);
  }
  DiscardTypeAhead();
  int rc = RunProgram("", "");
  int err = errno;
  DiscardTypeAhead();
  if (full) EnterFullScreen();
  ChangeDirectory(dir.c_str());

  if (rc == -1) {
    Cprintf("\r\nError %d (%s) while trying\r\n", err, std::strerror(err));
    Cprintf("to execute %s!\r\n", CommandProcessor());
    Cputs("Press any key to continue...");
    ClockOff();
    WaitKey();
    Cputs("\r\n");
  }
  ShowMessage(s, s.pos.top);
}
