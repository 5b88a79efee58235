#include "frame/reader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "commands/address_book.h"
#include "commands/bookmarks.h"
#include "commands/display_modes.h"
#include "commands/drafts.h"
#include "commands/forward.h"
#include "commands/go_to.h"
#include "commands/join_resign.h"
#include "commands/limit.h"
#include "commands/links.h"
#include "commands/message_order.h"
#include "commands/new_message.h"
#include "commands/operations_list.h"
#include "commands/pipe.h"
#include "commands/print.h"
#include "commands/programs.h"
#include "commands/reply.h"
#include "commands/taglines.h"
#include "commands/tags.h"
#include "commands/text_search.h"
#include "commands/thread_view.h"
#include "commands/twit_list.h"
#include "commands/unread.h"
#include "config/colors.h"
#include "config/config.h"
#include "config/options.h"
#include "frame/alarm.h"
#include "frame/quit.h"
#include "packet/archivers.h"
#include "packet/indexer.h"
#include "packet/limit.h"
#include "packet/reply_packet.h"
#include "packet/store.h"
#include "packet/tags.h"
#include "platform/files.h"
#include "setup/area_list.h"
#include "setup/color_editor.h"
#include "setup/config_editor.h"
#include "setup/options_editor.h"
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
#include "viewer/session.h"

namespace {

int MessageCount(ReaderSession& s) { return RecordCount(s.store); }

void Beep500() { Beep(500, 50); }

// Shows message n from its first line; numbers outside the packet are never shown (a damaged
// packet can leave an area run that names a record which was never written).
void Show(ReaderSession& s, int n) {
  if (n < 1 || n > MessageCount(s)) return;
  s.pos.current = static_cast<uint16_t>(n);
  ShowMessage(s, 0);
}

void PreviousMessage(ReaderSession& s) {
  if (s.limit.active) return PreviousMessageInLimit(s);
  if (s.pos.current > 1) Show(s, s.pos.current - 1);
}

void NextMessage(ReaderSession& s) {
  if (s.limit.active) return NextMessageInLimit(s);
  if (s.pos.current >= MessageCount(s)) return;
  Show(s, s.pos.current + 1);
  const AreaEntry* e = CurrentAreaEntry(s);
  if (e && e->first == s.pos.current) ShowInfo(s, "Next area");
}

void FirstMessage(ReaderSession& s) {
  if (s.pos.current != 1) Show(s, 1);
}

void LastMessage(ReaderSession& s) {
  if (s.pos.current != MessageCount(s)) Show(s, MessageCount(s));
}

const std::vector<AreaEntry>& Areas(ReaderSession& s) { return s.store.areaTable; }

void PreviousArea(ReaderSession& s) {
  if (s.limit.active) return PreviousAreaInLimit(s);
  const auto& areas = Areas(s);
  const int size = static_cast<int>(areas.size());
  if (size <= 1) return;
  int i = CurrentAreaIndex(s);
  if (i < 0) {
    // A message outside every run: back to the last run that starts before it.
    int target = size - 1;
    for (int j = size - 1; j >= 0; --j) {
      if (areas[j].first < s.pos.current) {
        target = j;
        break;
      }
    }
    Show(s, areas[target].first);
    return;
  }
  if (s.pos.current != areas[i].first)
    Show(s, areas[i].first);
  else
    Show(s, areas[i == 0 ? size - 1 : i - 1].first);
}

void NextArea(ReaderSession& s) {
  if (s.limit.active) return NextAreaInLimit(s);
  const auto& areas = Areas(s);
  const int size = static_cast<int>(areas.size());
  if (size <= 1) return;
  int i = CurrentAreaIndex(s);
  if (i < 0) {
    // A message outside every run: on to the first run that starts after it.
    int target = 0;
    for (int j = 0; j < size; ++j) {
      if (areas[j].first > s.pos.current) {
        target = j;
        break;
      }
    }
    Show(s, areas[target].first);
    return;
  }
  Show(s, areas[(i + 1) % size].first);
}

enum class Search { kReply, kNext, kNReply, kPersonal };

void QuickSearch(ReaderSession& s, Search what) {
  OpenWindow(34, 13, 48, 15, 0, s.Color(kWindowFrames), s.Color(kWindowTexts), "Searching");
  Cputs("    Wait");
  ScreenFlush();  // seen while the records are read, not only at the next key wait
  const MessageHeader& h = s.store.header;
  int target = -1;
  switch (what) {
    case Search::kReply:
      target = FindMessageNumber(s.store, h.reply, s.pos.current, h);
      break;
    case Search::kNext:
      target = FindMessageNumber(s.store, h.next, s.pos.current, h);
      break;
    case Search::kNReply:
      target = FindMessageNumber(s.store, h.nreply, s.pos.current, h);
      break;
    case Search::kPersonal:
      target = s.limit.active
                   ? FindNextPersonalInLimit(s, s.pos.current)
                   : FindNextPersonal(s.store, s.config.userName.c_str(), s.pos.current);
      break;
  }
  CloseWindow();
  if (target < 1 || target > MessageCount(s) || target == s.pos.current)
    ShowInfo(s, "Not found.");
  else
    Show(s, target);
}

void GoToBookmark(ReaderSession& s, int k) {
  uint16_t n = s.store.state.bookmarks[k];
  if (n == 0 || n > MessageCount(s)) {
    Beep500();
    return;
  }
  Show(s, n);
}

// A message carries at most one bookmark; a slot in use for another message is not taken.
void SetOrClearBookmark(ReaderSession& s, int k) {
  uint16_t* slots = s.store.state.bookmarks;
  for (int j = 1; j <= 9; ++j) {
    if (slots[j] == s.pos.current) {
      if (j != k) {
        Beep500();
        return;
      }
      break;
    }
  }
  if (slots[k] == s.pos.current) {
    slots[k] = 0;
  } else if (slots[k] != 0) {
    Beep500();
    return;
  } else {
    slots[k] = s.pos.current;
  }
  DrawBookmarkMark(s);
}

void ToggleRows(ReaderSession& s) {
  // The terminal keeps its size: rows that the smaller layout leaves out must not keep the
  // old text, so the whole screen is cleared while it is still in the buffer.
  SetWindow(1, 1, ScreenCols(), ScreenRows());
  SetTextAttr(0x07);
  ClrScr();
  s.app.fiftyRows = !s.app.fiftyRows;
  SetTextMode(s.app.fiftyRows ? kTextMode50 : kTextMode25);
  UpdateScreenLayout(s.app);
  ShowMessage(s, s.pos.top);
}

void ToggleSf7(ReaderSession& s) {
  s.app.sf7 = !s.app.sf7;
  ShowMessage(s, s.pos.top);
  ShowInfo(s, s.app.sf7 ? "SF7 conversion on." : "SF7 conversion off.");
}

// The options can change how the message is laid out: it is drawn again from its top line.
void EditOptions(ReaderSession& s) {
  const bool changed = OptionsEditor(s);
  // The terminal sends mouse reports only while the option asks for them.
  SetMouseReports(s.options.mouse);
  if (changed) ShowMessage(s, s.pos.top);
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

const ReaderKey* FindReaderKey(KeyCode key);

// The keys of the second page, in the order shown, with their entries' help; after them M's S.
constexpr KeyCode kSecondPageKeys[] = {kKeyTab, 'C', 'T', 'X', 'V', 'D', 'Z', kKeyAltO,
                                       kKeyAltW, kKeyAltG, 'K', kKeyAltK, '|', '*',
                                       kKeyAltU, 'W', '!'};

void HelpWindow(ReaderSession& s) {
  const std::string title = StringPrintf("Help for Nobrak/2 %s \xfe %s", kVersionText, kDateText);
  OpenWindow(3, 3, 78, 23, 0, s.Color(kWindowFrames), s.Color(kWindowHightexts), title.c_str());
  const size_t count = sizeof kHelpLines / sizeof kHelpLines[0];
  for (size_t i = 0; i < count; ++i) {
    Cputs(kHelpLines[i]);
    if (i + 1 < count) Cputs("\r\n");
  }
  PutText(5, 23, " Press any key to continue ", s.Color(kWindowFrames), 1);
  // PgDn turns to the keys of the second page; any other key closes, as does any key there.
  if (ReadKey() == kKeyPgDn) {
    ClrScr();
    bool first = true;
    for (KeyCode key : kSecondPageKeys) {
      const ReaderKey* k = FindReaderKey(key);
      if (!k) continue;
      Cputs(StringPrintf("%s %-7s%s", first ? "" : "\r\n", k->name, k->help).c_str());
      first = false;
    }
    Cputs("\r\n S      In the Go to message list: next order of the rows");
    WaitKey();
  }
  CloseWindow();
}

// Enter reads on: the next page, or the next message at the end of the text.
void ReadOn(ReaderSession& s) {
  if (TextRowCount(s) > s.pos.top + s.app.textRows)
    PageDown(s);
  else
    NextMessage(s);
}

// An entry's action: the key is passed on for the keys of a range (the bookmark digits).
template <void (*F)(ReaderSession&)>
void Run(ReaderSession& s, KeyCode) {
  F(s);
}

void Quit(ReaderSession& s) { QuitCommand(s, &s.flags.quit); }
void QuitAndSave(ReaderSession& s) { QuitAndSaveCommand(s, &s.flags.quit, &s.flags.save); }
void Find(ReaderSession& s) { SearchText(s, ""); }
void FindAgain(ReaderSession& s) { SearchText(s, s.search.LastSearchText.c_str()); }
void Print(ReaderSession& s) { PrintMessage(s, ""); }
void ToReply(ReaderSession& s) { QuickSearch(s, Search::kNext); }
void ToOriginal(ReaderSession& s) { QuickSearch(s, Search::kReply); }
void ToNextReply(ReaderSession& s) { QuickSearch(s, Search::kNReply); }
void ToPersonal(ReaderSession& s) { QuickSearch(s, Search::kPersonal); }
void FindBookmark(ReaderSession& s, KeyCode key) { GoToBookmark(s, key - '0'); }
void SetBookmark(ReaderSession& s, KeyCode key) { SetOrClearBookmark(s, key - kKeyAlt1 + 1); }

constexpr bool kNoWindow = false;
constexpr bool kWindow = true;

// The keys of the reader: a key not listed does nothing.
const ReaderKey kReaderKeys[] = {
    {kKeyEnter, kKeyEnter, "Enter", "Read messages", kNoWindow, Run<ReadOn>},
    {' ', ' ', "Space", "Next page", kNoWindow, Run<PageDown>},
    {kKeyDown, kKeyDown, "Down", "Scroll down a line", kNoWindow, Run<LineDown>},
    {kKeyUp, kKeyUp, "Up", "Scroll up a line", kNoWindow, Run<LineUp>},
    {kKeyPgDn, kKeyPgDn, "PgDn", "Next page", kNoWindow, Run<PageDown>},
    {kKeyPgUp, kKeyPgUp, "PgUp", "Previous page", kNoWindow, Run<PageUp>},
    {kKeyHome, kKeyHome, "Home", "Start of the message", kNoWindow, Run<TextHome>},
    {kKeyEnd, kKeyEnd, "End", "End of the message", kNoWindow, Run<TextEnd>},
    {kKeyRight, kKeyRight, "Right", "Next message", kNoWindow, Run<NextMessage>},
    {kKeyLeft, kKeyLeft, "Left", "Previous message", kNoWindow, Run<PreviousMessage>},
    {kKeyCtrlHome, kKeyCtrlHome, "Ctrl-Home", "To first msg", kNoWindow, Run<FirstMessage>},
    {kKeyCtrlEnd, kKeyCtrlEnd, "Ctrl-End", "To last msg", kNoWindow, Run<LastMessage>},
    {kKeyCtrlRight, kKeyCtrlRight, "Ctrl-Right", "To next area", kNoWindow, Run<NextArea>},
    {kKeyCtrlLeft, kKeyCtrlLeft, "Ctrl-Left", "To previous area", kNoWindow, Run<PreviousArea>},
    {'>', '>', ">", "Reply", kWindow, Run<ToReply>},
    {'<', '<', "<", "Original", kWindow, Run<ToOriginal>},
    {'=', '=', "=", "Next reply", kWindow, Run<ToNextReply>},
    {'N', 'N', "N", "Next msg to/from You", kWindow, Run<ToPersonal>},
    {kKeyTab, kKeyTab, "Tab", "Next unread msg", kNoWindow, Run<GoToNextUnread>},
    {'C', 'C', "C", "Catch up area", kWindow, Run<CatchUpArea>},
    {'T', 'T', "T", "Thread of message", kWindow, Run<ThreadView>},
    {'X', 'X', "X", "Hide/show control lines (kludges, SEEN-BY, PATH)", kNoWindow,
     Run<ToggleControlLines>},
    {'V', 'V', "V", "Show ANSI colours in messages on/off", kNoWindow, Run<ToggleAnsiColour>},
    {'D', 'D', "D", "Show message rot13-decoded on/off", kNoWindow, Run<ToggleRot13>},
    {'Z', 'Z', "Z", "Mark message as unread", kNoWindow, Run<MarkCurrentUnread>},
    {'E', 'E', "E", "Enter new message", kWindow, Run<WriteNewMessage>},
    {'R', 'R', "R", "Reply message", kWindow, Run<WriteReply>},
    {'G', 'G', "G", "Go to area", kWindow, Run<GoToArea>},
    {'M', 'M', "M", "Go to message", kWindow, Run<GoToMessage>},
    {'P', 'P', "P", "Print/save message", kWindow, Run<Print>},
    {'J', 'J', "J", "Join an area", kWindow, Run<JoinArea>},
    {'U', 'U', "U", "Resign from an area", kWindow, Run<ResignArea>},
    {'F', 'F', "F", "Find text", kWindow, Run<Find>},
    {kKeyAltF, kKeyAltF, "Alt-F", "Continue find", kWindow, Run<FindAgain>},
    {kKeyAltL, kKeyAltL, "Alt-L", "List areas", kWindow, Run<ShowAreaList>},
    {'Q', 'Q', "Q", "Quit", kWindow, Run<Quit>},
    {kKeyAltQ, kKeyAltQ, "Alt-Q", "Quit and save", kWindow, Run<QuitAndSave>},
    {kKeyAltC, kKeyAltC, "Alt-C", "Configure Nobrak", kWindow, Run<ConfigEditor>},
    {kKeyAltO, kKeyAltO, "Alt-O", "Options", kWindow, Run<EditOptions>},
    {kKeyAltS, kKeyAltS, "Alt-S", "Edit screen colors", kWindow, Run<ColorEditor>},
    {kKeyAltD, kKeyAltD, "Alt-D", "OS shell", kWindow, Run<OsShell>},
    {kKeyAltR, kKeyAltR, "Alt-R", "Toggle 25/50 rows mode", kNoWindow, Run<ToggleRows>},
    {kKeyAltT, kKeyAltT, "Alt-T", "Toggle SF7 translating", kNoWindow, Run<ToggleSf7>},
    {kKeyAltP, kKeyAltP, "Alt-P", "Save msg to <packet>.CLP", kWindow, Run<SaveToClipFile>},
    {kKeyAltA, kKeyAltA, "Alt-A", "Set alarm", kWindow, Run<SetAlarmTime>},
    {'L', 'L', "L", "List/edit operations", kWindow, Run<OperationsList>},
    {kKeyAltN, kKeyAltN, "Alt-N", "Save name and address to ADDRBOOK.NET", kWindow,
     Run<SaveNameAndAddress>},
    {kKeyAltI, kKeyAltI, "Alt-I", "Edit BBS signature", kWindow, Run<EditSignature>},
    {kKeyAltW, kKeyAltW, "Alt-W", "Forward message", kWindow, Run<ForwardMessage>},
    {kKeyAltG, kKeyAltG, "Alt-G", "Save tagline to the taglines file", kWindow, Run<SaveTagline>},
    {'K', 'K', "K", "Twit sender/subject", kWindow, Run<AddTwitRule>},
    {kKeyAltK, kKeyAltK, "Alt-K", "List/delete twit rules", kWindow, Run<ListTwitRules>},
    {'|', '|', "|", "Limit to matching msgs", kWindow, Run<LimitReading>},
    {'*', '*', "*", "Tag/untag message", kNoWindow, Run<TagMessage>},
    {kKeyAltU, kKeyAltU, "Alt-U", "Untag all messages", kWindow, Run<UntagAll>},
    {'W', 'W', "W", "List/open links in msg", kWindow, Run<ShowLinks>},
    {'!', '!', "!", "Pipe msg to a command", kWindow, Run<PipeMessage>},
    {kKeyAlt1, kKeyAlt9, "Alt-1..9", "Set/clear a bookmark", kNoWindow, SetBookmark},
    {'1', '9', "1..9", "Find bookmark", kNoWindow, FindBookmark},
    {'0', '0', "0", "Clear selected bookmark", kWindow, Run<ClearBookmark>},
    {kKeyF1, kKeyF1, "F1", "Help", kWindow, Run<HelpWindow>},
};

// True when the screen holds the reader's layout of 80 x 24 cells.
bool LayoutFits() { return TerminalCols() >= kMinScreenCols && TerminalRows() >= kMinScreenRows; }

const ReaderKey* FindReaderKey(KeyCode key) {
  for (const ReaderKey& k : kReaderKeys)
    if (key >= k.key && key <= k.last) return &k;
  return nullptr;
}

void Dispatch(ReaderSession& s, KeyCode key) {
  const ReaderKey* entry = FindReaderKey(key);
  if (!entry) return;
  // A window needs the whole layout: on a smaller terminal its commands wait until it fits.
  // Q still quits there when it has nothing to ask.
  if (!LayoutFits() && entry->opensWindow && !(key == 'Q' && !SomethingToRemindOf(s))) return;
  entry->run(s, key);
}

// A resized terminal is laid out anew and redrawn from the same line.
void PickUpResize(ReaderSession& s) {
  if (!ScreenResizePending()) return;
  UpdateScreenLayout(s.app);
  ShowMessage(s, s.pos.top);
}

// While the reader waits for a key, a resize is drawn at once; an open window restores what it
// covers when it closes, so the message screen waits for the key loop then.
void RedrawWhileWaiting(ReaderSession& s) {
  if (WindowDepth() != 0) return;
  PickUpResize(s);
}

void SayPacketInUse(const char* packet, long holder) {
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
}

// Opens or builds the index; false when the packet file is missing and the user declines.
bool OpenPacket(ReaderSession& s, const char* packet) {
  if (!*packet) return false;  // no name is left to form the file names from
  // Two readers on one packet would rebuild and remove each other's files.
  if (const long holder = PacketInUseBy(packet)) {
    SayPacketInUse(packet, holder);
    return false;
  }
  if (OpenIndex(s.store, packet) || BuildIndex(s.store, s.config, packet)) return true;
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
  // Where was looked and for which names, before the offer to make the file.
  Cprintf("Message file (%s.td) not found!\r\n", packet);
  CputsData(NoPacketLine(PacketPatterns(s.config.downloadDir.c_str()), packet).c_str());
  Cputs("\r\nDo you want to create an empty message file (Y/N)? ");
  const KeyCode key = ReadAnswerKey("YN");
  Cputs("\r\n");
  if (key == 'N') {
    s.app.missingPacket = packet;
    return false;
  }
  CreateEmptyMessageFile(s.config, packet);
  if (!BuildIndex(s.store, s.config, packet)) Fatal(packet, ".TD open error", 1);
  return true;
}

// A fatal stop keeps the reading position and bookmarks of the sitting, unless the state
// file is what failed.
void KeepStateOnFatal(ReaderSession& s, const char* text, const char*) {
  const char* packet = s.app.packetName.c_str();
  if (text && CompareNoCase(text, (std::string(packet) + ".dat").c_str()) == 0) return;
  s.store.state.lastRead = s.pos.current;
  SavePacketState(s.store, packet);
}

// Tags last for the sitting: a packet opened again in the same run gets its tags back, unless
// its index was made anew meanwhile with another record count (its records are others).
void TakeUpTags(ReaderSession& s, const char* packet) {
  ClearTags(s.tags);
  s.tags.recordCount = RecordCount(s.store);
  const auto kept = s.keptTags.find(packet);
  if (kept == s.keptTags.end()) return;
  if (kept->second.recordCount == s.tags.recordCount) s.tags = kept->second;
  s.keptTags.erase(kept);
}

// A packet finished with Alt-Q is gone, and its tags with it.
void KeepTags(ReaderSession& s, const char* packet) {
  if (!s.flags.save && TagCount(s.tags) > 0) s.keptTags[packet] = s.tags;
  ClearTags(s.tags);
}

void LeavePacket(ReaderSession& s, const char* packet) {
  ClockOff();
  KeepTags(s, packet);
  s.store.state.lastRead = s.pos.current;
  SavePacketState(s.store, packet);
  FreeMessageText(s.store);
  SetWindow(1, 1, ScreenCols(), ScreenRows());
  SetTextAttr(0x07);
  ClrScr();
  // The next packet of the run starts with the screen as it was found.
  if (GetTextMode() != s.app.startupMode) SetTextMode(s.app.startupMode);
  UpdateScreenLayout(s.app);
  SetCursorShape(1);
  if (s.flags.save) MakeReplyArchive(s);
  // Removed with the packet's files, the state must not come back.
  SetFatalHook(nullptr);
  ClosePacket(s.store, packet, s.flags.save);
  if (s.flags.save) ForgetPackedReply(packet);
  FreeAreaTable(s.store);
  ForgetMessageOrder(s);  // the order stays for the sitting, its records were this packet's
}

}  // namespace

std::span<const ReaderKey> ReaderKeys() { return kReaderKeys; }

namespace {

// The packet lock of the run. A fatal stop ends through exit, which runs this destructor: no
// lock file is left behind then either. Process-wide, as the lock itself is (a POSIX record
// lock belongs to the process): the session's own destructor does not run on exit.
struct HeldLock {
  std::string path;
  int fd = -1;
  void Release() {
    ReleaseLockFile(path.c_str(), fd);
    fd = -1;
  }
  ~HeldLock() { Release(); }
};

HeldLock& PacketLock() {
  static HeldLock held;
  return held;
}

}  // namespace

void ReadPacket(ReaderSession& s) {
  const std::string base = PacketBaseName(s.app.packetName.c_str());
  if (base.empty()) return;
  // Taken before the packet is unpacked, indexed or removed: of two readers started at once
  // exactly one goes on.
  HeldLock& held = PacketLock();
  held.path = base + ".lck";
  long holder = 0;
  held.fd = TakeLockFile(held.path.c_str(), &holder);
  if (held.fd < 0 && holder >= 0) {
    SayPacketInUse(base.c_str(), holder);
    return;
  }
  // Where no file can be made (a read-only directory) nothing can be rebuilt or removed
  // either: the reader goes on with the check of the packet file alone.
  if (held.fd < 0 && errno != EACCES && errno != EROFS) {
    const int err = errno;
    Cprintf("\r\nError %d (%s)\r\nwhile trying to open %s!\r\n", err, std::strerror(err),
            held.path.c_str());
    Cputs("Press any key to continue...");
    ClockOff();
    WaitKey();
    Cputs("\r\n");
    return;
  }
  // A hangup or signal leaves no lock file behind (the guard's work runs only then).
  LeaveGuard unlock([&held] { held.Release(); });
  PreparePacket(s.store, s.config, &s.app.packetName);
  RunReader(s);
  held.Release();
}

void RunReader(ReaderSession& s) {
  const char* packet = s.app.packetName.c_str();
  s.app.missingPacket.clear();
  s.flags = ReaderFlags();
  if (!OpenPacket(s, packet)) return;
  LoadPacketReadMarks(s.store, packet);
  // A limit belongs to the packet it was made in; its tags come back with it.
  TakeUpTags(s, packet);
  ClearLimit(s.limit);
  const TwitTakeUp twits = TakeUpTwitRules(s);

  PacketState& state = s.store.state;
  static const char* const kTypes[] = {"LZH", "ZIP", "ARJ"};
  bool known = false;
  for (const char* t : kTypes) known = known || CompareNoCase(state.archiverType.c_str(), t) == 0;
  if (!known) {
    int type = s.config.defaultNameExt;
    if (type < kPackerLZH || type > kPackerARJ) type = kPackerLZH;
    state.archiverType = kPackerNames[type];
  }

  // Ending on a signal or a lost terminal keeps the reading state as leaving with Q does.
  LeaveGuard keep_state([&s, packet] {
    s.store.state.lastRead = s.pos.current;
    SavePacketState(s.store, packet);
  });
  SetFatalHook([&s](const char* text, const char* suffix) { KeepStateOnFatal(s, text, suffix); });

  int count = MessageCount(s);
  int last = state.lastRead;
  s.pos.current = static_cast<uint16_t>(last >= 1 && last <= count ? last : 1);
  s.pos.top = 0;
  // The clock runs from the first screen on, also while the windows below wait.
  ClockOn();
  ShowMessage(s, 0);
  TellTwitRules(s, twits);
  // What a stop cut short is finished or offered before the user goes on.
  FinishInterruptedReply(packet);
  OfferUnfinishedWriting(s);

  while (!s.flags.quit) {
    PickUpResize(s);
    ClockOn();
    // Only for this wait: the commands draw screens of their own.
    KeyCode key;
    {
      ScopedResizeHook redraw([&s] { RedrawWhileWaiting(s); });
      key = ReadKey();
    }
    PickUpResize(s);
    if (key == kKeyMouse) {
      // The wheel scrolls the text three lines; a click, on the status bars or the text, does
      // nothing here.
      const MouseEvent e = LastMouseEvent();
      for (int i = 0; e.wheel != 0 && i < 3; ++i) Dispatch(s, e.wheel < 0 ? kKeyUp : kKeyDown);
      continue;
    }
    if (key < 256) key = ToUpper437(static_cast<unsigned char>(key));
    Dispatch(s, key);
  }
  LeavePacket(s, packet);
}
