#include "commands/display_modes.h"

#include "config/options.h"
#include "packet/read_marks.h"
#include "viewer/app_state.h"
#include "viewer/message_screen.h"
#include "viewer/session.h"

namespace {

// The message laid out anew from the line at the top (or the next one shown, where that line is now
// hidden; from its start when it was shown from there), then the notice; an options file that
// cannot be written is said too.
void Relayout(ReaderSession& s, bool save, const char* notice) {
  if (s.pos.top == 0)
    ShowMessage(s, 0);
  else
    ShowMessageAtLine(s, TopLine(s), 0);
  ShowInfo(s, notice);
  if (save && !SaveOptions(kOptionsFile, s.options)) ShowInfo(s, "NOBRAK2.OPT create error");
}

}  // namespace

void ToggleControlLines(ReaderSession& s) {
  s.options.hideControlLines = !s.options.hideControlLines;
  Relayout(s, true, s.options.hideControlLines ? "Control lines hidden." : "Control lines shown.");
}

void ToggleAnsiColour(ReaderSession& s) {
  s.options.ansiColour = !s.options.ansiColour;
  Relayout(s, true, s.options.ansiColour ? "ANSI colour on." : "ANSI colour off.");
}

void ToggleRot13(ReaderSession& s) {
  const bool on = s.app.rot13Message != s.pos.current;
  s.app.rot13Message = on ? s.pos.current : 0;
  ShowMessage(s, s.pos.top);
  ShowInfo(s, on ? "Rot13 decoded." : "Rot13 off.");
}

void MarkCurrentUnread(ReaderSession& s) {
  MarkUnread(s.store.marks, s.pos.current);
  ShowMessage(s, s.pos.top);
  ShowInfo(s, "Marked as unread.");
}
