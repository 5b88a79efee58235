#include "setup/config_editor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "config/colors.h"
#include "config/config.h"
#include "platform/files.h"
#include "tui/console.h"
#include "tui/fatal.h"
#include "tui/keyboard.h"
#include "tui/line_editor.h"
#include "tui/list.h"
#include "tui/screen.h"
#include "tui/text.h"
#include "tui/window.h"

namespace {

enum MenuItem {
  kItemUserName,
  kItemSignature,
  kItemEditor,
  kItemDownloadDir,
  kItemUploadDir,
  kItemQuoteChar,
  kItemQuoteIndicators,
  kItemScreenSaver,
  kItemNameExt,
  kItemNameCase,
  kItemSavedOld,
  kItemPackers,
  kItemCount
};

const char* const kMenuLabels[kItemCount] = {
    " User name         ", " Default signature ", " Editor command    ",
    " Download dir      ", " Upload dir        ", " Quote char to use ",
    " Quote indicators  ", " Screen saver      ", " Default name ext  ",
    " Name case convert ", " Saved old packets ", " Packers...        ",
};

const char* const kHelpLines[kItemCount] = {
    "Used to indicate msgs to you",
    "*NOT ALLOWED IN EVERY BBS!* (~ = program and version)",
    "Command used to start msg editor; file name is added to this",
    "Your download directory name",
    "Your upload directory name",
    "Press the quote char (Enter = exit)",
    "Quote indicator chars (for coloring)",
    "Use arrows to change screen saver time; 0 to disable (Enter = exit)",
    nullptr,
    nullptr,
    "Use arrows change the number of saved old packets (Enter = exit)",
    nullptr,
};

// The menus' interior, where values, prompts and fields are written.
void InteriorWindow(uint8_t attr) {
  SetWindow(4, 4, 77, 22);
  SetTextAttr(attr);
}

// The value column of the menus in interior coordinates, and the interior row of an item.
constexpr int kValueCol = 23;
constexpr int kPackerValueCol = 25;
int ItemRow(int item) { return item + 2; }

void ShowHelp(const char* text) {
  PutText((80 - static_cast<int>(std::strlen(text))) / 2, 22, text, Color(kWindowHightexts), 1);
}

void ShowNumber(int x, int y, int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%d", value);
  PutText(x, y, text, Color(kWindowHightexts), 1);
}

// A setting's value, cut at the window's inside edge: a value read from the file can be
// longer than the room the menu has for it.
void ShowValue(int x, int y, const char* text) {
  constexpr int kInsideRight = 77;
  PutTextN(x, y, text, std::min(static_cast<int>(std::strlen(text)), kInsideRight - x + 1),
           Color(kWindowHightexts), 1);
}

void ShowValues(ListClass& list) {
  InteriorWindow(Color(kWindowTexts));
  ClrScr();
  const uint8_t hi = Color(kWindowHightexts);
  const Config& c = g_config;
  ShowValue(26, 5, c.userName);
  ShowValue(26, 6, c.defaultSignature);
  ShowValue(26, 7, c.editorCommand);
  ShowValue(26, 8, c.downloadDir);
  ShowValue(26, 9, c.uploadDir);
  PutCell(26, 10, c.quoteChar, hi, 1);
  ShowValue(26, 11, c.quoteIndicators);
  ShowNumber(26, 12, c.screenSaverMinutes);
  PutText(26, 13, kPackerNames[c.defaultNameExt <= kPackerARJ ? c.defaultNameExt : 0], hi, 1);
  PutText(26, 14, c.nameCaseConvert ? "Yes" : "No", hi, 1);
  ShowNumber(26, 15, c.savedOldPackets);
  PutText(6, 18, "Q - quit (no save)", Color(kWindowTexts), 1);
  PutText(6, 19, "X - exit and save", Color(kWindowTexts), 1);
  list.DrawList();
}

// Runs a field on a copy of a string setting; only a confirmed entry is stored.
void EditText(char* field, size_t width, int item, int max_len, bool name, bool directory) {
  char text[256];
  CopyField(text, field, static_cast<int>(width));
  GotoXY(kValueCol, ItemRow(item));
  ClrEol();
  if (name)
    EditName(text, max_len, kValueCol, ItemRow(item), Color(kWindowHightexts));
  else
    EditLine(text, max_len, kValueCol, ItemRow(item), Color(kWindowHightexts));
  if (InputCancelled) return;
  // File names are appended to the directories directly, so they end with a slash.
  size_t n = std::strlen(text);
  if (directory && n > 0 && text[n - 1] != '/' && n + 1 < width) {
    text[n] = '/';
    text[n + 1] = '\0';
  }
  CopyField(field, text, static_cast<int>(width));
}

// Changes a number with the arrow keys until Enter; every step takes effect at once.
void StepNumber(uint8_t* value, int max, int item) {
  for (;;) {
    GotoXY(kValueCol, ItemRow(item));
    ClrEol();
    Cprintf("%d", *value);
    KeyCode key = ReadKey();
    if (key == '+' || key == kKeyUp || key == kKeyRight) {
      if (*value < max) ++*value;
    } else if (key == '-' || key == kKeyDown || key == kKeyLeft) {
      if (*value > 0) --*value;
    } else if (key == '0') {
      *value = 0;
    } else if (key == kKeyEnter) {
      return;
    }
  }
}

void ReadQuoteChar() {
  for (;;) {
    KeyCode key = ReadKey();
    if (key == kKeyEnter) return;
    if (key >= 33 && key <= 253) {
      g_config.quoteChar = static_cast<uint8_t>(key);
      return;
    }
  }
}

void ShowPackers(ListClass& list) {
  InteriorWindow(Color(kWindowTexts));
  ClrScr();
  for (int i = 0; i < 12; ++i) ShowValue(28, 5 + i, g_config.packers[i]);
  PutText(6, 18, "Q - return", Color(kWindowTexts), 1);
  list.DrawList();
}

// Reads a menu key: the cursor is hidden while waiting, and letters come upper-cased.
KeyCode MenuKey() {
  SetCursorShape(0);
  KeyCode key = ReadKey();
  if (key < 256) key = ToUpper437(static_cast<unsigned char>(key));
  InteriorWindow(Color(kWindowHightexts));
  SetCursorShape(1);
  return key;
}

bool MoveBar(ListClass& list, KeyCode key) {
  switch (key) {
    case kKeyUp: list.ListUp(); return true;
    case kKeyDown: list.ListDown(); return true;
    case kKeyHome: list.ListHome(); return true;
    case kKeyEnd: list.ListEnd(); return true;
    default: return false;
  }
}

// Both menus are the same window with their items' list at the same place.
constexpr int kMenuLeft = 5, kMenuTop = 5, kMenuRight = 25, kMenuBottom = 16;

void OpenMenu(const char* title) {
  OpenWindow(3, 3, 78, 23, 0, Color(kWindowFrames), Color(kWindowTexts), title);
}

// Leaving a menu: its items freed, its window closed, the cursor hidden.
void CloseMenu(ListClass& list) {
  list.ClearItems();
  CloseWindow();
  SetCursorShape(0);
}

void PackerMenu() {
  OpenMenu("Packer configuration");
  ListClass list(kMenuLeft, kMenuTop, kMenuRight, kMenuBottom, Color(kWindowTexts),
                 Color(kSelectionBars));
  static const char* const kKinds[4] = {" %s packer          ", " %s packer params   ",
                                        " %s unpacker        ", " %s unpacker params "};
  for (int t = 0; t < 3; ++t)
    for (const char* kind : kKinds) {
      char label[32];
      std::snprintf(label, sizeof label, kind, kPackerNames[t]);
      list.AddItem(label);
    }
  ShowPackers(list);
  for (;;) {
    KeyCode key = list.MouseKey(MenuKey());
    if (key == kKeyEnter) {
      int i = list.top + list.row;
      char text[256];
      CopyField(text, g_config.packers[i], sizeof g_config.packers[i]);
      GotoXY(kPackerValueCol, ItemRow(i));
      ClrEol();
      EditLine(text, 48, kPackerValueCol, ItemRow(i), Color(kWindowHightexts));
      if (!InputCancelled) CopyField(g_config.packers[i], text, sizeof g_config.packers[i]);
      ShowPackers(list);
    } else if (key == kKeyEsc || key == 'Q') {
      break;
    } else {
      MoveBar(list, key);
    }
  }
  CloseMenu(list);
}

void EditItem(int item) {
  if (item < 0 || item >= kItemCount) return;
  if (kHelpLines[item]) ShowHelp(kHelpLines[item]);
  Config& c = g_config;
  switch (item) {
    case kItemUserName: EditText(c.userName, sizeof c.userName, item, 35, true, false); break;
    case kItemSignature:
      EditText(c.defaultSignature, sizeof c.defaultSignature, item, 30, false, false);
      break;
    case kItemEditor:
      EditText(c.editorCommand, sizeof c.editorCommand, item, 50, false, false);
      break;
    case kItemDownloadDir:
      EditText(c.downloadDir, sizeof c.downloadDir, item, 50, false, true);
      break;
    case kItemUploadDir: EditText(c.uploadDir, sizeof c.uploadDir, item, 50, false, true); break;
    case kItemQuoteChar: ReadQuoteChar(); break;
    case kItemQuoteIndicators:
      EditText(c.quoteIndicators, sizeof c.quoteIndicators, item, 9, false, false);
      break;
    case kItemScreenSaver: StepNumber(&c.screenSaverMinutes, 99, item); break;
    case kItemNameExt:
      c.defaultNameExt = c.defaultNameExt >= kPackerARJ ? kPackerLZH : c.defaultNameExt + 1;
      break;
    case kItemNameCase: c.nameCaseConvert = c.nameCaseConvert ? 0 : 1; break;
    case kItemSavedOld: StepNumber(&c.savedOldPackets, 50, item); break;
    case kItemPackers: PackerMenu(); break;
  }
}

bool ConfigChanged(const Config& entry) {
  uint8_t now[kConfigSize], then[kConfigSize];
  EncodeConfig(g_config, now);
  EncodeConfig(entry, then);
  return std::memcmp(now, then, kConfigSize) != 0;
}

void SaveConfig() {
  uint8_t file[kConfigFileSize];
  file[0] = kConfigVersion;
  EncodeConfig(g_config, file + 1);
  if (!WriteFileAtomic("Nobrak2.cfg", file, sizeof file)) Fatal("Nobrak2.cfg", " create error", 1);
}

}  // namespace

void ConfigEditor() {
  const Config entry = g_config;
  OpenMenu("Nobrak configuration");
  ListClass list(kMenuLeft, kMenuTop, kMenuRight, kMenuBottom, Color(kWindowTexts),
                 Color(kSelectionBars));
  for (const char* label : kMenuLabels) list.AddItem(label);
  ShowValues(list);
  for (;;) {
    KeyCode key = list.MouseKey(MenuKey());
    if (key == kKeyEnter) {
      EditItem(list.top + list.row);
      ShowValues(list);
    } else if (key == kKeyEsc || key == 'Q') {
      ShowValues(list);
      if (!ConfigChanged(entry)) break;
      InteriorWindow(Color(kWindowTexts));
      GotoXY(1, 18);
      Cputs(" You have made changes, press Y to really quit: ");
      KeyCode answer = ReadKey();
      Cputs("\r\n");
      if (answer == 'Y' || answer == 'y') {
        g_config = entry;
        break;
      }
    } else if (key == 'X') {
      SaveConfig();
      break;
    } else {
      MoveBar(list, key);
    }
  }
  CloseMenu(list);
}
