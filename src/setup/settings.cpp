#include "setup/settings.h"

#include <cerrno>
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
#include "tui/terminal_restore.h"
#include "viewer/session.h"

namespace {

const char kPressAnyKey[] = "Press any key to continue...";

void PauseForKey() {
  Cputs(kPressAnyKey);
  WaitKey();
  Cputs("\r\n");
}

// That a directory could not be made: the specified lines with the place and the system's
// reason between them. The reason line is data (a control byte in the path shows as a glyph).
struct DirectoryError {
  std::string head, reason;
};
const char kDirectoryNeeded[] = "Please check, the directory is needed by Nobrak.\r\n";

DirectoryError DescribeDirectoryError(const char* name, const char* what, int err) {
  return {std::string("Error while trying to create ") + what + " " + name + "!\r\n",
          PathReason(name, err)};
}

// Written to the terminal once the screen is gone, so that it stays readable.
void WriteDirectoryError(const DirectoryError& e) {
  WriteCp437(stderr, e.head.c_str());
  WriteCp437(stderr, e.reason.c_str(), true);
  WriteCp437(stderr, "\r\n");
  WriteCp437(stderr, kDirectoryNeeded);
}

// True when the directory is there or was made; else false with its message shown and kept.
bool EnsureDir(const char* name, const char* what, DirectoryError* error) {
  // Any existing entry counts, a plain file of that name included.
  if (PathExists(name)) return true;
  if (MakeDirectory(name) == 0) {
    Cprintf("(Created directory %s)\r\n", name);
    return true;
  }
  const int err = errno;
  // A reader started at the same moment in the same directory may have made it first.
  if (err == EEXIST && PathExists(name)) return true;
  *error = DescribeDirectoryError(name, what, err);
  Cputs(error->head.c_str());
  CputsData(error->reason.c_str());
  Cputs("\r\n");
  Cputs(kDirectoryNeeded);
  PauseForKey();
  return false;
}

}  // namespace

void EnsureMessageDirs() {
  DirectoryError msgs_error, old_error;
  const bool msgs = EnsureDir("MSGS", "message directory", &msgs_error);
  const bool old = EnsureDir("OLDMSGS", "message storage directory", &old_error);
  if (msgs && old) return;
  // The screen goes with the program: what was wrong stays on the terminal.
  LeaveFullScreen();
  if (!msgs) WriteDirectoryError(msgs_error);
  if (!old) WriteDirectoryError(old_error);
  std::fflush(stderr);
  std::exit(1);
}

void LoadSettings(ReaderSession& s, bool configure_only, LoadAlarmHook load_alarm) {
  // A short or damaged file (or one from a version with fewer roles) sets only the roles it
  // holds; the others keep their defaults rather than turning black on black.
  SetDefaultColors(&s.colors);
  // No colour file (or none readable) keeps the defaults.
  (void)LoadColorFile("Nobrak.col", &s.colors);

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
    SetDefaultConfig(&s.config);
    ConfigEditor(s);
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
      SetDefaultConfig(&s.config);
      DecodeConfig(record, WholeFieldsLength(n), &s.config);
      Cprintf("Configuration file NOBRAK2.CFG is cut short (%zu of %d bytes): the\r\n",
              n + 1, kConfigSize + 1);
      Cputs("settings it lacks have their defaults. Check them with key Alt-C.\r\n");
      PauseForKey();
    } else {
      DecodeConfig(record, n, &s.config);
    }
    if (configure_only) {
      ConfigEditor(s);
      SetCursorShape(1);
      std::exit(0);
    }
  }

  // The program's own options: a damaged line keeps that option's default, said aloud.
  const std::string notice = OptionsLoadNotice(LoadOptions(kOptionsFile, &s.options));
  if (!notice.empty()) {
    Cprintf("%s\r\nCheck them with key Alt-O.\r\n", notice.c_str());
    PauseForKey();
  }

  if (load_alarm) load_alarm(s);
}
