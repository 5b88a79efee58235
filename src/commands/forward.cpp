#include "commands/forward.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "commands/new_message.h"
#include "commands/quoting.h"
#include "config/config.h"
#include "packet/message_text.h"
#include "packet/operations.h"
#include "packet/store.h"
#include "platform/files.h"
#include "tui/fatal.h"
#include "tui/text.h"
#include "viewer/app_state.h"
#include "viewer/session.h"

std::string ForwardedText(const std::string& user, const ForwardSource& s) {
  std::string out = "* Forwarded by " + WithoutControls(user) + "\n";
  out += "* Originally in " + WithoutControls(s.area) + "\n";
  out += "* From " + WithoutControls(s.from) + " to " + WithoutControls(s.to) + ", " +
         WithoutControls(s.date) + "\n\n";
  for (const std::string& original : s.lines) {
    // Each line as a C string, as it will be read back: a NUL in a line ends that line only.
    std::string line = original.c_str();
    if (IsKludgeLine(line)) continue;
    if (IsTearLine(line) || IsOriginLine(line)) line[1] = '+';
    out += line + "\n";
  }
  return out;
}

void ForwardMessage(ReaderSession& s) {
  // A copy: the loaded message is released before the editor runs.
  const MessageHeader original = s.store.header;
  if (NewTextNumber(s) == 0) return;
  Operation op;
  const std::string to = WithoutControls(original.to);
  const std::string subject = WithoutControls(original.subject);
  if (!AskMessage(s, &op, "Forward message", to.c_str(), subject.c_str())) return;

  const int n = NewTextNumber(s);
  if (n == 0) return;
  SetPostKind(&op, n);
  ForwardSource source;
  source.area = WithoutControls(original.area);
  source.from = WithoutControls(original.from);
  source.to = to;
  source.date = WithoutControls(original.date);
  source.lines = s.store.text.lines;
  const std::string text = ForwardedText(s.config.userName, source);
  const std::string path = MessageTextPath(s.app.packetName.c_str(), n);
  FILE* f = OpenLocked(path.c_str(), "wb");
  if (!f) Fatal(path.c_str(), " create error", 1, errno);
  const bool ok = FputsCrLf(text.c_str(), f) == 0 && std::fflush(f) == 0;
  if (std::fclose(f) != 0 || !ok) {
    const int err = errno;
    RemovePath(path.c_str());
    Fatal(path.c_str(), " create error", 1, err);
  }
  // The editor gets the memory of the message on screen.
  FreeMessageText(s.store);
  EditAndRecord(s, path.c_str(), op, true);
}
