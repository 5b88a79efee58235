#include "commands/join_resign.h"

#include <cstdio>
#include <cstring>

#include "commands/area_picker.h"
#include "config/colors.h"
#include "packet/operations.h"
#include "packet/store.h"
#include "tui/console.h"
#include "tui/line_editor.h"
#include "tui/text.h"
#include "tui/window.h"
#include "viewer/app_state.h"
#include "viewer/message_screen.h"
#include "viewer/session.h"

namespace {

constexpr int kAreaNameField = 40;

struct Request {
  const char* title;  // of the picker and of the manual entry
  const char* kind;
  const char* notice;  // put before the area name and its point
};

constexpr Request kJoin{"Join area", kKindJoin, "Joined "};
constexpr Request kResign{"Resign from area", kKindResign, "Resign from "};

// current_area is a copy: showing the message again, as a resize under the picker does, loads
// its header anew.
void RecordRequest(ReaderSession& s, const Request& r, const std::string current_area) {
  const int picked = PickArea(s, r.title, current_area.c_str());
  if (picked == -1) return;
  // Nothing is checked: the BBS decides what a request for an area it does not know means.
  Operation op;
  op.kind = r.kind;
  if (picked > 0) {
    op.area = AreaInfoName(s.store, picked);
  } else {
    op.area = AskAreaName(s, r.title);
    if (op.area.empty()) return;
  }
  AppendOperation(s.app.packetName.c_str(), op);
  ShowInfo(s, StringPrintf("%s%s.", r.notice, op.area.c_str()).c_str());
}

}  // namespace

void JoinArea(ReaderSession& s) { RecordRequest(s, kJoin, ""); }

void ResignArea(ReaderSession& s) { RecordRequest(s, kResign, s.store.header.area); }

std::string AskAreaName(ReaderSession& s, const char* title) {
  OpenWindow(10, 11, 71, 15, 0, s.Color(kWindowFrames), s.Color(kWindowTexts), title);
  Cputs("\r\n Area name: ");
  const std::optional<std::string> text =
      EditLine("", kAreaNameField, WhereX(), WhereY(), s.Color(kWindowHightexts));
  CloseWindow();
  // Up to a NUL, as the record keeps it.
  const std::string name = text.value_or("");
  return name.substr(0, name.find('\0'));
}
