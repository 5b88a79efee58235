// The terminal modes that full screen sets and puts back: keypad transmit, Esc-prefixed Alt
// where the terminal is xterm-like, bracketed paste and mouse reports. Pure functions of the
// terminal's name and terminfo strings, so that every terminal's bytes can be tested.
#pragma once

#include <string>

struct FullScreenModes {
  std::string enter;  // after the alternate screen is entered
  std::string leave;  // before it is left (also on a signal and around a child)
};

// How the terminal is asked to send Esc before Alt- and Meta-modified keys (xterm's private
// modes 1036 and 1039).
enum class AltModes {
  kNone,          // it does already, or cannot be asked (rxvt, st, screen, tmux, vt100, ...)
  kSaveRestore,   // xterm: its own setting is saved on entering and restored on leaving
  kSetReset,      // knows the modes but not xterm's save and restore: reset on leaving
};
AltModes AltModesOf(const std::string& term);

// keypad_on and keypad_off are terminfo's smkx and rmkx (empty where it has none).
FullScreenModes BuildFullScreenModes(const std::string& term, const std::string& keypad_on,
                                     const std::string& keypad_off);

// Bracketed paste (mode 2004): pasted text arrives between ESC [ 200 ~ and ESC [ 201 ~.
std::string BracketedPasteBytes(bool on);
// Mouse reports in SGR form (modes 1000 and 1006): presses, releases and the wheel.
std::string MouseReportBytes(bool on);
