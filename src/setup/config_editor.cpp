/*
 * Edits the reader's settings in a menu, with a second menu of the same shape for the packer
 * commands. Changes go straight into the session's configuration, while a copy taken on entry
 * allows them to be dropped on quitting. After each edit the whole interior is cleared and redrawn
 * from the configuration, which also removes help lines and prompts. X in the main menu is the one
 * way to the file; the packer menu only returns to the main one, so its edits are kept or dropped
 * with the rest.
 */
#include "setup/config_editor.h"

#include <algorithm>
#include <cerrno>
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
#include "viewer/session.h"

namespace {

// The order is shared by the labels, the help lines and the rows on screen, so a new item needs
// its place in each of them and in ShowValues, which has fixed rows.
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

// Items with nullptr show no help: two change at once on Enter, and the last opens its own menu.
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
  // Interior position (1, 1) is screen position (4, 4), so interior column 23 is screen column 26,
  // where ShowValues puts the values.
  SetWindow(4, 4, 77, 22);
  SetTextAttr(attr);
}

// The value column of the menus in interior coordinates, and the interior row of an item.
constexpr int kValueCol = 23;
constexpr int kPackerValueCol = 25;
// Item 0 is on interior row 2, screen row 5. This holds only while the list doesn't scroll: both
// menus have 12 items, just filling rows 5 to 16.
int ItemRow(int item) { return item + 2; }

void ShowHelp(ReaderSession& s, const char* text) {
  // Centred on 80 columns: a text of 28 characters starts at column 26.
  PutText((80 - static_cast<int>(std::strlen(text))) / 2, 22, text, s.Color(kWindowHightexts), 1);
}

void ShowNumber(ReaderSession& s, int x, int y, int value) {
  PutText(x, y, std::to_string(value).c_str(), s.Color(kWindowHightexts), 1);
}

// A setting's value, cut at the window's inside edge: a value read from the file can be
// longer than the room the menu has for it.
void ShowValue(ReaderSession& s, int x, int y, const std::string& text) {
  constexpr int kInsideRight = 77;
  // From column 26 there is room for 77 - 26 + 1 = 52 characters.
  PutTextN(x, y, text.c_str(), std::min(static_cast<int>(text.size()), kInsideRight - x + 1),
           s.Color(kWindowHightexts), 1);
}

void ShowValues(ReaderSession& s, ListClass& list) {
  InteriorWindow(s.Color(kWindowTexts));
  // Clearing wipes the item list too, so it has to be drawn again at the end.
  ClrScr();
  const uint8_t hi = s.Color(kWindowHightexts);
  const Config& c = s.config;
  ShowValue(s, 26, 5, c.userName);
  ShowValue(s, 26, 6, c.defaultSignature);
  ShowValue(s, 26, 7, c.editorCommand);
  ShowValue(s, 26, 8, c.downloadDir);
  ShowValue(s, 26, 9, c.uploadDir);
  PutCell(26, 10, c.quoteChar, hi, 1);
  ShowValue(s, 26, 11, c.quoteIndicators);
  ShowNumber(s, 26, 12, c.screenSaverMinutes);
  // The number can come from the file, so one beyond the last packer shows the first name instead
  // of reading past the table.
  PutText(26, 13, kPackerNames[c.defaultNameExt <= kPackerARJ ? c.defaultNameExt : 0], hi, 1);
  PutText(26, 14, c.nameCaseConvert ? "Yes" : "No", hi, 1);
  ShowNumber(s, 26, 15, c.savedOldPackets);
  PutText(6, 18, "Q - quit (no save)", s.Color(kWindowTexts), 1);
  PutText(6, 19, "X - exit and save", s.Color(kWindowTexts), 1);
  list.DrawList();
}

// Runs a field of max_len characters on a copy of a string setting; only a confirmed entry is
// stored.
void EditText(ReaderSession& s, std::string& field, int item, int max_len, bool name,
              bool directory) {
  GotoXY(kValueCol, ItemRow(item));
  ClrEol();
  std::optional<std::string> edited =
      name ? EditName(field, max_len, kValueCol, ItemRow(item), s.Color(kWindowHightexts),
                      s.config.nameCaseConvert != 0)
           : EditLine(field, max_len, kValueCol, ItemRow(item), s.Color(kWindowHightexts));
  if (!edited) return;
  // File names are appended to the directories directly, so they end with a slash, where the
  // record has room for it.
  std::string& text = *edited;
  // "/tmp" becomes "/tmp/", while an empty directory stays empty rather than turning into the
  // root.
  if (directory && !text.empty() && text.back() != '/' && text.size() < kConfigDirectoryMax)
    text += '/';
  field = std::move(text);
  SettleConfigRecord(&s.config);
}

// Changes a number with the arrow keys until Enter; every step takes effect at once.
void StepNumber(uint8_t* value, int max, int item) {
  // The value is changed in place with no way to cancel here; only quitting the main menu without
  // saving brings the old one back. The checks against max and 0 also keep the byte from wrapping
  // round.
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

void ReadQuoteChar(ReaderSession& s) {
  for (;;) {
    KeyCode key = ReadKey();
    if (key == kKeyEnter) return;
    // Space and control characters fall below 33 and are ignored, so the loop goes on waiting.
    if (key >= 33 && key <= 253) {
      s.config.quoteChar = static_cast<uint8_t>(key);
      return;
    }
  }
}

void ShowPackers(ReaderSession& s, ListClass& list) {
  InteriorWindow(s.Color(kWindowTexts));
  ClrScr();
  for (int i = 0; i < kPackerStrings; ++i) ShowValue(s, 28, 5 + i, s.config.packers[i]);
  PutText(6, 18, "Q - return", s.Color(kWindowTexts), 1);
  list.DrawList();
}

// Reads a menu key: the cursor is hidden while waiting, and letters come upper-cased.
KeyCode MenuKey(ReaderSession& s) {
  SetCursorShape(0);
  KeyCode key = ReadKey();
  if (key < 256) key = ToUpper437(static_cast<unsigned char>(key));
  // Set anew after each key, so that the field edited next is cleared and positioned in interior
  // coordinates and typed in the highlight colour.
  InteriorWindow(s.Color(kWindowHightexts));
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

void OpenMenu(ReaderSession& s, const char* title) {
  OpenWindow(3, 3, 78, 23, 0, s.Color(kWindowFrames), s.Color(kWindowTexts), title);
}

// Leaving a menu: its items freed, its window closed, the cursor hidden.
void CloseMenu(ListClass& list) {
  list.ClearItems();
  CloseWindow();
  SetCursorShape(0);
}

void PackerMenu(ReaderSession& s) {
  OpenMenu(s, "Packer configuration");
  ListClass list(kMenuLeft, kMenuTop, kMenuRight, kMenuBottom, s.Color(kWindowTexts),
                 s.Color(kSelectionBars));
  static const char* const kKinds[4] = {" packer          ", " packer params   ",
                                        " unpacker        ", " unpacker params "};
  // Each packer adds four rows, so row t * 4 + kind is also the index into the configuration's
  // packer strings: the unpacker of the second packer is 1 * 4 + 2 = 6.
  for (int t = 0; t < 3; ++t)
    for (const char* kind : kKinds)
      list.AddItem(StringPrintf(" %s%s", kPackerNames[t], kind).c_str());
  ShowPackers(s, list);
  for (;;) {
    KeyCode key = list.MouseKey(MenuKey(s));
    if (key == kKeyEnter) {
      int i = list.top + list.row;
      GotoXY(kPackerValueCol, ItemRow(i));
      ClrEol();
      std::string& value = s.config.packers[static_cast<size_t>(i)];
      std::optional<std::string> text =
          EditLine(value, 48, kPackerValueCol, ItemRow(i), s.Color(kWindowHightexts));
      // A cancelled edit gives no text and leaves the stored string as it was; the redraw below
      // then shows it again.
      if (text) {
        value = std::move(*text);
        SettleConfigRecord(&s.config);
      }
      ShowPackers(s, list);
    } else if (key == kKeyEsc || key == 'Q') {
      break;
    } else {
      MoveBar(list, key);
    }
  }
  CloseMenu(list);
}

// Runs the change belonging to one menu item directly on the session's configuration; the caller
// redraws the values afterwards.
void EditItem(ReaderSession& s, int item) {
  if (item < 0 || item >= kItemCount) return;
  if (kHelpLines[item]) ShowHelp(s, kHelpLines[item]);
  Config& c = s.config;
  switch (item) {
    case kItemUserName:
      EditText(s, c.userName, item, 35, true, false);
      break;
    case kItemSignature:
      EditText(s, c.defaultSignature, item, 30, false, false);
      break;
    case kItemEditor:
      EditText(s, c.editorCommand, item, 50, false, false);
      break;
    case kItemDownloadDir:
      EditText(s, c.downloadDir, item, 50, false, true);
      break;
    case kItemUploadDir:
      EditText(s, c.uploadDir, item, 50, false, true);
      break;
    case kItemQuoteChar:
      ReadQuoteChar(s);
      break;
    case kItemQuoteIndicators:
      EditText(s, c.quoteIndicators, item, 9, false, false);
      break;
    case kItemScreenSaver: StepNumber(&c.screenSaverMinutes, 99, item); break;
    case kItemNameExt:
      // Steps through the packers and returns to the first after the last; a number beyond the
      // range also lands on the first.
      c.defaultNameExt = c.defaultNameExt >= kPackerARJ ? kPackerLZH : c.defaultNameExt + 1;
      break;
    case kItemNameCase: c.nameCaseConvert = c.nameCaseConvert ? 0 : 1; break;
    case kItemSavedOld: StepNumber(&c.savedOldPackets, 50, item); break;
    case kItemPackers:
      PackerMenu(s);
      break;
  }
}

// Compares the encoded records, so a setting changed and then put back doesn't count as a change.
bool ConfigChanged(ReaderSession& s, const Config& entry) {
  uint8_t now[kConfigSize], then[kConfigSize];
  EncodeConfig(s.config, now);
  EncodeConfig(entry, then);
  return std::memcmp(now, then, kConfigSize) != 0;
}

void SaveConfig(ReaderSession& s) {
  uint8_t file[kConfigFileSize];
  // The version byte comes first and the encoded record follows it, hence the offset of one.
  file[0] = kConfigVersion;
  EncodeConfig(s.config, file + 1);
  if (!WriteFileAtomic("Nobrak2.cfg", file, sizeof file))
    Fatal("Nobrak2.cfg", " create error", 1, errno);
}

}  // namespace

void ConfigEditor(ReaderSession& s) {
  // Must be taken before the first edit: it serves both to detect changes and to restore them.
  const Config entry = s.config;
  OpenMenu(s, "Nobrak configuration");
  ListClass list(kMenuLeft, kMenuTop, kMenuRight, kMenuBottom, s.Color(kWindowTexts),
                 s.Color(kSelectionBars));
  for (const char* label : kMenuLabels) list.AddItem(label);
  ShowValues(s, list);
  for (;;) {
    KeyCode key = list.MouseKey(MenuKey(s));
    if (key == kKeyEnter) {
      EditItem(s, list.top + list.row);
      ShowValues(s, list);
    } else if (key == kKeyEsc || key == 'Q') {
      // Redrawn first so that the question appears on a clean interior.
      ShowValues(s, list);
      if (!ConfigChanged(s, entry)) break;
      InteriorWindow(s.Color(kWindowTexts));
      GotoXY(1, 18);
      Cputs(" You have made changes, press Y to really quit: ");
      KeyCode answer = ReadKey();
      Cputs("\r\n");
      // Any other answer returns to the menu with the edits still in place.
      if (answer == 'Y' || answer == 'y') {
        s.config = entry;
        break;
      }
    } else if (key == 'X') {
      // Written even when nothing was changed; the session already holds the new values.
      SaveConfig(s);
      break;
    } else {
      MoveBar(list, key);
    }
  }
  CloseMenu(list);
}
