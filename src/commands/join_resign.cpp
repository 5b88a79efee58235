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

struct Request {
  const char* title;  // of the picker and of the manual entry
  const char* kind;
  const char* notice;  // put before the area name and its point
};

constexpr Request kJoin{"Join area", kKindJoin, "Joined "};
constexpr Request kResign{"Resign from area", kKindResign, "Resign from "};

void RecordRequest(ReaderSession& s, const Request& r, const char* current_area) {
  char name[sizeof Operation{}.area] = {};
  const int picked = PickArea(s, r.title, current_area);
  if (picked == -1) return;
  if (picked <= 0) {
    AskAreaName(s, name, r.title);
    if (name[0] == '\0') return;
  } else {
    AreaInfoName(s.store, picked, name);
  }

  // Nothing is checked: the BBS decides what a request for an area it does not know means.
  Operation op;
  std::memset(&op, 0, sizeof op);
  CopyField(op.kind, r.kind, sizeof op.kind);
  CopyField(op.area, name, sizeof op.area);
  AppendOperation(s.app.packetName.c_str(), op);

  char notice[80];
  std::snprintf(notice, sizeof notice, "%s%s.", r.notice, op.area);
  ShowInfo(s, notice);
}

}  // namespace

void JoinArea(ReaderSession& s) { RecordRequest(s, kJoin, ""); }

void ResignArea(ReaderSession& s) { RecordRequest(s, kResign, s.store.header.area); }

void AskAreaName(ReaderSession& s, char* name, const char* title) {
  OpenWindow(10, 11, 71, 15, 0, s.Color(kWindowFrames), s.Color(kWindowTexts), title);
  Cputs("\r\n Area name: ");
  const std::optional<std::string> text =
      EditLine("", 40, WhereX(), WhereY(), s.Color(kWindowHightexts));
  CloseWindow();
  CopyField(name, text ? text->c_str() : "", sizeof Operation{}.area);
}
