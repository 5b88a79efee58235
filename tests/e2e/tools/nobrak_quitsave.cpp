// Quit and save of the packet P in the current directory without a terminal, for the tests
// that stop it at every step: the reader on a headless screen, Alt-Q and yes to each question
// (and to the old reply archive's). The packer is "sh pack.sh <archive> <reply packet>", the
// upload directory up/. Exit code 0 once the reader has ended (3 when a sent text could not be deleted); 99 when it waited for a key
// that was not typed (a question or window the run did not expect).
#include <cstring>

#include "config/colors.h"
#include "config/config.h"
#include "frame/reader.h"
#include "platform/headless.h"
#include "tui/headless_screen.h"
#include "tui/keyboard.h"
#include "tui/screen.h"
#include "viewer/app_state.h"
#include "viewer/session.h"

int main() {
  ReaderSession s;
  SetDefaultConfig(&s.config);
  SetDefaultColors(&s.colors);
  s.config.defaultNameExt = kPackerZIP;
  s.config.uploadDir = "up/";
  PackerString(s.config, kPackerZIP, kPacker) = "sh";
  PackerString(s.config, kPackerZIP, kPackerParams) = "pack.sh";
  HeadlessInit();
  BuildSf7Table(s.app.sf7Table);
  UpdateScreenLayout(s.app);
  s.app.startupMode = GetTextMode();
  s.app.packetName = "P";
  HeadlessPushKeys({kKeyAltQ, 'y', 'y'});
  ReadPacket(s);
  // As the program ends: a sent text that could not be deleted is said by the exit status.
  return s.app.textsLeft ? 3 : 0;
}
