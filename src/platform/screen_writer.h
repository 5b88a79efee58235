// The bytes that bring a terminal from what it shows to what the program wants, kept few:
// a shadow of the terminal's cells says what changed; rows that moved up or down are moved
// with the scroll region or line insert/delete, and only the rows that are new, and in the
// others only the changed cells, are written, with only the colour changes needed.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// What the writer may send; strings are terminfo's with padding removed, empty when missing.
struct WriterCaps {
  bool utf8 = true;     // glyphs as UTF-8, else ASCII look-alikes and the line-drawing set
  int colors = 8;       // 16 or more: exact colours; 8: bright foreground as bold; 0: none
  bool bold = true;     // without colours: what the terminal has instead of them
  bool reverse = true;
  bool am = true;       // writing the last column wraps
  bool xenl = true;     // ... but only with the next character
  bool bce = false;     // erasing and scrolling fill with the current background
  std::string smacs, rmacs;
  char acs[128] = {};   // VT100 line-drawing letter -> the terminal's character
  std::string csr, ind, indn, ri, rin, il1, il, dl1, dl, el;
};

class ScreenWriter {
 public:
  ScreenWriter() { MakeGlyphs(); }
  void SetCaps(const WriterCaps& caps);
  // A terminal of cols x rows whose cells, colours and cursor are unknown, after a clear with
  // the line-drawing set left.
  void Reset(int cols, int rows);
  // Appends to out what makes the terminal show want (cols x rows cells, character and
  // attribute pairs, as given to Reset) and takes it as shown.
  void Update(const uint8_t* want, std::string* out);
  // Appends a cursor move to (x, y), 0-based.
  void MoveCursor(int x, int y, std::string* out);
  // True while the line-drawing set is selected (it must be left before the terminal is).
  bool InLineDrawing() const { return pen_.acs; }

 private:
  struct Pen {
    int attr = -1;  // colours in force, -1 unknown
    bool acs = false;
    int x = -1, y = -1;  // cursor, -1 unknown
    bool operator==(const Pen&) const = default;
  };
  // The terminal's cells as far as known; rows[y] false when row y is unknown.
  struct Shadow {
    std::vector<uint8_t> cells;
    std::vector<bool> known;
  };
  // One move of the rows top..bottom by n (up when n > 0, down when n < 0).
  struct Move {
    int top = 0, bottom = 0, n = 0;
  };

  const uint8_t* Row(const uint8_t* cells, int y) const { return cells + static_cast<size_t>(y) * cols_ * 2; }
  uint8_t* Row(uint8_t* cells, int y) const { return cells + static_cast<size_t>(y) * cols_ * 2; }
  // Cells of new row y that differ from shadow row z (all cols when z is unknown).
  int Differing(const uint8_t* want, int y, const Shadow& s, int z) const;
  // The bytes a move costs, appended to out (when given), and its effect on s and pen.
  size_t ApplyMove(const Move& m, Shadow* s, Pen* pen, std::string* out) const;
  void ScrollRows(Shadow* s, const Pen& pen, int top, int bottom, int n) const;
  // One row as written: the pen it found and left, and the bytes it took.
  struct RowTrace {
    Pen before, after;
    size_t bytes = 0;
  };
  // The rows written without a move: the bytes, what they leave, and each row's part.
  struct Outcome {
    bool valid = false;
    Shadow shadow;
    Pen pen;
    std::string bytes;
    std::vector<RowTrace> rows;
  };
  // The best move for want from the shadow, or n == 0 when none saves bytes; *plain gets the
  // rows written without one when that was worked out.
  Move BestMove(const uint8_t* want, Outcome* plain) const;
  // Writes the rows that differ; stops after the row at which budget bytes are reached.
  size_t WriteRows(const uint8_t* want, Shadow* s, Pen* pen, std::string* out,
                   size_t budget = static_cast<size_t>(-1),
                   std::vector<RowTrace>* trace = nullptr) const;
  // The bytes the rows take after move m (applied to s): a row the move left alone that finds
  // the pen as it was without the move costs what it did then, and is not written again.
  size_t CostAfterMove(const uint8_t* want, const Move& m, const Outcome& plain, Shadow* s,
                       Pen* pen, std::string* scratch, size_t budget) const;
  void WriteRow(const uint8_t* want, int y, Shadow* s, Pen* pen, std::string* out) const;
  void GoTo(int x, int y, const uint8_t* want_row, uint8_t* shown_row, Pen* pen, std::string* out) const;
  void PutCell(const uint8_t* cell, uint8_t* shown, Pen* pen, std::string* out) const;
  void Glyph(uint8_t ch, Pen* pen, std::string* out) const;
  // The terminal's line-drawing character for a box-drawing byte when it goes that way, or 0.
  char LineDrawn(uint8_t ch) const;
  size_t GlyphBytes(uint8_t ch) const;
  void Jump(int x, int y, Pen* pen, std::string* out) const;
  std::string Sgr(int prev, uint8_t attr) const;

  // The parameterized capabilities, and their strings as filled in so far: the move search
  // asks for the same few again and again.
  enum CapId { kCsr, kIndn, kRin, kDl, kIl };
  const std::string& CapString(CapId id) const;
  const std::string& Param(CapId id, int a, int b = 0) const;
  // n times the one-line form, or the counted form when that is shorter.
  std::string Repeat(const std::string& one, CapId counted, int n) const;

  // What each byte is sent as with these caps: its line-drawing character (0 when it goes as
  // text), else its bytes; worked out once, as every cell written asks.
  struct GlyphForm {
    char bytes[4] = {};
    uint8_t len = 1;
    char drawn = 0;
  };
  void MakeGlyphs();

  WriterCaps caps_;
  GlyphForm glyphs_[256];
  mutable std::map<std::array<int, 3>, std::string> params_;
  int cols_ = 0, rows_ = 0;
  Shadow shadow_;
  Pen pen_;
};

// The bytes that set a PC attribute on an ANSI terminal with the given number of colours
// (16 or more: exact; 8: bright foreground as bold, bright background as the normal one).
// prev is the attribute in force, or -1 when unknown.
std::string AttrSgr(int prev, uint8_t attr, int colors);
// On a terminal without colours each attribute stands for itself by what it is: a background
// other than black is reverse video, a bright foreground (8-15) bold, the rest plain. So the
// bars, status lines and high texts stay apart in any colour scheme.
constexpr int kMonoBold = 1, kMonoReverse = 2;
int MonoAttr(uint8_t attr);
// The bytes that change the rendition from prev's (-1 unknown) to attr's, with the renditions
// the terminal has; empty when nothing visible changes.
std::string MonoSgr(int prev, uint8_t attr, bool bold, bool reverse);
// PC colour number (0-15) as ANSI colour number: bits 0 and 2 swapped.
int PcToAnsiColor(int pc);

// True when the terminal shows the wanted cell already: the same glyph (byte 0 is a blank) and
// colours; a cell it erased (kept as byte 0 in the shadow) stands for any blank on its
// background.
bool CellsLookAlike(const uint8_t* want, const uint8_t* shown);
