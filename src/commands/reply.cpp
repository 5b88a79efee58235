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
#include "commands/quoting.h"
#include "config/colors.h"
#include "config/config.h"
#include "config/options.h"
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
#include "viewer/text_rows.h"
#include "viewer/session.h"

namespace {

bool IsIndicator(char c, const char* indicators) {
  return c != '\0' && std::strchr(indicators, c) != nullptr;
}

// The pseudo-messages of the indexer and of an empty packet file come from the reader itself.
bool MadeByReader(const MessageHeader& h) {
  return h.area == kPseudoArea && h.from == kReaderName;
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
  const char* answered_to = answered.to.c_str();
  const bool to_other = CompareNoCase(answered_to, s.config.userName.c_str()) != 0 &&
                        CompareNoCase(answered_to, receiver) != 0 &&
                        CompareNoCase(answered_to, "ALL") != 0;
  const bool elsewhere = CompareNoCase(area, answered.area.c_str()) != 0;
  std::string out;
  if (to_other) {
    // Header values of a hostile message go into the text without their control bytes.
    std::string to = WithoutControls(answered.to);
    out += "(Orig. message was to ";
    out += NameCase(to.data());
  }
  if (elsewhere)
    out += std::string(to_other ? " on area " : "(Orig. message was on area ") +
           WithoutControls(answered.area) + ")\n\n";
  else if (to_other)
    out += ")\n\n";
  return out;
}

// The attribution line of the template, with an empty line after it.
std::string AttributionHeader(const std::string& tmpl, const MessageHeader& answered) {
  AttributionFields f;
  f.from = WithoutControls(answered.from);
  f.to = WithoutControls(answered.to);
  f.date = WithoutControls(answered.date);
  f.area = WithoutControls(answered.area);
  f.subject = WithoutControls(answered.subject);
  return ExpandAttribution(tmpl, f) + "\n\n";
}

// The answered text quoted line by line in the style of the settings, and rewrapped.
std::vector<std::string> QuotedLines(const Config& config, const std::vector<std::string>& lines,
                                     size_t count, const MessageHeader& answered,
                                     const QuoteSettings& settings, bool hide_control) {
  // A damaged configuration may hold no quote character; a NUL would cut every quoted line.
  const char q = config.quoteChar != 0 ? static_cast<char>(config.quoteChar) : '>';
  const char* indicators = config.quoteIndicators.c_str();
  // A sender without letters to take gives no initials: the quote character alone then.
  const std::string initials = settings.initials ? NameInitials(answered.from) : std::string();
  std::vector<std::string> out;
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    // Each line as a C string, as it will be read back: a NUL in a line ends that line only.
    const std::string line = lines[i].c_str();
    if (hide_control && IsControlLine(line)) continue;
    std::string quoted;
    if (initials.empty()) {
      // A line wider than a row is quoted row by row, as the screen shows it.
      for (std::string& row : QuoteRows(line, q, indicators)) out.push_back(std::move(row));
    } else if (QuoteLineInitials(line, initials, q, indicators, &quoted))
      out.push_back(std::move(quoted));
  }
  return RewrapQuoted(out, settings.rewrapWidth, indicators);
}

// The reply's text file before the editor runs: the header and the quoted text, CR LF ended.
void WriteReplyText(ReaderSession& s, const char* path, const MessageHeader& answered,
                    const char* receiver, const char* area) {
  FILE* f = OpenLocked(path, "w");
  if (!f) Fatal(path, " create error", 1, errno);
  const QuoteSettings settings = QuoteSettingsOf(s.options);
  const std::string header = settings.attribution.empty()
                                 ? ReplyHeader(s, answered, receiver, area)
                                 : AttributionHeader(settings.attribution, answered);
  bool ok = FputsCrLf(header.c_str(), f) == 0;
  const std::vector<std::string>& lines = s.store.text.lines;
  const size_t quoted_lines = std::min(lines.size(), static_cast<size_t>(kMaxQuotedLines));
  for (const std::string& quoted : QuotedLines(s.config, lines, quoted_lines, answered, settings,
                                               s.options.hideControlLines)) {
    if (!ok) break;
    ok = FputsCrLf(quoted.c_str(), f) == 0 && FputsCrLf("\n", f) == 0;
  }
  // A long text (a node list, a file list) is quoted in part, and the reply says so.
  if (ok && quoted_lines < lines.size()) {
    const std::string note =
        StringPrintf("\n(%zu of %zu lines quoted)\n", quoted_lines, lines.size());
    ok = FputsCrLf(note.c_str(), f) == 0;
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

std::vector<std::string> QuoteRows(const std::string& line, char quote_char,
                                   const char* indicators) {
  std::string text = line;
  ExpandTabsInPlace<char>(&text);
  if (text.size() <= static_cast<size_t>(kQuoteRowWidth))
    return {QuoteLine(line, quote_char, indicators)};
  std::vector<RowSpan> rows;
  WrapLine(text, kQuoteRowWidth, &rows);
  std::vector<std::string> out;
  std::string prefix;
  for (const RowSpan& r : rows) {
    const std::string row = text.substr(static_cast<size_t>(r.start), static_cast<size_t>(r.len));
    if (out.empty()) {
      out.push_back(QuoteLine(row, quote_char, indicators));
      // The quote marks of the first row (initials before them included), with their blank,
      // lead every other row.
      const std::string& first = out.back();
      size_t k = first.empty() ? 0 : 1;
      while (k < first.size() && IsIndicator(first[k], indicators)) ++k;
      if (k < first.size() && first[k] == ' ') ++k;
      size_t j = k;
      while (j < first.size() && j < k + 4 && first[j] != ' ' && !IsIndicator(first[j], indicators))
        ++j;
      if (j < first.size() && IsIndicator(first[j], indicators)) {
        while (j < first.size() && IsIndicator(first[j], indicators)) ++j;
        if (j < first.size() && first[j] == ' ') ++j;
        k = j;
      }
      prefix = first.empty() ? std::string(1, quote_char) + " " : first.substr(0, k);
      continue;
    }
    std::string rest = row;
    while (!rest.empty() && IsWhite437(static_cast<unsigned char>(rest.back()))) rest.pop_back();
    const size_t text_start = rest.find_first_not_of(' ');
    if (text_start == std::string::npos) continue;
    out.push_back(prefix + rest.substr(text_start));
  }
  return out;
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

  const int picked = PickArea(s, "Area for message", answered.area.c_str());
  if (picked == -1) return;
  OpenMessageWindow(s, "Reply to message");
  if (!AskAreaName(s, picked, "\r\n Reply to current area (Y/n)? ", answered.area, &op.area))
    return;
  const std::string& area = op.area;
  const bool same_area = CompareNoCase(area.c_str(), answered.area.c_str()) == 0;
  const int info = PrintAreaNotes(s, area.c_str());
  if (info > 0 && AreaNoReply(s.store, info) && same_area)
    Cputs(" Warning: It is not allowed to reply in this area!\r\n");

  const bool netmail = IsNetmailArea(s, area.c_str(), info);
  std::string address;
  if (!AskReceiver(s, answered.from, true, &op.receiver, &address)) return;

  const std::string subject = ReplySubject(answered.subject.c_str());
  std::string start = subject;
  if (netmail) {
    Cputs(" Netmail-area, address needed.\r\n");
    if (address.empty()) address = OriginAddress(s.store);
    if (!address.empty() && !FitAddress(&address, kNetmailAddressRoom)) TellAddressDoesNotFit(s);
    if (!address.empty()) start = address + " " + subject;
  }
  if (!AskSubject(s, start, &op.subject)) return;
  // Only in its own area does the reply refer to the answered message's number.
  if (same_area) op.replyNumber = answered.number;

  const int n = NewTextNumber(s);
  if (n == 0) return;
  SetPostKind(&op, n);
  const std::string path = MessageTextPath(s.app.packetName.c_str(), n);
  WriteReplyText(s, path.c_str(), answered, op.receiver.c_str(), area.c_str());
  // The editor gets the memory of the message on screen.
  FreeMessageText(s.store);
  EditAndRecord(s, path.c_str(), op, true);
}
