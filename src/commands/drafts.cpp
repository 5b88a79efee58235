#include "commands/drafts.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "commands/area_picker.h"
#include "commands/new_message.h"
#include "commands/programs.h"
#include "config/colors.h"
#include "packet/drafts.h"
#include "packet/editor_leftovers.h"
#include "packet/operations.h"
#include "packet/store.h"
#include "platform/files.h"
#include "tui/console.h"
#include "tui/keyboard.h"
#include "tui/text.h"
#include "tui/window.h"
#include "tui/yes_no.h"
#include "viewer/app_state.h"
#include "viewer/message_screen.h"
#include "viewer/session.h"

namespace {

constexpr int kLeft = 3, kTop = 5, kRight = 78, kBottom = 20;
constexpr int kShownLines = 5;
constexpr size_t kLineRoom = kRight - kLeft - 5;

bool HasControls(std::string_view text) { return WithoutControls(text) != text; }

void PrintField(ReaderSession& s, const char* label, const char* value) {
  Cputs(label);
  SetTextAttr(s.Color(kWindowHightexts));
  CputsData(value);
  SetTextAttr(s.Color(kWindowTexts));
  Cputs("\r\n");
}

// The text file's name on the first row after its words: a long packet name keeps its end,
// the text number, after three dots.
std::string ShownPath(const std::string& path, const char* words) {
  const size_t room = kRight - kLeft - 2 - std::strlen(words) - 2;  // "):" and a cell to spare
  if (path.size() <= room) return path;
  return "..." + path.substr(path.size() - (room - 3));
}

// A value that does not fit its row goes on in the next row under itself (a reply's subject
// may be 70 characters long); the rows it took.
int PrintLongField(ReaderSession& s, const char* label, const char* value) {
  const size_t indent = std::strlen(label);
  const size_t room = kRight - kLeft - 2 - indent;  // a cell to spare: no wrap of the row
  const std::string v = value;
  if (v.size() <= room) {
    PrintField(s, label, value);
    return 1;
  }
  PrintField(s, label, v.substr(0, room).c_str());
  PrintField(s, std::string(indent, ' ').c_str(), v.substr(room, room).c_str());
  return 2;
}

// The first lines of the text as they would be sent, each cut to the window.
void PrintFirstLines(const std::string& path, int shown_lines = kShownLines) {
  std::string text;
  ReadEditorFile(path.c_str(), &text);
  if (text.find_first_not_of(" \t\n") == std::string::npos) {
    Cputs("  (no text)\r\n");
    return;
  }
  size_t pos = 0;
  for (int shown = 0; shown < shown_lines && pos < text.size(); ++shown) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, std::min(end - pos, kLineRoom));
    // Control bytes would move the cursor: they show as blanks.
    for (char& c : line)
      if (static_cast<unsigned char>(c) < 32) c = ' ';
    Cputs("  ");
    Cputs(line.c_str());
    Cputs("\r\n");
    pos = end + 1;
  }
}

// The window with its question; the answer, R, E, D or Esc (left for the next start).
KeyCode Ask(ReaderSession& s, const char* title, const char* question, void (*body)(const void*),
            const void* what) {
  OpenWindow(kLeft, kTop, kRight, kBottom, 0, s.Color(kWindowFrames), s.Color(kWindowTexts), title);
  Cputs("\r\n");
  body(what);
  Cputs(question);
  // Keys typed before the window showed must not choose for the user.
  DiscardTypeAhead();
  const KeyCode key = ReadAnswerKey("RED\x1b");
  CloseWindow();
  return key;
}

// What the user wrote goes only after a second yes, as an operation does in the list.
bool ReallyDelete(ReaderSession& s) {
  OpenWindow(24, 12, 57, 16, 0, s.Color(kWindowFrames), s.Color(kWindowTexts), nullptr);
  Cputs("\r\n Delete this text (y/N)? ");
  DiscardTypeAhead();
  const bool yes = AskYesNo();
  CloseWindow();
  return yes;
}

struct Shown {
  ReaderSession* session;
  int number;
  std::string path;
  const Operation* op;
};

// The files an editor left beside the text (its swap or recovery file, a backup), named on
// one row; empty when there are none.
std::string LeftoversLine(const std::string& path) {
  std::string names;
  for (const std::string& p : ExistingEditorLeftovers(path)) {
    if (!names.empty()) names += ", ";
    names += p.substr(p.rfind('/') + 1);
  }
  if (names.empty()) return names;
  std::string line = " The editor left beside it: " + names;
  if (line.size() > kLineRoom + 2) line = line.substr(0, kLineRoom - 1) + "...";
  return line;
}

void DraftBody(const void* what) {
  const Shown& shown = *static_cast<const Shown*>(what);
  ReaderSession& s = *shown.session;
  static const char kWords[] = " A message that was not recorded (";
  Cprintf("%s%s):\r\n", kWords, ShownPath(shown.path, kWords).c_str());
  if (HasControls(shown.op->area)) {
    // Shown with its control bytes as glyphs, and said why it is asked again.
    Cputs(" Area: ");
    SetTextAttr(s.Color(kWindowHightexts));
    CputsData(shown.op->area.c_str());
    SetTextAttr(s.Color(kWindowTexts));
    Cputs("  (not valid: chosen again)\r\n");
  } else {
    PrintField(s, " Area: ", shown.op->area.c_str());
  }
  PrintField(s, " To: ", shown.op->receiver.c_str());
  // A subject on two rows takes the room of the last line shown.
  const int rows = PrintLongField(s, " Subject: ", shown.op->subject.c_str());
  Cputs("\r\n");
  PrintFirstLines(shown.path, kShownLines + 1 - rows);
  // An editor stopped with the program (a hangup) may have kept what it had not saved.
  const std::string left = LeftoversLine(shown.path);
  Cputs("\r\n");
  if (left.empty())
    Cputs(" Text the editor had not saved may be in its own recovery file.");
  else
    CputsData(left.c_str());
  Cputs("\r\n");
}

void OrphanBody(const void* what) {
  const Shown& shown = *static_cast<const Shown*>(what);
  static const char kWords[] = " A text that no message names (";
  Cprintf("%s%s):\r\n\r\n", kWords, ShownPath(shown.path, kWords).c_str());
  PrintFirstLines(shown.path);
  Cputs("\r\n");
}

// An area holding control bytes cannot go into the reply packet: it is chosen again, as for a
// new message. False when the user gives it up (the draft then stays as it is).
bool ChooseAreaAgain(ReaderSession& s, Operation* op) {
  int picked = PickArea(s, "Area for message", "");
  if (picked == -1) return false;
  // There is no current area to offer: the name is typed.
  if (picked == -2) picked = 0;
  OpenMessageWindow(s, "Enter message");
  std::string area;
  if (!AskAreaName(s, picked, "", "", &area)) return false;
  CloseWindow();
  op->area = std::move(area);
  return true;
}

void OfferDraft(ReaderSession& s, int n) {
  const char* packet = s.app.packetName.c_str();
  Operation op;
  if (!ReadDraft(packet, n, &op)) return;
  const Shown shown{&s, n, MessageTextPath(packet, n), &op};
  for (;;) {
    const KeyCode key =
        Ask(s, "Draft", " Record it, edit it again or delete it (r/e/d)? ", DraftBody, &shown);
    if (key == kKeyEsc) return;  // kept as it is, offered again at the next start
    if (key == 'D' && !ReallyDelete(s)) continue;
    // Nothing is recorded without a text; the draft stays for its text to come back.
    if (key == 'R' && !PathExists(shown.path.c_str())) {
      ShowInfo(s, "The draft has no text: nothing recorded.");
      return;
    }
    if ((key == 'R' || key == 'E') && HasControls(op.area)) {
      if (!ChooseAreaAgain(s, &op)) {
        ShowMessage(s, s.pos.top);
        continue;
      }
      ShowMessage(s, s.pos.top);
      // The draft keeps the area chosen, should a stop come before the message is recorded.
      WriteDraft(packet, op);
    }
    if (key == 'R') {
      if (RecordMessage(s, shown.path.c_str(), op, true)) ShowInfo(s, "Message recorded.");
    } else if (key == 'E') {
      FreeMessageText(s.store);
      // An editor that cannot start leaves the draft as it was: it is asked about again.
      if (EditAndRecord(s, shown.path.c_str(), op, false) == Edit::kNotStarted) continue;
    } else {
      RemoveMessageText(shown.path);
      RemoveDraft(packet, n);
    }
    return;
  }
}

void OfferOrphan(ReaderSession& s, int n) {
  const char* packet = s.app.packetName.c_str();
  const Shown shown{&s, n, MessageTextPath(packet, n), nullptr};
  // An empty file (a stop between making a message's file and its draft) holds nothing the
  // user wrote.
  if (NothingWritten(shown.path.c_str())) {
    RemoveMessageText(shown.path);
    return;
  }
  for (;;) {
    const KeyCode key =
        Ask(s, "Text file", " Record it as a new message, edit it or delete it (r/e/d)? ",
            OrphanBody, &shown);
    if (key == kKeyEsc) return;  // kept as it is, offered again at the next start
    if (key == 'D') {
      if (!ReallyDelete(s)) continue;
      RemoveMessageText(shown.path);
      return;
    }
    if (key == 'R') {
      Operation op;
      if (AskNewMessage(s, &op)) {
        SetPostKind(&op, n);
        if (RecordMessage(s, shown.path.c_str(), op, true)) ShowInfo(s, "Message recorded.");
        return;
      }
      ShowMessage(s, s.pos.top);
      continue;
    }
    FreeMessageText(s.store);
    // The editor works in the locale's character set, as for any message text.
    EditorText text;
    if (RunEditorOnText(s, shown.path.c_str(), &text)) RemovePath(EditorBackupPath(packet).c_str());
    ShowMessage(s, s.pos.top);
    if (NothingWritten(shown.path.c_str())) {
      RemoveMessageText(shown.path);
      ShowInfo(s, "Nothing written: the message is not recorded.");
      return;
    }
    TellEditorText(s, text);
  }
}

}  // namespace

void OfferUnfinishedWriting(ReaderSession& s) {
  // A text that a stop left in the editor's character set is code page 437 before it is shown.
  // Each outcome is said as after an editor run.
  const char* packet = s.app.packetName.c_str();
  for (const RecoveredText& recovered : RecoverEditorTexts(packet)) {
    TellRecoveredText(s, recovered);
    ShowMessage(s, s.pos.top);
  }
  // A message recorded with such an area (another program's record, an older run) is offered
  // as a draft, so that its area is chosen again.
  ReturnBadAreasToDrafts(packet);
  const UnfinishedWriting found = FindUnfinishedWriting(packet);
  // Never read and never sent, but never passed over in silence either.
  for (const std::string& path : found.irregular) {
    ShowInfo(s, (path + " is not a regular file: left alone.").c_str());
    ShowMessage(s, s.pos.top);
  }
  for (int n : found.drafts) {
    OfferDraft(s, n);
    ShowMessage(s, s.pos.top);
  }
  for (int n : found.orphans) {
    OfferOrphan(s, n);
    ShowMessage(s, s.pos.top);
  }
}
