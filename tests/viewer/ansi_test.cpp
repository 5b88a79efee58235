/*
 * Checks that StripAnsi takes the escape sequences out of a line and leaves the text with one
 * AnsiColour per remaining byte, and that AnsiAttr turns such a colour and a base attribute into a
 * PC attribute byte. The table tests give each line a fresh AnsiState, while the last test passes
 * one state through several lines.
 */
#include "viewer/ansi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr uint8_t kBase = 0x17;  // light grey on blue: the line's role colour

// The attributes of the bytes left, with the base colour for the defaults.
std::vector<uint8_t> Attrs(const std::vector<AnsiColour>& colours) {
  std::vector<uint8_t> out;
  for (const AnsiColour& c : colours) out.push_back(AnsiAttr(c, kBase));
  return out;
}

// In the attribute the high half is the background and the low half the foreground. SGR and the PC
// number red and blue the other way round: SGR 31 is PC 4, so red on the base 0x17 is 0x14, and
// bold adds 8 for 0x1C. SGR 43 becomes background 6, giving 0x67.
TEST(Ansi, SgrColoursBecomePcColours) {
  struct Case {
    const char* what;
    std::string line;
    std::string text;
    std::vector<uint8_t> attrs;
  } cases[] = {
      {"no sequence", "ab", "ab", {kBase, kBase}},
      {"red foreground", "\x1b[31mR", "R", {0x14}},
      {"bold red is light red", "\x1b[1;31mR", "R", {0x1C}},
      {"bold alone brightens the role colour", "\x1b[1mB", "B", {0x1F}},
      {"bright forms 90-97", "\x1b[92mG", "G", {0x1A}},
      {"background 40-47", "\x1b[43mY", "Y", {0x67}},
      {"bright background 100-107", "\x1b[104mB", "B", {0x97}},
      {"5 makes the background bright", "\x1b[5;44mB", "B", {0x97}},
      {"22 ends bold", "\x1b[1;32ma\x1b[22mb", "ab", {0x1A, 0x12}},
      {"39 and 49 give the role's colours back",
       "\x1b[33;41ma\x1b[39mb\x1b[49mc",
       "abc",
       {0x46, 0x47, 0x17}},
      {"0 and the empty list reset",
       "\x1b[31ma\x1b[0mb\x1b[35mc\x1b[md",
       "abcd",
       {0x14, kBase, 0x15, kBase}},
      {"cyan and white", "\x1b[36mc\x1b[37mw\x1b[30mk", "cwk", {0x13, 0x17, 0x10}},
      {"unknown SGR codes change nothing", "\x1b[4;7mu", "u", {kBase}},
  };
  for (const Case& c : cases) {
    AnsiState state;
    std::vector<AnsiColour> colours;
    EXPECT_EQ(StripAnsi(c.line, &state, &colours), c.text) << c.what;
    // Comparing whole vectors also checks that there is exactly one colour per byte of text.
    EXPECT_EQ(Attrs(colours), c.attrs) << c.what;
  }
}

// Some literals are split after a hex escape because C++ would read a following "b" or "7" as more
// hex digits. A sequence cut off by the end of the line is dropped, not shown as text.
TEST(Ansi, OtherSequencesGoWithoutATrace) {
  struct Case {
    const char* what;
    std::string line;
    std::string text;
  } cases[] = {
      {"cursor moves", "a\x1b[10;20Hb\x1b[2Jc\x1b[5Ad\x1b[K", "abcd"},
      {"private modes", "a\x1b[?25lb\x1b[?1049hc", "abc"},
      {"a private SGR look-alike", "a\x1b[>4;2mb", "ab"},
      {"a title string to BEL",
       "a\x1b]0;title\x07"
       "b",
       "ab"},
      {"a string to ESC backslash", "a\x1b]2;t\x1b\\b", "ab"},
      {"ESC and one byte",
       "a\x1b"
       "7b\x1b(Bc",
       "abc"},
      {"a lone ESC at the end", "abc\x1b", "abc"},
      {"a sequence cut off at the end", "abc\x1b[12;", "abc"},
      {"other control bytes stay", "a\x01\x07z", "a\x01\x07z"},
  };
  for (const Case& c : cases) {
    AnsiState state;
    std::vector<AnsiColour> colours;
    EXPECT_EQ(StripAnsi(c.line, &state, &colours), c.text) << c.what;
    // The colours are looked up by text position, so removed bytes must leave no entry, and
    // control bytes that stay must have one.
    EXPECT_EQ(colours.size(), c.text.size()) << c.what;
  }
}

TEST(Ansi, TheStateCarriesFromLineToLine) {
  AnsiState state;
  std::vector<AnsiColour> colours;
  StripAnsi("\x1b[1;33mfirst", &state, &colours);
  EXPECT_EQ(StripAnsi("second", &state, &colours), "second");
  // Yellow is PC 6, bold makes it 14, and the background stays 1: 0x1E.
  EXPECT_EQ(AnsiAttr(colours[0], kBase), 0x1E);  // yellow goes on
  // This line has no text left, yet its reset must reach the next one. The colours of earlier
  // lines are replaced on each call, so colours[0] below belongs to "third".
  StripAnsi("\x1b[0m", &state, &colours);
  StripAnsi("third", &state, &colours);
  EXPECT_EQ(AnsiAttr(colours[0], kBase), kBase);
}

}  // namespace
