// Keyboard input as PC key codes: a character 1-255 (code page 437) or 256 + scan code.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "tui/key_decoder.h"

using KeyCode = uint16_t;

constexpr KeyCode kKeyBackspace = 8;
constexpr KeyCode kKeyTab = 9;
constexpr KeyCode kKeyEnter = 13;
constexpr KeyCode kKeyEsc = 27;
constexpr KeyCode kKeyCtrlBackspace = 127;
constexpr KeyCode kKeyAltQ = 0x110;
constexpr KeyCode kKeyAltW = 0x111;
constexpr KeyCode kKeyAltR = 0x113;
constexpr KeyCode kKeyAltT = 0x114;
constexpr KeyCode kKeyAltU = 0x116;
constexpr KeyCode kKeyAltI = 0x117;
constexpr KeyCode kKeyAltO = 0x118;
constexpr KeyCode kKeyAltP = 0x119;
constexpr KeyCode kKeyAltA = 0x11E;
constexpr KeyCode kKeyAltS = 0x11F;
constexpr KeyCode kKeyAltD = 0x120;
constexpr KeyCode kKeyAltF = 0x121;
constexpr KeyCode kKeyAltG = 0x122;
constexpr KeyCode kKeyAltK = 0x125;
constexpr KeyCode kKeyAltL = 0x126;
constexpr KeyCode kKeyAltC = 0x12E;
constexpr KeyCode kKeyAltN = 0x131;
constexpr KeyCode kKeyF1 = 0x13B;
constexpr KeyCode kKeyHome = 0x147;
constexpr KeyCode kKeyUp = 0x148;
constexpr KeyCode kKeyPgUp = 0x149;
constexpr KeyCode kKeyLeft = 0x14B;
constexpr KeyCode kKeyRight = 0x14D;
constexpr KeyCode kKeyEnd = 0x14F;
constexpr KeyCode kKeyDown = 0x150;
constexpr KeyCode kKeyPgDn = 0x151;
constexpr KeyCode kKeyIns = 0x152;
constexpr KeyCode kKeyDel = 0x153;
constexpr KeyCode kKeyCtrlLeft = 0x173;
constexpr KeyCode kKeyCtrlRight = 0x174;
constexpr KeyCode kKeyCtrlEnd = 0x175;
constexpr KeyCode kKeyCtrlHome = 0x177;
constexpr KeyCode kKeyAlt1 = 0x178;  // Alt-1 .. Alt-9 are 0x178 .. 0x180
constexpr KeyCode kKeyAlt9 = 0x180;
// Beyond the PC's scan codes: what the terminal reports besides keys. A bracketed paste comes
// as kKeyPasteBegin, its characters (line ends and other control bytes dropped) and
// kKeyPasteEnd; a mouse report as kKeyMouse, its event taken with TakeMouseEvent.
constexpr KeyCode kKeyPasteBegin = 0x2F0;
constexpr KeyCode kKeyPasteEnd = 0x2F1;
constexpr KeyCode kKeyMouse = 0x2F2;

using KeyHook = std::function<void()>;

// The keyboard's IdleHook: the idle work run by ReadKey and WaitKey before they read; empty at
// start. It runs until a key is waiting (waiting in WaitKeyUntil for the next thing it has due)
// and leaves the key. Set returns the hook it replaces.
KeyHook SetIdleHook(KeyHook hook);
const KeyHook& IdleHook();

// The keyboard's ResizeHook: run while ReadKey, WaitKey and the other key waits block, each
// time the terminal was resized (then the wait goes on); empty at start. A screen that can lay
// itself out again sets it, for its own waits only (ScopedResizeHook).
KeyHook SetResizeHook(KeyHook hook);
const KeyHook& ResizeHook();

// Sets the ResizeHook for its lifetime and puts back the one before.
class ScopedResizeHook {
 public:
  explicit ScopedResizeHook(KeyHook hook) : before_(SetResizeHook(std::move(hook))) {}
  ~ScopedResizeHook() { SetResizeHook(std::move(before_)); }
  ScopedResizeHook(const ScopedResizeHook&) = delete;
  ScopedResizeHook& operator=(const ScopedResizeHook&) = delete;

 private:
  KeyHook before_;
};

// Runs the IdleHook, then blocks (in poll) for one key.
KeyCode ReadKey(KeyCode* out = nullptr);
// Like ReadKey but discards the key.
void WaitKey();
// Reads one key without running the IdleHook (blocks).
KeyCode ReadKeyDirect();
// True when a key is waiting; never blocks.
bool KeyWaiting();
// Blocks until a key is waiting or the monotonic deadline (ms) passes; true when a key waits.
bool WaitKeyUntil(int64_t deadline_ms);
// Monotonic milliseconds.
int64_t MonotonicMs();
// Pauses without spinning (a key does not end it).
void PauseMs(int ms);
// Rings the bell and returns at once (the tone's duration is not waited for).
void Beep(int hz, int ms);
// Drops the keys typed ahead: those the program has read but not used and the terminal's input
// queue. Before a question whose answer deletes, sends or keeps something, and around an
// external program, so that keys typed before it was seen cannot answer it.
void DiscardTypeAhead();
// Puts count keys back in front of the queued ones, in their order: work that had to read the
// keyboard while it ran (a search looking for Esc) leaves what it read for afterwards.
void UnreadKeys(const KeyCode* keys, int count);
// Bracketed paste, asked of the terminal while a line editor field is open; returns the
// setting it replaces, so that the caller can put it back.
bool SetBracketedPaste(bool on);
// Mouse reports (the options' setting): presses and the wheel come as kKeyMouse; returns the
// setting it replaces.
bool SetMouseReports(bool on);
// The event of the last kKeyMouse read (a default one after any other key).
MouseEvent LastMouseEvent();
// Drops decoder state and queued keys (tests, start-up).
void KeyboardReset();
// Keys decoded but not yet read, plus raw bytes not yet decoded (tests).
int KeysBuffered();
