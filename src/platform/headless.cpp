/*
 * Simulates a terminal in memory, with a time-ordered queue of scripted input and a clock that
 * real time never moves. The free functions at the bottom fill that queue and read back what was
 * recorded, all through one shared backend that H() creates on demand. The program under test
 * reaches the same object as its current backend: WaitInput moves the clock to the next event,
 * then ReadByte or ReadKeyCode takes it off the head. Resizes travel in the same queue but are
 * applied inside WaitInput and never handed out as input. Installing a new terminal discards the
 * old one's queue, clock, hooks and records.
 */
#include "platform/headless.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>

#include "platform/cell_grid.h"
#include "platform/current_backend.h"

namespace {

// Kept outside the backend: a test sets it before HeadlessInit makes a new one.
int g_erase_char = 0x7F;

class HeadlessBackend : public Backend {
 public:
  // Resize runs while cols_ is still 0, so the first sizing does not raise the resize flag.
  HeadlessBackend(int cols, int rows) : erase_(g_erase_char) { Resize(cols, rows); }

  void GetSize(int* cols, int* rows) override {
    *cols = cols_;
    *rows = rows_;
  }
  bool Start() override {
    active_ = true;
    return true;
  }
  void Stop() override { active_ = false; }
  bool Active() const override { return active_; }

  void ShowCells(const uint8_t* buffer, int cols, int first, int count) override {
    CopyCellsToGrid(buffer, cols, first, count, cells_.data(), cols_, rows_);
  }
  void SetCursor(int x, int y) override {
    cursor_x_ = x;
    cursor_y_ = y;
  }
  void SetCursorShape(int kind) override { shape_ = kind; }
  void Flush() override {
    if (flush_hook_) flush_hook_();
  }

  bool WaitInput(int64_t deadline_ms) override {
    // A resize ends the wait as SIGWINCH does on the real terminal.
    if (ApplyDueResizes()) return false;
    if (Ready()) return true;
    // The hook may queue input or move the clock, so the queue is examined only after it returns.
    if (wait_hook_) wait_hook_();
    if (queue_.empty()) {
      // A negative deadline means wait without limit, which an empty queue could never end.
      if (deadline_ms < 0) {
        if (esc_on_empty_) {
          queue_.push_back({now_, kKey, 27});
          return true;
        }
        std::fprintf(stderr, "headless: no key queued\n");
        // _exit runs no exit handlers and flushes no stdio buffers, so the message is flushed by
        // hand.
        std::fflush(stderr);
        ::_exit(99);
      }
      // The max keeps the clock from running backwards when the deadline has already passed.
      now_ = std::max(now_, deadline_ms);
      return false;
    }
    // The next input is due later: the clock jumps to it or to the deadline.
    int64_t due = queue_.front().at;
    // Input due exactly at the deadline still counts: with both at 100 the test fails, the clock
    // goes to 100 and the wait reports input.
    if (deadline_ms >= 0 && deadline_ms < due) {
      now_ = std::max(now_, deadline_ms);
      return false;
    }
    now_ = std::max(now_, due);
    // When the event reached is a resize, the wait reports no input, even if a key is queued for
    // the same moment; the next wait finds that key.
    return !ApplyDueResizes();
  }
  int ReadByte() override {
    // Only the head is looked at, so a key in front of a byte gives -1 here and stays queued until
    // ReadKeyCode takes it.
    if (!Ready() || queue_.front().kind != kByte) return -1;
    int b = queue_.front().value;
    queue_.pop_front();
    return b;
  }
  int ReadKeyCode() override {
    if (!Ready() || queue_.front().kind != kKey) return -1;
    int k = queue_.front().value;
    queue_.pop_front();
    return k;
  }
  bool DiscardInput() override {
    ++discards_;
    if (!discards_input_) return false;
    // What is due now was typed before; what comes later is typed after.
    std::deque<Event> kept;
    // Resizes survive even when due, since they were not typed.
    for (const Event& e : queue_)
      if (e.kind == kResize || e.at > now_) kept.push_back(e);
    queue_.swap(kept);
    return true;
  }
  void Bell(int hz, int ms) override { beeps_.emplace_back(hz, ms); }
  int64_t NowMs() override { return now_; }
  int64_t LocalTimeMs() override { return local_base_ + now_; }
  void SleepUntil(int64_t deadline_ms) override { now_ = std::max(now_, deadline_ms); }
  int EraseChar() override { return erase_; }
  void Suspend() override { ++suspends_; }
  void SetInputModes(bool paste, bool mouse) override {
    paste_ = paste;
    mouse_ = mouse;
  }
  bool TakeResizeFlag() override {
    bool r = resized_;
    resized_ = false;
    return r;
  }

  void Resize(int cols, int rows) {
    // The old cols_ and rows_ describe the layout of cells_, so they are replaced only after the
    // grid is converted.
    cells_ = ResizedGrid(cells_, cols_, rows_, cols, rows);
    if (cols_ != 0) resized_ = true;
    cols_ = cols;
    rows_ = rows;
  }

  enum Kind { kKey, kByte, kResize };
  struct Event {
    int64_t at;
    Kind kind;
    int value;     // the key or byte; the columns of a resize
    int rows = 0;  // of a resize
  };

  // Ready and the reads rely on this order, as they look only at the head. Pushing time 5 into 0,
  // 5, 9 walks back past 9 and inserts after the existing 5.
  void Push(const Event& e) {
    // Events stay in time order; equal times keep the order they were queued in.
    auto it = queue_.end();
    while (it != queue_.begin() && std::prev(it)->at > e.at) --it;
    queue_.insert(it, e);
  }

  // Resizes that are due at the head of the queue take effect; true when there was one.
  bool ApplyDueResizes() {
    bool any = false;
    // Several due resizes in a row are all applied, so the last size wins; a key or byte in
    // between stops the loop.
    while (Ready() && queue_.front().kind == kResize) {
      Event e = queue_.front();
      queue_.pop_front();
      Resize(e.value, e.rows);
      any = true;
    }
    return any;
  }
  bool Ready() const { return !queue_.empty() && queue_.front().at <= now_; }

  int cols_ = 0, rows_ = 0;
  std::vector<uint8_t> cells_;
  std::deque<Event> queue_;
  int64_t now_ = 0;
  int64_t local_base_ = 0;  // local time when the test clock was 0
  bool active_ = false;
  bool esc_on_empty_ = false;
  bool discards_input_ = false;
  int discards_ = 0;
  bool resized_ = false;
  void (*wait_hook_)() = nullptr;
  void (*flush_hook_)() = nullptr;
  int shape_ = 1;
  int suspends_ = 0;
  bool paste_ = false, mouse_ = false;
  int erase_;
  int cursor_x_ = 1, cursor_y_ = 1;
  std::vector<std::pair<int, int>> beeps_;
};

std::unique_ptr<HeadlessBackend> g_headless;

// Lets a test call any of the functions below before installing a terminal; it then gets one of 80
// x 25.
HeadlessBackend& H() {
  if (!g_headless) HeadlessInstall(80, 25);
  return *g_headless;
}

}  // namespace

void HeadlessInstall(int cols, int rows) {
  auto fresh = std::make_unique<HeadlessBackend>(cols, rows);
  // The new backend is registered before the assignment below destroys the old one, which
  // g_headless owns.
  SetBackend(fresh.get());
  g_headless = std::move(fresh);
}

void HeadlessPushKeys(std::initializer_list<int> keys) {
  for (int k : keys) HeadlessPushKey(k);
}

// Stamped with the present clock, the key is due at once and goes ahead of anything scheduled for
// later.
void HeadlessPushKey(int key) { H().Push({H().now_, HeadlessBackend::kKey, key}); }

void HeadlessPushKeyAt(int64_t at_ms, int key) { H().Push({at_ms, HeadlessBackend::kKey, key}); }

void HeadlessPushText(const char* text) {
  // The cast keeps characters above 127 from becoming negative key codes where char is signed.
  for (const char* p = text; *p; ++p) HeadlessPushKey(static_cast<uint8_t>(*p));
}

void HeadlessPushBytes(const std::string& bytes) { HeadlessPushBytesAt(H().now_, bytes); }

void HeadlessPushBytesAt(int64_t at_ms, const std::string& bytes) {
  // All bytes share one time; Push keeps equal times in order, so the sequence arrives intact.
  for (char c : bytes) H().Push({at_ms, HeadlessBackend::kByte, static_cast<uint8_t>(c)});
}

int HeadlessQueuedInput() { return static_cast<int>(H().queue_.size()); }

void HeadlessEscOnEmpty(bool on) { H().esc_on_empty_ = on; }

void HeadlessDiscardsTypeAhead(bool on) { H().discards_input_ = on; }

int HeadlessDiscardCount() { return H().discards_; }

bool HeadlessPasteMode() { return H().paste_; }

bool HeadlessMouseMode() { return H().mouse_; }

uint8_t HeadlessChar(int x, int y) {
  HeadlessBackend& h = H();
  if (x < 1 || y < 1 || x > h.cols_ || y > h.rows_) return 0;
  // Cells are stored row by row, two bytes each, character first. At 80 columns, (3, 2) gives (1 *
  // 80 + 2) * 2 = 164, and its attribute is at 165.
  return h.cells_[(static_cast<size_t>(y - 1) * h.cols_ + (x - 1)) * 2];
}

uint8_t HeadlessAttr(int x, int y) {
  HeadlessBackend& h = H();
  if (x < 1 || y < 1 || x > h.cols_ || y > h.rows_) return 0;
  return h.cells_[(static_cast<size_t>(y - 1) * h.cols_ + (x - 1)) * 2 + 1];
}

std::string HeadlessText(int y, int x1, int x2) {
  HeadlessBackend& h = H();
  // Zero, negative or too large an x2 means the last column. A row outside the screen yields NUL
  // characters, not an empty string.
  if (x2 <= 0 || x2 > h.cols_) x2 = h.cols_;
  if (x1 < 1) x1 = 1;
  std::string s;
  for (int x = x1; x <= x2; ++x) s += static_cast<char>(HeadlessChar(x, y));
  return s;
}

// The reference points into the current backend, so it must not be kept across a HeadlessInstall.
const std::vector<std::pair<int, int>>& HeadlessBeeps() { return H().beeps_; }

void HeadlessClearBeeps() { H().beeps_.clear(); }

int HeadlessCursorShape() { return H().shape_; }

std::pair<int, int> HeadlessCursor() { return {H().cursor_x_, H().cursor_y_}; }

int64_t HeadlessNow() { return H().now_; }

// Only the clock moves here; a resize that becomes due waits for the next WaitInput.
void HeadlessAdvance(int64_t ms) { H().now_ += ms; }

// Stores the offset from the test clock: setting 10000 at clock 500 keeps 9500, so at clock 700
// the local time reads 10200.
void HeadlessSetLocalTime(int64_t local_ms) { H().local_base_ = local_ms - H().now_; }

// Bypasses the queue, so the size changes at once and the resize flag is raised without ending a
// wait.
void HeadlessResize(int cols, int rows) { H().Resize(cols, rows); }

void HeadlessResizeAt(int64_t at_ms, int cols, int rows) {
  H().Push({at_ms, HeadlessBackend::kResize, cols, rows});
}

void HeadlessOnWait(void (*hook)()) { H().wait_hook_ = hook; }
void HeadlessOnFlush(void (*hook)()) { H().flush_hook_ = hook; }

void HeadlessSetEraseChar(int erase) { g_erase_char = erase; }

int HeadlessSuspendCount() { return H().suspends_; }
