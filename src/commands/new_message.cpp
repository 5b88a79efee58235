#include "commands/new_message.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "commands/address_book.h"
#include "commands/area_picker.h"
#include "commands/editor_status.h"
#include "commands/programs.h"
#include "commands/taglines.h"
#include "config/colors.h"
#include "config/config.h"
#include "config/options.h"
#include "packet/drafts.h"
#include "packet/editor_leftovers.h"
#include "packet/message_text.h"
#include "packet/operations.h"
#include "packet/store.h"
#include "platform/files.h"
#include "tui/console.h"
#include "tui/fatal.h"
#include "tui/keyboard.h"
#include "tui/leave.h"
#include "tui/line_editor.h"
#include "tui/screen.h"
#include "tui/text.h"
#include "tui/window.h"
#include "tui/yes_no.h"
#include "viewer/app_state.h"
#include "viewer/message_screen.h"
#include "viewer/session.h"

namespace {

constexpr int kAreaField = 40, kReceiverField = 35, kSubjectField = 60;

void PrintHighlighted(ReaderSession& s, const std::string& text) {
  SetTextAttr(s.Color(kWindowHightexts));
  CputsData(text.c_str());
  SetTextAttr(s.Color(kWindowTexts));
}

// What a field of max characters takes of a text: up to a NUL, at most max characters.
std::string FieldValue(std::string_view text, int max) {
  return std::string(text.substr(0, std::min(text.find('\0'), static_cast<size_t>(max))));
}

// Text files are written with CR LF; what is read ignores CR.
std::string WithCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 32 + 2);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// FinishMessageText without the stop; after kWriteError the file is as the editor left it.
enum class Finish { kDone, kReadError, kWriteError };
Finish TryFinishMessageText(ReaderSession& s, const char* path, bool signed_already_counts);
Finish FinishText(ReaderSession& s, const char* path, std::string text, bool signed_already_counts);

void StopUnlessFinished(const char* path, Finish finished) {
  if (finished == Finish::kReadError) Fatal(path, " read error", 1);
  if (finished == Finish::kWriteError) Fatal(path, " create error", 1);
}

}  // namespace

int NewTextNumber(ReaderSession& s) {
  int n = NextTextNumber(s.app.packetName.c_str()) + 1;
  // A text file that no operation names is what a stop between writing a message and
  // recording it left: the only copy of that message, so its number is passed over.
  // A draft's number is taken as well, even when its text file is gone.
  // So is a number whose text an editor left its swap or backup for: it would offer them
  // for the new text.
  const char* packet = s.app.packetName.c_str();
  while (n <= kMaxTextNumber && (PathExists(MessageTextPath(packet, n).c_str()) ||
                                 PathExists(DraftPath(packet, n).c_str()) ||
                                 !ExistingEditorLeftovers(MessageTextPath(packet, n)).empty()))
    ++n;
  if (n <= kMaxTextNumber) return n;
  // A fourth digit fits neither the file extension nor the kind field's "MSGnnn".
  ShowInfo(s, "Message limit of 999 reached.");
  return 0;
}

void OpenMessageWindow(ReaderSession& s, const char* title) {
  OpenWindow(3, 10, 78, 17, 0, s.Color(kWindowFrames), s.Color(kWindowTexts), title);
}

bool AskAreaName(ReaderSession& s, int picked, const char* question,
                 const std::string& current_area, std::string* area) {
  area->clear();
  if (picked > 0) {
    *area = FieldValue(AreaInfoName(s.store, picked), kAreaField);
  } else if (picked == -2) {
    Cputs(question);
    const KeyCode key = ReadAnswerKey("\x1b\rYN");
    if (key == kKeyEsc) {
      CloseWindow();
      return false;
    }
    if (key != 'N') *area = FieldValue(current_area, kAreaField);
  }
  if (area->empty()) {
    Cputs("\r\n Area name: ");
    const std::optional<std::string> typed =
        EditLine("", kAreaField, WhereX(), WhereY(), s.Color(kWindowHightexts));
    *area = FieldValue(typed.value_or(""), kAreaField);
    if (area->empty()) {
      CloseWindow();
      return false;
    }
  }
  ClrScr();
  Cputs("\r\n Area name: ");
  PrintHighlighted(s, *area);
  Cputs("\r\n");
  return true;
}

int PrintAreaNotes(ReaderSession& s, const char* area) {
  const int info = FindAreaInfo(s.store, area);
  if (info < 1) {
    Cputs(" (area not found)\r\n");
    return -1;
  }
  if (!AreaIsMember(s.store, info)) Cputs(" Warning: You are not a member of the area!\r\n");
  if (!AreaCanWrite(s.store, info)) Cputs(" Warning: You don't have write access in the area!\r\n");
  return info;
}

bool IsNetmailArea(ReaderSession& s, const char* area, int info) {
  if (info > 0 && AreaIsNetmail(s.store, info)) return true;
  static const char kNetmail[] = "NETMAIL";
  for (int i = 0; kNetmail[i]; ++i)
    if (ToUpper437(static_cast<unsigned char>(area[i])) != kNetmail[i]) return false;
  return true;
}

bool AskReceiver(ReaderSession& s, std::string_view preset, bool preset_again,
                 std::string* receiver, std::string* address) {
  for (bool first = true;; first = false) {
    ClrEol();
    Cputs(" Receiver: ");
    // The field offers what will be sent: control bytes of a hostile message go no further.
    const std::string field =
        first || preset_again ? FieldValue(WithoutControls(preset), kReceiverField) : "";
    const std::optional<std::string> typed =
        EditName(field, kReceiverField, WhereX(), WhereY(), s.Color(kWindowHightexts),
                 s.config.nameCaseConvert != 0);
    if (!typed) {
      CloseWindow();
      return false;
    }
    *receiver = FieldValue(*typed, kReceiverField);
    if (receiver->empty()) {
      std::string name, book_address;
      if (PickAddress(s, &name, &book_address)) {
        *receiver = FieldValue(WithoutControls(name), kReceiverField);
        *address = book_address;
        PrintHighlighted(s, *receiver);
      }
    }
    Cputs("\r");
    if (!receiver->empty()) break;
  }
  Cputs("\r\n");
  return true;
}

bool AskSubject(ReaderSession& s, std::string_view start, std::string* subject) {
  Cputs(" Subject: ");
  // The proposed text is cut to the field, so that it stays inside the window and the
  // record holds at most the field's 60 characters.
  const std::optional<std::string> typed =
      EditLine(FieldValue(WithoutControls(start), kSubjectField), kSubjectField, WhereX(),
               WhereY(), s.Color(kWindowHightexts));
  CloseWindow();
  *subject = FieldValue(typed.value_or(""), kSubjectField);
  return !subject->empty();
}

void TellAddressDoesNotFit(ReaderSession& s) {
  ShowInfo(s, "The address does not fit the subject: please type it.");
}

std::string SignatureLine(ReaderSession& s) {
  std::string line = !s.store.signature.empty() ? s.store.signature : s.config.defaultSignature;
  const size_t tilde = line.find('~');
  if (tilde != std::string::npos) line.replace(tilde, 1, std::string("Nobrak/2 ") + kVersionText);
  return line;
}

EditorFile ReadEditorFile(const char* path, std::string* text) {
  text->clear();
  std::string bytes;
  if (!ReadRegularFile(path, &bytes))
    return errno == ENOENT ? EditorFile::kMissing : EditorFile::kReadError;
  *text = EditorLines(bytes);
  return EditorFile::kRead;
}

namespace {

// The file as an editor result of its own: for a text that no editor has just left.
EditorText ReadAsEdited(const char* path) {
  EditorText t;
  if (ReadWholeFile(path, &t.bytes))
    t.file = EditorFile::kRead;
  else
    t.file = errno == ENOENT ? EditorFile::kMissing : EditorFile::kReadError;
  return t;
}

}  // namespace

bool NothingWritten(const char* path) { return ReadAsEdited(path).NothingWritten(); }

void FinishMessageText(ReaderSession& s, const char* path) {
  StopUnlessFinished(path, TryFinishMessageText(s, path, false));
}

namespace {

Finish TryFinishMessageText(ReaderSession& s, const char* path, bool signed_already_counts) {
  std::string text;
  if (ReadEditorFile(path, &text) != EditorFile::kRead) return Finish::kReadError;
  return FinishText(s, path, std::move(text), signed_already_counts);
}

// Signs the text (EditorLines) and writes it once.
Finish FinishText(ReaderSession& s, const char* path, std::string text,
                  bool signed_already_counts) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  const std::string signature = SignatureLine(s);
  // A text that a stop left after it was finished ends with its signature already.
  const bool has_signature =
      signed_already_counts && !signature.empty() && text.size() >= signature.size() + 2 &&
      text.compare(text.size() - signature.size() - 2, std::string::npos, "\n\n" + signature) == 0;
  if (!text.empty()) text += '\n';
  if (!signature.empty() && !has_signature) text += "\n" + signature + "\n";
  // Replaced whole: a full disk leaves the text as the editor saved it, never half of it.
  const std::string out = WithCrLf(text);
  if (!WriteFileAtomic(path, out.data(), out.size())) return Finish::kWriteError;
  return Finish::kDone;
}

void TellNothingWritten(ReaderSession& s) {
  ShowInfo(s, "Nothing written: the message is not recorded.");
}

}  // namespace

void TellFileError(ReaderSession& s, const char* path, int err, const char* doing) {
  OpenWindow(21, 11, 60, 17, 0, s.Color(kWindowFrames), s.Color(kWindowHightexts), "Error");
  Cprintf("\r\n Error %d (%s)\r\n", err, std::strerror(err));
  Cprintf(" %s\r\n %s!\r\n", doing, path);
  PutText(23, 17, " Press any key to continue ", s.Color(kWindowFrames), 1);
  WaitKey();
  CloseWindow();
}

Edit EditAndConfirm(ReaderSession& s, const char* path, EditorText* edited_text) {
  // No guard for a stop in here: the draft beside the file keeps the message for the next
  // start, where it is offered, never recorded unasked.
  bool edited = false, tagline_offered = false;
  const std::string backup = EditorBackupPath(s.app.packetName.c_str());
  for (;;) {
    // The editor works in the locale's character set; the file is code page 437 again here.
    EditorText text;
    const bool started = RunEditorOnText(s, path, &text);
    // The terminal went away while the editor had it (which the editor did not survive):
    // the draft keeps the message, whatever its file holds now, for the next start.
    if (LeavePending() && !Leaving()) LeaveNow();
    if (started) {
      edited = true;
      RemovePath(backup.c_str());
    } else if (!edited) {
      ShowMessage(s, s.pos.top);
      return Edit::kNotStarted;
    }
    // An editor that cannot be started again after E keeps what its first run saved: the
    // question comes back instead of the text being thrown away.
    ShowMessage(s, s.pos.top);
    if (edited_text) *edited_text = text;
    // An editor that removed or emptied its file was left without a message.
    if (text.NothingWritten()) {
      RemoveMessageText(path);
      TellNothingWritten(s);
      ShowMessage(s, s.pos.top);
      return Edit::kGivenUp;
    }
    TellEditorText(s, text);  // letters the packet cannot hold; E at the question goes back
    // An editor that failed or was killed is no yes: that question says so, and No is its
    // default; Esc there keeps the draft.
    const std::string failed = started ? EditorStatusQuestion(text.status) : std::string();
    // Once per message, after an editor that ended well, the tagline goes under the text.
    if (failed.empty() && s.options.taglines && !tagline_offered) {
      tagline_offered = true;
      OfferTagline(s, path, &text);
      if (edited_text) *edited_text = text;
    }
    if (failed.empty())
      OpenWindow(25, 11, 56, 15, 0, s.Color(kWindowFrames), s.Color(kWindowTexts), nullptr);
    else
      OpenWindow(3, 11, 78, 15, 0, s.Color(kWindowFrames), s.Color(kWindowTexts), nullptr);
    Cputs("\r\n");
    Cputs(failed.empty() ? " Save the message (Y/n/edit)? " : failed.c_str());
    DiscardTypeAhead();
    const KeyCode key = ReadAnswerKey("\x1b\rYNE");
    CloseWindow();
    if (key == 'E') continue;
    if (key == 'Y' || (key == kKeyEnter && failed.empty())) return Edit::kSaved;
    if (key == kKeyEsc && !failed.empty()) {
      ShowInfo(s, "Kept as a draft for the next start.");
      return Edit::kLeft;
    }
    RemoveMessageText(path);
    return Edit::kGivenUp;
  }
}

bool RecordMessage(ReaderSession& s, const char* path, const Operation& op, bool recovered,
                   const EditorText* edited) {
  const char* packet = s.app.packetName.c_str();
  const int n = PostTextNumber(op.kind);
  // Read once: what is checked here is what is signed and written.
  const EditorText text = edited ? *edited : ReadAsEdited(path);
  if (text.NothingWritten()) {
    RemoveMessageText(path);
    RemoveDraft(packet, n);
    TellNothingWritten(s);
    return false;
  }
  // The text is complete on disk before the operation that names it is appended, and the
  // draft goes only once the operation is there.
  const Finish finished = text.file == EditorFile::kRead
                              ? FinishText(s, path, EditorLines(text.bytes), recovered)
                              : Finish::kReadError;
  // A text that could be read but not written back (a full disk) is still whole as the
  // editor saved it: the message is recorded with it before the program stops.
  if (finished != Finish::kReadError) {
    AppendOperation(packet, op);
    RemoveDraft(packet, n);
  }
  StopUnlessFinished(path, finished);
  return true;
}

Edit EditAndRecord(ReaderSession& s, const char* path, const Operation& op, bool fresh) {
  const char* packet = s.app.packetName.c_str();
  const int n = PostTextNumber(op.kind);
  // From here on a hangup, a kill or a full disk leaves text and operation together.
  if (!WriteDraft(packet, op)) {
    const int err = errno;
    if (fresh) RemovePath(path);
    TellFileError(s, DraftPath(packet, n).c_str(), err, "while writing the draft");
    ShowMessage(s, s.pos.top);
    return Edit::kNotStarted;
  }
  EditorText edited;
  const Edit edit = EditAndConfirm(s, path, &edited);
  if (edit == Edit::kSaved) {
    RecordMessage(s, path, op, !fresh, &edited);
  } else if (edit == Edit::kGivenUp || (fresh && edit == Edit::kNotStarted)) {
    // A new message's file holds nothing written yet when the editor could not start; a
    // draft's text stays for the user to choose again.
    if (edit == Edit::kNotStarted) RemoveMessageText(path);
    RemoveDraft(packet, n);
  }
  return edit;
}

bool AskNewMessage(ReaderSession& s, Operation* op) {
  return AskMessage(s, op, "Enter message", nullptr, nullptr);
}

bool AskMessage(ReaderSession& s, Operation* op, const char* title, const char* receiver_preset,
                const char* subject_preset) {
  *op = Operation();
  // A copy: showing the message again, as a resize under the questions does, loads its header
  // anew.
  const std::string current = s.store.header.area;

  const int picked = PickArea(s, "Area for message", current.c_str());
  if (picked == -1) return false;
  OpenMessageWindow(s, title);
  if (!AskAreaName(s, picked, "\r\n To current area (Y/n)? ", current, &op->area)) return false;
  const int info = PrintAreaNotes(s, op->area.c_str());

  const bool netmail = IsNetmailArea(s, op->area.c_str(), info);
  const bool mail = info > 0 && AreaIsMail(s.store, info);
  std::string address;
  const char* preset = receiver_preset ? receiver_preset : !netmail && !mail ? "All" : "";
  if (!AskReceiver(s, preset, receiver_preset != nullptr, &op->receiver, &address)) return false;
  if (netmail) {
    Cputs(" Netmail-area, address needed.\r\n");
    if (address.empty()) address = OriginAddress(s.store);
    if (!address.empty() && !FitAddress(&address, kNetmailAddressRoom)) TellAddressDoesNotFit(s);
  } else {
    address.clear();
  }

  std::string start = address;
  if (subject_preset) start = address.empty() ? subject_preset : address + " " + subject_preset;
  return AskSubject(s, start, &op->subject);
}

void WriteNewMessage(ReaderSession& s) {
  if (NewTextNumber(s) == 0) return;
  Operation op;
  if (!AskNewMessage(s, &op)) return;

  const int n = NewTextNumber(s);
  if (n == 0) return;
  SetPostKind(&op, n);
  const std::string path = MessageTextPath(s.app.packetName.c_str(), n);
  FILE* f = OpenLocked(path.c_str(), "wb");
  if (!f || std::fclose(f) != 0) Fatal(path.c_str(), " create error", 1, errno);
  // The editor gets the memory of the message on screen.
  FreeMessageText(s.store);
  EditAndRecord(s, path.c_str(), op, true);
}
