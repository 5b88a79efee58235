/*
 * Loops on ReadKey until a key matches one of the accepted answers.
 */
#include "tui/yes_no.h"

#include <cstring>

#include "tui/text.h"

KeyCode ReadAnswerKey(const char* answers) {
  for (;;) {
    KeyCode key = ReadKey();
    if (key < 256) key = ToUpper437(static_cast<unsigned char>(key));
    // Key 0 is excluded because strchr would match the terminator of answers.
    if (key != 0 && key < 256 && std::strchr(answers, static_cast<char>(key))) return key;
  }
}

bool AskYesNo() { return ReadAnswerKey("YN\r\x1b") == 'Y'; }
