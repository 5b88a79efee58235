// Single-key questions: the key loop that waits for one of the answers, and the "(y/N)?" one.
#pragma once

#include "tui/keyboard.h"

// Reads keys until one of answers (upper case; Enter is "\r", Esc "\x1b") and returns it;
// letters count in either case, other keys are ignored.
KeyCode ReadAnswerKey(const char* answers);
// Reads keys until Y, N, Enter or Esc (letters in either case); only Y means yes, every other
// key is ignored.
bool AskYesNo();
