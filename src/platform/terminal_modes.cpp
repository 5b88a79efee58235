#include "platform/terminal_modes.h"

namespace {

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

AltModes AltModesOf(const std::string& term) {
  // xterm (and what claims to be one: VTE, konsole) sends Alt as the eighth bit by default in
  // some set-ups; it saves and restores private modes (CSI ? s / CSI ? r).
  if (StartsWith(term, "xterm")) return AltModes::kSaveRestore;
  // mlterm sends the eighth bit by default too; it takes the modes but saves none.
  if (StartsWith(term, "mlterm")) return AltModes::kSetReset;
  // Multiplexers pass the outer terminal's bytes on and keep these modes to themselves;
  // rxvt, st and the others send Esc already.
  return AltModes::kNone;
}

FullScreenModes BuildFullScreenModes(const std::string& term, const std::string& keypad_on,
                                     const std::string& keypad_off) {
  FullScreenModes m;
  m.enter = keypad_on;
  switch (AltModesOf(term)) {
    case AltModes::kSaveRestore:
      m.enter += "\x1b[?1036;1039s\x1b[?1036;1039h";
      m.leave = "\x1b[?1036;1039r";
      break;
    case AltModes::kSetReset:
      m.enter += "\x1b[?1036;1039h";
      m.leave = "\x1b[?1036;1039l";
      break;
    case AltModes::kNone:
      break;
  }
  m.leave += keypad_off;
  return m;
}

std::string BracketedPasteBytes(bool on) { return on ? "\x1b[?2004h" : "\x1b[?2004l"; }

std::string MouseReportBytes(bool on) { return on ? "\x1b[?1000;1006h" : "\x1b[?1000;1006l"; }
