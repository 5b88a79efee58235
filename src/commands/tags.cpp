/*
 * Commands that change the session's message tags redraw the header afterwards, and two helpers
 * give lists their row mark and ask whether one message or all tagged ones are meant.
 */
#include "commands/tags.h"

#include <cstdio>

#include "config/colors.h"
#include "packet/tags.h"
#include "tui/console.h"
#include "tui/text.h"
#include "tui/window.h"
#include "tui/yes_no.h"
#include "viewer/message_screen.h"
#include "viewer/session.h"

void TagMessage(ReaderSession& s) {
  ToggleTag(s.tags, s.pos.current);
  DrawHeader(s);
}

void UntagAll(ReaderSession& s) {
  const int n = ClearTags(s.tags);
  DrawHeader(s);
  ShowInfo(s, StringPrintf("%d tags cleared.", n).c_str());
}

char MessageRowMark(bool current, bool tagged, char otherwise) {
  // The current message wins over its tag, so a tagged one shows "*" while it is current.
  if (current) return '*';
  if (tagged) return '\xfe';
  return otherwise;
}

int AskOneOrTagged(ReaderSession& s) {
  OpenWindow(17, 10, 64, 14, 0, s.Color(kWindowFrames), s.Color(kWindowTexts), "Tagged messages");
  Cprintf("\r\n (O)ne message or (A)ll %d tagged ones? ", TagCount(s.tags));
  const KeyCode key = ReadAnswerKey("OA\x1b");
  CloseWindow();
  if (key == kKeyEsc) return -1;
  return key == 'A' ? 1 : 0;
}
