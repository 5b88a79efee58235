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
#include "platform/screen_writer.h"
#include "platform/terminal_modes.h"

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
// Each time the program went on after being stopped (Ctrl-Z, SIGTSTP, SIGSTOP).
volatile sig_atomic_t g_resume_count = 0;
// False when the parent had SIGTSTP ignored: then the program is not to stop itself.
volatile sig_atomic_t g_may_suspend = 1;
// A resize wakes a key wait through this pipe: a signal that comes just before poll() starts
// would not interrupt it, but its byte is still there to read.
volatile sig_atomic_t g_wake_write_fd = -1;
int g_wake_read_fd = -1;

void WakeAsyncSafe(char why) {
  if (g_wake_write_fd >= 0) {
    int saved = errno;
    ssize_t w = ::write(g_wake_write_fd, &why, 1);  // a full pipe already wakes the wait
    (void)w;
    errno = saved;
  }
}

void OnWinch(int) {
  g_winch_count = g_winch_count + 1;
  WakeAsyncSafe('w');
}

void OnContinue(int) {
  g_resume_count = g_resume_count + 1;
  WakeAsyncSafe('c');
}

void InstallHandler(int sig, void (*handler)(int)) {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  ::sigaction(sig, &sa, nullptr);
}

// The terminal is given back before the program stops, and full screen comes back (at the next
// wait) when it goes on. Outside full screen (a child has the terminal) it simply stops with
// the rest of its job, as it would by default.
void OnStop(int sig) {
  int saved = errno;
  const bool was_full = g_full_screen != 0;
  if (was_full) TerminalRestoreAsyncSafe();
  struct sigaction dfl;
  std::memset(&dfl, 0, sizeof dfl);
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(sig, &dfl, nullptr);
  sigset_t mask, old;
  sigemptyset(&mask);
  sigaddset(&mask, sig);
  ::sigprocmask(SIG_UNBLOCK, &mask, &old);
  ::raise(sig);  // stopped here until SIGCONT
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
  InstallHandler(sig, OnStop);
  if (was_full) {
    // The backend is still active: its next flush or wait takes full screen back.
    g_resume_count = g_resume_count + 1;
    WakeAsyncSafe('c');
  }
  errno = saved;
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

// A capability string without its padding ("$<5>"): the output is not timed by us.
std::string Cap(const char* name) {
  char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return std::string();
  std::string out;
  for (const char* p = s; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end) {
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

// Terminal capabilities, with xterm's strings where terminfo has none.
struct Caps {
  bool loaded = false;
  std::string smcup, rmcup, civis, cnorm, cvvis, ss, se, bel = "\a", sgr0 = "\x1b[m";
  std::string enacs, clear = "\x1b[H\x1b[2J";
  // Keypad transmit and Alt as Esc on entering, put back on leaving.
  FullScreenModes modes;
  bool cursor_addressing = true;  // cup: without it no full screen can be drawn
  WriterCaps writer;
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
  WriterCaps& w = c->writer;
  if (setupterm(nullptr, fd, &err) != OK) {
    // An unknown terminal: take it as an xterm, the common case, but claim no more than
    // the oldest of them can do.
    c->smcup = "\x1b[?1049h";
    c->rmcup = "\x1b[?1049l";
    c->civis = "\x1b[?25l";
    c->cnorm = "\x1b[?25h";
    w.colors = 8;
    w.csr = "\x1b[%i%p1%d;%p2%dr";
    w.ind.assign(1, '\n');  // assigned as a count: gcc 12 warns falsely on a one-byte literal
    w.ri = "\x1bM";
    // Nothing is known of it, not even how to move the cursor.
    c->cursor_addressing = false;
    return;
  }
  c->smcup = Cap("smcup");
  c->rmcup = Cap("rmcup");
  c->civis = Cap("civis");
  c->cnorm = Cap("cnorm");
  c->cvvis = Cap("cvvis");
  c->ss = Cap("Ss");
  c->se = Cap("Se");
  c->enacs = Cap("enacs");
  c->cursor_addressing = !Cap("cup").empty();
  const char* term = std::getenv("TERM");
  c->modes = BuildFullScreenModes(term ? term : "", Cap("smkx"), Cap("rmkx"));
  if (std::string s = Cap("bel"); !s.empty()) c->bel = s;
  if (std::string s = Cap("sgr0"); !s.empty()) c->sgr0 = s;
  if (std::string s = Cap("clear"); !s.empty()) c->clear = s;
  w.smacs = Cap("smacs");
  w.rmacs = Cap("rmacs");
  std::string acsc = Cap("acsc");
  for (size_t i = 0; i + 1 < acsc.size(); i += 2) {
    unsigned char k = static_cast<unsigned char>(acsc[i]);
    if (k < 128) w.acs[k] = acsc[i + 1];
  }
  if (acsc.empty() || w.smacs.empty()) std::memset(w.acs, 0, sizeof w.acs);
  // A terminal without colours gets bold and reverse video (where it has them) instead.
  int n = tigetnum("colors");
  const bool can_colour = n > 0 && (!Cap("setaf").empty() || !Cap("setf").empty());
  w.colors = can_colour ? n : 0;
  w.bold = !Cap("bold").empty();
  w.reverse = !Cap("rev").empty();
  w.am = tigetflag("am") > 0;
  w.xenl = tigetflag("xenl") > 0;
  w.bce = tigetflag("bce") > 0;
  w.csr = Cap("csr");
  w.ind = Cap("ind");
  w.indn = Cap("indn");
  w.ri = Cap("ri");
  w.rin = Cap("rin");
  w.il1 = Cap("il1");
  w.il = Cap("il");
  w.dl1 = Cap("dl1");
  w.dl = Cap("dl");
  w.el = Cap("el");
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
    ReadSize(&c, &r);
    SizeCells(c, r);
  }

  ~TerminalBackend() override { Stop(); }

  // The size changes only with a resize signal: once its handler is in place, the size read at
  // start, at a resume or after the last signal stands until the next one, so the screen can
  // ask as often as it likes without a system call.
  void GetSize(int* cols, int* rows) override {
    if (size_known_ && signals_installed_ && size_winch_ == g_winch_count) {
      *cols = size_cols_;
      *rows = size_rows_;
      return;
    }
    ReadSize(cols, rows);
  }

  bool Start() override {
    if (active_) return true;
    if (!::isatty(out_fd_)) return false;
    std::fflush(stdout);
    std::fflush(stderr);
    if (!caps_.loaded) {
      LoadCaps(out_fd_, &caps_);
      if (force_colors_ > 0) caps_.writer.colors = force_colors_;
    }
    caps_.writer.utf8 = force_utf8_ >= 0 ? force_utf8_ != 0 : LocaleIsUtf8();
    writer_.SetCaps(caps_.writer);
    InstallSignals();
    have_modes_ = ::isatty(in_fd_) && ::tcgetattr(in_fd_, &saved_modes_) == 0;
    g_modes_saved = 0;
    if (have_modes_) {
      g_saved_modes = saved_modes_;
      g_modes_saved = 1;
      raw_modes_ = saved_modes_;
      struct termios& raw = raw_modes_;
      raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
      raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
      // No signals from keys: Ctrl-C is a key like any other, and Ctrl-Z is read as a key so
      // that the terminal is given back before the program stops.
      raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN | ISIG);
      raw.c_cflag |= CS8;
      raw.c_cc[VMIN] = 1;
      raw.c_cc[VTIME] = 0;
    }
    // What undoes full screen, ready for a signal handler.
    std::string restore =
        caps_.writer.rmacs + caps_.sgr0 + caps_.se + caps_.cnorm + BracketedPasteBytes(false) +
        MouseReportBytes(false) + caps_.modes.leave + caps_.rmcup;
    size_t n = std::min(restore.size(), sizeof g_restore_bytes);
    std::memcpy(g_restore_bytes, restore.data(), n);
    g_restore_len = static_cast<sig_atomic_t>(n);
    g_restore_in_fd = in_fd_;
    g_restore_out_fd = out_fd_;
    active_ = true;
    seen_winch_ = g_winch_count;
    seen_resume_ = g_resume_count;
    int c, r;
    ReadSize(&c, &r);
    if (c != cols_ || r != rows_) SizeCells(c, r);
    EnterScreen();
    return true;
  }

  void Stop() override {
    if (!active_) return;
    Flush();
    out_.clear();
    if (writer_.InLineDrawing()) out_ += caps_.writer.rmacs;
    out_ += caps_.sgr0 + caps_.se + caps_.cnorm + InputModesOff() + caps_.modes.leave + caps_.rmcup;
    WriteOut();
    sent_paste_ = sent_mouse_ = false;
    g_full_screen = 0;
    if (have_modes_) ::tcsetattr(in_fd_, TCSADRAIN, &saved_modes_);
    active_ = false;
    // A child may read the terminal next: what a wait saw may be gone when we are back.
    in_readable_ = false;
    empty_since_ms_ = -1;
  }

  bool Active() const override { return active_; }

  void ShowCells(const uint8_t* buffer, int cols, int first, int count) override {
    // Cells drawn for a new size must find the grid at that size already.
    PickUpResize();
    CopyCellsToGrid(buffer, cols, first, count, want_.data(), cols_, rows_);
  }

  void SetCursor(int x, int y) override {
    want_x_ = x;
    want_y_ = y;
  }

  void SetCursorShape(int kind) override { want_shape_ = kind == 1 || kind == 2 ? kind : 0; }

  void Flush() override {
    if (!active_) return;
    if (seen_resume_ != g_resume_count) {
      // Back from being stopped: the terminal was someone else's meanwhile.
      seen_resume_ = g_resume_count;
      int c, r;
      ReadSize(&c, &r);  // the terminal may have been resized while it was someone else's
      if (c != cols_ || r != rows_) SizeCells(c, r);
      EnterScreen();
    }
    PickUpResize();
    if (clear_pending_) {
      // After a resize the terminal may have moved or dropped anything: write it all again.
      clear_pending_ = false;
      out_ += caps_.sgr0 + caps_.clear;
      writer_.Reset(cols_, rows_);
    }
    writer_.Update(want_.data(), &out_);
    // Cursor: hidden while drawing would be nicer, but the shape only changes when asked.
    if (want_shape_ != sent_shape_) {
      out_ += ShapeBytes(want_shape_);
      sent_shape_ = want_shape_;
    }
    if (want_shape_ != 0 && want_x_ >= 1 && want_y_ >= 1 && want_x_ <= cols_ && want_y_ <= rows_)
      writer_.MoveCursor(want_x_ - 1, want_y_ - 1, &out_);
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
    const nfds_t count = signals_installed_ && g_wake_read_fd >= 0 ? 2 : 1;
    for (;;) {
      int r = ::poll(pf, count, timeout);
      if (r == 0) empty_since_ms_ = MonotonicNow();
      if (r <= 0 && seen_resume_ == g_resume_count) return false;  // the deadline, or a signal
      if (seen_resume_ != g_resume_count) {
        // Full screen again at once, while the wait goes on.
        DrainWakePipe();
        Flush();
      } else {
        if (pf[0].revents & (POLLIN | POLLHUP | POLLERR)) {
          in_readable_ = true;  // the read that follows need not ask again
          return true;
        }
        DrainWakePipe();
      }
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

  // A key costs one read after the wait that saw it. The input found empty a moment ago (read
  // out, or a look without a wait) is taken as still empty for kEmptyForMs, so the looks for
  // type-ahead while a key's work is done cost nothing; a key typed meanwhile is seen by the
  // next wait, which always asks the terminal, or by a look after that moment.
  int ReadByte() override {
    if (in_pos_ >= in_len_) {
      if (eof_) return -1;
      if (!in_readable_) {
        if (empty_since_ms_ >= 0 && MonotonicNow() - empty_since_ms_ < kEmptyForMs) return -1;
        struct pollfd pf = {in_fd_, POLLIN, 0};
        if (::poll(&pf, 1, 0) <= 0) {
          empty_since_ms_ = MonotonicNow();
          return -1;
        }
      }
      in_readable_ = false;
      empty_since_ms_ = -1;
      ssize_t n = ::read(in_fd_, in_buf_, sizeof in_buf_);
      if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
        eof_ = true;
        return -1;
      }
      if (n < 0) return -1;
      in_pos_ = 0;
      in_len_ = static_cast<int>(n);
      // A read that did not fill the buffer took all there was.
      if (n < static_cast<ssize_t>(sizeof in_buf_)) empty_since_ms_ = MonotonicNow();
    }
    return in_buf_[in_pos_++];
  }

  bool DiscardInput() override {
    in_pos_ = in_len_ = 0;
    in_readable_ = false;
    if (::isatty(in_fd_)) ::tcflush(in_fd_, TCIFLUSH);
    return true;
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

  bool CanMoveCursor() override {
    if (!caps_.loaded && ::isatty(out_fd_)) LoadCaps(out_fd_, &caps_);
    return caps_.loaded && caps_.cursor_addressing;
  }

  void SetInputModes(bool paste, bool mouse) override {
    want_paste_ = paste;
    want_mouse_ = mouse;
    if (!active_) return;
    SendInputModes();
    WriteOut();
  }

  bool InputIsUtf8() override { return force_utf8_ >= 0 ? force_utf8_ != 0 : LocaleIsUtf8(); }

  int EraseChar() override {
    return have_modes_ ? static_cast<unsigned char>(saved_modes_.c_cc[VERASE]) : 0x7F;
  }

  void Suspend() override {
    if (!active_ || !g_may_suspend) return;
    Flush();
    // The whole job stops, as with the terminal's own suspend key: a shell script that
    // started us gives the terminal back to its shell too.
    ::kill(0, SIGTSTP);
  }

 private:
  void ReadSize(int* cols, int* rows) {
    // Taken before the ioctl: a signal that comes during it makes the next GetSize read again.
    const sig_atomic_t winch = g_winch_count;
    *cols = 80;
    *rows = 25;
    if (::isatty(out_fd_)) {
      struct winsize ws;
      if (::ioctl(out_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        *cols = ws.ws_col;
        *rows = ws.ws_row;
      }
    }
    size_cols_ = *cols;
    size_rows_ = *rows;
    size_winch_ = winch;
    size_known_ = true;
  }

  void InstallSignals() {
    if (signals_installed_) return;
    signals_installed_ = true;
    OpenWakePipe();
    InstallHandler(SIGWINCH, OnWinch);
    InstallHandler(SIGCONT, OnContinue);
    struct sigaction old;
    ::sigaction(SIGTSTP, nullptr, &old);
    if (old.sa_handler == SIG_IGN)
      g_may_suspend = 0;  // the parent wants no stopping (a shell without job control)
    else
      InstallHandler(SIGTSTP, OnStop);
    taken_winch_ = g_winch_count;
  }

  void PickUpResize() {
    if (seen_winch_ == g_winch_count) return;
    seen_winch_ = g_winch_count;
    int c, r;
    GetSize(&c, &r);
    if (c != cols_ || r != rows_) SizeCells(c, r);
    clear_pending_ = true;
  }

  // Raw modes, the alternate screen, the line-drawing set made usable (and left: a child may
  // have stayed in it), a cleared screen: the terminal's content is unknown now, so everything
  // is written again at the next flush.
  void EnterScreen() {
    if (have_modes_) ::tcsetattr(in_fd_, TCSANOW, &raw_modes_);
    g_full_screen = 1;
    out_ += caps_.smcup + caps_.modes.enter + caps_.enacs + caps_.writer.rmacs + caps_.sgr0 + caps_.clear;
    sent_paste_ = sent_mouse_ = false;
    SendInputModes();
    writer_.Reset(cols_, rows_);
    clear_pending_ = false;
    sent_shape_ = -1;
    WriteOut();
  }

  void SizeCells(int c, int r) {
    want_ = ResizedGrid(want_, cols_, rows_, c, r);
    cols_ = c;
    rows_ = r;
    writer_.Reset(c, r);
  }

  // Bracketed paste and mouse reports as asked for, sent only when they change.
  void SendInputModes() {
    if (want_paste_ != sent_paste_) out_ += BracketedPasteBytes(want_paste_);
    if (want_mouse_ != sent_mouse_) out_ += MouseReportBytes(want_mouse_);
    sent_paste_ = want_paste_;
    sent_mouse_ = want_mouse_;
  }

  // What turns off the input modes now on. (A signal handler cannot know: it turns off both.)
  std::string InputModesOff() const {
    std::string s;
    if (sent_paste_) s += BracketedPasteBytes(false);
    if (sent_mouse_) s += MouseReportBytes(false);
    return s;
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
  struct termios raw_modes_;
  bool have_modes_ = false;
  Caps caps_;
  ScreenWriter writer_;
  bool active_ = false;
  bool signals_installed_ = false;
  bool clear_pending_ = false;  // resized: the terminal is cleared and written anew
  sig_atomic_t seen_winch_ = 0, taken_winch_ = 0, seen_resume_ = 0;
  int cols_ = 0, rows_ = 0;
  // The terminal's size as last read, and the resize count it was read at.
  bool size_known_ = false;
  int size_cols_ = 80, size_rows_ = 25;
  sig_atomic_t size_winch_ = 0;
  std::vector<uint8_t> want_;  // what the program has shown
  int want_x_ = 1, want_y_ = 1;
  int want_shape_ = 1, sent_shape_ = -1;
  bool want_paste_ = false, sent_paste_ = false, want_mouse_ = false, sent_mouse_ = false;
  std::string out_;
  uint8_t in_buf_[256];
  int in_pos_ = 0, in_len_ = 0;
  bool in_readable_ = false;     // the last wait saw input that is not read yet
  int64_t empty_since_ms_ = -1;  // when the input was last found empty, or -1
  static constexpr int64_t kEmptyForMs = 5;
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
  WakeAsyncSafe('e');
}

void TerminalRestoreAsyncSafe() {
  if (!g_full_screen) return;
  g_full_screen = 0;
  if (g_restore_len > 0) WriteAll(g_restore_out_fd, g_restore_bytes, static_cast<size_t>(g_restore_len));
  if (g_modes_saved) ::tcsetattr(g_restore_in_fd, TCSANOW, &g_saved_modes);
}
