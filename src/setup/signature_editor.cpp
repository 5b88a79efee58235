#include "setup/signature_editor.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "config/colors.h"
#include "packet/store.h"
#include "platform/files.h"
#include "tui/console.h"
#include "tui/fatal.h"
#include "tui/line_editor.h"
#include "tui/text.h"
#include "tui/window.h"
#include "viewer/app_state.h"
#include "viewer/message_screen.h"
#include "viewer/session.h"

void EditSignature(ReaderSession& s) {
  PacketStore& store = s.store;
  // The window's title shows the system name's first 30 characters.
  const std::string title =
      StringPrintf("Edit signature for %.30s", store.state.systemName.c_str());
  OpenWindow(3, 12, 78, 16, 0, s.Color(kWindowFrames), s.Color(kWindowTexts), title.c_str());
  Cputs("\r\n Signature: ");
  // Room for the editor's whole text: a signature read from the file may be longer than
  // the 60 characters that can be typed.
  const std::optional<std::string> edited =
      EditLine(store.signature, 60, WhereX(), WhereY(), s.Color(kWindowHightexts));
  CloseWindow();
  if (!edited) return;
  std::string text = edited->substr(0, edited->find('\0'));
  while (!text.empty() && IsWhite437(static_cast<unsigned char>(text.back()))) text.pop_back();
  store.signature = text.substr(0, kMaxLineLength);
  const std::string name = s.app.packetName + ".sig";
  if (store.signature.empty()) {
    RemovePath(name.c_str());  // a missing file is no error
    ShowInfo(s, "Signature deleted.");
    return;
  }
  // Written whole under a new name first: a full disk must not cost the old signature.
  const std::string line = store.signature + "\r\n";
  if (!WriteFileAtomic(name.c_str(), line.data(), line.size()))
    Fatal(name.c_str(), " create error", 1, errno);
  ShowInfo(s, "Signature saved.");
}
