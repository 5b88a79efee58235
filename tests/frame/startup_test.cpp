/*
 * Pins down the texts the program prints around startup and the 256-entry character table it
 * builds. The usage text is compared byte for byte, while the help, short usage and logo are
 * checked for content and layout. The help test also feeds each listed option to ParseCommandLine,
 * so help and parser cannot drift apart unnoticed. Texts are cut into lines by SplitCrLf, whose
 * handling of the final line break the expected line counts rely on.
 */
#include "frame/startup.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "frame/command_line.h"
#include "viewer/app_state.h"

namespace {

// CR LF ends a line rather than separating two, so a final one adds no empty entry: "a\r\n\r\n"
// gives "a" and "". Text after the last CR LF is kept as a line.
std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) {
      lines.push_back(text.substr(pos));
      break;
    }
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

TEST(StartupTexts, UsageText) {
  EXPECT_EQ(std::string(UsageText()),
            "\r\n  Nobrak/2 -Tavroreader 1.45 \xfe 02-Jul-1995\r\n\r\n"
            "  Usage: NOBRAK2 [packetname]  (directory and extension are removed)\r\n"
            "      or NOBRAK2 /C            (just configures Nobrak and quits)\r\n");
}

// Every option the command line takes is in the help, which also names the F1 key and the
// manual page, in lines that fit the 80 columns of the terminal.
TEST(StartupTexts, HelpNamesEveryOptionTheCommandLineTakes) {
  const std::string help = HelpText();
  // The space searched for before each option keeps "-h" from matching inside "--help".
  for (const char* option : {"-d DIR", "--dir DIR", "-h", "--help", "--version", "--", "/?", "/C"}) {
    SCOPED_TRACE(option);
    EXPECT_NE(help.find(std::string(" ") + option), std::string::npos);
    std::string arg = std::string(option).substr(0, std::string(option).find(' '));
    // Gives "-d" and "--dir" the argument they need; "-d DIR" itself is cut at its space to "-d".
    std::string value = "x";
    char* argv[] = {const_cast<char*>("nobrak2"), arg.data(), value.data(), nullptr};
    EXPECT_NE(ParseCommandLine(3, argv).action, CommandLine::Action::kBadOption);
  }
  EXPECT_NE(help.find("NOBRAK2_DIR"), std::string::npos);
  EXPECT_NE(help.find("XDG_DATA_HOME"), std::string::npos);
  EXPECT_NE(help.find("F1"), std::string::npos);
  EXPECT_NE(help.find("man nobrak2"), std::string::npos);
  for (const std::string& line : SplitCrLf(help)) EXPECT_LT(line.size(), 80u) << line;
  // The short usage after a refusal names them too, on one line.
  const std::string usage = ShortUsageText();
  // A backward search from position 0 can only match there, so this means "starts with".
  EXPECT_EQ(usage.rfind(UsageText(), 0), 0u);
  EXPECT_NE(usage.find("  Options: -d DIR, --dir DIR, -h, --help, --version, --"), std::string::npos);
}

TEST(StartupTexts, LogoLayout) {
  auto lines = SplitCrLf(LogoText());
  ASSERT_EQ(lines.size(), 9u);  // two blank lines, six logo lines, one blank line
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[8], "");
  for (int i = 2; i < 8; ++i) {
    ASSERT_GT(lines[i].size(), 18u);
    EXPECT_EQ(lines[i].substr(0, 18), std::string(18, ' ')) << i;
    EXPECT_NE(lines[i][18], ' ') << i;
    // Unsigned, because a signed char holding 0xDB would be negative and never equal the constant.
    for (unsigned char c : lines[i].substr(18)) {
      bool block = c == 0xDB || c == 0xDC || c == 0xDF;
      bool allowed = block || c == ' ' || (i >= 6 && c < 0x80);
      EXPECT_TRUE(allowed) << "line " << i << " byte " << int(c);
    }
  }
  EXPECT_EQ(lines[6].substr(lines[6].size() - 2), "/2");
  EXPECT_NE(lines[6][lines[6].size() - 3], ' ');  // "/2" right after the last letter
  const std::string version = "  Version 1.45";
  // Strictly longer, so that the index of the character before the version cannot wrap below zero.
  ASSERT_GT(lines[7].size(), version.size());
  EXPECT_EQ(lines[7].substr(lines[7].size() - version.size()), version);
  EXPECT_NE(lines[7][lines[7].size() - version.size() - 1], ' ');
}

TEST(StartupSf7, TableSwapsSixLettersAndMapsFourOneWay) {
  uint8_t t[256];
  BuildSf7Table(t);
  const uint8_t swaps[][2] = {{0x5B, 0x8E}, {0x5C, 0x99}, {0x5D, 0x8F},
                              {0x7B, 0x84}, {0x7C, 0x94}, {0x7D, 0x86}};
  for (const auto& s : swaps) {
    EXPECT_EQ(t[s[0]], s[1]);
    EXPECT_EQ(t[s[1]], s[0]);
  }
  EXPECT_EQ(t[0x82], 0x60);
  EXPECT_EQ(t[0x60], 0x60);
  EXPECT_EQ(t[0x90], 0x40);
  EXPECT_EQ(t[0x40], 0x40);
  EXPECT_EQ(t[0x81], 0x7E);
  EXPECT_EQ(t[0x7E], 0x7E);
  EXPECT_EQ(t[0x9A], 0x5E);
  EXPECT_EQ(t[0x5E], 0x5E);
  int changed = 0;
  for (int i = 0; i < 256; ++i) changed += t[i] != i;
  // Six swaps change 12 entries and the one-way mappings 4, so 16 proves that every other byte
  // maps to itself.
  EXPECT_EQ(changed, 16);
}

}  // namespace
