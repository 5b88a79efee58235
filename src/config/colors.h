// The colour scheme: 19 attribute bytes by role, stored as Nobrak.col.
#pragma once

#include <cstdint>

enum ColorRole : int {
  kUpperStatusBar = 0,
  kLowerStatusBar,
  kNormalHeader,
  kHighlitHeader,
  kSpecialHeader,
  kNormalMsg,
  kQuotedMsg,
  kOriginLines,
  kBookmarks,
  kInfoMessages,
  kSelectionBars,
  kWindowFrames,
  kWindowTexts,
  kWindowHightexts,
  kWindow2Frames,
  kWindow2Texts,
  kWindow2Hightexts,
  kFileScreen,
  kFileSelectBar,
  kColorRoleCount
};

// All zero until loaded or set to defaults.
struct ColorScheme {
  uint8_t attr[kColorRoleCount];
  uint8_t operator[](ColorRole role) const { return attr[role]; }
};

// The role labels of the colour editor, 19 characters each.
extern const char* const kColorRoleLabels[kColorRoleCount];
extern const uint8_t kDefaultColors[kColorRoleCount];

void SetDefaultColors(ColorScheme* colors);
// Reads up to 19 bytes of the file into the scheme; false when it cannot be opened.
[[nodiscard]] bool LoadColorFile(const char* path, ColorScheme* colors);
// Writes the 19 bytes (temporary name, then rename); false when the file cannot be written.
[[nodiscard]] bool SaveColorFile(const char* path, const ColorScheme& colors);
