#include "tui/yes_no.h"

#include "tui/keyboard.h"
#include "tui/text.h"

bool AskYesNo() {
  for (;;) {
    KeyCode key = ReadKey();
    if (key < 256) key = ToUpper437(static_cast<unsigned char>(key));
    if (key == 'Y') return true;
    if (key == 'N' || key == kKeyEnter || key == kKeyEsc) return false;
  }
}
