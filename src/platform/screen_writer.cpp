#include "platform/screen_writer.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/cp437.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// terminfo comes last: its capability macros (lines, columns, bell, ...) are not used here.
#include <curses.h>
#include <term.h>

namespace {

// Byte 0 shows as a blank. In the shadow it marks a cell that the terminal erased (clear to
// end of line, a scrolled-in line): blank in the background then in force, its foreground
// the terminal's own.
bool IsBlank(uint8_t ch) { return ch == ' ' || ch == 0; }
constexpr uint8_t kErased = 0;

// Decimal digits of n (n >= 0) appended to out; the writer does this for every jump, so
// without the formatting machinery.
void AppendNumber(std::string* out, int n) {
  char buf[12];
  int len = 0;
  do {
    buf[len++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (len > 0) out->push_back(buf[--len]);
}

size_t Digits(int n) {
  size_t d = 1;
  for (; n >= 10; n /= 10) ++d;
  return d;
}

void AppendCup(std::string* out, int x, int y) {
  out->append("\x1b[", 2);
  AppendNumber(out, y + 1);
  if (x != 0) {
    out->push_back(';');
    AppendNumber(out, x + 1);
  }
  out->push_back('H');
}

std::string Cup(int x, int y) {
  std::string s;
  AppendCup(&s, x, y);
  return s;
}

std::string Param(const std::string& cap, int a, int b = 0) {
  if (cap.empty()) return std::string();
  const char* p = tiparm(cap.c_str(), a, b);
  return p ? std::string(p) : std::string();
}

// At most this many rows are moved per update; each move is chosen from a full cost count.
constexpr int kMaxMoves = 3;
// Moves by more than this many rows are only looked for where whole rows match exactly.
constexpr int kNearShift = 3;
constexpr size_t kMaxCandidates = 24;

}  // namespace

bool CellsLookAlike(const uint8_t* want, const uint8_t* shown) {
  if (shown[0] == kErased) return IsBlank(want[0]) && (want[1] & 0xF0) == (shown[1] & 0xF0);
  return (want[0] == 0 ? ' ' : want[0]) == shown[0] && want[1] == shown[1];
}

void ScreenWriter::SetCaps(const WriterCaps& caps) {
  caps_ = caps;
  params_.clear();
  MakeGlyphs();
}

const std::string& ScreenWriter::CapString(CapId id) const {
  switch (id) {
    case kCsr: return caps_.csr;
    case kIndn: return caps_.indn;
    case kRin: return caps_.rin;
    case kDl: return caps_.dl;
    case kIl: break;
  }
  return caps_.il;
}

const std::string& ScreenWriter::Param(CapId id, int a, int b) const {
  const std::array<int, 3> key = {static_cast<int>(id), a, b};
  auto it = params_.find(key);
  if (it != params_.end()) return it->second;
  return params_.emplace(key, ::Param(CapString(id), a, b)).first->second;
}

std::string ScreenWriter::Repeat(const std::string& one, CapId counted, int n) const {
  std::string many;
  if (!one.empty())
    for (int i = 0; i < n; ++i) many += one;
  if (!CapString(counted).empty() && (n > 1 || one.empty())) {
    const std::string& c = Param(counted, n);
    if (!c.empty() && (many.empty() || c.size() < many.size())) return c;
  }
  return many;
}

void ScreenWriter::Reset(int cols, int rows) {
  cols_ = cols;
  rows_ = rows;
  shadow_.cells.assign(static_cast<size_t>(cols) * rows * 2, 0);
  shadow_.known.assign(static_cast<size_t>(rows), false);
  pen_ = Pen();
}

void ScreenWriter::Update(const uint8_t* want, std::string* out) {
  for (int round = 0; round < kMaxMoves; ++round) {
    Outcome plain;
    Move m = BestMove(want, &plain);
    if (m.n == 0) {
      if (plain.valid) {
        // The rows written as they stand were worked out in the search: take that.
        shadow_.cells.swap(plain.shadow.cells);
        shadow_.known.swap(plain.shadow.known);
        pen_ = plain.pen;
        out->append(plain.bytes);
        return;
      }
      break;
    }
    ApplyMove(m, &shadow_, &pen_, out);
  }
  WriteRows(want, &shadow_, &pen_, out);
}

void ScreenWriter::MoveCursor(int x, int y, std::string* out) {
  if (pen_.x == x && pen_.y == y) return;
  Jump(x, y, &pen_, out);
}

int ScreenWriter::Differing(const uint8_t* want, int y, const Shadow& s, int z) const {
  if (!s.known[static_cast<size_t>(z)]) return cols_;
  const uint8_t* w = Row(want, y);
  const uint8_t* h = Row(s.cells.data(), z);
  // Most rows that match do so byte for byte.
  if (std::memcmp(w, h, static_cast<size_t>(cols_) * 2) == 0) return 0;
  // CellsLookAlike without branches, eight cells at a time where SSE2 is there: the move search
  // compares every row under every shift.
  int n = 0;
  int x = 0;
#if defined(__SSE2__)
  const __m128i low = _mm_set1_epi16(0x00FF), blank = _mm_set1_epi16(0x20);
  const __m128i background = _mm_set1_epi16(static_cast<short>(0xF000)), zero = _mm_setzero_si128();
  __m128i alike_count = zero;  // per lane, the cells that look alike (as -1 each)
  for (; x + 8 <= cols_; x += 8) {
    const __m128i wv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 2 * x));
    const __m128i hv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + 2 * x));
    const __m128i wch = _mm_and_si128(wv, low);
    const __m128i shown_as = _mm_or_si128(wch, _mm_and_si128(_mm_cmpeq_epi16(wch, zero), blank));
    const __m128i wcell = _mm_or_si128(shown_as, _mm_andnot_si128(low, wv));
    const __m128i alike_written = _mm_cmpeq_epi16(wcell, hv);
    const __m128i erased = _mm_cmpeq_epi16(_mm_and_si128(hv, low), zero);
    const __m128i alike_erased =
        _mm_and_si128(_mm_cmpeq_epi16(shown_as, blank),
                      _mm_cmpeq_epi16(_mm_and_si128(_mm_xor_si128(wv, hv), background), zero));
    const __m128i alike = _mm_or_si128(_mm_and_si128(erased, alike_erased),
                                       _mm_andnot_si128(erased, alike_written));
    alike_count = _mm_add_epi16(alike_count, alike);
  }
  if (x > 0) {
    int16_t lanes[8];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), alike_count);
    int alike_cells = 0;
    for (int16_t l : lanes) alike_cells -= l;
    n = x - alike_cells;
  }
#endif
  for (; x < cols_; ++x) {
    const unsigned w0 = w[2 * x], w1 = w[2 * x + 1], h0 = h[2 * x], h1 = h[2 * x + 1];
    const unsigned shown_as = w0 | (static_cast<unsigned>(w0 == 0) << 5);  // byte 0 is a blank
    const unsigned erased = h0 == kErased;
    const unsigned alike_erased = (shown_as == ' ') & (((w1 ^ h1) & 0xF0) == 0);
    const unsigned alike_written = (shown_as == h0) & (w1 == h1);
    n += static_cast<int>(1 - ((erased & alike_erased) | ((1 - erased) & alike_written)));
  }
  return n;
}

void ScreenWriter::ScrollRows(Shadow* s, const Pen& pen, int top, int bottom, int n) const {
  const size_t row_bytes = static_cast<size_t>(cols_) * 2;
  auto copy_row = [&](int to, int from) {
    std::memcpy(Row(s->cells.data(), to), Row(s->cells.data(), from), row_bytes);
    s->known[static_cast<size_t>(to)] = s->known[static_cast<size_t>(from)];
  };
  int first_new, last_new;
  if (n > 0) {
    for (int y = top; y + n <= bottom; ++y) copy_row(y, y + n);
    first_new = bottom - n + 1;
    last_new = bottom;
  } else {
    for (int y = bottom; y + n >= top; --y) copy_row(y, y + n);
    first_new = top;
    last_new = top - n - 1;
  }
  // New lines are blank in the current background only where the terminal says so.
  const bool filled = caps_.bce && pen.attr >= 0;
  for (int y = first_new; y <= last_new; ++y) {
    uint8_t* r = Row(s->cells.data(), y);
    for (int x = 0; x < cols_; ++x) {
      r[2 * x] = kErased;
      r[2 * x + 1] = static_cast<uint8_t>(pen.attr);
    }
    s->known[static_cast<size_t>(y)] = filled;
  }
}

size_t ScreenWriter::ApplyMove(const Move& m, Shadow* s, Pen* pen, std::string* out) const {
  const int n = std::abs(m.n);
  const bool up = m.n > 0;
  const bool whole = m.top == 0 && m.bottom == rows_ - 1;
  // With the scroll region: the rows scroll inside it.
  std::string region;
  std::string scroll = up ? Repeat(caps_.ind, kIndn, n) : Repeat(caps_.ri, kRin, n);
  if (!scroll.empty() && (whole || !caps_.csr.empty())) {
    if (!whole) region += Param(kCsr, m.top, m.bottom);
    region += Cup(0, up ? m.bottom : m.top) + scroll;
    if (!whole) region += Param(kCsr, 0, rows_ - 1);
  }
  // With line delete and insert: what the deletion pulls up below the rows is pushed back.
  std::string lines_form;
  std::string del = Repeat(caps_.dl1, kDl, n), ins = Repeat(caps_.il1, kIl, n);
  if (!del.empty() && !ins.empty()) {
    const bool below = m.bottom < rows_ - 1;
    if (up) {
      lines_form = Cup(0, m.top) + del;
      if (below) lines_form += Cup(0, m.bottom - n + 1) + ins;
    } else {
      if (below) lines_form = Cup(0, m.bottom - n + 1) + del;
      lines_form += Cup(0, m.top) + ins;
    }
  }
  const std::string* pick = nullptr;
  if (!region.empty()) pick = &region;
  if (!lines_form.empty() && (!pick || lines_form.size() < pick->size())) pick = &lines_form;
  if (!pick) return 0;
  ScrollRows(s, *pen, m.top, m.bottom, m.n);
  // Where the cursor ends differs between terminals.
  pen->x = pen->y = -1;
  out->append(*pick);
  return pick->size();
}

ScreenWriter::Move ScreenWriter::BestMove(const uint8_t* want, Outcome* plain) const {
  const bool can_region = !caps_.csr.empty() && (!caps_.ind.empty() || !caps_.indn.empty()) &&
                          (!caps_.ri.empty() || !caps_.rin.empty());
  const bool can_lines = (!caps_.dl1.empty() || !caps_.dl.empty()) &&
                         (!caps_.il1.empty() || !caps_.il.empty());
  if (!can_region && !can_lines) return Move();

  std::vector<int> same(static_cast<size_t>(rows_));
  bool any_change = false;
  for (int y = 0; y < rows_; ++y) {
    same[static_cast<size_t>(y)] = Differing(want, y, shadow_, y);
    any_change = any_change || same[static_cast<size_t>(y)] > 0;
  }
  if (!any_change) return Move();

  // The shifts worth a look: small ones, and those under which a whole row is found again.
  std::vector<int> shifts;
  for (int d = 1; d <= kNearShift; ++d) {
    shifts.push_back(d);
    shifts.push_back(-d);
  }
  // Rows are compared by hash first; a blank row is found everywhere and says nothing.
  auto row_hash = [this](const uint8_t* r) {
    uint64_t h = 1469598103934665603ull;
    bool blank = true;
    for (int x = 0; x < cols_; ++x) {
      blank = blank && IsBlank(r[2 * x]);
      h = (h ^ (r[2 * x] == 0 ? ' ' : r[2 * x])) * 1099511628211ull;
      h = (h ^ r[2 * x + 1]) * 1099511628211ull;
    }
    return blank ? 0 : h;
  };
  std::vector<uint64_t> shown_hash(static_cast<size_t>(rows_)), want_hash(static_cast<size_t>(rows_));
  for (int z = 0; z < rows_; ++z)
    if (shadow_.known[static_cast<size_t>(z)])
      shown_hash[static_cast<size_t>(z)] = row_hash(Row(shadow_.cells.data(), z));
  for (int y = 0; y < rows_; ++y)
    if (same[static_cast<size_t>(y)] != 0) want_hash[static_cast<size_t>(y)] = row_hash(Row(want, y));
  // A small shift is looked at only where it brings a changed row back whole: a new page
  // (a message after another) has none, and the search would cost more than its drawing.
  shifts.erase(std::remove_if(shifts.begin(), shifts.end(),
                              [&](int d) {
                                for (int y = std::max(0, -d); y < std::min(rows_, rows_ - d); ++y) {
                                  const uint64_t h = want_hash[static_cast<size_t>(y)];
                                  if (h != 0 && shown_hash[static_cast<size_t>(y + d)] == h)
                                    return false;
                                }
                                return true;
                              }),
               shifts.end());
  const size_t most_shifts = shifts.size() + 8;
  for (int y = 0; y < rows_ && shifts.size() < most_shifts; ++y) {
    if (same[static_cast<size_t>(y)] == 0) continue;
    const uint64_t h = want_hash[static_cast<size_t>(y)];
    if (h == 0) continue;
    for (int z = 0; z < rows_; ++z) {
      int d = z - y;
      if (std::abs(d) <= kNearShift || shown_hash[static_cast<size_t>(z)] != h) continue;
      if (std::find(shifts.begin(), shifts.end(), d) == shifts.end()) shifts.push_back(d);
      break;
    }
  }

  // Runs of rows that the shift makes (nearly) what is wanted, or leaves as they are; a row
  // that still needs much writing after the move does not count as moved.
  std::vector<Move> candidates;
  for (int d : shifts) {
    int y = std::max(0, -d);
    const int end = std::min(rows_, rows_ - d);
    while (y < end && candidates.size() < kMaxCandidates) {
      int a = y, gained = 0;
      while (y < end) {
        const int moved = Differing(want, y, shadow_, y + d), stays = same[static_cast<size_t>(y)];
        if (moved > stays || (moved != stays && moved * 4 > cols_)) break;
        if (moved < stays) gained = 1;
        ++y;
      }
      if (gained && y - a > 0) {
        const int b = y - 1;
        candidates.push_back(d > 0 ? Move{a, b + d, d} : Move{a + d, b, d});
      }
      ++y;
    }
  }

  plain->shadow = shadow_;
  plain->pen = pen_;
  size_t best_cost = WriteRows(want, &plain->shadow, &plain->pen, &plain->bytes,
                               static_cast<size_t>(-1), &plain->rows);
  plain->valid = true;
  Shadow s;
  Pen p;
  std::string scratch;
  Move best;
  for (const Move& m : candidates) {
    if (m.top < 0 || m.bottom >= rows_ || std::abs(m.n) > m.bottom - m.top) continue;
    s = shadow_;
    p = pen_;
    scratch.clear();
    size_t cost = ApplyMove(m, &s, &p, &scratch);
    if (cost == 0 || cost >= best_cost) continue;
    // Only a move that ends cheaper counts, so its rows are written no further than that.
    cost += CostAfterMove(want, m, *plain, &s, &p, &scratch, best_cost - cost);
    if (cost < best_cost) {
      best_cost = cost;
      best = m;
    }
  }
  return best;
}

size_t ScreenWriter::WriteRows(const uint8_t* want, Shadow* s, Pen* pen, std::string* out,
                               size_t budget, std::vector<RowTrace>* trace) const {
  const size_t before = out->size();
  if (trace) trace->assign(static_cast<size_t>(rows_), RowTrace());
  for (int y = 0; y < rows_ && out->size() - before < budget; ++y) {
    const size_t row_start = out->size();
    if (trace) (*trace)[static_cast<size_t>(y)].before = *pen;
    WriteRow(want, y, s, pen, out);
    if (trace) {
      (*trace)[static_cast<size_t>(y)].after = *pen;
      (*trace)[static_cast<size_t>(y)].bytes = out->size() - row_start;
    }
  }
  return out->size() - before;
}

size_t ScreenWriter::CostAfterMove(const uint8_t* want, const Move& m, const Outcome& plain,
                                   Shadow* s, Pen* pen, std::string* scratch,
                                   size_t budget) const {
  const size_t row_bytes = static_cast<size_t>(cols_) * 2;
  size_t cost = 0;
  for (int y = 0; y < rows_ && cost < budget; ++y) {
    const RowTrace& t = plain.rows[static_cast<size_t>(y)];
    if ((y < m.top || y > m.bottom) && *pen == t.before) {
      std::memcpy(Row(s->cells.data(), y), Row(plain.shadow.cells.data(), y), row_bytes);
      s->known[static_cast<size_t>(y)] = plain.shadow.known[static_cast<size_t>(y)];
      *pen = t.after;
      cost += t.bytes;
      continue;
    }
    scratch->clear();
    WriteRow(want, y, s, pen, scratch);
    cost += scratch->size();
  }
  return cost;
}

void ScreenWriter::WriteRow(const uint8_t* want, int y, Shadow* s, Pen* pen, std::string* out) const {
  const uint8_t* w = Row(want, y);
  uint8_t* h = Row(s->cells.data(), y);
  const bool known = s->known[static_cast<size_t>(y)];
  // A row that matches byte for byte needs nothing; one that only looks alike passes the
  // loops below without a byte written.
  if (known && std::memcmp(w, h, static_cast<size_t>(cols_) * 2) == 0) return;
  // Writing the screen's last cell would scroll a terminal that wraps at once.
  const int limit = y == rows_ - 1 && caps_.am && !caps_.xenl ? cols_ - 1 : cols_;

  // Blanks on one background up to the end of the row are cleared in one go where the
  // terminal clears in the current background and that is cheaper than writing them.
  int tail = cols_;
  if (caps_.bce && !caps_.el.empty() && IsBlank(w[2 * (cols_ - 1)])) {
    const uint8_t bg = w[2 * (cols_ - 1) + 1] & 0xF0;
    while (tail > 0 && IsBlank(w[2 * (tail - 1)]) && (w[2 * (tail - 1) + 1] & 0xF0) == bg) --tail;
    int stale = 0;
    for (int x = tail; x < cols_; ++x)
      if (!known || !CellsLookAlike(w + 2 * x, h + 2 * x)) ++stale;
    if (stale <= static_cast<int>(caps_.el.size()) + 1) tail = cols_;
  }

  for (int x = 0; x < std::min(tail, limit); ++x) {
    if (known && CellsLookAlike(w + 2 * x, h + 2 * x)) continue;
    GoTo(x, y, w, h, pen, out);
    PutCell(w + 2 * x, h + 2 * x, pen, out);
  }
  if (tail < cols_) {
    GoTo(tail, y, w, h, pen, out);
    const uint8_t attr = w[2 * tail + 1];
    if (pen->attr < 0 || (pen->attr & 0xF0) != (attr & 0xF0)) {
      if (pen->acs && !caps_.rmacs.empty()) {
        out->append(caps_.rmacs);
        pen->acs = false;
      }
      out->append(Sgr(pen->attr, attr));
      pen->attr = attr;
    }
    out->append(caps_.el);
    for (int x = tail; x < cols_; ++x) {
      h[2 * x] = kErased;
      h[2 * x + 1] = static_cast<uint8_t>(pen->attr);
    }
  }
  s->known[static_cast<size_t>(y)] = true;
}

void ScreenWriter::GoTo(int x, int y, const uint8_t* w, uint8_t* h, Pen* pen, std::string* out) const {
  if (pen->y == y && pen->x == x) return;
  if (pen->y == y && pen->x >= 0 && pen->x < x) {
    // Cells between that need no colour or character-set change are written again when
    // that costs no more than the jump over them.
    const int gap = x - pen->x;
    const size_t jump = gap == 1 ? 3 : 3 + Digits(gap);
    size_t cost = 0;
    bool rewrite = pen->attr >= 0;
    for (int i = pen->x; i < x && rewrite; ++i) {
      const uint8_t* c = w + 2 * i;
      cost += GlyphBytes(c[0]);
      rewrite = c[1] == pen->attr && (LineDrawn(c[0]) != 0) == pen->acs && cost <= jump;
    }
    if (rewrite) {
      for (int i = pen->x; i < x; ++i) PutCell(w + 2 * i, h + 2 * i, pen, out);
      return;
    }
    out->append("\x1b[", 2);
    if (gap != 1) AppendNumber(out, gap);
    out->push_back('C');
    pen->x = x;
    return;
  }
  if (x == 0 && pen->x >= 0 && (pen->y == y || pen->y == y - 1)) {
    // The scroll region is the whole screen here, so a line feed never scrolls.
    out->append(pen->y == y ? "\r" : "\r\n");
    pen->x = 0;
    pen->y = y;
    return;
  }
  Jump(x, y, pen, out);
}

void ScreenWriter::PutCell(const uint8_t* cell, uint8_t* shown, Pen* pen, std::string* out) const {
  const uint8_t attr = cell[1];
  if (attr != pen->attr) {
    if (pen->acs && !caps_.rmacs.empty()) {
      out->append(caps_.rmacs);  // some terminals reset the set with the colours
      pen->acs = false;
    }
    out->append(Sgr(pen->attr, attr));
    pen->attr = attr;
  }
  Glyph(cell[0], pen, out);
  shown[0] = cell[0] == 0 ? ' ' : cell[0];
  shown[1] = attr;
  // At the right margin the cursor's place differs between terminals.
  if (++pen->x >= cols_) pen->x = pen->y = -1;
}

void ScreenWriter::MakeGlyphs() {
  for (int ch = 0; ch < 256; ++ch) {
    GlyphForm& g = glyphs_[ch];
    const uint8_t b = static_cast<uint8_t>(ch);
    const char a = caps_.utf8 ? 0 : Cp437LineDrawing(b);
    g.drawn = a && !caps_.smacs.empty() ? caps_.acs[static_cast<unsigned char>(a)] : 0;
    if (caps_.utf8) {
      g.len = static_cast<uint8_t>(Cp437GlyphUtf8(b, g.bytes));
    } else {
      g.bytes[0] = Cp437LookAlike(b);
      g.len = 1;
    }
  }
}

char ScreenWriter::LineDrawn(uint8_t ch) const { return glyphs_[ch].drawn; }

void ScreenWriter::Glyph(uint8_t ch, Pen* pen, std::string* out) const {
  if (char drawn = LineDrawn(ch)) {
    if (!pen->acs) {
      out->append(caps_.smacs);
      pen->acs = true;
    }
    out->push_back(drawn);
    return;
  }
  if (pen->acs) {
    out->append(caps_.rmacs);
    pen->acs = false;
  }
  out->append(glyphs_[ch].bytes, glyphs_[ch].len);
}

size_t ScreenWriter::GlyphBytes(uint8_t ch) const { return glyphs_[ch].len; }

void ScreenWriter::Jump(int x, int y, Pen* pen, std::string* out) const {
  AppendCup(out, x, y);
  pen->x = x;
  pen->y = y;
}

std::string ScreenWriter::Sgr(int prev, uint8_t attr) const {
  if (caps_.colors <= 0) return MonoSgr(prev, attr, caps_.bold, caps_.reverse);
  return AttrSgr(prev, attr, caps_.colors);
}

int MonoAttr(uint8_t attr) {
  int r = 0;
  if ((attr & 0xF0) != 0) r |= kMonoReverse;
  if ((attr & 0x08) != 0) r |= kMonoBold;
  return r;
}

std::string MonoSgr(int prev, uint8_t attr, bool bold, bool reverse) {
  const int mask = (bold ? kMonoBold : 0) | (reverse ? kMonoReverse : 0);
  const int want = MonoAttr(attr) & mask;
  if (prev >= 0 && (MonoAttr(static_cast<uint8_t>(prev)) & mask) == want) return std::string();
  // Renditions are switched off only by a reset, on every terminal of this kind.
  std::string s = "\x1b[0";
  if (want & kMonoBold) s += ";1";
  if (want & kMonoReverse) s += ";7";
  return s + "m";
}

int PcToAnsiColor(int pc) { return (pc & 0xA) | ((pc & 1) << 2) | ((pc >> 2) & 1); }

std::string AttrSgr(int prev, uint8_t attr, int colors) {
  int fg = attr & 0x0F, bg = (attr >> 4) & 0x0F;
  std::string s = "\x1b[";
  if (colors >= 16) {
    int fa = PcToAnsiColor(fg), ba = PcToAnsiColor(bg);
    int fcode = fa < 8 ? 30 + fa : 90 + fa - 8;
    int bcode = ba < 8 ? 40 + ba : 100 + ba - 8;
    bool fg_changed = prev < 0 || (prev & 0x0F) != fg;
    bool bg_changed = prev < 0 || ((prev >> 4) & 0x0F) != bg;
    if (prev < 0) s += "0;";
    if (fg_changed) s += std::to_string(fcode);
    if (fg_changed && bg_changed) s += ';';
    if (bg_changed) s += std::to_string(bcode);
    return s + "m";
  }
  // Eight colours: a bright foreground is bold, the background loses its bright bit.
  int fa = PcToAnsiColor(fg & 7), ba = PcToAnsiColor(bg & 7);
  bool bold = fg & 8;
  bool prev_bold = prev >= 0 && (prev & 8);
  bool reset = prev < 0 || (prev_bold && !bold);
  bool fg_changed = reset || (prev & 7) != (fg & 7);
  bool bg_changed = reset || ((prev >> 4) & 7) != (bg & 7);
  if (reset) s += "0;";
  if (bold && (reset || !prev_bold)) s += "1;";
  if (fg_changed) s += std::to_string(30 + fa) + ";";
  if (bg_changed) s += std::to_string(40 + ba) + ";";
  if (s.back() == ';') s.pop_back();
  if (s == "\x1b[") return std::string();  // nothing visible changed
  return s + "m";
}
