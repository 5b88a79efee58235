/*
 * Holds the default colours and role labels, and moves a scheme to and from its file as bare
 * bytes, one per role in ColorRole order, with no header or check.
 */
#include "config/colors.h"

#include <cstdio>
#include <cstring>

#include "platform/files.h"

const char* const kColorRoleLabels[kColorRoleCount] = {
    " Upper status bar  ", " Lower status bar  ", " Normal header     ", " Highlit header    ",
    " Special header    ", " Normal msg        ", " Quoted msg        ", " Origin lines      ",
    " Bookmarks         ", " Info messages     ", " Selection bars    ", " Window frames     ",
    " Window texts      ", " Window hightexts  ", " Window2 frames    ", " Window2 texts     ",
    " Window2 hightexts ", " File screen       ", " File select bar   ",
};

// Indexed by ColorRole, as the labels are: a role added or moved in the enum needs the same change
// in both tables.
const uint8_t kDefaultColors[kColorRoleCount] = {
    0x1F, 0x1F, 0x17, 0x1F, 0x1E, 0x07, 0x03, 0x06, 0x4F, 0x70,
    0x70, 0x1E, 0x1E, 0x1F, 0x2E, 0x2E, 0x2F, 0x0F, 0x70,
};

void SetDefaultColors(ColorScheme* colors) {
  std::memcpy(colors->attr, kDefaultColors, kColorRoleCount);
}

bool LoadColorFile(const char* path, ColorScheme* colors) {
  FILE* f = OpenLocked(path, "rb");
  if (!f) return false;
  // A short file fills the first roles only; the rest keep what they held.
  uint8_t bytes[kColorRoleCount];
  // Only the n bytes read are copied, as the rest of the buffer is unset. An empty file changes
  // nothing and still returns true.
  size_t n = std::fread(bytes, 1, kColorRoleCount, f);
  std::fclose(f);
  std::memcpy(colors->attr, bytes, n);
  return true;
}

bool SaveColorFile(const char* path, const ColorScheme& colors) {
  return WriteFileAtomic(path, colors.attr, kColorRoleCount);
}
