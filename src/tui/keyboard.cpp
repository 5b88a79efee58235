#include "tui/keyboard.h"

#include <deque>

#include "platform/current_backend.h"
#include "tui/key_decoder.h"
#include "tui/leave.h"
#include "tui/screen.h"

static_assert(KeyDecoder::kPasteBegin == kKeyPasteBegin && KeyDecoder::kPasteEnd == kKeyPasteEnd &&
              KeyDecoder::kMouse == kKeyMouse);

namespace {

// ESC followed by a byte within this time is Alt + that key; alone it is Esc.
constexpr int64_t kAltDelayMs = 30;
// Ctrl-Z from the terminal stops the program instead of being a key.
constexpr int kCtrlZ = 26;

struct KeyboardState {
  KeyDecoder decoder;
  struct Ready {
    KeyCode key;
    MouseEvent mouse;  // of a kKeyMouse
  };
  std::deque<Ready> ready;  // decoded, not yet read
  MouseEvent last_mouse;
  int64_t last_byte_ms = 0;   // when the newest buffered byte was read
  bool utf8_known = false;
  bool keys_known = false;  // the terminal's own key strings, once it is in full screen
  bool paste = false;       // bracketed paste asked for
  bool mouse = false;       // mouse reports asked for
  KeyHook idle;             // run before a read blocks
  KeyHook resize;           // run when a wait sees the terminal resized
} g_kbd;

// Moves what the backend has into the ready queue without blocking; true when a key is ready.
bool Pump() {
  Backend& b = CurrentBackend();
  if (!g_kbd.utf8_known) {
    g_kbd.decoder.SetUtf8(b.InputIsUtf8());
    g_kbd.utf8_known = true;
  }
  if (!g_kbd.keys_known && b.Active()) {
    for (const auto& [name, bytes] : b.KeyStrings())
      if (int key = KeyDecoder::KeyOfCapability(name.c_str())) g_kbd.decoder.AddSequence(bytes, key);
    g_kbd.decoder.SetEraseChar(b.EraseChar());
    g_kbd.keys_known = true;
  }
  while (g_kbd.ready.empty()) {
    bool got = false;
    while (!g_kbd.decoder.Full()) {
      int c = b.ReadByte();
      if (c < 0) break;
      g_kbd.decoder.Push(static_cast<uint8_t>(c));
      got = true;
    }
    if (got) g_kbd.last_byte_ms = b.NowMs();
    if (g_kbd.decoder.Size() > 0) {
      bool expired = b.NowMs() - g_kbd.last_byte_ms >= kAltDelayMs;
      int k = g_kbd.decoder.Next(expired);
      if (k == KeyDecoder::kNeedMore) return false;
      if (k == kCtrlZ)
        b.Suspend();
      else if (k > 0)
        g_kbd.ready.push_back({static_cast<KeyCode>(k), k == kKeyMouse ? g_kbd.decoder.TakeMouse() : MouseEvent()});
      continue;
    }
    int k = b.ReadKeyCode();
    if (k < 0) return false;
    if (k > 0 && k <= 0xFFFF) g_kbd.ready.push_back({static_cast<KeyCode>(k), MouseEvent()});
  }
  return true;
}

KeyCode PopKey() {
  KeyCode k = g_kbd.ready.front().key;
  g_kbd.last_mouse = g_kbd.ready.front().mouse;
  g_kbd.ready.pop_front();
  return k;
}

}  // namespace

KeyHook SetIdleHook(KeyHook hook) { return std::exchange(g_kbd.idle, std::move(hook)); }
const KeyHook& IdleHook() { return g_kbd.idle; }
KeyHook SetResizeHook(KeyHook hook) { return std::exchange(g_kbd.resize, std::move(hook)); }
const KeyHook& ResizeHook() { return g_kbd.resize; }

bool KeyWaiting() { return Pump(); }

bool WaitKeyUntil(int64_t deadline_ms) {
  Backend& b = CurrentBackend();
  bool flushed = false;
  for (;;) {
    // An end asked for by a signal or a lost terminal is acted on here, between commands.
    if (LeavePending()) {
      if (!Leaving()) LeaveNow();
      return false;
    }
    if (Pump()) return true;
    // A terminal that went away sends no more keys: the program ends as on SIGHUP.
    if (b.InputEnded()) {
      RequestLeave(129);
      continue;
    }
    // The flag stays for later while nobody can redraw: a hook set then still sees it.
    if (g_kbd.resize && b.TakeResizeFlag()) {
      // A copy: the hook may replace itself while it runs.
      KeyHook hook = g_kbd.resize;
      hook();
      flushed = false;  // what it drew must be seen while we wait on
      continue;
    }
    int64_t now = b.NowMs();
    if (deadline_ms >= 0 && now >= deadline_ms) return false;
    // A started sequence resolves when the Alt delay runs out, so wait no longer than that.
    int64_t until = deadline_ms;
    if (g_kbd.decoder.Size() > 0) {
      int64_t expiry = g_kbd.last_byte_ms + kAltDelayMs;
      if (until < 0 || expiry < until) until = expiry;
    }
    if (!flushed) {
      ScreenFlush();  // what the user sees matches the buffer before we block
      flushed = true;
    }
    // Woken without a key (a resize, a signal, a deadline): what is due is pushed again.
    if (!b.WaitInput(until)) flushed = false;
  }
}

KeyCode ReadKeyDirect() {
  // Only while the program is ending does an endless wait come back without a key.
  if (!WaitKeyUntil(-1)) return kKeyEsc;
  return PopKey();
}

KeyCode ReadKey(KeyCode* out) {
  if (g_kbd.idle) {
    KeyHook hook = g_kbd.idle;
    hook();
  }
  KeyCode k = ReadKeyDirect();
  if (out) *out = k;
  return k;
}

void WaitKey() {
  if (g_kbd.idle) {
    KeyHook hook = g_kbd.idle;
    hook();
  }
  ReadKeyDirect();
}

int64_t MonotonicMs() { return CurrentBackend().NowMs(); }

void PauseMs(int ms) {
  if (ms <= 0) return;
  ScreenFlush();
  Backend& b = CurrentBackend();
  b.SleepUntil(b.NowMs() + ms);
}

// The terminal's bell is one byte and takes no time: waiting out the tone would only hold
// back the answer that follows it. A series of tones spaces itself (the alarm).
void Beep(int hz, int ms) { CurrentBackend().Bell(hz, ms); }

void DiscardTypeAhead() {
  if (!CurrentBackend().DiscardInput()) return;
  g_kbd.decoder.Reset();
  g_kbd.ready.clear();
}

void UnreadKeys(const KeyCode* keys, int count) {
  for (int i = count; i > 0; --i) g_kbd.ready.push_front({keys[i - 1], MouseEvent()});
}

bool SetBracketedPaste(bool on) {
  const bool was = g_kbd.paste;
  g_kbd.paste = on;
  if (was != on) CurrentBackend().SetInputModes(g_kbd.paste, g_kbd.mouse);
  return was;
}

bool SetMouseReports(bool on) {
  const bool was = g_kbd.mouse;
  g_kbd.mouse = on;
  if (was != on) CurrentBackend().SetInputModes(g_kbd.paste, g_kbd.mouse);
  return was;
}

MouseEvent LastMouseEvent() { return g_kbd.last_mouse; }

void KeyboardReset() {
  g_kbd.paste = g_kbd.mouse = false;
  g_kbd.decoder.Reset();
  g_kbd.ready.clear();
  g_kbd.last_byte_ms = 0;
  g_kbd.utf8_known = false;
  g_kbd.keys_known = false;
  g_kbd.decoder.ClearSequences();
  g_kbd.decoder.SetEraseChar(0x7F);
}

int KeysBuffered() { return static_cast<int>(g_kbd.ready.size()) + g_kbd.decoder.Size(); }
