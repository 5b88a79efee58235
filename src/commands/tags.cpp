#include "commands/tags.h"

#include <cstdio>

#include "config/colors.h"
#include "packet/tags.h"
#include "tui/console.h"
#include "tui/window.h"
#include "tui/yes_no.h"
#include "viewer/message_screen.h"

void TagMessage() {
  ToggleTag(g_pos.current);
  DrawHeader();
}

void UntagAll() {
  const int n = ClearTags();
  DrawHeader();
  char notice[48];
  std::snprintf(notice, sizeof notice, "%d tags cleared.", n);
  ShowInfo(notice);
}

char MessageRowMark(bool current, bool tagged, char otherwise) {
  if (current) return '*';
  if (tagged) return '\xfe';
  return otherwise;
}

int AskOneOrTagged() {
  char question[64];
  std::snprintf(question, sizeof question, "(O)ne message or (A)ll %d tagged ones? ", TagCount());
  OpenWindow(17, 10, 64, 14, 0, Color(kWindowFrames), Color(kWindowTexts), "Tagged messages");
  Cprintf("\r\n %s", question);
  const KeyCode key = ReadAnswerKey("OA\x1b");
  CloseWindow();
  if (key == kKeyEsc) return -1;
  return key == 'A' ? 1 : 0;
}
