// The reader's display keys beyond the packet's own: control lines (X), ANSI colour (V), rot13 (D),
// and marking the message unread again (Z).
#pragma once

struct ReaderSession;

// X: hides or shows kludge, SEEN-BY: and PATH: lines, remembered in the options file.
void ToggleControlLines(ReaderSession& s);
// V: renders ANSI colour sequences in message text, or shows their bytes; remembered too.
void ToggleAnsiColour(ReaderSession& s);
// D: the message on screen rot13-decoded, or as it is; until another message is shown.
void ToggleRot13(ReaderSession& s);
// Z: the message on screen becomes unread again.
void MarkCurrentUnread(ReaderSession& s);
