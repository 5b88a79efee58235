#include "commands/operations_list.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "commands/new_message.h"
#include "commands/programs.h"
#include "config/colors.h"
#include "packet/operations.h"
#include "packet/reply_packet.h"
#include "platform/files.h"
#include "tui/console.h"
#include "tui/keyboard.h"
#include "tui/line_editor.h"
#include "tui/screen.h"
#include "tui/text.h"
#include "tui/window.h"
#include "tui/yes_no.h"
#include "viewer/app_state.h"
#include "viewer/message_screen.h"
#include "viewer/session.h"

namespace {

const char kPressAnyKey[] = " Press any key to continue ";

// A reply packet that an earlier quit and save could not pack holds the operations made
// before it: none are lost, and the next quit and save sends them.
bool ReplyPacketWaits(const char* packet) {
  struct stat st;
  const std::string name = ResolveName(ReplyPacketPath(packet).c_str());
  return ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

void NoOperations(ReaderSession& s) {
  if (ReplyPacketWaits(s.app.packetName.c_str())) {
    constexpr int kLeft = 13, kTop = 10, kRight = 67, kBottom = 17;
    // The name in full, or its end when the row cannot hold it.
    constexpr size_t kRoom = kRight - kLeft - 3;
    std::string name = ReplyPacketPath(s.app.packetName.c_str());
    if (name.size() > kRoom) name = "..." + name.substr(name.size() - (kRoom - 3));
    OpenWindow(kLeft, kTop, kRight, kBottom, 0, s.Color(kWindowFrames), s.Color(kWindowTexts),
               "Operations");
    Cputs("\r\n No new operations. The reply packet\r\n ");
    SetTextAttr(s.Color(kWindowHightexts));
    CputsData(name.c_str());
    SetTextAttr(s.Color(kWindowTexts));
    Cputs("\r\n holds the earlier ones and waits to be packed:\r\n");
    Cputs(" the next quit and save (Alt-Q) sends it along.");
    PutText(kLeft + 2, kBottom, kPressAnyKey, s.Color(kWindowFrames), 1);
  } else {
    OpenWindow(25, 11, 55, 15, 0, s.Color(kWindowFrames), s.Color(kWindowTexts), "Operations");
    Cputs("\r\n No operations made!");
    PutText(27, 15, kPressAnyKey, s.Color(kWindowFrames), 1);
  }
  WaitKey();
  CloseWindow();
}

// A value in Window hightexts, cut where its row ends: the next item keeps its own row, and
// nothing is written outside the window.
void PutValue(ReaderSession& s, const std::string& text) {
  TextInfo info;
  GetTextInfo(&info);
  // The last column stays free, since writing it would move the cursor to the next row.
  const int room = info.winRight - info.winLeft + 1 - info.curX;
  SetTextAttr(s.Color(kWindowHightexts));
  if (room > 0) Cprintf("%.*s", room, text.c_str());
  SetTextAttr(s.Color(kWindowTexts));
}

void PutValueLine(ReaderSession& s, const std::string& text) {
  PutValue(s, text);
  Cputs("\r\n");
}

// "<packet>.<text number> (<size> bytes)" of a Post record.
std::string TextFileNote(ReaderSession& s, const Operation& op) {
  const char* msg = std::strstr(op.kind.c_str(), "MSG");
  std::string note = s.app.packetName + "." + (msg ? msg + 3 : "") + " (";
  // Only a text number of this program's form names a file, so that a damaged kind never
  // reaches outside the message directory.
  const int number = PostTextNumber(op.kind);
  FILE* f = number > 0
                ? OpenRegularLocked(MessageTextPath(s.app.packetName.c_str(), number).c_str(), "rb")
                : nullptr;
  long size = -1;
  if (f) {
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    std::fclose(f);
  }
  return note + (size >= 0 ? std::to_string(size) : std::string("???")) + " bytes)";
}

// Clears the "Operations" window and shows record index of count in it.
void ShowRecord(ReaderSession& s, const Operation& op, int kind, long index, long count) {
  SetTextAttr(s.Color(kWindowTexts));
  ClrScr();
  GotoXY(51, 1);
  Cprintf("%ld/%ld\r\n", index + 1, count);
  switch (kind) {
    case kOpOther:
      if (!op.kind.empty() && op.kind[0] == ';') Cputs(" (deleted operation)\r\n");
      break;
    case kOpJoin:
      Cputs(" Joined area ");
      PutValueLine(s, op.area);
      break;
    case kOpResign:
      Cputs(" Resigned from area ");
      PutValueLine(s, op.area);
      break;
    default: {
      if (kind == kOpNewMessage) {
        Cputs(" New message to area ");
      } else {
        Cputs(" Reply to message #");
        PutValue(s, std::to_string(op.replyNumber));
        Cputs(" on area ");
      }
      PutValueLine(s, op.area);
      if (!op.status.empty()) {
        Cputs(" Message status: ");
        PutValueLine(s, op.status);
      }
      Cputs(" Receiver: ");
      PutValueLine(s, op.receiver);
      Cputs(" Subject:  ");
      PutValueLine(s, op.subject);
      Cputs(" Message text in file ");
      PutValue(s, TextFileNote(s, op));
      break;
    }
  }
}

void OpenMenu(ReaderSession& s, int kind) {
  OpenWindow(26, 16, 55, 23, 0, s.Color(kWindow2Frames), s.Color(kWindow2Texts), nullptr);
  if (kind >= kOpJoin) Cputs(" A  edit Area\r\n");
  if (kind >= kOpNewMessage) Cputs(" R  edit Receiver\r\n S  edit Subject\r\n T  edit message Text\r\n");
  Cputs(kind >= kOpJoin ? " D  Delete operation\r\n" : " U  Undelete operation\r\n");
  Cputs(" Q  Quit");
}

enum class Changed { kByteForByte, kIgnoringCase };

// One field of max_len characters edited in its own window; true when the new value is
// stored in field.
bool EditField(ReaderSession& s, int x1, int x2, const char* title, const char* prompt,
               std::string& field, int max_len, bool name, Changed changed) {
  OpenWindow(x1, 12, x2, 16, 0, s.Color(kWindowFrames), s.Color(kWindowTexts), title);
  Cputs(prompt);
  std::optional<std::string> edited =
      name ? EditName(field, max_len, WhereX(), WhereY(), s.Color(kWindowHightexts),
                      s.config.nameCaseConvert != 0)
           : EditLine(field, max_len, WhereX(), WhereY(), s.Color(kWindowHightexts));
  CloseWindow();
  // An empty field stores nothing, and neither does a cancelled edit.
  if (!edited || edited->empty()) return false;
  const bool differs = changed == Changed::kByteForByte
                           ? *edited != field
                           : CompareNoCase(edited->c_str(), field.c_str()) != 0;
  if (!differs) return false;
  field = std::move(*edited);
  return true;
}

}  // namespace

int OperationKind(const Operation& op) {
  if (!op.kind.empty() && op.kind[0] == ';') return kOpOther;
  if (op.kind == kKindJoin) return kOpJoin;
  if (op.kind == kKindResign) return kOpResign;
  if (op.kind.find("MSG") != std::string::npos)
    return op.replyNumber == 0 ? kOpNewMessage : kOpReply;
  return kOpOther;
}

void EditOperationArea(ReaderSession& s, FILE* file, long index, Operation* op) {
  if (EditField(s, 13, 68, "Edit area", "\r\n Area name: ", op->area, 40, false,
                Changed::kByteForByte))
    WriteOperationAt(file, index, *op);
}

void EditOperationReceiver(ReaderSession& s, FILE* file, long index, Operation* op) {
  if (EditField(s, 16, 65, "Edit receiver", "\r\n Receiver: ", op->receiver, 35, true,
                Changed::kIgnoringCase))
    WriteOperationAt(file, index, *op);
}

void EditOperationSubject(ReaderSession& s, FILE* file, long index, Operation* op) {
  if (EditField(s, 4, 77, "Edit subject", "\r\n Subject: ", op->subject, 60, false,
                Changed::kByteForByte))
    WriteOperationAt(file, index, *op);
}

// A text saved with lone CRs as line ends is written back with CR LF, so that the reply
// packet, which ignores CR, does not glue its lines into one; false when it cannot be
// written (the file is then as the editor left it).
[[nodiscard]] bool KeepLineEnds(const char* path, const EditorText& text) {
  if (!text.HasLoneCr()) return true;
  std::string out;
  for (char c : EditorLines(text.bytes)) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return WriteFileAtomic(path, out.data(), out.size());
}

void EditOperationText(ReaderSession& s, const Operation& op) {
  const int number = PostTextNumber(op.kind);
  if (number <= 0) return;  // a damaged kind names no file of ours
  const std::string path = MessageTextPath(s.app.packetName.c_str(), number);
  // The recorded text as it was: an editor that removes or empties the file must not leave an
  // operation without its text.
  std::string before;
  const bool have = ReadRegularFile(path.c_str(), &before);
  // The editor works in the locale's character set; the file is code page 437 again here.
  EditorText text;
  // An editor that cannot be started has said so in its window; the file is then as it was
  // and passes the checks below unchanged.
  (void)RunEditorOnText(s, path.c_str(), &text);
  RemovePath(EditorBackupPath(s.app.packetName.c_str()).c_str());
  if (have && text.NothingWritten()) {
    if (WriteFileAtomic(path.c_str(), before.data(), before.size()))
      ShowInfo(s, "Nothing written: the text is kept as it was.");
    else
      TellFileError(s, path.c_str(), errno, "while putting the text back in");
    return;
  }
  if (!KeepLineEnds(path.c_str(), text))
    TellFileError(s, path.c_str(), errno, "while writing the line ends of");
  TellEditorText(s, text);
}

void DeleteOperation(ReaderSession& s, FILE* file, long index, Operation* op) {
  if (!op->kind.empty() && op->kind[0] == ';') return;
  OpenWindow(24, 12, 57, 16, 0, s.Color(kWindowFrames), s.Color(kWindowTexts), nullptr);
  Cputs("\r\n Delete this operation (y/N)? ");
  DiscardTypeAhead();
  const bool yes = AskYesNo();
  CloseWindow();
  if (!yes) return;
  MarkDeleted(op);
  WriteOperationAt(file, index, *op);
}

void UndeleteOperation(FILE* file, long index, Operation* op) {
  if (op->kind.empty() || op->kind[0] != ';') return;
  UnmarkDeleted(op);
  WriteOperationAt(file, index, *op);
}

void OperationsList(ReaderSession& s) {
  const std::string path = OperationsFilePath(s.app.packetName.c_str());
  FILE* file = OpenRegularLocked(path.c_str(), "r+b");
  const long count = file ? OperationCount(file) : 0;
  // A file without one whole record has nothing to show or write back.
  if (count == 0) {
    if (file) std::fclose(file);
    NoOperations(s);
    return;
  }

  OpenWindow(11, 6, 70, 13, 0, s.Color(kWindowFrames), s.Color(kWindowTexts), "Operations");
  const long last = count - 1;
  long i = 0;
  for (bool done = false; !done;) {
    Operation op;
    if (!ReadOperationAt(file, i, &op)) op = Operation();
    const int kind = OperationKind(op);
    ShowRecord(s, op, kind, i, count);
    OpenMenu(s, kind);
    KeyCode key = ReadKey();
    if (key < 256) key = ToUpper437(static_cast<unsigned char>(key));
    switch (key) {
      case kKeyEnter:
      case kKeyEsc:
      case 'Q': done = true; break;
      case 'A':
        if (kind >= kOpJoin) EditOperationArea(s, file, i, &op);
        break;
      case 'R':
        if (kind >= kOpNewMessage) EditOperationReceiver(s, file, i, &op);
        break;
      case 'S':
        if (kind >= kOpNewMessage) EditOperationSubject(s, file, i, &op);
        break;
      case 'T':
        if (kind >= kOpNewMessage) EditOperationText(s, op);
        break;
      case 'D':
        DeleteOperation(s, file, i, &op);
        break;
      case 'U': UndeleteOperation(file, i, &op); break;
      case kKeyHome: i = 0; break;
      case kKeyLeft:
        if (i > 0) --i;
        break;
      case kKeyRight:
        if (i < last) ++i;
        break;
      case kKeyEnd: i = last; break;
      default: break;
    }
    CloseWindow();
  }
  CloseWindow();
  std::fclose(file);
}
