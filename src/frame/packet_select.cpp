#include "frame/packet_select.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "config/colors.h"
#include "config/config.h"
#include "frame/idle.h"
#include "platform/files.h"
#include "setup/config_editor.h"
#include "tui/clock.h"
#include "tui/console.h"
#include "tui/keyboard.h"
#include "tui/list.h"
#include "tui/screen.h"
#include "tui/text.h"
#include "tui/window.h"
#include "viewer/app_state.h"
#include "viewer/message_screen.h"

namespace {

constexpr int kLineWidth = 78;
const char kUnpackedText[] = "unpacked message file          ";
const char kPackedText[] = "(possibly) packed message file ";

struct Entry {
  std::string line;
  std::string packet;  // what choosing the line gives
};

// Adds the files of one pattern; false once the list is full.
bool AddFiles(const std::string& pattern, bool unpacked, std::vector<Entry>* entries) {
  for (const FoundFile& f : FindFiles(pattern.c_str())) {
    if (entries->size() >= static_cast<size_t>(kMaxListItems)) return false;
    std::string packet = ChosenPacketName(f.name.c_str());
    // A name the packet name field cannot hold would name some other packet; one that leaves
    // no name at all (".zip") would end the program as if the user had left the list.
    if (packet.empty() || packet.size() > static_cast<size_t>(kPacketNameMax)) continue;
    entries->push_back({PacketListLine(f.name.c_str(), f.size, f.mtime, unpacked), packet});
  }
  return true;
}

// Lines compare as unsigned bytes (as std::string does); equal lines keep their order.
void SortGroup(std::vector<Entry>::iterator first, std::vector<Entry>::iterator last) {
  std::stable_sort(first, last, [](const Entry& a, const Entry& b) { return a.line < b.line; });
}

std::unique_ptr<ListClass> MakeList(const std::vector<Entry>& entries) {
  auto list = std::make_unique<ListClass>(2, 2, 79, ScreenRows() - 1, Color(kFileScreen),
                                          Color(kFileSelectBar));
  for (const Entry& e : entries) list->AddItem(e.line.c_str());
  return list;
}

void DrawScreen(ListClass* list) {
  const int rows = ScreenRows();
  SetCursorShape(0);
  SetWindow(1, 1, ScreenCols(), rows);
  SetTextAttr(Color(kFileScreen));
  ClrScr();
  char blanks[81];
  std::memset(blanks, ' ', 80);
  blanks[80] = '\0';
  PutText(1, 1, blanks, Color(kUpperStatusBar), 1);
  PutText(1, rows, blanks, Color(kLowerStatusBar), 1);
  CenterText(rows, "F1 gives quickhelp", Color(kLowerStatusBar));
  SetWindow(1, 2, 80, rows - 1);
  ClrScr();
  ClockOn();
  list->DrawList();
}

void QuickHelp() {
  OpenWindow(18, 11, 63, 16, 0, Color(kWindowFrames), Color(kWindowHightexts), "QuickHelp");
  Cputs(" \x19\x18/PgDn/PgUp/Home/End  Browse list\r\n");
  Cputs(" Enter                  Select file\r\n");
  Cputs(" Esc                    Quit\r\n");
  Cputs(" Alt-C                  Configure Nobrak");
  PutText(20, 16, " Press any key to continue ", Color(kWindowFrames), 1);
  WaitKey();
  CloseWindow();
}

// The list on screen and the files it shows, for a redraw while the screen waits for a key.
struct ShownList {
  const std::vector<Entry>* entries = nullptr;
  std::unique_ptr<ListClass>* list = nullptr;
} g_shown;

// A resized terminal gets the screen drawn again for its size, bar on the same file.
void PickUpResize() {
  if (!g_shown.list || !ScreenResizePending()) return;
  std::unique_ptr<ListClass>& list = *g_shown.list;
  int current = list->top + list->row;
  list->ClearItems();
  UpdateScreenLayout();
  list = MakeList(*g_shown.entries);
  list->SelectItem(current + 1);
  DrawScreen(list.get());
  // The wait goes on until the clock's next minute: it is drawn now, as the reader's is.
  ClockTick(true);
}

// An open window (the quick help) restores what it covers; the screen is redrawn after it.
void RedrawWhileWaiting() {
  if (WindowDepth() == 0) PickUpResize();
}

}  // namespace

std::string PacketListLine(const char* file_name, int64_t size, time_t mtime, bool unpacked) {
  struct tm t{};
  localtime_r(&mtime, &t);
  char line[160];
  std::snprintf(line, sizeof line, " %-20.20s%7lld %02d-%02d-%04d %02d:%02d  %s", file_name,
                static_cast<long long>(size), t.tm_mday, t.tm_mon + 1, t.tm_year + 1900, t.tm_hour,
                t.tm_min, unpacked ? kUnpackedText : kPackedText);
  std::string s(line);
  // A size beyond seven digits widens the line; the list row must stay 78 cells.
  if (s.size() > static_cast<size_t>(kLineWidth)) s.resize(kLineWidth);
  return s;
}

std::string ChosenPacketName(const char* file_name) {
  std::string name(file_name ? file_name : "");
  size_t point = name.find('.');
  if (point != std::string::npos) name.erase(point);
  return name;
}

namespace {
bool g_no_files = false;
}  // namespace

bool NoPacketsFound() { return g_no_files; }

void SelectPacket(char* packet_name) {
  packet_name[0] = '\0';
  g_no_files = false;

  std::vector<Entry> entries;
  bool room = AddFiles("*.td", true, &entries);
  const size_t unpacked = entries.size();
  for (const char* type : kPackerNames) {
    if (!room) break;
    room = AddFiles(std::string(g_config.downloadDir) + "*." + type, false, &entries);
  }
  if (entries.empty()) {
    Cputs("\r\nNo files found.\r\n");
    g_no_files = true;
    return;
  }
  SortGroup(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(unpacked));
  SortGroup(entries.begin() + static_cast<std::ptrdiff_t>(unpacked), entries.end());

  auto list = MakeList(entries);
  DrawScreen(list.get());

  std::string chosen;
  g_shown = {&entries, &list};
  for (bool done = false; !done;) {
    // Only for this wait: the configuration draws screens of its own.
    ResizeHook = RedrawWhileWaiting;
    KeyCode key = ReadKey();
    ResizeHook = nullptr;
    PickUpResize();
    key = list->MouseKey(key);  // the list drawn for a new size is another one
    if (key < 256) key = ToUpper437(static_cast<unsigned char>(key));
    switch (key) {
      case kKeyUp: list->ListUp(); break;
      case kKeyDown: list->ListDown(); break;
      case kKeyPgUp: list->ListPageUp(); break;
      case kKeyPgDn: list->ListPageDown(); break;
      case kKeyHome: list->ListHome(); break;
      case kKeyEnd: list->ListEnd(); break;
      case kKeyEnter:
        // The whole name of the file: the list shows only its first 20 characters.
        chosen = entries[static_cast<size_t>(list->top + list->row)].packet;
        done = true;
        break;
      case kKeyEsc:
      case 'Q': done = true; break;
      case kKeyAltC: ConfigEditor(); break;
      case kKeyF1: QuickHelp(); break;
      default: break;
    }
  }

  g_shown = ShownList();
  list->ClearItems();
  SetWindow(1, 1, ScreenCols(), ScreenRows());
  SetTextAttr(0x07);
  ClrScr();
  ClockOff();
  SetCursorShape(1);
  CopyField(packet_name, chosen.c_str(), kPacketNameMax + 1);
}
