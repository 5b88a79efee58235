#include "frame/reader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "commands/address_book.h"
#include "commands/bookmarks.h"
#include "commands/drafts.h"
#include "commands/go_to.h"
#include "commands/join_resign.h"
#include "commands/limit.h"
#include "commands/links.h"
#include "commands/new_message.h"
#include "commands/operations_list.h"
#include "commands/pipe.h"
#include "commands/print.h"
#include "commands/programs.h"
#include "commands/reply.h"
#include "commands/tags.h"
#include "commands/text_search.h"
#include "commands/thread_view.h"
#include "commands/twit_list.h"
#include "commands/unread.h"
#include "config/colors.h"
#include "config/config.h"
#include "frame/alarm.h"
#include "frame/quit.h"
#include "packet/archivers.h"
#include "packet/indexer.h"
#include "packet/limit.h"
#include "packet/reply_packet.h"
#include "packet/store.h"
#include "packet/tags.h"
#include "setup/area_list.h"
#include "setup/color_editor.h"
#include "setup/config_editor.h"
#include "setup/signature_editor.h"
#include "tui/clock.h"
#include "tui/console.h"
#include "tui/fatal.h"
#include "tui/keyboard.h"
#include "tui/leave.h"
#include "tui/screen.h"
#include "tui/text.h"
#include "tui/window.h"
#include "tui/yes_no.h"
#include "viewer/app_state.h"
#include "viewer/message_screen.h"

namespace {

// The flags of one run of the reader: quitting ends the key loop; saving asks for the reply
// packet and the removal of the packet's files.
struct ReaderFlags {
  bool quit = false;
  bool save = false;
};
ReaderFlags g_flags;

int MessageCount() { return RecordCount(); }

void Beep500() { Beep(500, 50); }

// Shows message n from its first line; numbers outside the packet are never shown (a damaged
// packet can leave an area run that names a record which was never written).
void Show(int n) {
  if (n < 1 || n > MessageCount()) return;
  g_pos.current = static_cast<uint16_t>(n);
  ShowMessage(0);
}

void PreviousMessage() {
  if (LimitActive()) return PreviousMessageInLimit();
  if (g_pos.current > 1) Show(g_pos.current - 1);
}

void NextMessage() {
  if (LimitActive()) return NextMessageInLimit();
  if (g_pos.current >= MessageCount()) return;
  Show(g_pos.current + 1);
  const AreaEntry* e = CurrentAreaEntry();
  if (e && e->first == g_pos.current) ShowInfo("Next area");
}

void FirstMessage() {
  if (g_pos.current != 1) Show(1);
}

void LastMessage() {
  if (g_pos.current != MessageCount()) Show(MessageCount());
}

const std::vector<AreaEntry>& Areas() { return Store().areaTable; }

void PreviousArea() {
  if (LimitActive()) return PreviousAreaInLimit();
  const auto& areas = Areas();
  const int size = static_cast<int>(areas.size());
  if (size <= 1) return;
  int i = CurrentAreaIndex();
  if (i < 0) {
    // A message outside every run: back to the last run that starts before it.
    int target = size - 1;
    for (int j = size - 1; j >= 0; --j) {
      if (areas[j].first < g_pos.current) {
        target = j;
        break;
      }
    }
    Show(areas[target].first);
    return;
  }
  if (g_pos.current != areas[i].first)
    Show(areas[i].first);
  else
    Show(areas[i == 0 ? size - 1 : i - 1].first);
}

void NextArea() {
  if (LimitActive()) return NextAreaInLimit();
  const auto& areas = Areas();
  const int size = static_cast<int>(areas.size());
  if (size <= 1) return;
  int i = CurrentAreaIndex();
  if (i < 0) {
    // A message outside every run: on to the first run that starts after it.
    int target = 0;
    for (int j = 0; j < size; ++j) {
      if (areas[j].first > g_pos.current) {
        target = j;
        break;
      }
    }
    Show(areas[target].first);
    return;
  }
  Show(areas[(i + 1) % size].first);
}

enum class Search { kReply, kNext, kNReply, kPersonal };

void QuickSearch(Search what) {
  OpenWindow(34, 13, 48, 15, 0, Color(kWindowFrames), Color(kWindowTexts), "Searching");
  Cputs("    Wait");
  ScreenFlush();  // seen while the records are read, not only at the next key wait
  const MessageHeader& h = Store().header;
  int target = -1;
  switch (what) {
    case Search::kReply:
      target = FindMessageNumber(h.reply, g_pos.current, h);
      break;
    case Search::kNext:
      target = FindMessageNumber(h.next, g_pos.current, h);
      break;
    case Search::kNReply:
      target = FindMessageNumber(h.nreply, g_pos.current, h);
      break;
    case Search::kPersonal:
      target = LimitActive() ? FindNextPersonalInLimit(g_pos.current) : FindNextPersonal(g_pos.current);
      break;
  }
  CloseWindow();
  if (target < 1 || target > MessageCount() || target == g_pos.current)
    ShowInfo("Not found.");
  else
    Show(target);
}

void GoToBookmark(int k) {
  uint16_t n = Store().state.bookmarks[k];
  if (n == 0 || n > MessageCount()) {
    Beep500();
    return;
  }
  Show(n);
}

// A message carries at most one bookmark; a slot in use for another message is not taken.
void SetOrClearBookmark(int k) {
  uint16_t* slots = Store().state.bookmarks;
  for (int j = 1; j <= 9; ++j) {
    if (slots[j] == g_pos.current) {
      if (j != k) {
        Beep500();
        return;
      }
      break;
    }
  }
  if (slots[k] == g_pos.current) {
    slots[k] = 0;
  } else if (slots[k] != 0) {
    Beep500();
    return;
  } else {
    slots[k] = g_pos.current;
  }
  DrawBookmarkMark();
}

void ToggleRows() {
  // The terminal keeps its size: rows that the smaller layout leaves out must not keep the
  // old text, so the whole screen is cleared while it is still in the buffer.
  SetWindow(1, 1, ScreenCols(), ScreenRows());
  SetTextAttr(0x07);
  ClrScr();
  g_app.fiftyRows = !g_app.fiftyRows;
  SetTextMode(g_app.fiftyRows ? kTextMode50 : kTextMode25);
  UpdateScreenLayout();
  ShowMessage(g_pos.top);
}

void ToggleSf7() {
  g_app.sf7 = !g_app.sf7;
  ShowMessage(g_pos.top);
  ShowInfo(g_app.sf7 ? "SF7 conversion on." : "SF7 conversion off.");
}

const char* const kHelpLines[] = {
    " Enter  Read messages     \x19\x18/PgDn/PgUp/Home/End  Browse message",
    " \x1a\x1b     Next/Previous     Ctrl-Home/End          To first/last msg",
    " ><     Reply/Original    Ctrl-\x1a\x1b                To next/prev area",
    " =      Next reply        N                      Next msg to/from You",
    "",
    " E      Enter new message             Alt-C   Configure Nobrak",
    " R      Reply message                 Alt-S   Edit screen colors",
    " G      Go to area                    Alt-D   OS shell",
    " M      Go to message                 Alt-R   Toggle 25/50 rows mode",
    " P      Print/save message            Alt-T   Toggle SF7 translating",
    " J      Join an area                  Alt-P   Save msg to <packet>.CLP",
    " U      Resign from an area           Alt-A   Set alarm",
    " F      Find text                     L       List/edit operations",
    " Alt-F  Continue find       Alt-N   Save name and address to ADDRBOOK.NET",
    " Alt-L  List areas          Alt-I   Edit BBS signature",
    "                            Alt-1..9   Set/clear a bookmark",
    " Q      Quit                1..9       Find bookmark",
    " Alt-Q  Quit and save       0          Clear selected bookmark",
    // The keys of the read marks, on the window's last row.
    " Tab    Next unread msg     C       Catch up area   T  Thread of message",
};

void HelpWindow() {
  char title[64];
  std::snprintf(title, sizeof title, "Help for Nobrak/2 %s \xfe %s", kVersionText, kDateText);
  OpenWindow(3, 3, 78, 23, 0, Color(kWindowFrames), Color(kWindowHightexts), title);
  const size_t count = sizeof kHelpLines / sizeof kHelpLines[0];
  for (size_t i = 0; i < count; ++i) {
    Cputs(kHelpLines[i]);
    if (i + 1 < count) Cputs("\r\n");
  }
  PutText(5, 23, " Press any key to continue ", Color(kWindowFrames), 1);
  WaitKey();
  CloseWindow();
}

// The keys of the reader and what they do; a key not listed does nothing.
struct KeyAction {
  KeyCode key;
  void (*run)();
};
const KeyAction kKeyTable[] = {
    {kKeyUp, LineUp},
    {kKeyDown, LineDown},
    {kKeyPgUp, PageUp},
    {kKeyPgDn, PageDown},
    {kKeyHome, TextHome},
    {kKeyEnd, TextEnd},
    {kKeyLeft, PreviousMessage},
    {kKeyRight, NextMessage},
    {kKeyCtrlHome, FirstMessage},
    {kKeyCtrlEnd, LastMessage},
    {kKeyCtrlLeft, PreviousArea},
    {kKeyCtrlRight, NextArea},
    {'<', [] { QuickSearch(Search::kReply); }},
    {'>', [] { QuickSearch(Search::kNext); }},
    {'=', [] { QuickSearch(Search::kNReply); }},
    {'N', [] { QuickSearch(Search::kPersonal); }},
    {'0', ClearBookmark},
    {'G', GoToArea},
    {'M', GoToMessage},
    {'E', WriteNewMessage},
    {'R', WriteReply},
    {kKeyAltN, SaveNameAndAddress},
    {'J', JoinArea},
    {'U', ResignArea},
    {'L', OperationsList},
    {'F', [] { SearchText(""); }},
    {kKeyAltF, [] { SearchText(LastSearchText); }},
    {'P', [] { PrintMessage(""); }},
    {kKeyAltP, SaveToClipFile},
    {'Q', [] { QuitCommand(&g_flags.quit); }},
    {kKeyAltQ, [] { QuitAndSaveCommand(&g_flags.quit, &g_flags.save); }},
    {kKeyAltA, SetAlarmTime},
    {kKeyAltD, OsShell},
    {kKeyAltC, ConfigEditor},
    {kKeyAltS, ColorEditor},
    {kKeyAltR, ToggleRows},
    {kKeyAltT, ToggleSf7},
    {kKeyAltL, ShowAreaList},
    {kKeyAltI, EditSignature},
    {kKeyF1, HelpWindow},
    {kKeyTab, GoToNextUnread},
    {'C', CatchUpArea},
    {'T', ThreadView},
    {'W', ShowLinks},
    {'!', PipeMessage},
    {'K', AddTwitRule},
    {kKeyAltK, ListTwitRules},
    {'*', TagMessage},
    {kKeyAltU, UntagAll},
    {'|', LimitReading},
};

// True when the screen holds the reader's layout of 80 x 24 cells.
bool LayoutFits() { return TerminalCols() >= kMinScreenCols && TerminalRows() >= kMinScreenRows; }

// The keys that open no window of their own: moving, scrolling, bookmarks, the display modes.
bool OpensNoWindow(KeyCode key) {
  static const KeyCode kKeys[] = {kKeyUp,       kKeyDown,    kKeyPgUp,     kKeyPgDn,
                                  kKeyHome,     kKeyEnd,     kKeyLeft,     kKeyRight,
                                  kKeyCtrlHome, kKeyCtrlEnd, kKeyCtrlLeft, kKeyCtrlRight,
                                  kKeyAltR,     kKeyAltT,    kKeyTab,      '*'};
  if ((key >= '1' && key <= '9') || (key >= kKeyAlt1 && key <= kKeyAlt9)) return true;
  for (KeyCode k : kKeys)
    if (k == key) return true;
  return false;
}

void Dispatch(KeyCode key) {
  // A window needs the whole layout: on a smaller terminal its commands wait until it fits.
  // Q still quits there when it has nothing to ask.
  if (!LayoutFits() && !OpensNoWindow(key) && !(key == 'Q' && !SomethingToRemindOf())) return;
  if (key >= '1' && key <= '9') {
    GoToBookmark(key - '0');
    return;
  }
  if (key >= kKeyAlt1 && key <= kKeyAlt9) {
    SetOrClearBookmark(key - kKeyAlt1 + 1);
    return;
  }
  for (const KeyAction& a : kKeyTable) {
    if (a.key == key) {
      a.run();
      return;
    }
  }
}

// A resized terminal is laid out anew and redrawn from the same line.
void PickUpResize() {
  if (!ScreenResizePending()) return;
  UpdateScreenLayout();
  ShowMessage(g_pos.top);
}

// While the reader waits for a key, a resize is drawn at once; an open window restores what it
// covers when it closes, so the message screen waits for the key loop then.
void RedrawWhileWaiting() {
  if (WindowDepth() != 0) return;
  PickUpResize();
}

// Opens or builds the index; false when the packet file is missing and the user declines.
bool OpenPacket(const char* packet) {
  if (!*packet) return false;  // no name is left to form the file names from
  // Two readers on one packet would rebuild and remove each other's files.
  if (const long holder = PacketInUseBy(packet)) {
    if (holder > 0)
      Cprintf("\r\nMessage file %s.td is open in another Nobrak/2 (process %ld)!\r\n", packet,
              holder);
    else
      Cprintf("\r\nMessage file %s.td is open in another Nobrak/2!\r\n", packet);
    Cputs("Leave the packet there first, then open it here again.\r\n");
    Cputs("Press any key to continue...");
    ClockOff();
    WaitKey();
    Cputs("\r\n");
    return false;
  }
  if (OpenIndex(packet) || BuildIndex(packet)) return true;
  // A packet file that is there but cannot be read is the user's packet all the same: it is
  // reported, never offered for replacement.
  int err = errno;
  std::string td = std::string(packet) + ".td";
  if (FileExists(td.c_str())) {
    if (err == EFBIG)
      Cprintf("\r\nMessage file %s is too large (2 GiB or more) to be read!\r\n", td.c_str());
    else
      Cprintf("\r\nError %d (%s)\r\nwhile trying to open %s!\r\n", err, std::strerror(err),
              td.c_str());
    Cputs("Press any key to continue...");
    ClockOff();
    WaitKey();
    Cputs("\r\n");
    return false;
  }
  Cprintf("Message file (%s.td) not found!\r\nDo you want to create an empty message file (Y/N)? ",
          packet);
  const KeyCode key = ReadAnswerKey("YN");
  Cputs("\r\n");
  if (key == 'N') return false;
  CreateEmptyMessageFile(packet);
  if (!BuildIndex(packet)) Fatal(packet, ".TD open error", 1);
  return true;
}

// A fatal stop keeps the reading position and bookmarks of the sitting, unless the state
// file is what failed.
void KeepStateOnFatal(const char* text, const char*) {
  const char* packet = g_app.packetName;
  if (text && CompareNoCase(text, (std::string(packet) + ".dat").c_str()) == 0) return;
  Store().state.lastRead = g_pos.current;
  SavePacketState(packet);
}

void LeavePacket(const char* packet) {
  ClockOff();
  Store().state.lastRead = g_pos.current;
  SavePacketState(packet);
  FreeMessageText();
  SetWindow(1, 1, ScreenCols(), ScreenRows());
  SetTextAttr(0x07);
  ClrScr();
  // The next packet of the run starts with the screen as it was found.
  if (GetTextMode() != g_app.startupMode) SetTextMode(g_app.startupMode);
  UpdateScreenLayout();
  SetCursorShape(1);
  if (g_flags.save) MakeReplyArchive();
  // Removed with the packet's files, the state must not come back.
  SetFatalHook(nullptr);
  ClosePacket(packet, g_flags.save);
  if (g_flags.save) ForgetPackedReply(packet);
  FreeAreaTable();
}

}  // namespace

void RunReader() {
  const char* packet = g_app.packetName;
  g_flags = ReaderFlags();
  if (!OpenPacket(packet)) return;
  LoadPacketReadMarks(packet);
  // Tags and a limit belong to the packet they were made in.
  ClearTags();
  ClearLimit();
  const int twits = TakeUpTwitRules();

  PacketState& state = Store().state;
  static const char* const kTypes[] = {"LZH", "ZIP", "ARJ"};
  bool known = false;
  for (const char* t : kTypes) known = known || CompareNoCase(state.archiverType, t) == 0;
  if (!known) {
    int type = g_config.defaultNameExt;
    if (type < kPackerLZH || type > kPackerARJ) type = kPackerLZH;
    CopyField(state.archiverType, kPackerNames[type], sizeof state.archiverType);
  }

  // Ending on a signal or a lost terminal keeps the reading state as leaving with Q does.
  LeaveGuard keep_state([packet] {
    Store().state.lastRead = g_pos.current;
    SavePacketState(packet);
  });
  SetFatalHook(KeepStateOnFatal);

  int count = MessageCount();
  int last = state.lastRead;
  g_pos.current = static_cast<uint16_t>(last >= 1 && last <= count ? last : 1);
  g_pos.top = 0;
  ShowMessage(0);
  TellTwitRules(twits);
  // What a stop cut short is finished or offered before the user goes on.
  FinishInterruptedReply(packet);
  OfferUnfinishedWriting();

  while (!g_flags.quit) {
    PickUpResize();
    ClockOn();
    // Only for this wait: the commands draw screens of their own.
    ResizeHook = RedrawWhileWaiting;
    KeyCode key = ReadKey();
    ResizeHook = nullptr;
    PickUpResize();
    if (key < 256) key = ToUpper437(static_cast<unsigned char>(key));
    if (key == kKeyEnter)
      key = Store().text.Count() > g_pos.top + g_app.textRows ? kKeyPgDn : kKeyRight;
    else if (key == ' ')
      key = kKeyPgDn;
    Dispatch(key);
  }
  LeavePacket(packet);
}
