#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/backend.h"
#include "platform/cell_grid.h"
#include "platform/cp437.h"

// terminfo comes last: its capability macros (lines, columns, bell, ...) are not used here.
#include <curses.h>
#include <term.h>

namespace {

// State that the signal handlers need; kept out of the object and set up before they can fire.
struct termios g_saved_modes;
volatile sig_atomic_t g_modes_saved = 0;
volatile sig_atomic_t g_full_screen = 0;
char g_restore_bytes[256];
volatile sig_atomic_t g_restore_in_fd = STDIN_FILENO;
volatile sig_atomic_t g_restore_out_fd = STDOUT_FILENO;
volatile sig_atomic_t g_restore_len = 0;
volatile sig_atomic_t g_winch_count = 0;
// Wake-ups asked for by other signals (the end of the program).
volatile sig_atomic_t g_wake_count = 0;
// A resize wakes a key wait through this pipe: a signal that comes just before poll() starts
// would not interrupt it, but its byte is still there to read.
volatile sig_atomic_t g_wake_write_fd = -1;
int g_wake_read_fd = -1;

void OnWinch(int) {
  g_winch_count = g_winch_count + 1;
  if (g_wake_write_fd >= 0) {
    int saved = errno;
    ssize_t w = ::write(g_wake_write_fd, "w", 1);  // a full pipe already wakes the wait
    (void)w;
    errno = saved;
  }
}

// The pipe's ends are non-blocking and not inherited by programs we start.
void OpenWakePipe() {
  if (g_wake_read_fd >= 0) return;
  int fds[2];
  if (::pipe(fds) != 0) return;
  for (int fd : fds) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  g_wake_read_fd = fds[0];
  g_wake_write_fd = fds[1];
}

void DrainWakePipe() {
  char buf[64];
  while (::read(g_wake_read_fd, buf, sizeof buf) > 0) {
  }
}

void WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        struct pollfd pf = {fd, POLLOUT, 0};
        ::poll(&pf, 1, 100);
        continue;
      }
      return;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
}

std::string Cap(const char* name) {
  char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return std::string();
  return s;
}

// Terminal capabilities, with xterm's strings where terminfo has none.
struct Caps {
  bool loaded = false;
  std::string smcup, rmcup, civis, cnorm, cvvis, ss, se, bel = "\a", sgr0 = "\x1b[m";
  std::string smacs, rmacs, clear = "\x1b[H\x1b[2J";
  char acs[128] = {};  // VT100 line-drawing letter -> the terminal's character
  bool has_acs = false;
  int colors = 8;
  bool am = true, xenl = true;
  std::vector<std::pair<std::string, std::string>> keys;
};

// The key capabilities handed to the key decoder.
constexpr const char* kKeyCaps[] = {
    "kcuu1", "kcud1", "kcub1", "kcuf1", "khome", "kend",  "kpp",   "knp",   "kich1", "kdch1",
    "kf1",   "kf2",   "kf3",   "kf4",   "kf5",   "kf6",   "kf7",   "kf8",   "kf9",   "kf10",
    "kf11",  "kf12",  "kLFT5", "kRIT5", "kHOM5", "kEND5", "kUP5",  "kDN5",  "kPRV5", "kNXT5",
    "kIC5",  "kDC5",  "kcbt",  "kb2",   "kent"};

void LoadCaps(int fd, Caps* c) {
  int err = 0;
  c->loaded = true;
  if (setupterm(nullptr, fd, &err) != OK) {
    // An unknown terminal: take it as an xterm, the common case.
    c->smcup = "\x1b[?1049h";
    c->rmcup = "\x1b[?1049l";
    c->civis = "\x1b[?25l";
    c->cnorm = "\x1b[?25h";
    c->colors = 8;
    return;
  }
  c->smcup = Cap("smcup");
  c->rmcup = Cap("rmcup");
  c->civis = Cap("civis");
  c->cnorm = Cap("cnorm");
  c->cvvis = Cap("cvvis");
  c->ss = Cap("Ss");
  c->se = Cap("Se");
  if (std::string s = Cap("bel"); !s.empty()) c->bel = s;
  if (std::string s = Cap("sgr0"); !s.empty()) c->sgr0 = s;
  if (std::string s = Cap("clear"); !s.empty()) c->clear = s;
  c->smacs = Cap("smacs");
  c->rmacs = Cap("rmacs");
  std::string acsc = Cap("acsc");
  for (size_t i = 0; i + 1 < acsc.size(); i += 2) {
    unsigned char k = static_cast<unsigned char>(acsc[i]);
    if (k < 128) c->acs[k] = acsc[i + 1];
  }
  c->has_acs = !acsc.empty() && !c->smacs.empty();
  int n = tigetnum("colors");
  c->colors = n > 0 ? n : 8;
  c->am = tigetflag("am") > 0;
  c->xenl = tigetflag("xenl") > 0;
  for (const char* name : kKeyCaps) {
    std::string bytes = Cap(name);
    if (bytes.size() >= 2 && bytes[0] == '\x1b') c->keys.emplace_back(name, bytes);
  }
  // Everything needed is copied: the entry itself is not kept.
  del_curterm(cur_term);
}

int64_t MonotonicNow() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

class TerminalBackend : public Backend {
 public:
  explicit TerminalBackend(const TerminalOptions& o)
      : in_fd_(o.in_fd), out_fd_(o.out_fd), force_utf8_(o.utf8), force_colors_(o.colors) {
    int c = 80, r = 25;
    GetSize(&c, &r);
    SizeCells(c, r);
  }

  ~TerminalBackend() override { Stop(); }

  void GetSize(int* cols, int* rows) override {
    *cols = 80;
    *rows = 25;
    if (!::isatty(out_fd_)) return;
    struct winsize ws;
    if (::ioctl(out_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
      *cols = ws.ws_col;
      *rows = ws.ws_row;
    }
  }

  bool Start() override {
    if (active_) return true;
    if (!::isatty(out_fd_)) return false;
    std::fflush(stdout);
    std::fflush(stderr);
    utf8_ = force_utf8_ >= 0 ? force_utf8_ != 0 : LocaleIsUtf8();
    if (!caps_.loaded) {
      LoadCaps(out_fd_, &caps_);
      if (force_colors_ > 0) caps_.colors = force_colors_;
    }
    InstallWinch();
    have_modes_ = ::isatty(in_fd_) && ::tcgetattr(in_fd_, &saved_modes_) == 0;
    g_modes_saved = 0;
    if (have_modes_) {
      g_saved_modes = saved_modes_;
      g_modes_saved = 1;
      struct termios raw = saved_modes_;
      raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
      raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
      raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
      // Ctrl-C still interrupts (and the handlers restore the terminal); Ctrl-Z and Ctrl-backslash
      // are plain keys, so the program is never stopped with the terminal in raw mode.
      raw.c_lflag |= ISIG;
      raw.c_cc[VSUSP] = _POSIX_VDISABLE;
      raw.c_cc[VQUIT] = _POSIX_VDISABLE;
      raw.c_cflag |= CS8;
      raw.c_cc[VMIN] = 1;
      raw.c_cc[VTIME] = 0;
      ::tcsetattr(in_fd_, TCSANOW, &raw);
    }
    // What undoes full screen, ready for a signal handler.
    std::string restore = caps_.rmacs + caps_.sgr0 + caps_.se + caps_.cnorm + caps_.rmcup;
    size_t n = std::min(restore.size(), sizeof g_restore_bytes);
    std::memcpy(g_restore_bytes, restore.data(), n);
    g_restore_len = static_cast<sig_atomic_t>(n);
    g_restore_in_fd = in_fd_;
    g_restore_out_fd = out_fd_;
    g_full_screen = 1;
    active_ = true;
    out_ = caps_.smcup + caps_.sgr0 + caps_.clear;
    // The terminal's content is unknown now: everything is written again at the next flush.
    shadow_valid_ = false;
    cur_attr_ = -1;
    in_acs_ = false;
    sent_shape_ = -1;
    cur_x_ = cur_y_ = -1;
    seen_winch_ = g_winch_count;
    int c, r;
    GetSize(&c, &r);
    if (c != cols_ || r != rows_) SizeCells(c, r);
    WriteOut();
    return true;
  }

  void Stop() override {
    if (!active_) return;
    Flush();
    out_.clear();
    if (in_acs_) out_ += caps_.rmacs;
    out_ += caps_.sgr0 + caps_.se + caps_.cnorm + caps_.rmcup;
    WriteOut();
    g_full_screen = 0;
    if (have_modes_) ::tcsetattr(in_fd_, TCSADRAIN, &saved_modes_);
    active_ = false;
  }

  bool Active() const override { return active_; }

  void ShowCells(const uint8_t* buffer, int cols, int first, int count) override {
    CopyCellsToGrid(buffer, cols, first, count, want_.data(), cols_, rows_);
  }

  void SetCursor(int x, int y) override {
    want_x_ = x;
    want_y_ = y;
  }

  void SetCursorShape(int kind) override { want_shape_ = kind == 1 || kind == 2 ? kind : 0; }

  void Flush() override {
    if (!active_) return;
    if (seen_winch_ != g_winch_count) {
      seen_winch_ = g_winch_count;
      int c, r;
      GetSize(&c, &r);
      if (c != cols_ || r != rows_) SizeCells(c, r);
      // After a resize the terminal may have moved or dropped anything: write it all again.
      out_ += caps_.sgr0 + caps_.clear;
      cur_attr_ = -1;
      in_acs_ = false;
      shadow_valid_ = false;
      cur_x_ = cur_y_ = -1;
    }
    WriteChangedCells();
    // Cursor: hidden while drawing would be nicer, but the shape only changes when asked.
    if (want_shape_ != sent_shape_) {
      out_ += ShapeBytes(want_shape_);
      sent_shape_ = want_shape_;
    }
    if (want_shape_ != 0 && want_x_ >= 1 && want_y_ >= 1 && want_x_ <= cols_ && want_y_ <= rows_)
      MoveTo(want_x_ - 1, want_y_ - 1);
    WriteOut();
  }

  bool WaitInput(int64_t deadline_ms) override {
    if (in_pos_ < in_len_) return true;
    // Keys can no longer come: the caller learns it from InputEnded.
    if (eof_) return false;
    if (seen_wake_ != g_wake_count) {
      seen_wake_ = g_wake_count;
      return false;
    }
    int timeout = -1;
    if (deadline_ms >= 0) {
      int64_t left = deadline_ms - NowMs();
      timeout = left <= 0 ? 0 : left > 1000000 ? 1000000 : static_cast<int>(left);
    }
    // A resize not yet taken ends the wait early, so the program can redraw at once.
    struct pollfd pf[2] = {{in_fd_, POLLIN, 0}, {g_wake_read_fd, POLLIN, 0}};
    const nfds_t count = winch_installed_ && g_wake_read_fd >= 0 ? 2 : 1;
    for (;;) {
      int r = ::poll(pf, count, timeout);
      if (r <= 0) return false;  // the deadline, or a signal without a wake byte
      if (pf[0].revents & (POLLIN | POLLHUP | POLLERR)) return true;
      DrainWakePipe();
      if (taken_winch_ != g_winch_count) return false;
      if (seen_wake_ != g_wake_count) {
        seen_wake_ = g_wake_count;
        return false;
      }
      // A byte left by a resize that was already taken: go on waiting for the rest of the time.
      if (deadline_ms >= 0) {
        int64_t left = deadline_ms - NowMs();
        if (left <= 0) return false;
        timeout = left > 1000000 ? 1000000 : static_cast<int>(left);
      }
    }
  }

  int ReadByte() override {
    if (in_pos_ >= in_len_) {
      if (eof_) return -1;
      struct pollfd pf = {in_fd_, POLLIN, 0};
      if (::poll(&pf, 1, 0) <= 0) return -1;
      ssize_t n = ::read(in_fd_, in_buf_, sizeof in_buf_);
      if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
        eof_ = true;
        return -1;
      }
      if (n < 0) return -1;
      in_pos_ = 0;
      in_len_ = static_cast<int>(n);
    }
    return in_buf_[in_pos_++];
  }

  void Bell(int, int) override {
    if (!caps_.loaded && ::isatty(out_fd_)) LoadCaps(out_fd_, &caps_);
    out_ += caps_.bel;
    WriteOut();
  }

  int64_t NowMs() override { return MonotonicNow(); }

  bool InputEnded() override { return eof_; }

  bool TakeResizeFlag() override {
    if (taken_winch_ == g_winch_count) return false;
    taken_winch_ = g_winch_count;
    return true;
  }

  std::vector<std::pair<std::string, std::string>> KeyStrings() override { return caps_.keys; }

  bool InputIsUtf8() override { return force_utf8_ >= 0 ? force_utf8_ != 0 : LocaleIsUtf8(); }

 private:
  void InstallWinch() {
    if (winch_installed_) return;
    winch_installed_ = true;
    OpenWakePipe();
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = OnWinch;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGWINCH, &sa, nullptr);
    taken_winch_ = g_winch_count;
  }

  void SizeCells(int c, int r) {
    want_ = ResizedGrid(want_, cols_, rows_, c, r);
    shown_.assign(want_.size(), 0);
    cols_ = c;
    rows_ = r;
    shadow_valid_ = false;
  }

  void MoveTo(int x, int y) {  // 0-based
    if (x == cur_x_ && y == cur_y_) return;
    char buf[32];
    std::snprintf(buf, sizeof buf, "\x1b[%d;%dH", y + 1, x + 1);
    out_ += buf;
    cur_x_ = x;
    cur_y_ = y;
  }

  void PutGlyph(uint8_t ch) {
    if (utf8_) {
      if (in_acs_) {
        out_ += caps_.rmacs;
        in_acs_ = false;
      }
      char buf[4];
      int n = Cp437GlyphUtf8(ch, buf);
      out_.append(buf, static_cast<size_t>(n));
      return;
    }
    if (ch >= 0x20 && ch < 0x7F) {
      if (in_acs_) {
        out_ += caps_.rmacs;
        in_acs_ = false;
      }
      out_ += static_cast<char>(ch);
      return;
    }
    if (ch == 0) {
      if (in_acs_) {
        out_ += caps_.rmacs;
        in_acs_ = false;
      }
      out_ += ' ';
      return;
    }
    char a = Cp437AcsChar(ch);
    if (a && caps_.has_acs && caps_.acs[static_cast<unsigned char>(a)]) {
      if (!in_acs_) {
        out_ += caps_.smacs;
        in_acs_ = true;
      }
      out_ += caps_.acs[static_cast<unsigned char>(a)];
      return;
    }
    if (in_acs_) {
      out_ += caps_.rmacs;
      in_acs_ = false;
    }
    out_ += Cp437AsciiFallback(ch);
  }

  void WriteChangedCells() {
    for (int y = 0; y < rows_; ++y) {
      for (int x = 0; x < cols_; ++x) {
        size_t off = (static_cast<size_t>(y) * cols_ + x) * 2;
        if (shadow_valid_ && want_[off] == shown_[off] && want_[off + 1] == shown_[off + 1]) continue;
        // Writing the last cell would scroll a terminal without the newline glitch.
        if (x == cols_ - 1 && y == rows_ - 1 && caps_.am && !caps_.xenl) continue;
        MoveTo(x, y);
        uint8_t attr = want_[off + 1];
        if (attr != cur_attr_) {
          if (in_acs_ && !caps_.rmacs.empty()) {
            out_ += caps_.rmacs;  // some terminals reset the set with the colours
            in_acs_ = false;
          }
          out_ += AttrSgr(cur_attr_, attr, caps_.colors);
          cur_attr_ = attr;
        }
        PutGlyph(want_[off]);
        shown_[off] = want_[off];
        shown_[off + 1] = attr;
        ++cur_x_;
        // At the right margin the cursor's place differs between terminals: move explicitly.
        if (cur_x_ >= cols_) cur_x_ = cur_y_ = -1;
      }
    }
    shadow_valid_ = true;
  }

  std::string ShapeBytes(int kind) {
    if (kind == 0) return caps_.civis;
    std::string s = caps_.cnorm;
    if (!caps_.ss.empty()) {
      const char* p = tiparm(caps_.ss.c_str(), kind == 2 ? 1 : 3);  // blinking block / underline
      if (p) s += p;
    } else if (kind == 2) {
      s += caps_.cvvis;
    }
    return s;
  }

  void WriteOut() {
    if (out_.empty()) return;
    WriteAll(out_fd_, out_.data(), out_.size());
    out_.clear();
  }

  int in_fd_ = STDIN_FILENO;
  int out_fd_ = STDOUT_FILENO;
  int force_utf8_ = -1;
  int force_colors_ = -1;
  struct termios saved_modes_;
  bool have_modes_ = false;
  Caps caps_;
  bool utf8_ = true;
  bool active_ = false;
  bool winch_installed_ = false;
  sig_atomic_t seen_winch_ = 0, taken_winch_ = 0;
  int cols_ = 0, rows_ = 0;
  std::vector<uint8_t> want_;   // what the program has shown
  std::vector<uint8_t> shown_;  // what the terminal has
  bool shadow_valid_ = false;
  int cur_attr_ = -1;
  bool in_acs_ = false;
  int cur_x_ = -1, cur_y_ = -1;
  int want_x_ = 1, want_y_ = 1;
  int want_shape_ = 1, sent_shape_ = -1;
  std::string out_;
  uint8_t in_buf_[256];
  int in_pos_ = 0, in_len_ = 0;
  bool eof_ = false;
  sig_atomic_t seen_wake_ = 0;
};

}  // namespace

Backend& TerminalBackendInstance() {
  static TerminalBackend* instance = new TerminalBackend(TerminalOptions{});  // used until exit
  return *instance;
}

std::unique_ptr<Backend> MakeTerminalBackend(const TerminalOptions& options) {
  return std::make_unique<TerminalBackend>(options);
}

void WakeKeyWaitAsyncSafe() {
  g_wake_count = g_wake_count + 1;
  if (g_wake_write_fd >= 0) {
    int saved = errno;
    ssize_t w = ::write(g_wake_write_fd, "e", 1);
    (void)w;
    errno = saved;
  }
}

void TerminalRestoreAsyncSafe() {
  if (!g_full_screen) return;
  g_full_screen = 0;
  if (g_restore_len > 0) WriteAll(g_restore_out_fd, g_restore_bytes, static_cast<size_t>(g_restore_len));
  if (g_modes_saved) ::tcsetattr(g_restore_in_fd, TCSANOW, &g_saved_modes);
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

char Cp437AcsChar(uint8_t b) {
  switch (b) {
    case 0xB3: case 0xBA: return 'x';
    case 0xC4: case 0xCD: return 'q';
    case 0xDA: case 0xC9: case 0xD5: case 0xD6: return 'l';
    case 0xBF: case 0xBB: case 0xB8: case 0xB7: return 'k';
    case 0xC0: case 0xC8: case 0xD4: case 0xD3: return 'm';
    case 0xD9: case 0xBC: case 0xBE: case 0xBD: return 'j';
    case 0xC3: case 0xCC: case 0xC6: case 0xC7: return 't';
    case 0xB4: case 0xB9: case 0xB5: case 0xB6: return 'u';
    case 0xC1: case 0xCA: case 0xCF: case 0xD0: return 'v';
    case 0xC2: case 0xCB: case 0xD1: case 0xD2: return 'w';
    case 0xC5: case 0xCE: case 0xD8: case 0xD7: return 'n';
    case 0xB0: case 0xB1: case 0xB2: return 'a';
    case 0xDB: return '0';
    case 0xFE: case 0xF9: case 0xFA: case 0x07: return '~';
    case 0xF8: return 'f';
    case 0xF1: return 'g';
    case 0xF3: return 'y';
    case 0xF2: return 'z';
    case 0xE3: return '{';
    case 0x9C: return '}';
    case 0x18: case 0x1E: return '-';
    case 0x19: case 0x1F: return '.';
    case 0x1A: case 0x10: return '+';
    case 0x1B: case 0x11: return ',';
    default: return 0;
  }
}

char Cp437AsciiFallback(uint8_t b) {
  switch (Cp437AcsChar(b)) {
    case 'x': return '|';
    case 'q': return '-';
    case 'l': case 'k': case 'm': case 'j': case 't': case 'u': case 'v': case 'w': case 'n': return '+';
    case 'a': case '0': return '#';
    default: return b >= 0x20 && b < 0x7F ? static_cast<char>(b) : '?';
  }
}
