#include "viewer/message_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "config/colors.h"
#include "config/config.h"
#include "packet/message_text.h"
#include "packet/limit.h"
#include "packet/store.h"
#include "packet/tags.h"
#include "packet/twits.h"
#include "tui/clock.h"
#include "tui/console.h"
#include "tui/keyboard.h"
#include "tui/screen.h"
#include "tui/text.h"
#include "tui/window.h"
#include "viewer/app_state.h"
#include "viewer/read_status.h"

ReaderPosition g_pos;

namespace {

// The layout is 80 columns wide; a narrower terminal (after a resize) cuts it.
constexpr int kLayoutCols = 80;
int LayoutCols() { return std::min(kLayoutCols, ScreenCols()); }

int TextRows() { return g_app.textRows; }
int BottomRow() { return g_app.textRows + 5; }
int LineCount() { return Store().text.Count(); }

// Writes len bytes at (x, y), cut at the end of the layout row: PutText itself would run on
// into the next row.
void PutClipped(int x, int y, const char* text, int len, uint8_t attr) {
  int room = LayoutCols() - x + 1;
  if (len > room) len = room;
  if (len > 0) PutTextN(x, y, text, len, attr, 1);
}
void PutClipped(int x, int y, const char* text, uint8_t attr) {
  PutClipped(x, y, text, static_cast<int>(std::strlen(text)), attr);
}

void Blanks(int y, uint8_t attr) {
  char blanks[kLayoutCols + 1];
  std::memset(blanks, ' ', kLayoutCols);
  blanks[kLayoutCols] = '\0';
  PutClipped(1, y, blanks, attr);
}

// One header row written piece by piece; everything beyond column 80 is dropped.
struct HeaderRow {
  int y;
  int x = 1;
  void Add(const char* text, uint8_t attr) {
    int len = static_cast<int>(std::strlen(text));
    PutClipped(x, y, text, len, attr);
    x += len;
  }
};

void SetTextWindow() {
  SetWindow(1, 5, LayoutCols(), BottomRow() - 1);
  SetTextAttr(Color(kNormalMsg));
}

// Clears the text window and draws k lines from the top line.
void RedrawText(int k) {
  SetTextWindow();
  ClrScr();
  for (int i = 0; i < k; ++i) DrawTextLine(1, 5 + i, g_pos.top + i);
}

bool IsQuoteChar(unsigned char c) {
  const char* q = g_config.quoteIndicators;
  for (size_t i = 0; i < sizeof g_config.quoteIndicators && q[i]; ++i)
    if (static_cast<unsigned char>(q[i]) == c) return true;
  return false;
}

}  // namespace

void ShowMessage(int top) {
  LoadMessageText(g_pos.current);
  TakeShownMessage(g_pos.current);
  SetCursorShape(0);
  SetWindow(1, 1, ScreenCols(), ScreenRows());
  SetTextAttr(Color(kNormalMsg));
  ClrScr();

  const int count = LineCount();
  char text[96];
  Blanks(1, Color(kUpperStatusBar));
  std::snprintf(text, sizeof text, "%d", count);
  PutClipped(76, 1, text, Color(kUpperStatusBar));

  const int n_row = BottomRow();
  Blanks(n_row, Color(kLowerStatusBar));
  char system[sizeof Store().state.systemName];
  CopyField(system, Store().state.systemName, sizeof system);
  // While a limit holds, its text stands in the system name's place.
  if (LimitActive()) CopyField(system, CurrentLimitLabel().c_str(), sizeof system);
  PutClipped(3, n_row, system, Color(kLowerStatusBar));

  // A message outside every area run (it had no area line) shows only the total.
  const AreaEntry* e = CurrentAreaEntry();
  unsigned current = g_pos.current;
  unsigned total = static_cast<unsigned>(RecordCount());
  if (e)
    std::snprintf(text, sizeof text, "Area: %u/%u   Total: %u/%u", current - e->first + 1,
                  static_cast<unsigned>(e->count), current, total);
  else
    std::snprintf(text, sizeof text, "Total: %u/%u", current, total);
  const int counters_col = 79 - static_cast<int>(std::strlen(text));
  PutClipped(counters_col, n_row, text, Color(kLowerStatusBar));
  int name_len = static_cast<int>(std::strlen(system));
  while (name_len > 0 && system[name_len - 1] == ' ') --name_len;  // blanks the packet left on
  DrawUnreadCounter(e, n_row, counters_col, 2 + name_len);

  // An empty message has no last line to start at: it starts at 0.
  if (top < 0 || count == 0) top = 0;
  if (top != 0 && top >= count) top = count - 1;
  g_pos.top = top;
  int n = std::min(TextRows(), count - top);

  DrawPercent();
  DrawHeader();
  for (int i = 0; i < n; ++i) DrawTextLine(1, 5 + i, top + i);
  DrawBookmarkMark();
  // Row 1 was just cleared: the clock comes back at once (and the alarm is looked at).
  ClockTick(true);
}

std::string HeaderStatusWords(bool is_private, bool is_read, bool twit, bool tagged) {
  std::string words;
  for (const auto& [on, word] : {std::pair{is_private, "private"}, std::pair{is_read, "read"},
                                 std::pair{twit, "twit"}, std::pair{tagged, "tagged"}}) {
    if (!on) continue;
    words += words.empty() ? "(" : ",";
    words += word;
  }
  return words.empty() ? words : words + ") ";
}

void DrawHeader() {
  SetWindow(1, 2, LayoutCols(), 4);
  SetTextAttr(Color(kNormalHeader));
  ClrScr();

  const MessageHeader& h = Store().header;
  const uint8_t normal = Color(kNormalHeader), high = Color(kHighlitHeader);
  char text[96];

  HeaderRow row2{2};
  row2.Add(h.area, high);
  row2.Add(" msg# ", normal);
  std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(h.number));
  row2.Add(text, high);
  row2.Add(", dated ", normal);
  std::snprintf(text, sizeof text, "%s  ", h.date);
  row2.Add(text, high);
  row2.Add(HeaderStatusWords((h.status & kStatusPrivate) != 0, (h.status & kStatusRead) != 0,
                             IsTwit(h), IsTagged(g_pos.current))
               .c_str(),
           high);
  if (h.reply) {
    std::snprintf(text, sizeof text, " <%u", static_cast<unsigned>(h.reply));
    row2.Add(text, high);
  }
  if (h.nreply) {
    std::snprintf(text, sizeof text, " =%u", static_cast<unsigned>(h.nreply));
    row2.Add(text, high);
  }
  if (h.next) {
    std::snprintf(text, sizeof text, " >%u", static_cast<unsigned>(h.next));
    row2.Add(text, high);
  }

  // The colour follows the name as stored; only the shown copy is translated.
  auto name_attr = [&](const char* stored) {
    return CompareNoCase(stored, g_config.userName) == 0 ? Color(kSpecialHeader) : high;
  };
  HeaderRow row3{3};
  char shown[sizeof h.subject];
  CopyField(shown, h.from, sizeof h.from);
  row3.Add(Sf7Display(shown), name_attr(h.from));
  row3.Add(" => ", normal);
  CopyField(shown, h.to, sizeof h.to);
  row3.Add(Sf7Display(shown), name_attr(h.to));

  HeaderRow row4{4};
  row4.Add("Subject: ", normal);
  CopyField(shown, h.subject, sizeof h.subject);
  row4.Add(Sf7Display(shown), high);

  SetTextWindow();
}

void DrawPercent() {
  const int t = LineCount(), r = TextRows(), top = g_pos.top;
  char value[16];
  if (r >= t) {
    std::strcpy(value, top > 0 ? "***" : "100");
  } else {
    double p = static_cast<double>(top) / (t - r) * 100.0;
    if (p > 100.0)
      std::strcpy(value, "***");
    else
      std::snprintf(value, sizeof value, "%3.0f", p);
  }
  char text[24];
  std::snprintf(text, sizeof text, "%s%% of ", value);
  PutClipped(68, 1, text, Color(kUpperStatusBar));
}

void DrawTextLine(int x, int y, int line) {
  const MessageText& mt = Store().text;
  if (line < 0 || line >= mt.Count()) return;
  char buf[256];
  CopyField(buf, mt.lines[static_cast<size_t>(line)].c_str(), sizeof buf);
  ExpandTabs(buf);
  Sf7Display(buf);
  uint8_t attr = IsQuoteLine(buf)              ? Color(kQuotedMsg)
                 : IsOriginLine(buf, line)     ? Color(kOriginLines)
                                               : Color(kNormalMsg);
  // A line that tabs made longer than the row is cut at the row's end.
  PutClipped(x, y, buf, attr);
}

void DrawBookmarkMark() {
  int slot = 0;
  for (int k = 9; k >= 1 && slot == 0; --k)
    if (Store().state.bookmarks[k] == g_pos.current) slot = k;
  if (slot) {
    char mark[] = "<Mark >";
    mark[5] = static_cast<char>('0' + slot);
    PutClipped(74, 4, mark, Color(kBookmarks));
  } else {
    PutClipped(74, 4, "       ", Color(kNormalHeader));
  }
}

void LineUp() {
  if (g_pos.top == 0) return;
  --g_pos.top;
  SetTextWindow();
  GotoXY(1, 1);
  InsLine();
  DrawTextLine(1, 5, g_pos.top);
  DrawPercent();
}

void LineDown() {
  const int r = TextRows();
  if (LineCount() <= g_pos.top + r) return;
  ++g_pos.top;
  SetTextWindow();
  GotoXY(1, 1);
  DelLine();
  DrawTextLine(1, BottomRow() - 1, g_pos.top + r - 1);
  DrawPercent();
}

void PageDown() {
  const int t = LineCount(), r = TextRows();
  if (t <= g_pos.top + r) return;
  g_pos.top += std::min(r, t - (g_pos.top + r));
  RedrawText(r);
  DrawPercent();
}

void PageUp() {
  const int t = LineCount(), r = TextRows();
  if (g_pos.top == 0) return;
  g_pos.top = r > g_pos.top ? 0 : g_pos.top - r;
  RedrawText(std::min(r, t));
  DrawPercent();
}

void TextHome() {
  if (g_pos.top == 0) return;
  g_pos.top = 0;
  RedrawText(std::min(TextRows(), LineCount()));
  DrawPercent();
}

void TextEnd() {
  const int t = LineCount(), r = TextRows();
  if (t <= g_pos.top + r) return;
  g_pos.top = t - r;
  RedrawText(std::min(r, t));
  DrawPercent();
}

void ShowInfo(const char* text) {
  // The box must fit the 80 columns; the program's notices are far shorter.
  constexpr int kMaxInfo = kLayoutCols - 6;
  char shown[kMaxInfo + 2];
  std::snprintf(shown, sizeof shown, " %s", text);
  int len = static_cast<int>(std::strlen(shown)) - 1;
  int c = (kLayoutCols - len) / 2;
  OpenWindow(c - 2, 20, c + len + 1, 22, 0, Color(kInfoMessages), Color(kInfoMessages), nullptr);
  CputsData(shown);
  // The key that ends the wait is left for the caller.
  WaitKeyUntil(MonotonicMs() + 1000);
  CloseWindow();
}

char* Sf7Display(char* text) {
  if (!g_app.sf7) return text;
  for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p; ++p) *p = g_app.sf7Table[*p];
  return text;
}

void CenterText(int row, const char* text, uint8_t attr) {
  int len = static_cast<int>(std::strlen(text));
  int x = (kLayoutCols - len) / 2;
  if (x < 1) {
    text += 1 - x;
    len -= 1 - x;
    x = 1;
  }
  PutClipped(x, row, text, len, attr);
}

int CurrentAreaIndex() {
  const std::vector<AreaEntry>& table = Store().areaTable;
  const int cur = g_pos.current;
  for (size_t i = 0; i < table.size(); ++i) {
    const AreaEntry& e = table[i];
    if (std::strcmp(e.name, Store().header.area) == 0 && cur >= e.first &&
        cur <= e.first + e.count - 1)
      return static_cast<int>(i);
  }
  return -1;
}

const AreaEntry* CurrentAreaEntry() {
  int i = CurrentAreaIndex();
  return i < 0 ? nullptr : &Store().areaTable[static_cast<size_t>(i)];
}

bool IsQuoteLine(const char* text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p == ' ') ++p;
  for (int i = 0; i < 4 && p[i]; ++i) {
    if (p[i] == ' ') return false;
    if (IsQuoteChar(p[i])) return true;
  }
  return false;
}

bool IsOriginLine(const char* text, int index) {
  if (index + 1 < LineCount() - 1) return false;
  return std::strncmp(text, " * Origin:", 10) == 0 || std::strncmp(text, "--- ", 4) == 0 ||
         std::strcmp(text, "---") == 0;
}
