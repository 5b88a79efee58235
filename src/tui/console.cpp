#include "tui/console.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include <sys/types.h>

#include "platform/current_backend.h"
#include "tui/screen.h"
#include "tui/terminal_restore.h"

namespace {

// The window edges are absolute, 1-based and inclusive, while x and y count from the window's own
// corner.
struct ConsoleState {
  int left = 1, top = 1, right = 80, bottom = 25;
  uint8_t attr = 0x07;
  int x = 1, y = 1;  // inside the window
  bool full_window = true;  // the window follows the screen until one is set
} g_con;

int Width() { return g_con.right - g_con.left + 1; }
int Height() { return g_con.bottom - g_con.top + 1; }

// Keeps the window inside the screen (the screen may have shrunk since it was set).
void Clamp() {
  if (g_con.full_window) {
    g_con.left = 1;
    g_con.top = 1;
    g_con.right = ScreenCols();
    g_con.bottom = ScreenRows();
  }
  // The right and bottom edges are settled first because they are the upper limits for left and
  // top, and the cursor comes last because its limits are the resulting width and height.
  g_con.right = std::min(g_con.right, ScreenCols());
  g_con.bottom = std::min(g_con.bottom, ScreenRows());
  g_con.left = std::clamp(g_con.left, 1, g_con.right);
  g_con.top = std::clamp(g_con.top, 1, g_con.bottom);
  g_con.x = std::clamp(g_con.x, 1, Width());
  g_con.y = std::clamp(g_con.y, 1, Height());
}

// Both positions are 1-based, hence the -1: column 1 of a window whose left edge is 10 is screen
// column 10.
void SyncCursor() { CurrentBackend().SetCursor(g_con.left + g_con.x - 1, g_con.top + g_con.y - 1); }

void FillRow(int abs_y, int x_from, int x_to) {
  if (x_from > x_to) return;
  uint8_t* buf = ScreenBufferData();
  // Each cell is two bytes, the character and then its attribute. Row 2, column 3 on an 80-column
  // screen starts at (80 + 2) * 2 = 164.
  int off = ((abs_y - 1) * ScreenCols() + (x_from - 1)) * 2;
  for (int x = x_from; x <= x_to; ++x) {
    buf[off + (x - x_from) * 2] = ' ';
    buf[off + (x - x_from) * 2 + 1] = g_con.attr;
  }
  ShowRange(off, (x_to - x_from + 1) * 2);
}

// Moves window rows [from, to] (absolute) by delta rows (+1 down, -1 up).
void MoveRows(int from, int to, int delta) {
  uint8_t* buf = ScreenBufferData();
  int cols = ScreenCols();
  size_t bytes = static_cast<size_t>(Width()) * 2;
  if (delta > 0) {
    // Moving down copies the bottom row first and moving up copies the top row first, so no row is
    // overwritten before it has been copied.
    for (int y = to; y >= from; --y)
      std::memmove(&buf[((y + delta - 1) * cols + g_con.left - 1) * 2],
                   &buf[((y - 1) * cols + g_con.left - 1) * 2], bytes);
  } else {
    for (int y = from; y <= to; ++y)
      std::memmove(&buf[((y + delta - 1) * cols + g_con.left - 1) * 2],
                   &buf[((y - 1) * cols + g_con.left - 1) * 2], bytes);
  }
  // The rows left behind are shown along with the new ones. Moving rows 2 to 5 up by one shows
  // rows 1 to 5.
  int lo = std::min(from, from + delta), hi = std::max(to, to + delta);
  for (int y = lo; y <= hi; ++y) ShowRange(((y - 1) * cols + g_con.left - 1) * 2, Width() * 2);
}

void ScrollUp() {
  // A window one row high has nothing to move and is just blanked. Otherwise the top row is lost
  // and the freed bottom row takes the current attribute.
  if (Height() > 1) MoveRows(g_con.top + 1, g_con.bottom, -1);
  FillRow(g_con.bottom, g_con.left, g_con.right);
}

void NewLine() {
  // The column is left alone, so a caller that wants the start of the line must set x itself, as
  // "\r" does.
  if (g_con.y < Height()) {
    ++g_con.y;
  } else {
    ScrollUp();
  }
}

// Own texts lay themselves out with CR, LF and BS; data (packet fields, file names, what
// the user typed) shows every byte as its glyph, so that it cannot move the cursor or ring.
enum class Kind { kOwn, kData };

bool IsBlankCell(int abs_x, int abs_y) {
  const uint8_t ch = ScreenBufferData()[((abs_y - 1) * ScreenCols() + (abs_x - 1)) * 2];
  return ch == ' ' || ch == 0;
}

// The length of the word that starts at text[i]: up to a blank or, in own text, a line end.
size_t WordLength(const char* text, size_t len, size_t i, const Kind* kinds) {
  size_t j = i;
  while (j < len) {
    const char c = text[j];
    if (c == ' ' || (kinds[j] == Kind::kOwn && (c == '\r' || c == '\n' || c == '\b' || c == '\t'))) break;
    ++j;
  }
  return j - i;
}

// kinds[i] tells whether byte i is own text or data.
void WriteFullScreen(const char* text, size_t len, const Kind* kinds) {
  Clamp();
  uint8_t* buf = ScreenBufferData();
  int cols = ScreenCols();
  // Characters on one row are shown together.
  int run_off = -1, run_len = 0;
  auto flush_run = [&] {
    if (run_len > 0) ShowRange(run_off, run_len * 2);
    run_off = -1;
    run_len = 0;
  };
  for (size_t i = 0; i < len; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    const Kind kind = kinds[i];
    // The console lines of the whole screen (messages, prompts) wrap at blanks: a word that
    // would cross the right edge starts the next row, unless it is longer than a row.
    if (g_con.full_window && c != ' ' && g_con.x > 1 && !(kind == Kind::kOwn && c < 32)) {
      const bool starts_word = i > 0 ? text[i - 1] == ' '
                                     : IsBlankCell(g_con.left + g_con.x - 2, g_con.top + g_con.y - 1);
      if (starts_word) {
        const size_t word = WordLength(text, len, i, kinds);
        if (g_con.x - 1 + static_cast<int>(word) > Width() && static_cast<int>(word) <= Width()) {
          flush_run();
          g_con.x = 1;
          NewLine();
        }
      }
    }
    switch (kind == Kind::kOwn ? c : 0) {
      case '\r':
        flush_run();
        g_con.x = 1;
        continue;
      case '\n':
        flush_run();
        NewLine();
        continue;
      case '\b':
        flush_run();
        if (g_con.x > 1) --g_con.x;
        continue;
      default:
        break;
    }
    int ax = g_con.left + g_con.x - 1, ay = g_con.top + g_con.y - 1;
    int off = ((ay - 1) * cols + (ax - 1)) * 2;
    buf[off] = c;
    buf[off + 1] = g_con.attr;
    if (run_off >= 0 && run_off + run_len * 2 == off) {
      ++run_len;
    } else {
      flush_run();
      run_off = off;
      run_len = 1;
    }
    if (++g_con.x > Width()) {
      flush_run();
      g_con.x = 1;
      NewLine();
    }
  }
  flush_run();
  SyncCursor();
}

}  // namespace

void GetTextInfo(TextInfo* info) {
  Clamp();
  info->winLeft = g_con.left;
  info->winTop = g_con.top;
  info->winRight = g_con.right;
  info->winBottom = g_con.bottom;
  info->attr = g_con.attr;
  info->screenWidth = ScreenCols();
  info->screenHeight = ScreenRows();
  info->curX = g_con.x;
  info->curY = g_con.y;
}

void SetWindow(int left, int top, int right, int bottom) {
  if (left < 1 || top < 1 || right > ScreenCols() || bottom > ScreenRows() || left > right ||
      top > bottom)
    return;  // an impossible window is ignored, as a console would
  // A window that covers the whole screen is marked as such, so Clamp() lets it grow and shrink
  // with the screen. Other windows are only cut down to fit.
  g_con.full_window = left == 1 && top == 1 && right == ScreenCols() && bottom == ScreenRows();
  g_con.left = left;
  g_con.top = top;
  g_con.right = right;
  g_con.bottom = bottom;
  g_con.x = 1;
  g_con.y = 1;
  SyncCursor();
}

void GotoXY(int x, int y) {
  Clamp();
  // A position outside the window leaves the cursor where it was instead of moving it to the
  // nearest edge.
  if (x < 1 || y < 1 || x > Width() || y > Height()) return;
  g_con.x = x;
  g_con.y = y;
  SyncCursor();
}

int WhereX() {
  Clamp();
  return g_con.x;
}

int WhereY() {
  Clamp();
  return g_con.y;
}

void SetTextAttr(uint8_t attr) { g_con.attr = attr; }

uint8_t GetTextAttr() { return g_con.attr; }

namespace {

// Text whose bytes are own text or data, put out in one go so that a word made of both (a
// file name and the "!" after it) wraps whole.
struct Styled {
  std::string text;
  std::vector<Kind> kinds;
  void Add(const char* p, size_t n, Kind kind) {
    text.append(p, n);
    kinds.insert(kinds.end(), n, kind);
  }
};

void PutStyled(const Styled& s) {
  if (s.text.empty()) return;
  if (!FullScreenActive()) {
    // Runs of one kind: data shows every byte as its glyph.
    size_t a = 0;
    while (a < s.text.size()) {
      size_t b = a;
      while (b < s.text.size() && s.kinds[b] == s.kinds[a]) ++b;
      const std::string piece = s.text.substr(a, b - a);
      WriteCp437(stdout, piece.c_str(), s.kinds[a] == Kind::kData);
      a = b;
    }
    std::fflush(stdout);
    return;
  }
  WriteFullScreen(s.text.data(), s.text.size(), s.kinds.data());
}

void Put(const char* text, size_t len, Kind kind) {
  Styled s;
  s.Add(text, len, kind);
  PutStyled(s);
}

// An int argument of a '*' width or precision; false when the argument is no integer.
bool IntArg(const fmt::basic_format_arg<fmt::printf_context>& arg, int* out) {
  return fmt::visit_format_arg(
      [out](auto value) {
        if constexpr (std::is_integral_v<decltype(value)>) {
          *out = static_cast<int>(value);
          return true;
        } else {
          return false;
        }
      },
      arg);
}

// One conversion of a format ("%-*.*s", "%5ld", ...) with the arguments it takes from
// args[*next]; what it gives is data. Returns the position after the conversion, or nullptr
// for a broken one (an unknown or missing argument, %n): the rest is not written.
const char* FormatOne(const char* percent, fmt::printf_args args, int* next, std::string* out) {
  const char* p = percent + 1;
  if (*p == '%') {
    *out += '%';
    return p + 1;
  }
  std::string conv = "%";
  while (*p && std::strchr("-+ #0", *p)) conv += *p++;
  int value = 0;
  if (*p == '*') {
    if (!IntArg(args.get((*next)++), &value)) return nullptr;
    conv += std::to_string(value);  // a negative width is the '-' flag, as in printf
    ++p;
  } else {
    while (*p >= '0' && *p <= '9') conv += *p++;
  }
  if (*p == '.') {
    ++p;
    if (*p == '*') {
      if (!IntArg(args.get((*next)++), &value)) return nullptr;
      if (value >= 0) conv += "." + std::to_string(value);  // negative: none given
      ++p;
    } else {
      conv += '.';
      while (*p >= '0' && *p <= '9') conv += *p++;
    }
  }
  // The length modifiers say what the argument's own type already tells.
  while (*p && std::strchr("hlLqjzt", *p)) ++p;
  const char type = *p;
  if (type == '\0' || !std::strchr("diouxXcsfFeEgGaAp", type)) return nullptr;
  conv += type;
  const fmt::basic_format_arg<fmt::printf_context> arg = args.get((*next)++);
  if (!arg) return nullptr;
  try {
    *out += fmt::vsprintf(conv, fmt::printf_args(&arg, 1));
  } catch (const fmt::format_error&) {
    return nullptr;  // an argument that does not fit its conversion
  }
  return p + 1;
}

}  // namespace

void Cputs(const char* text) { Put(text, std::strlen(text), Kind::kOwn); }

void CputsData(const char* text) { Put(text, std::strlen(text), Kind::kData); }

void CputsData(const char* text, size_t len) {
  // A NUL inside a field ends it, as everywhere else in the program's strings.
  Put(text, strnlen(text, len), Kind::kData);
}

int VCprintf(const char* format, fmt::printf_args args) {
  // The format is the program's own text; what the conversions put in is data.
  int next = 0;
  int count = 0;
  const char* p = format;
  std::string piece;
  Styled out;
  while (*p) {
    const char* percent = std::strchr(p, '%');
    const size_t literal = percent ? static_cast<size_t>(percent - p) : std::strlen(p);
    out.Add(p, literal, Kind::kOwn);
    count += static_cast<int>(literal);
    if (!percent) break;
    piece.clear();
    const char* after = FormatOne(percent, args, &next, &piece);
    if (!after) break;
    out.Add(piece.data(), piece.size(), Kind::kData);
    count += static_cast<int>(piece.size());
    p = after;
  }
  PutStyled(out);
  return count;
}

void ClrScr() {
  Clamp();
  for (int y = g_con.top; y <= g_con.bottom; ++y) FillRow(y, g_con.left, g_con.right);
  g_con.x = 1;
  g_con.y = 1;
  SyncCursor();
}

void ClrEol() {
  Clamp();
  // Only the cells from the cursor to the window's edge are blanked, and the cursor stays put.
  FillRow(g_con.top + g_con.y - 1, g_con.left + g_con.x - 1, g_con.right);
}

void InsLine() {
  Clamp();
  int row = g_con.top + g_con.y - 1;
  // The move stops one row short of the bottom, because that last row would land below the window;
  // its content is dropped. On the bottom row itself there is nothing to move.
  if (row < g_con.bottom) MoveRows(row, g_con.bottom - 1, +1);
  FillRow(row, g_con.left, g_con.right);
}

void DelLine() {
  Clamp();
  int row = g_con.top + g_con.y - 1;
  // The rows below close the gap, and the blank row appears at the bottom of the window, not at
  // the cursor.
  if (row < g_con.bottom) MoveRows(row + 1, g_con.bottom, -1);
  FillRow(g_con.bottom, g_con.left, g_con.right);
}

void ConsoleReset() {
  g_con = ConsoleState{};
  // The fresh state follows the screen, so this replaces the default 80 by 25 with the actual
  // size.
  Clamp();
}
