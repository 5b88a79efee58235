#include "commands/reply.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commands/address_book.h"
#include "commands/area_picker.h"
#include "commands/new_message.h"
#include "config/colors.h"
#include "config/config.h"
#include "packet/format.h"
#include "packet/message_text.h"
#include "packet/operations.h"
#include "packet/store.h"
#include "platform/files.h"
#include "tui/console.h"
#include "tui/fatal.h"
#include "tui/keyboard.h"
#include "tui/screen.h"
#include "tui/text.h"
#include "tui/window.h"
#include "viewer/app_state.h"
#include "viewer/session.h"

namespace {

bool IsIndicator(char c, const char* indicators) {
  return c != '\0' && std::strchr(indicators, c) != nullptr;
}

// The pseudo-messages of the indexer and of an empty packet file come from the reader itself.
bool MadeByReader(const MessageHeader& h) {
  return std::strcmp(h.area, kPseudoArea) == 0 && std::strcmp(h.from, kReaderName) == 0;
}

void RefuseReaderMessage(ReaderSession& s) {
  OpenWindow(7, 11, 74, 16, 0, s.Color(kWindowFrames), s.Color(kWindowHightexts), nullptr);
  Cputs("\r\n Please don't reply to that message, it won't do anything! This\r\n");
  Cputs(" message is made by Nobrak, so it's no use trying to reply to it.\r\n");
  PutText(9, 16, " Press any key to continue ", s.Color(kWindowFrames), 1);
  WaitKey();
  CloseWindow();
}

std::string ReplySubject(const char* subject) {
  if (ToUpper437(static_cast<unsigned char>(subject[0])) == 'R' &&
      ToUpper437(static_cast<unsigned char>(subject[1])) == 'E' &&
      subject[2] == ':' && subject[3] == ' ')
    return subject + 4;
  return subject;
}

// Who the answered message was to, when that is news to its readers, and where it was, when
// the reply goes elsewhere.
std::string ReplyHeader(ReaderSession& s, const MessageHeader& answered, const char* receiver,
                        const char* area) {
  const bool to_other = CompareNoCase(answered.to, s.config.userName) != 0 &&
                        CompareNoCase(answered.to, receiver) != 0 &&
                        CompareNoCase(answered.to, "ALL") != 0;
  const bool elsewhere = CompareNoCase(area, answered.area) != 0;
  std::string out;
  if (to_other) {
    // Header values of a hostile message go into the text without their control bytes.
    char to[sizeof answered.to];
    CopyField(to,
              WithoutControls({answered.to, strnlen(answered.to, sizeof answered.to)}).c_str(),
              sizeof to);
    out += "(Orig. message was to ";
    out += NameCase(to);
  }
  if (elsewhere)
    out += std::string(to_other ? " on area " : "(Orig. message was on area ") +
           WithoutControls(answered.area) + ")\n\n";
  else if (to_other)
    out += ")\n\n";
  return out;
}

// The reply's text file before the editor runs: the header and the quoted text, CR LF ended.
void WriteReplyText(ReaderSession& s, const char* path, const MessageHeader& answered,
                    const char* receiver, const char* area) {
  FILE* f = OpenLocked(path, "w");
  if (!f) Fatal(path, " create error", 1, errno);
  bool ok = FputsCrLf(ReplyHeader(s, answered, receiver, area).c_str(), f) == 0;
  // A damaged configuration may hold no quote character; a NUL would cut every quoted line.
  const char q = s.config.quoteChar != 0 ? static_cast<char>(s.config.quoteChar) : '>';
  const std::vector<std::string>& lines = s.store.text.lines;
  const size_t quoted_lines = std::min(lines.size(), static_cast<size_t>(kMaxQuotedLines));
  for (size_t i = 0; i < quoted_lines && ok; ++i) {
    // Each line as a C string, as it will be read back: a NUL in a line ends that line only.
    const std::string quoted = QuoteLine(lines[i], q, s.config.quoteIndicators);
    ok = FputsCrLf(quoted.c_str(), f) == 0 && FputsCrLf("\n", f) == 0;
  }
  // A long text (a node list, a file list) is quoted in part, and the reply says so.
  if (ok && quoted_lines < lines.size()) {
    char note[80];
    std::snprintf(note, sizeof note, "\n(%zu of %zu lines quoted)\n", quoted_lines, lines.size());
    ok = FputsCrLf(note, f) == 0;
  }
  ok = std::fflush(f) == 0 && ok;
  if (std::fclose(f) != 0) ok = false;
  if (!ok) {
    RemovePath(path);
    Fatal(path, " create error", 1);
  }
}

}  // namespace

std::string QuoteLine(const std::string& line, char quote_char, const char* indicators) {
  std::string s = line;
  while (!s.empty() && IsWhite437(static_cast<unsigned char>(s.back()))) s.pop_back();
  // A quoted tear line or origin line must not read as the reply's own.
  if (s.compare(0, 3, "---") == 0 && (s.size() == 3 || s[3] == ' ')) s[1] = '+';
  if (s.compare(0, 11, " * Origin: ") == 0) s[1] = '+';
  const size_t text = s.find_first_not_of(' ');
  if (text == std::string::npos) return std::string();
  s.erase(0, text);

  size_t k = 0;
  while (k < s.size() && IsIndicator(s[k], indicators)) ++k;
  if (k < s.size() && s[k] == ' ') ++k;
  size_t blanks = k;
  while (blanks < s.size() && s[blanks] == ' ') ++blanks;
  s.erase(k, blanks - k);

  std::string out(1, quote_char);
  if (!IsIndicator(s[0], indicators)) out += ' ';
  return out + s;
}

void WriteReply(ReaderSession& s) {
  // A copy: the loaded message is released before the editor runs.
  const MessageHeader answered = s.store.header;
  if (MadeByReader(answered)) {
    RefuseReaderMessage(s);
    return;
  }
  if (NewTextNumber(s) == 0) return;
  Operation op;
  std::memset(&op, 0, sizeof op);

  const int picked = PickArea(s, "Area for message", answered.area);
  if (picked == -1) return;
  OpenMessageWindow(s, "Reply to message");
  char area[41];
  if (!AskAreaName(s, picked, "\r\n Reply to current area (Y/n)? ", answered.area, area)) return;
  CopyField(op.area, area, sizeof op.area);
  const bool same_area = CompareNoCase(area, answered.area) == 0;
  const int info = PrintAreaNotes(s, area);
  if (info > 0 && AreaNoReply(s.store, info) && same_area)
    Cputs(" Warning: It is not allowed to reply in this area!\r\n");

  const bool netmail = IsNetmailArea(s, area, info);
  char receiver[36];
  std::string address;
  if (!AskReceiver(s, answered.from, true, receiver, &address)) return;
  CopyField(op.receiver, receiver, sizeof op.receiver);

  const std::string subject = ReplySubject(answered.subject);
  std::string start = subject;
  if (netmail) {
    Cputs(" Netmail-area, address needed.\r\n");
    if (address.empty()) address = OriginAddress(s.store);
    if (!address.empty() && !FitAddress(&address, kNetmailAddressRoom)) TellAddressDoesNotFit(s);
    if (!address.empty()) start = address + " " + subject;
  }
  char typed[71];
  if (!AskSubject(s, start.c_str(), typed)) return;
  CopyField(op.subject, typed, sizeof op.subject);
  // Only in its own area does the reply refer to the answered message's number.
  if (same_area) op.replyNumber = answered.number;

  const int n = NewTextNumber(s);
  if (n == 0) return;
  SetPostKind(&op, n);
  const std::string path = MessageTextPath(s.app.packetName.c_str(), n);
  WriteReplyText(s, path.c_str(), answered, receiver, area);
  // The editor gets the memory of the message on screen.
  FreeMessageText(s.store);
  EditAndRecord(s, path.c_str(), op, true);
}
