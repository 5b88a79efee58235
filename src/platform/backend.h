// The terminal that the screen buffer is shown on and that keys come from.
// Two implementations: the real terminal (ncursesw) and a headless one for tests.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Backend {
 public:
  virtual ~Backend() = default;
  // The terminal's size in cells (80 x 25 when there is no terminal).
  virtual void GetSize(int* cols, int* rows) = 0;
  // Full-screen mode: raw keys, own screen. Start is idempotent; Stop restores the terminal.
  virtual bool Start() = 0;
  virtual void Stop() = 0;
  virtual bool Active() const = 0;
  // Hands count cells from cell index first of a buffer cols wide (char, attr pairs) to the terminal.
  virtual void ShowCells(const uint8_t* buffer, int cols, int first, int count) = 0;
  // Cursor position (1-based, absolute) and shape (0 hidden, 1 underline, 2 block).
  virtual void SetCursor(int x, int y) = 0;
  virtual void SetCursorShape(int kind) = 0;
  // Pushes what was shown to the terminal; called before every wait.
  virtual void Flush() = 0;
  // Waits until input is readable or the monotonic deadline (ms) passes; deadline < 0 waits forever.
  // A resize whose flag is not yet taken ends the wait early (false), so a screen can be redrawn.
  virtual bool WaitInput(int64_t deadline_ms) = 0;
  // One input byte, or -1 when none is readable now.
  virtual int ReadByte() = 0;
  // A ready-made key code queued by a test (headless only), or -1.
  virtual int ReadKeyCode() { return -1; }
  // Drops what was typed but not yet read: the bytes read ahead and the terminal's input queue
  // (tcflush). False when this terminal keeps its input (a headless one unless told).
  virtual bool DiscardInput() { return false; }
  // Rings the bell for a tone of hz for ms (the terminal cannot choose a frequency).
  virtual void Bell(int hz, int ms) = 0;
  // Monotonic clock in milliseconds.
  virtual int64_t NowMs() = 0;
  // Local wall-clock time: milliseconds since 1970-01-01 00:00 in local time (the clock and the
  // alarm); the system's, or in tests one that moves with the test clock.
  virtual int64_t LocalTimeMs();
  // Sleeps until the monotonic deadline (ms) whatever input arrives; never spins.
  virtual void SleepUntil(int64_t deadline_ms);
  // True once the terminal's input has ended (end of file or a read error): no key can come.
  virtual bool InputEnded() { return false; }
  // True once after the terminal was resized (SIGWINCH); the size comes from GetSize.
  virtual bool TakeResizeFlag() { return false; }
  // True when typed characters arrive as UTF-8 (else one Latin-1 byte each).
  virtual bool InputIsUtf8() { return true; }
  // The terminal's erase character (termios VERASE) as found at full-screen start: 8 (^H) or
  // 127, or another byte.
  virtual int EraseChar() { return 0x7F; }
  // Stops the program as the terminal's suspend key would: the terminal is given back, and
  // full screen comes back, redrawn, when the program goes on.
  virtual void Suspend() {}
  // What the terminal's description says its keys send, as (terminfo name, bytes), for
  // terminals that differ from xterm; known once full screen has started.
  virtual std::vector<std::pair<std::string, std::string>> KeyStrings() { return {}; }
  // False when the terminal cannot move its cursor (dumb, or unknown to terminfo): no full
  // screen can be drawn on it.
  virtual bool CanMoveCursor() { return true; }
  // Bracketed paste (while a field is open) and mouse reports (when the options ask), sent
  // while in full screen and turned off when it is left; kept for when it is entered again.
  virtual void SetInputModes(bool paste, bool mouse) {
    (void)paste;
    (void)mouse;
  }
};
