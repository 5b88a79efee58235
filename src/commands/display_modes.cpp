#include "commands/display_modes.h"

#include "config/options.h"
#include "packet/read_marks.h"
#include "viewer/app_state.h"
#include "viewer/message_screen.h"

namespace {

// The message laid out anew from the line at the top (or the next one shown, where that line is now
// hidden; from its start when it was shown from there), then the notice; an options file that
// cannot be written is said too.
void Relayout(bool save, const char* notice) {
  if (g_pos.top == 0)
    ShowMessage(0);
  else
    ShowMessageAtLine(TopLine(), 0);
  ShowInfo(notice);
  if (save && !SaveOptions(kOptionsFile, g_options)) ShowInfo("NOBRAK2.OPT create error");
}

}  // namespace

void ToggleControlLines() {
  g_options.hideControlLines = !g_options.hideControlLines;
  Relayout(true, g_options.hideControlLines ? "Control lines hidden." : "Control lines shown.");
}

void ToggleAnsiColour() {
  g_options.ansiColour = !g_options.ansiColour;
  Relayout(true, g_options.ansiColour ? "ANSI colour on." : "ANSI colour off.");
}

void ToggleRot13() {
  const bool on = g_app.rot13Message != g_pos.current;
  g_app.rot13Message = on ? g_pos.current : 0;
  ShowMessage(g_pos.top);
  ShowInfo(on ? "Rot13 decoded." : "Rot13 off.");
}

void MarkCurrentUnread() {
  MarkUnread(g_pos.current);
  ShowMessage(g_pos.top);
  ShowInfo("Marked as unread.");
}
