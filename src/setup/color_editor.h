// The colour editor (key Alt-S): the roles in a list, foreground and background changed with
// the arrow keys, a live miniature of the screens, and Nobrak.col written on X.
#pragma once

struct ReaderSession;

#include <cstdint>

#include "config/colors.h"

inline constexpr char kColorFile[] = "Nobrak.col";

// Runs the dialog; X makes the working colours the scheme and writes Nobrak.col, Esc and Q keep
// the old ones. Ends by drawing the message screen again at its top line.
void ColorEditor(ReaderSession& s);
// Draws the sample screen in the working colours.
void ColorPreview(const ColorScheme& work);
// The attribute after one colour key (Left, Right, Ctrl-Left, Ctrl-Right); other keys keep it.
uint8_t ChangeColor(uint8_t attr, int key);
