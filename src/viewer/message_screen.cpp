/*
 * Draws the message reading screen and scrolls through the message text. ShowMessage and
 * ShowMessageAtLine load the current message, wrap it into s.layout and paint everything; the
 * scrolling functions then reuse that layout, change only s.pos.top and repaint the text rows and
 * the percentage. A message must therefore have been shown before scrolling makes sense, and a
 * change of text or layout settings needs a new show. Row 1 holds the percentage and line count,
 * rows 2-4 the header, the rows from 5 on the text, and the last row the area counters.
 */
#include "viewer/message_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "config/colors.h"
#include "config/config.h"
#include "config/options.h"
#include "packet/limit.h"
#include "packet/message_text.h"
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
#include "viewer/text_layout.h"

namespace {

// The layout is 80 columns wide; a narrower terminal (after a resize) cuts it.
constexpr int kLayoutCols = 80;
int LayoutCols() { return std::min(kLayoutCols, ScreenCols()); }

int TextRows(ReaderSession& s) { return s.app.textRows; }
// The text has four rows above it and this one below: with 20 text rows it is row 25, and the text
// fills rows 5-24.
int BottomRow(ReaderSession& s) { return s.app.textRows + 5; }

// The rows of the current message: its lines wrapped at the layout's width, less the hidden.
int LineCount(ReaderSession& s) { return s.layout.RowCount(); }

// The width is the fixed 80, not LayoutCols(): a narrow terminal cuts the rows but does not wrap
// them anew, so row numbers stay the same.
LayoutSettings CurrentLayoutSettings(ReaderSession& s) {
  LayoutSettings l;
  l.width = kLayoutCols;
  l.hideControlLines = s.options.hideControlLines;
  l.ansiColour = s.options.ansiColour;
  l.rot13 = s.app.rot13Message != 0 && s.app.rot13Message == s.pos.current;
  return l;
}

// Only the last two lines of a message qualify: with count 10, index 8 and 9 pass and 7 does not.
// The third test takes a bare "---", which lacks the blank the second one asks for; "----" matches
// neither.
bool IsOriginAt(const char* text, int index, int count) {
  if (index + 1 < count - 1) return false;
  return std::strncmp(text, " * Origin:", 10) == 0 || std::strncmp(text, "--- ", 4) == 0 ||
         std::strcmp(text, "---") == 0;
}

void LayOutMessage(ReaderSession& s) {
  LayOutText(
      s.store.text.lines, CurrentLayoutSettings(s),
      [&s](std::string* t) { Sf7Display(s, t->data()); },
      [&s](const std::string& shown, int index, int count) {
        // The quote test comes first, so a line that passes both gets the quote colour.
        return IsQuoteLine(s, shown.c_str())            ? s.Color(kQuotedMsg)
               : IsOriginAt(shown.c_str(), index, count) ? s.Color(kOriginLines)
                                                         : s.Color(kNormalMsg);
      },
      &s.layout);
}

// Writes len bytes at (x, y), cut at the end of the layout row: PutText itself would run on
// into the next row.
void PutClipped(int x, int y, const char* text, int len, uint8_t attr) {
  // Columns count from 1: at x = 76 of 80 there is room for 5 bytes. Beyond the edge room is zero
  // or negative and nothing is written.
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
    // Advances by the full length even when the piece was cut, so whatever follows starts past the
    // edge and is dropped too.
    x += len;
  }
};

// Limits the console window to the text rows, so that clearing it or inserting and deleting lines
// leaves the header and both status bars alone.
void SetTextWindow(ReaderSession& s) {
  SetWindow(1, 5, LayoutCols(), BottomRow(s) - 1);
  SetTextAttr(s.Color(kNormalMsg));
}

// Clears the text window and draws k lines from the top line.
void RedrawText(ReaderSession& s, int k) {
  SetTextWindow(s);
  ClrScr();
  for (int i = 0; i < k; ++i) DrawTextLine(s, 1, 5 + i, s.pos.top + i);
}

bool IsQuoteChar(ReaderSession& s, unsigned char c) {
  for (char q : s.config.quoteIndicators)
    if (static_cast<unsigned char>(q) == c) return true;
  return false;
}

}  // namespace

int TextRowCount(ReaderSession& s) { return s.layout.RowCount(); }

// Turns the top row into the index of the message line it was wrapped from. ShowMessageAtLine
// takes such an index, so a place can be found again after the rows have changed.
int TopLine(ReaderSession& s) {
  if (s.layout.rows.empty()) return 0;
  const int top = std::clamp(s.pos.top, 0, s.layout.RowCount() - 1);
  return s.layout.rows[static_cast<size_t>(top)].line;
}

namespace {

// The order counts: the layout reads the lines just loaded, and CurrentLayoutSettings looks at
// rot13Message, which must be settled by then.
void LoadAndLayOut(ReaderSession& s) {
  LoadMessageText(s.store, s.pos.current);
  // rot13 lasts while its message stays on screen.
  if (s.app.rot13Message != s.pos.current) s.app.rot13Message = 0;
  LayOutMessage(s);
}

void DrawMessage(ReaderSession& s, int top);

}  // namespace

void ShowMessageAtLine(ReaderSession& s, int line, size_t byte) {
  LoadAndLayOut(s);
  // The row can only be looked up once the new layout exists, since the same line may now start at
  // another row.
  DrawMessage(s, RowOfLineByte(s.layout, s.store.text.lines, line, byte, CurrentLayoutSettings(s)));
}

void ShowMessage(ReaderSession& s, int top) {
  LoadAndLayOut(s);
  DrawMessage(s, top);
}

namespace {

// Paints the whole screen from the finished layout. Any top is accepted and brought into range
// before pos.top is set, because the percentage and later scrolling count on it.
void DrawMessage(ReaderSession& s, int top) {
  TakeShownMessage(s, s.pos.current);
  SetCursorShape(0);
  SetWindow(1, 1, ScreenCols(), ScreenRows());
  SetTextAttr(s.Color(kNormalMsg));
  ClrScr();

  const int count = LineCount(s);
  char text[96];
  Blanks(1, s.Color(kUpperStatusBar));
  std::snprintf(text, sizeof text, "%d", count);
  // Column 76 is where the eight characters written by DrawPercent from column 68 end.
  PutClipped(76, 1, text, s.Color(kUpperStatusBar));

  const int n_row = BottomRow(s);
  Blanks(n_row, s.Color(kLowerStatusBar));
  // While a limit holds, its text stands in the system name's place.
  const std::string system =
      s.limit.active ? LimitLabel(s.limit.text) : s.store.state.systemName;
  PutClipped(3, n_row, system.c_str(), s.Color(kLowerStatusBar));

  // A message outside every area run (it had no area line) shows only the total.
  const AreaEntry* e = CurrentAreaEntry(s);
  unsigned current = s.pos.current;
  unsigned total = static_cast<unsigned>(RecordCount(s.store));
  if (e)
    std::snprintf(text, sizeof text, "Area: %u/%u   Total: %u/%u", current - e->first + 1,
                  static_cast<unsigned>(e->count), current, total);
  else
    std::snprintf(text, sizeof text, "Total: %u/%u", current, total);
  // The counters end at column 78 whatever their length: "Total: 3/120" has 12 characters and
  // starts at column 67.
  const int counters_col = 79 - static_cast<int>(std::strlen(text));
  PutClipped(counters_col, n_row, text, s.Color(kLowerStatusBar));
  int name_len = static_cast<int>(system.size());
  while (name_len > 0 && system[name_len - 1] == ' ') --name_len;  // blanks the packet left on
  // The name starts at column 3, so 2 + name_len is the column of its last character; a name of 10
  // ends at column 12.
  DrawUnreadCounter(s, e, n_row, counters_col, 2 + name_len);

  // An empty message has no last line to start at: it starts at 0.
  if (top < 0 || count == 0) top = 0;
  // A top past the end becomes the last row: 60 in a message of 50 rows gives 49.
  if (top != 0 && top >= count) top = count - 1;
  s.pos.top = top;
  int n = std::min(TextRows(s), count - top);

  DrawPercent(s);
  // Must come before DrawBookmarkMark: the header clears rows 2-4, and the mark stands in row 4.
  DrawHeader(s);
  for (int i = 0; i < n; ++i) DrawTextLine(s, 1, 5 + i, top + i);
  DrawBookmarkMark(s);
  // Row 1 was just cleared: the clock comes back at once (and the alarm is looked at).
  ClockTick(true);
}

}  // namespace

std::string HeaderStatusWords(bool is_private, bool is_read, bool twit, bool tagged) {
  std::string words;
  for (const auto& [on, word] : {std::pair{is_private, "private"}, std::pair{is_read, "read"},
                                 std::pair{twit, "twit"}, std::pair{tagged, "tagged"}}) {
    if (!on) continue;
    // The first word opens the bracket and later ones get a comma, giving "(private,read) " with a
    // blank ready for what follows; with no word set the result is empty, without brackets.
    words += words.empty() ? "(" : ",";
    words += word;
  }
  return words.empty() ? words : words + ") ";
}

// Clears and rewrites rows 2-4. The header comes from s.store, so the message must be loaded; the
// tag is looked up by s.pos.current, and the two must belong to the same message.
void DrawHeader(ReaderSession& s) {
  SetWindow(1, 2, LayoutCols(), 4);
  SetTextAttr(s.Color(kNormalHeader));
  ClrScr();

  const MessageHeader& h = s.store.header;
  const uint8_t normal = s.Color(kNormalHeader), high = s.Color(kHighlitHeader);
  char text[96];

  HeaderRow row2{2};
  row2.Add(h.area.c_str(), high);
  row2.Add(" msg# ", normal);
  std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(h.number));
  row2.Add(text, high);
  row2.Add(", dated ", normal);
  std::snprintf(text, sizeof text, "%s  ", h.date.c_str());
  row2.Add(text, high);
  row2.Add(HeaderStatusWords((h.status & kStatusPrivate) != 0, (h.status & kStatusRead) != 0,
                             IsTwit(s.twitRules, h), IsTagged(s.tags, s.pos.current))
               .c_str(),
           high);
  // The three links are shown only when they are not 0: a reply of 12 adds " <12".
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
  auto name_attr = [&](const std::string& stored) {
    return CompareNoCase(stored.c_str(), s.config.userName.c_str()) == 0 ? s.Color(kSpecialHeader)
                                                                          : high;
  };
  HeaderRow row3{3};
  std::string shown = h.from;
  row3.Add(Sf7Display(s, shown.data()), name_attr(h.from));
  row3.Add(" => ", normal);
  shown = h.to;
  row3.Add(Sf7Display(s, shown.data()), name_attr(h.to));

  HeaderRow row4{4};
  row4.Add("Subject: ", normal);
  shown = h.subject;
  row4.Add(Sf7Display(s, shown.data()), high);

  // Leaves the text rows as the console window again instead of the three header rows.
  SetTextWindow(s);
}

// Shows how far top has come towards the last full page: 120 rows, 20 on screen and top 50 give 50
// / 100, shown as " 50". A start beyond that page would exceed 100 and shows "***". Each value is
// three characters wide, so a new one covers the old and the line count at column 76 stays
// untouched.
void DrawPercent(ReaderSession& s) {
  const int t = LineCount(s), r = TextRows(s), top = s.pos.top;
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
  PutClipped(68, 1, text, s.Color(kUpperStatusBar));
}

void DrawTextLine(ReaderSession& s, int x, int y, int row) {
  // Rows outside the layout draw nothing, so callers need not check the row they ask for.
  if (row < 0 || row >= s.layout.RowCount()) return;
  const LayoutRow& r = s.layout.rows[static_cast<size_t>(row)];
  const size_t line = static_cast<size_t>(r.line);
  const std::string& shown = s.layout.shown[line];
  const uint8_t attr = s.layout.attr[line];
  // A blank hanging past a full row is not drawn: nothing leaves the row.
  const int len = std::min(r.len, kLayoutCols - x + 1);
  const std::vector<AnsiColour>& colours = s.layout.colours[line];
  // Without one colour for each byte the whole row takes the line's attribute; the loop below
  // relies on equal sizes, as it indexes the colours by offsets into the text.
  if (colours.size() != shown.size()) {
    PutClipped(x, y, shown.data() + r.start, len, attr);
    return;
  }
  // Runs of one colour each.
  for (int i = 0; i < len;) {
    const AnsiColour c = colours[static_cast<size_t>(r.start + i)];
    // j runs to the first byte of another colour: three red bytes followed by two blue ones become
    // two writes, of 3 and 2 bytes.
    int j = i + 1;
    while (j < len && colours[static_cast<size_t>(r.start + j)] == c) ++j;
    PutClipped(x + i, y, shown.data() + r.start + i, j - i, AnsiAttr(c, attr));
    i = j;
  }
}

void DrawBookmarkMark(ReaderSession& s) {
  int slot = 0;
  // Searches from 9 down and stops at the first hit, so a message marked in slots 3 and 7 shows 7.
  for (int k = 9; k >= 1 && slot == 0; --k)
    if (s.store.state.bookmarks[k] == s.pos.current) slot = k;
  if (slot) {
    char mark[] = "<Mark >";
    // Index 5 is the blank in "<Mark >", replaced by the slot's digit.
    mark[5] = static_cast<char>('0' + slot);
    PutClipped(74, 4, mark, s.Color(kBookmarks));
  } else {
    // Seven blanks, the width of the mark, wipe one that was drawn earlier.
    PutClipped(74, 4, "       ", s.Color(kNormalHeader));
  }
}

void LineUp(ReaderSession& s) {
  if (s.pos.top == 0) return;
  --s.pos.top;
  SetTextWindow(s);
  // GotoXY counts within the text window while DrawTextLine takes screen rows, so both address the
  // first text row here. Inserting a line there moves the others down and leaves just one to draw.
  GotoXY(1, 1);
  InsLine();
  DrawTextLine(s, 1, 5, s.pos.top);
  DrawPercent(s);
}

void LineDown(ReaderSession& s) {
  const int r = TextRows(s);
  // Stops once the last row is visible, so scrolling does not run into empty space.
  if (LineCount(s) <= s.pos.top + r) return;
  ++s.pos.top;
  SetTextWindow(s);
  GotoXY(1, 1);
  DelLine();
  // top has already moved: with 20 text rows and top going from 0 to 1, layout row 20 is drawn at
  // screen row 24.
  DrawTextLine(s, 1, BottomRow(s) - 1, s.pos.top + r - 1);
  DrawPercent(s);
}

void PageDown(ReaderSession& s) {
  const int t = LineCount(s), r = TextRows(s);
  if (t <= s.pos.top + r) return;
  // Moves a full page or just what remains below: with 50 rows and 20 on screen, top goes 0, 20,
  // 30, so the last page is full.
  s.pos.top += std::min(r, t - (s.pos.top + r));
  RedrawText(s, r);
  DrawPercent(s);
}

void PageUp(ReaderSession& s) {
  const int t = LineCount(s), r = TextRows(s);
  if (s.pos.top == 0) return;
  // Less than a page above means going to the start: from 12 with 20 rows on screen, top becomes
  // 0.
  s.pos.top = r > s.pos.top ? 0 : s.pos.top - r;
  RedrawText(s, std::min(r, t));
  DrawPercent(s);
}

void TextHome(ReaderSession& s) {
  if (s.pos.top == 0) return;
  s.pos.top = 0;
  RedrawText(s, std::min(TextRows(s), LineCount(s)));
  DrawPercent(s);
}

void TextEnd(ReaderSession& s) {
  const int t = LineCount(s), r = TextRows(s);
  // Also leaves a top beyond the last full page where it is, and ensures that t - r is positive
  // below.
  if (t <= s.pos.top + r) return;
  s.pos.top = t - r;
  RedrawText(s, std::min(r, t));
  DrawPercent(s);
}

// Shows a one-line notice in a box over the text for up to a second, then restores what it
// covered.
void ShowInfo(ReaderSession& s, const char* text) {
  // The box must fit the 80 columns; the program's notices are far shorter.
  constexpr int kMaxInfo = kLayoutCols - 6;
  // Room for the leading blank, kMaxInfo characters and the terminator; snprintf cuts a longer
  // text.
  char shown[kMaxInfo + 2];
  std::snprintf(shown, sizeof shown, " %s", text);
  int len = static_cast<int>(std::strlen(shown)) - 1;
  // A text of 20 characters gives c = 30 and a frame from column 28 to 51, with one blank on
  // either side of the text; the longest, 74, gives columns 1 to 78.
  int c = (kLayoutCols - len) / 2;
  OpenWindow(c - 2, 20, c + len + 1, 22, 0, s.Color(kInfoMessages), s.Color(kInfoMessages),
             nullptr);
  CputsData(shown);
  // The key that ends the wait is left for the caller.
  WaitKeyUntil(MonotonicMs() + 1000);
  CloseWindow();
}

// Translates in place, one byte for one byte, so the length stays the same; it stops at the first
// NUL, which the text must have. Pass a copy when the stored text has to survive.
char* Sf7Display(ReaderSession& s, char* text) {
  if (!s.app.sf7) return text;
  for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p; ++p) *p = s.app.sf7Table[*p];
  return text;
}

void CenterText(int row, const char* text, uint8_t attr) {
  int len = static_cast<int>(std::strlen(text));
  int x = (kLayoutCols - len) / 2;
  if (x < 1) {
    // A text too wide loses characters on the left here and on the right in PutClipped: for 90
    // characters x is -5, so 6 are skipped and the next 80 shown.
    text += 1 - x;
    len -= 1 - x;
    x = 1;
  }
  PutClipped(x, row, text, len, attr);
}

// Both the name and the number range must match: an entry with first 11 and count 5 covers
// messages 11 to 15. The name comes from the loaded header, so the answer holds only while that
// header is the one of s.pos.current.
int CurrentAreaIndex(ReaderSession& s) {
  const std::vector<AreaEntry>& table = s.store.areaTable;
  const int cur = s.pos.current;
  for (size_t i = 0; i < table.size(); ++i) {
    const AreaEntry& e = table[i];
    if (e.name == s.store.header.area && cur >= e.first &&
        cur <= e.first + e.count - 1)
      return static_cast<int>(i);
  }
  return -1;
}

// The pointer leads into s.store.areaTable and must not be kept across a change of that table.
const AreaEntry* CurrentAreaEntry(ReaderSession& s) {
  int i = CurrentAreaIndex(s);
  return i < 0 ? nullptr : &s.store.areaTable[static_cast<size_t>(i)];
}

// After leading blanks, an indicator must stand among the first four characters with no blank
// before it. If '>' is one, " JD> yes" is a quote, while "see > that" is not, as its fourth
// character is a blank.
bool IsQuoteLine(ReaderSession& s, const char* text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p == ' ') ++p;
  for (int i = 0; i < 4 && p[i]; ++i) {
    if (p[i] == ' ') return false;
    if (IsQuoteChar(s, p[i])) return true;
  }
  return false;
}

// Here index counts the lines of the stored message, not the wrapped rows on screen.
bool IsOriginLine(ReaderSession& s, const char* text, int index) {
  return IsOriginAt(text, index, s.store.text.Count());
}
