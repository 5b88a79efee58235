// The screen writer against a small model of a VT100-family terminal: whatever the program
// wants, the terminal must show it after the writer's bytes, on every kind of terminal; and
// the bytes must be few where rows only moved.
#include "platform/screen_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/cp437.h"

namespace {

// What a terminal does with the bytes the writer sends (and no more).
class VtModel {
 public:
  struct Cell {
    uint32_t glyph = ' ';  // code point (UTF-8 mode) or ASCII character
    bool acs = false;      // drawn in the line-drawing set
    int fg = -1, bg = -1;  // ANSI colours; -1 the terminal's default
    bool erased = true;    // blanked by the terminal, not written
    int writes = 0;        // characters written here since the last ClearCounts
  };

  VtModel(int cols, int rows, const WriterCaps& caps) : cols_(cols), rows_(rows), caps_(caps) {
    cells_.assign(static_cast<size_t>(cols * rows), Cell());
    bottom_ = rows - 1;
  }

  void Feed(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) i = Step(bytes, i);
  }

  // Empty when the terminal shows want (cols x rows cells of character and attribute). A
  // terminal that wraps at once cannot show the last cell without scrolling.
  std::string Differences(const std::vector<uint8_t>& want) const {
    for (int y = 0; y < rows_; ++y)
      for (int x = 0; x < cols_; ++x) {
        if (x == cols_ - 1 && y == rows_ - 1 && caps_.am && !caps_.xenl) continue;
        const uint8_t* w = &want[(static_cast<size_t>(y) * cols_ + x) * 2];
        const Cell& c = At(x, y);
        if (!Same(w, c))
          return "cell " + std::to_string(x + 1) + "," + std::to_string(y + 1) + " wants byte " +
                 std::to_string(w[0]) + " attr " + std::to_string(w[1]) + ", has glyph " +
                 std::to_string(c.glyph) + " fg " + std::to_string(c.fg) + " bg " +
                 std::to_string(c.bg) + (c.erased ? " erased" : "");
      }
    return std::string();
  }

  int MostWrites() const {
    int m = 0;
    for (const Cell& c : cells_) m = std::max(m, c.writes);
    return m;
  }
  void ClearCounts() {
    for (Cell& c : cells_) c.writes = 0;
  }

 private:
  Cell& At(int x, int y) { return cells_[static_cast<size_t>(y * cols_ + x)]; }
  const Cell& At(int x, int y) const { return cells_[static_cast<size_t>(y * cols_ + x)]; }

  bool Same(const uint8_t* w, const Cell& c) const {
    const int fg = PcToAnsiColor(w[1] & 0x0F), bg = PcToAnsiColor((w[1] >> 4) & 0x0F);
    const bool blank = w[0] == ' ' || w[0] == 0;
    if (c.erased) return blank && c.bg >= 0 && c.bg == (caps_.colors >= 16 ? bg : bg & 7);
    const bool colours = caps_.colors >= 16
                             ? c.fg == fg && c.bg == bg
                             : c.fg == (fg & 7) + (w[1] & 8 ? 8 : 0) && c.bg == (bg & 7);
    if (!colours) return false;
    if (caps_.utf8) return !c.acs && c.glyph == (w[0] == 0 ? ' ' : kCp437ToUnicode[w[0]]);
    if (c.acs) return Cp437LineDrawing(w[0]) != 0 && static_cast<uint32_t>(Cp437LineDrawing(w[0])) == c.glyph;
    return c.glyph == static_cast<uint32_t>(Cp437LookAlike(w[0]));
  }

  Cell Blank() const {
    Cell c;
    c.bg = caps_.bce ? bg_ : -1;
    return c;
  }

  // Rows top..bottom move up by n (n < 0: down); the rows left free are blank.
  void Scroll(int top, int bottom, int n) {
    std::vector<Cell> old = cells_;
    for (int y = top; y <= bottom; ++y) {
      int from = y + n;
      for (int x = 0; x < cols_; ++x)
        At(x, y) = from >= top && from <= bottom ? old[static_cast<size_t>(from * cols_ + x)] : Blank();
    }
  }

  void LineFeed() {
    if (y_ == bottom_)
      Scroll(top_, bottom_, 1);
    else if (y_ < rows_ - 1)
      ++y_;
  }

  void Put(uint32_t glyph) {
    if (wrap_) {
      wrap_ = false;
      x_ = 0;
      LineFeed();
    }
    Cell& c = At(x_, y_);
    c.glyph = glyph;
    c.acs = acs_;
    c.fg = bold_ && fg_ >= 0 && fg_ < 8 && caps_.colors < 16 ? fg_ + 8 : fg_;
    c.bg = bg_;
    c.erased = false;
    ++c.writes;
    if (x_ == cols_ - 1) {
      if (caps_.xenl)
        wrap_ = true;
      else if (caps_.am) {
        x_ = 0;
        LineFeed();
      }
    } else {
      ++x_;
    }
  }

  void Sgr(const std::vector<int>& p) {
    for (int v : p) {
      if (v == 0) fg_ = bg_ = -1, bold_ = false;
      else if (v == 1) bold_ = true;
      else if (v >= 30 && v <= 37) fg_ = v - 30;
      else if (v >= 90 && v <= 97) fg_ = v - 90 + 8;
      else if (v >= 40 && v <= 47) bg_ = v - 40;
      else if (v >= 100 && v <= 107) bg_ = v - 100 + 8;
      else ADD_FAILURE() << "SGR " << v;
    }
  }

  size_t Csi(const std::string& b, size_t i) {
    std::string params;
    bool priv = false;
    if (i < b.size() && b[i] == '?') priv = true, ++i;
    while (i < b.size() && ((b[i] >= '0' && b[i] <= '9') || b[i] == ';')) params += b[i++];
    while (i < b.size() && b[i] == ' ') ++i;  // an intermediate (cursor style)
    if (i >= b.size()) return i;
    char f = b[i++];
    std::vector<int> p;
    for (size_t pos = 0; pos <= params.size();) {
      size_t semi = params.find(';', pos);
      if (semi == std::string::npos) semi = params.size();
      p.push_back(semi > pos ? std::atoi(params.substr(pos, semi - pos).c_str()) : 0);
      pos = semi + 1;
    }
    auto arg = [&](size_t k, int dflt) { return k < p.size() && p[k] > 0 ? p[k] : dflt; };
    if (priv || f == 'q' || f == 'h' || f == 'l') return i;
    switch (f) {
      case 'H': y_ = std::min(arg(0, 1), rows_) - 1; x_ = std::min(arg(1, 1), cols_) - 1; wrap_ = false; break;
      case 'C': x_ = std::min(x_ + arg(0, 1), cols_ - 1); wrap_ = false; break;
      case 'K':
        for (int x = x_; x < cols_; ++x) At(x, y_) = Blank();
        break;
      case 'J':
        for (int y = 0; y < rows_; ++y)
          for (int x = 0; x < cols_; ++x) At(x, y) = Blank();
        break;
      case 'm': Sgr(p); break;
      case 'r':
        top_ = arg(0, 1) - 1;
        bottom_ = arg(1, rows_) - 1;
        x_ = y_ = 0;
        wrap_ = false;
        break;
      case 'L':
        if (y_ >= top_ && y_ <= bottom_) Scroll(y_, bottom_, -arg(0, 1));
        x_ = 0;
        wrap_ = false;
        break;
      case 'M':
        if (y_ >= top_ && y_ <= bottom_) Scroll(y_, bottom_, arg(0, 1));
        x_ = 0;
        wrap_ = false;
        break;
      case 'S': Scroll(top_, bottom_, arg(0, 1)); break;
      case 'T': Scroll(top_, bottom_, -arg(0, 1)); break;
      default: ADD_FAILURE() << "CSI " << params << f;
    }
    return i;
  }

  size_t Step(const std::string& b, size_t i) {
    unsigned char c = static_cast<unsigned char>(b[i]);
    if (c == 0x1B) {
      if (i + 1 >= b.size()) return i + 1;
      char n = b[i + 1];
      if (n == '[') return Csi(b, i + 2);
      if (n == 'M') {
        if (y_ == top_) Scroll(top_, bottom_, -1);
        else if (y_ > 0) --y_;
        return i + 2;
      }
      if (n == '(' || n == ')') return i + 3;  // character set designations
      ADD_FAILURE() << "ESC " << n;
      return i + 2;
    }
    if (c == '\r') x_ = 0, wrap_ = false;
    else if (c == '\n') wrap_ = false, LineFeed();
    else if (c == 0x0E) acs_ = true;
    else if (c == 0x0F) acs_ = false;
    else if (c < 0x20) ADD_FAILURE() << "control " << int(c);
    else if (c < 0x80 || !caps_.utf8) Put(c);
    else {
      int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
      uint32_t cp = c & (0x3F >> more);
      for (int k = 1; k <= more && i + k < b.size(); ++k) cp = (cp << 6) | (b[i + k] & 0x3F);
      Put(cp);
      return i + more + 1;
    }
    return i + 1;
  }

  int cols_, rows_;
  WriterCaps caps_;
  std::vector<Cell> cells_;
  int x_ = 0, y_ = 0, top_ = 0, bottom_;
  int fg_ = -1, bg_ = -1;
  bool bold_ = false, acs_ = false, wrap_ = false;
};

WriterCaps Xterm() {
  WriterCaps c;
  c.colors = 256;
  c.bce = true;
  c.csr = "\x1b[%i%p1%d;%p2%dr";
  c.ind = "\n";
  c.indn = "\x1b[%p1%dS";
  c.ri = "\x1bM";
  c.rin = "\x1b[%p1%dT";
  c.il1 = "\x1b[L";
  c.il = "\x1b[%p1%dL";
  c.dl1 = "\x1b[M";
  c.dl = "\x1b[%p1%dM";
  c.el = "\x1b[K";
  return c;
}

// The kinds of terminal the writer must serve.
struct Kind {
  const char* name;
  WriterCaps caps;
};
std::vector<Kind> Kinds() {
  std::vector<Kind> kinds;
  kinds.push_back({"xterm", Xterm()});
  WriterCaps tmux = Xterm();
  tmux.bce = false;
  tmux.indn = tmux.rin = "";
  kinds.push_back({"tmux (no bce)", tmux});
  WriterCaps vt100 = Xterm();
  vt100.bce = false;
  vt100.il1 = vt100.il = vt100.dl1 = vt100.dl = vt100.indn = vt100.rin = "";
  vt100.colors = 8;
  vt100.utf8 = false;
  vt100.smacs = "\x0e";
  vt100.rmacs = "\x0f";
  for (char k : std::string("jklmnqtuvwx")) vt100.acs[static_cast<unsigned char>(k)] = k;
  kinds.push_back({"vt100, 8 colours, line drawing", vt100});
  WriterCaps lines = Xterm();
  lines.csr = "";
  lines.am = true;
  lines.xenl = false;
  kinds.push_back({"no scroll region, wraps at once", lines});
  WriterCaps bare;
  bare.colors = 16;
  bare.utf8 = false;
  kinds.push_back({"nothing but cursor moves, no line drawing", bare});
  return kinds;
}

struct Rng {
  uint64_t s;
  uint32_t Next() {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(s >> 33);
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
};

class Screen {
 public:
  Screen(int cols, int rows) : cols(cols), rows(rows), cells(static_cast<size_t>(cols * rows * 2)) {
    for (size_t i = 0; i < cells.size(); i += 2) cells[i] = ' ', cells[i + 1] = 0x07;
  }
  uint8_t* At(int x, int y) { return &cells[(static_cast<size_t>(y) * cols + x) * 2]; }
  void Text(int x, int y, const std::string& s, uint8_t attr) {
    for (size_t i = 0; i < s.size() && x + static_cast<int>(i) < cols; ++i) {
      At(x + static_cast<int>(i), y)[0] = static_cast<uint8_t>(s[i]);
      At(x + static_cast<int>(i), y)[1] = attr;
    }
  }
  // A line of message text: words up to len characters, blanks to the end.
  void Line(int y, Rng& r, uint8_t attr) {
    std::string s;
    int len = r.Below(75);
    while (static_cast<int>(s.size()) < len) s += r.Below(6) ? static_cast<char>('a' + r.Below(26)) : ' ';
    Text(0, y, std::string(cols, ' '), attr);
    Text(0, y, s, attr);
  }
  // Rows top..bottom of columns left..right move up by n (down when n < 0).
  void Move(int left, int right, int top, int bottom, int n) {
    std::vector<uint8_t> old = cells;
    for (int y = top; y <= bottom; ++y) {
      int from = y + n;
      if (from < top || from > bottom) continue;
      for (int x = left; x <= right; ++x) {
        At(x, y)[0] = old[(static_cast<size_t>(from) * cols + x) * 2];
        At(x, y)[1] = old[(static_cast<size_t>(from) * cols + x) * 2 + 1];
      }
    }
  }
  int cols, rows;
  std::vector<uint8_t> cells;
};

// The reader's layout: status bars, a header, text rows 5-24 with quotes in their own colour.
Screen Reader(Rng& r) {
  Screen s(80, 25);
  s.Text(0, 0, std::string(80, ' '), 0x1F);
  s.Text(67, 0, "  0% of 400", 0x1F);
  for (int y = 1; y <= 3; ++y) s.Text(0, y, "Header line " + std::to_string(y), 0x17);
  for (int y = 4; y <= 23; ++y) s.Line(y, r, r.Below(4) ? 0x07 : 0x03);
  s.Text(0, 24, std::string(80, ' '), 0x1F);
  s.Text(60, 24, "Total: 1/1", 0x1F);
  return s;
}

// The reader's screen, a writer for one kind of terminal and the terminal after a clear.
struct Rig {
  Rig(const WriterCaps& caps, uint64_t seed) : r{seed}, s(Reader(r)), vt(s.cols, s.rows, caps) {
    w.SetCaps(caps);
    w.Reset(s.cols, s.rows);
    vt.Feed("\x1b[m\x1b[H\x1b[2J");
  }
  // Writes what changed; the bytes it took.
  std::string Update() {
    std::string out;
    w.Update(s.cells.data(), &out);
    vt.ClearCounts();
    vt.Feed(out);
    return out;
  }
  Rng r;
  Screen s;
  ScreenWriter w;
  VtModel vt;
};

}  // namespace

// Random screens, scrolls of whole rows and of boxes, cell and colour changes: after every
// update the terminal shows exactly what was wanted, whatever it can do.
TEST(ScreenWriter, TerminalAlwaysEndsUpShowingWhatIsWanted) {
  for (const Kind& k : Kinds()) {
    SCOPED_TRACE(k.name);
    Rig rig(k.caps, 42);
    Rng& r = rig.r;
    Screen& s = rig.s;
    for (int step = 0; step < 250; ++step) {
      switch (r.Below(7)) {
        case 0:
        case 1: {  // the text scrolls by a line or a few
          int n = 1 + r.Below(3);
          bool up = r.Below(2);
          s.Move(0, 79, 4, 23, up ? n : -n);
          for (int i = 0; i < n; ++i) s.Line(up ? 23 - i : 4 + i, r, r.Below(3) ? 0x07 : 0x03);
          break;
        }
        case 2: {  // a list inside a window scrolls
          s.Move(3, 76, 3, 21, r.Below(2) ? 1 : -1);
          s.Text(3, 3 + r.Below(19), "item " + std::to_string(step), 0x1E);
          break;
        }
        case 3:  // a page of new text
          for (int y = 4; y <= 23; ++y) s.Line(y, r, r.Below(4) ? 0x07 : 0x03);
          break;
        case 4: {  // a framed window
          int x = r.Below(40), y = r.Below(15);
          s.Text(x, y, "\xda\xc4\xc4\xc4\xc4 Title \xc4\xc4\xc4\xbf", 0x1E);
          s.Text(x, y + 1, "\xb3 \x84\x94\x8f \x18\x19 \xdb\xb1\xfe  \xb3", 0x1F);
          s.Text(x, y + 2, "\xc0\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xd9", 0x1E);
          break;
        }
        case 5:  // odd cells, the last one included
          for (int i = 0; i < 10; ++i) {
            uint8_t* c = s.At(r.Below(80), r.Below(25));
            c[0] = static_cast<uint8_t>(r.Below(256));
            c[1] = static_cast<uint8_t>(r.Below(256));
          }
          s.At(79, 24)[0] = 'Z';
          break;
        default:  // nothing changed
          break;
      }
      rig.Update();
      ASSERT_EQ(rig.vt.Differences(s.cells), "") << "step " << step;
      if (step % 50 == 0) {
        // Another program had the terminal; full screen again starts from a cleared screen.
        rig.w.Reset(s.cols, s.rows);
        rig.vt.Feed("\x1b[0;35;42m\x1b[3;7H" + k.caps.rmacs + "\x1b[m\x1b[H\x1b[2J");
      }
    }
  }
}

// A one-line scroll of the text moves the rows on the terminal and writes only the new one;
// a page of new text writes each changed row once.
TEST(ScreenWriter, MovedRowsCostAboutOneRow) {
  for (const Kind& k : Kinds()) {
    SCOPED_TRACE(k.name);
    Rig rig(k.caps, 7);
    Screen& s = rig.s;
    rig.Update();
    const bool can_move = !k.caps.csr.empty() || !k.caps.dl1.empty();
    for (bool up : {true, false}) {
      s.Move(0, 79, 4, 23, up ? 1 : -1);
      s.Text(0, up ? 23 : 4, std::string(80, ' '), 0x07);
      s.Text(0, up ? 23 : 4, "a new line of text that has come into view", 0x07);
      s.Text(70, 0, up ? "1" : "0", 0x1F);
      std::string out = rig.Update();
      ASSERT_EQ(rig.vt.Differences(s.cells), "");
      if (can_move) {
        // The new line, its blanks where the terminal cannot clear in colour, and the moves.
        size_t limit = k.caps.bce ? 110 : 160;
        EXPECT_LT(out.size(), limit) << (up ? "down" : "up") << ": " << out.size() << " bytes";
      } else {
        EXPECT_GT(out.size(), 800u);  // every row written again: the reason for the moves
      }
    }
    // A new page: every text row changes, and none is written twice.
    size_t text = 0;
    for (int y = 4; y <= 23; ++y) {
      s.Line(y, rig.r, 0x07);
      for (int x = 0; x < 80; ++x) text += s.At(x, y)[0] != ' ';
    }
    std::string out = rig.Update();
    ASSERT_EQ(rig.vt.Differences(s.cells), "");
    EXPECT_EQ(rig.vt.MostWrites(), 1);
    if (k.caps.bce) {
      EXPECT_LT(out.size(), text + 20 * 12) << text;
    }
  }
}
