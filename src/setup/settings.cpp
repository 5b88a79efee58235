#include "setup/settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "config/colors.h"
#include "config/config.h"
#include "config/options.h"
#include "platform/files.h"
#include "setup/config_editor.h"
#include "tui/console.h"
#include "tui/keyboard.h"
#include "tui/screen.h"

void (*LoadAlarmHook)() = nullptr;

namespace {

const char kPressAnyKey[] = "Press any key to continue...";

void PauseForKey() {
  Cputs(kPressAnyKey);
  WaitKey();
  Cputs("\r\n");
}

// False when the directory was missing and could not be made (its message already shown).
bool EnsureDir(const char* name, const char* what) {
  // Any existing entry counts, a plain file of that name included.
  if (PathExists(name)) return true;
  if (MakeDirectory(name) == 0) {
    Cprintf("(Created directory %s)\r\n", name);
    return true;
  }
  Cprintf("Error while trying to create %s %s!\r\n", what, name);
  Cputs("Please check, the directory is needed by Nobrak.\r\n");
  PauseForKey();
  return false;
}

}  // namespace

void EnsureMessageDirs() {
  bool msgs = EnsureDir("MSGS", "message directory");
  bool old = EnsureDir("OLDMSGS", "message storage directory");
  if (!msgs || !old) std::exit(1);
}

void LoadSettings(bool configure_only) {
  // A short or damaged file (or one from a version with fewer roles) sets only the roles it
  // holds; the others keep their defaults rather than turning black on black.
  SetDefaultColors();
  LoadColorFile("Nobrak.col");

  FILE* f = OpenLocked("Nobrak2.cfg", "rb");
  // An empty file holds no settings at all: the first run's way of entering them fits.
  int version = f ? std::fgetc(f) : EOF;
  const bool empty = f && version == EOF && !std::ferror(f);
  if (!f || empty) {
    if (f) std::fclose(f);
    Cputs(empty ? "Configuration file NOBRAK2.CFG is empty! You can now enter your\r\n"
                : "Configuration file NOBRAK2.CFG not found! You can now enter your\r\n");
    Cputs("correct settings. They can be later changed in Nobrak with key Alt-C.\r\n");
    PauseForKey();
    SetDefaultConfig(&g_config);
    ConfigEditor();
    SetCursorShape(1);
    if (configure_only) std::exit(0);
  } else {
    if (version != kConfigVersion) {
      std::fclose(f);
      Cputs("Configuration file NOBRAK2.CFG is made by some older version\r\n");
      Cputs("of Nobrak/2 and its format cannot be handled by this version.\r\n");
      Cputs("Please delete NOBRAK2.CFG and restart Nobrak.\r\n");
      PauseForKey();
      std::exit(1);
    }
    uint8_t record[kConfigSize];
    size_t n = std::fread(record, 1, sizeof record, f);
    std::fclose(f);
    if (n < sizeof record) {
      // A file cut short (a full disk, a copy broken off) gives what it holds, and the
      // settings it lacks have their defaults rather than empty values, said aloud.
      SetDefaultConfig(&g_config);
      DecodeConfig(record, WholeFieldsLength(n), &g_config);
      Cprintf("Configuration file NOBRAK2.CFG is cut short (%zu of %d bytes): the\r\n",
              n + 1, kConfigSize + 1);
      Cputs("settings it lacks have their defaults. Check them with key Alt-C.\r\n");
      PauseForKey();
    } else {
      DecodeConfig(record, n, &g_config);
    }
    if (configure_only) {
      ConfigEditor();
      SetCursorShape(1);
      std::exit(0);
    }
  }

  // The program's own options: a damaged line keeps that option's default, said aloud.
  const std::string notice = OptionsLoadNotice(LoadOptions(kOptionsFile, &g_options));
  if (!notice.empty()) {
    Cprintf("%s\r\nCheck them with key Alt-O.\r\n", notice.c_str());
    PauseForKey();
  }

  if (LoadAlarmHook) LoadAlarmHook();
}
