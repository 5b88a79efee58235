#include "frame/packet_select.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "config/colors.h"
#include "config/config.h"
#include "frame/idle.h"
#include "packet/archivers.h"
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
#include "viewer/session.h"

namespace {

constexpr int kLineWidth = 78;
const char kUnpackedText[] = "unpacked message file          ";
const char kPackedText[] = "(possibly) packed message file ";

struct Entry {
  std::string line;
  std::string packet;  // what choosing the line gives
};

// Adds the files of one pattern, every one of them.
void AddFiles(const std::string& pattern, bool unpacked, std::vector<Entry>* entries) {
  for (const FoundFile& f : FindFiles(pattern.c_str())) {
    std::string packet = ChosenPacketName(f.name.c_str());
    // A name the packet name field cannot hold would name some other packet; one that leaves
    // no name at all (".zip") would end the program as if the user had left the list.
    if (packet.empty() || packet.size() > static_cast<size_t>(kPacketNameMax)) continue;
    entries->push_back({PacketListLine(f.name.c_str(), f.size, f.mtime, unpacked), packet});
  }
}

// Lines compare as unsigned bytes (as std::string does); equal lines keep their order.
void SortGroup(std::vector<Entry>::iterator first, std::vector<Entry>::iterator last) {
  std::stable_sort(first, last, [](const Entry& a, const Entry& b) { return a.line < b.line; });
}

std::unique_ptr<ListClass> MakeList(ReaderSession& s, const std::vector<Entry>& entries) {
  auto list = std::make_unique<ListClass>(2, 2, 79, ScreenRows() - 1, s.Color(kFileScreen),
                                          s.Color(kFileSelectBar));
  for (const Entry& e : entries) list->AddItem(e.line.c_str());
  return list;
}

void DrawScreen(ReaderSession& s, ListClass* list) {
  const int rows = ScreenRows();
  SetCursorShape(0);
  SetWindow(1, 1, ScreenCols(), rows);
  SetTextAttr(s.Color(kFileScreen));
  ClrScr();
  const std::string blanks(80, ' ');
  PutText(1, 1, blanks.c_str(), s.Color(kUpperStatusBar), 1);
  PutText(1, rows, blanks.c_str(), s.Color(kLowerStatusBar), 1);
  CenterText(rows, "F1 gives quickhelp", s.Color(kLowerStatusBar));
  SetWindow(1, 2, 80, rows - 1);
  ClrScr();
  ClockOn();
  list->DrawList();
}

void QuickHelp(ReaderSession& s) {
  OpenWindow(18, 11, 63, 16, 0, s.Color(kWindowFrames), s.Color(kWindowHightexts), "QuickHelp");
  Cputs(" \x19\x18/PgDn/PgUp/Home/End  Browse list\r\n");
  Cputs(" Enter                  Select file\r\n");
  Cputs(" Esc                    Quit\r\n");
  Cputs(" Alt-C                  Configure Nobrak");
  PutText(20, 16, " Press any key to continue ", s.Color(kWindowFrames), 1);
  WaitKey();
  CloseWindow();
}

// The list on screen and the files it shows, for a redraw while the screen waits for a key.
struct ShownList {
  const std::vector<Entry>* entries = nullptr;
  std::unique_ptr<ListClass>* list = nullptr;
} g_shown;

// A resized terminal gets the screen drawn again for its size, bar on the same file.
void PickUpResize(ReaderSession& s) {
  if (!g_shown.list || !ScreenResizePending()) return;
  std::unique_ptr<ListClass>& list = *g_shown.list;
  int current = list->top + list->row;
  list->ClearItems();
  UpdateScreenLayout(s.app);
  list = MakeList(s, *g_shown.entries);
  list->SelectItem(current + 1);
  DrawScreen(s, list.get());
  // The wait goes on until the clock's next minute: it is drawn now, as the reader's is.
  ClockTick(true);
}

// An open window (the quick help) restores what it covers; the screen is redrawn after it.
void RedrawWhileWaiting(ReaderSession& s) {
  if (WindowDepth() == 0) PickUpResize(s);
}

}  // namespace

std::string PacketListLine(const char* file_name, int64_t size, time_t mtime, bool unpacked) {
  struct tm t{};
  localtime_r(&mtime, &t);
  std::string s = StringPrintf(" %-20.20s%7lld %02d-%02d-%04d %02d:%02d  %s", file_name,
                               static_cast<long long>(size), t.tm_mday, t.tm_mon + 1,
                               t.tm_year + 1900, t.tm_hour, t.tm_min,
                               unpacked ? kUnpackedText : kPackedText);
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

void SelectPacket(ReaderSession& s, std::string* packet_name) {
  packet_name->clear();
  g_no_files = false;

  const std::vector<PacketPattern> patterns = PacketPatterns(s.config.downloadDir.c_str());
  std::vector<Entry> entries;
  size_t unpacked = 0;  // the packet files come first
  for (const PacketPattern& p : patterns) {
    AddFiles(p.dir + "*." + p.ext, p.unpacked, &entries);
    if (p.unpacked) unpacked = entries.size();
  }
  if (entries.empty()) {
    // Where was looked and for what: alone, the first line reads like a failure.
    s.app.noFilesLine = NoPacketLine(patterns, "*");
    Cputs("\r\nNo files found.\r\n");
    CputsData(s.app.noFilesLine.c_str());
    Cputs("\r\n");
    g_no_files = true;
    return;
  }
  SortGroup(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(unpacked));
  SortGroup(entries.begin() + static_cast<std::ptrdiff_t>(unpacked), entries.end());

  auto list = MakeList(s, entries);
  DrawScreen(s, list.get());

  std::string chosen;
  g_shown = {&entries, &list};
  for (bool done = false; !done;) {
    // Only for this wait: the configuration draws screens of its own.
    KeyCode key;
    {
      ScopedResizeHook redraw([&s] { RedrawWhileWaiting(s); });
      key = ReadKey();
    }
    PickUpResize(s);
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
      case kKeyAltC:
        ConfigEditor(s);
        break;
      case kKeyF1:
        QuickHelp(s);
        break;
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
  *packet_name = chosen;
}
