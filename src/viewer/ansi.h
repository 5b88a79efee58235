// ANSI escape sequences in message text: SGR colours taken as PC colours, every other sequence
// removed whole.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The colour a byte of text has: a PC colour 0-15 for foreground and background, or kAnsiDefault
// for the colour of the line's role.
constexpr uint8_t kAnsiDefault = 0xFF;
struct AnsiColour {
  uint8_t fg = kAnsiDefault;
  uint8_t bg = kAnsiDefault;
  bool bright = false;    // a default foreground made bright (SGR 1 with no colour chosen)
  bool brightBg = false;  // a default background made bright (SGR 5 with none chosen)
  bool operator==(const AnsiColour&) const = default;
};

// The SGR state, carried from line to line as a terminal carries it.
struct AnsiState {
  int fg = -1;  // ANSI colour 0-7, or 8-15 for the bright forms (90-97); -1 default
  int bg = -1;  // the same for the background (40-47, 100-107)
  bool bold = false;
  bool blink = false;  // taken as a bright background, as on the PC
  AnsiColour Colour() const;
};

// The line without its escape sequences; colours (when given) gets one entry per byte left. An SGR
// sequence (ESC [ ... m) changes state; every other sequence, a CSI with its parameters and final
// byte, ESC ] up to BEL or ESC \, or ESC and one byte, goes without a trace. A lone ESC at the end
// of the line goes too.
std::string StripAnsi(std::string_view line, AnsiState* state, std::vector<AnsiColour>* colours);
// The screen attribute of a byte of the given colour in a line of attribute base.
uint8_t AnsiAttr(AnsiColour colour, uint8_t base);
