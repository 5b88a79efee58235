#include "config/options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "packet/packet_fixture.h"

namespace {

struct DecodeCase {
  const char* file;
  bool hide, ansi;
  std::vector<int> damaged;
};

TEST(OptionsFile, DecodesLinesOfKnownNames) {
  const DecodeCase cases[] = {
      {"", false, false, {}},
      {"HideControlLines=on\r\nAnsiColour=on\r\n", true, true, {}},
      // LF alone, no final line end, names in any case, blanks round name and value.
      {"hidecontrollines = yes\n  ANSICOLOUR=1", true, true, {}},
      {"HideControlLines=off\r\nAnsiColour=no\r\n", false, false, {}},
      // Comments, blanks, unknown names and lines without "=" are passed over.
      {"; my options\r\n\r\nSound=on\r\nnonsense\r\nAnsiColour=on\r\n", false, true, {}},
      // A damaged value keeps the default and names its line; the others still count.
      {"HideControlLines=maybe\r\nAnsiColour=on\r\nAnsiColour=\r\n", false, true, {1, 3}},
      {"HideControlLines=on\r\nHideControlLines=off\r\n", false, false, {}},  // the last wins
      {"HideControlLines=o\x8en\r\n", false, false, {1}},
  };
  for (const DecodeCase& c : cases) {
    Options o;
    o.hideControlLines = !c.hide;  // the decode starts from the defaults, not from o
    OptionsLoad load = DecodeOptions(c.file, &o);
    EXPECT_EQ(o.hideControlLines, c.hide) << c.file;
    EXPECT_EQ(o.ansiColour, c.ansi) << c.file;
    EXPECT_EQ(load.damagedLines, c.damaged) << c.file;
  }
}

TEST(OptionsFile, EncodeKeepsWhatItDoesNotKnow) {
  Options o;
  o.ansiColour = true;
  // The writing options follow with their defaults.
  const std::string writing = "QuoteStyle=char\r\nAttribution=\r\nRewrapWidth=0\r\nTaglines=off\r\nTaglinesFile=\r\n";
  EXPECT_EQ(EncodeOptions(o, ""), "HideControlLines=off\r\nAnsiColour=on\r\n" + writing + "Mouse=off\r\n");
  // Comments and other programs' names stay where they are; the known line takes the value, its
  // repetition goes, and what was missing comes at the end.
  EXPECT_EQ(EncodeOptions(o, "; mine\nSound=on\nansicolour=garbage\nAnsiColour=off\nx=\xe4\n"),
            "; "
            "mine\r\nSound=on\r\nAnsiColour=on\r\nx=\xe4\r\nHideControlLines="
            "off\r\n" + writing + "Mouse=off\r\n");
}

TEST(OptionsFile, NoticeNamesTheDamagedLines) {
  OptionsLoad load;
  EXPECT_EQ(OptionsLoadNotice(load), "");
  load.damagedLines = {4};
  EXPECT_EQ(OptionsLoadNotice(load),
            "Options file NOBRAK2.OPT: line 4 "
            "damaged; its option keeps the default.");
  load.damagedLines = {1, 2, 3, 4, 5, 6, 7};
  EXPECT_EQ(OptionsLoadNotice(load),
            "Options file NOBRAK2.OPT: lines 1, 2, 3, 4, 5, ... damaged; their "
            "options keep the "
            "default.");
  load.unreadable = true;
  EXPECT_EQ(OptionsLoadNotice(load),
            "Options file NOBRAK2.OPT cannot be read: "
            "the options have their defaults.");
}

TEST(OptionsFile, EveryOptionHasItsDefaultAndARoundTrip) {
  for (const OptionDescriptor& d : OptionTable()) {
    EXPECT_EQ(FindOption(d.name), &d);
    EXPECT_EQ(std::string(d.label).size(), 19u) << d.name;
    Options o;
    EXPECT_TRUE(ParseOptionValue(d, FormatOptionValue(d, Options()), &o)) << d.name;
  }
  EXPECT_EQ(FindOption("NoSuchOption"), nullptr);
}

class OptionsFileTest : public PacketDirTest {};

TEST_F(OptionsFileTest, SavedOptionsComeBackAtTheNextLoad) {
  Options o;
  OptionsLoad load = LoadOptions(kOptionsFile, &o);
  EXPECT_FALSE(load.found);
  EXPECT_EQ(OptionsLoadNotice(load), "");

  WriteFile(kOptionsFile, "; kept\r\n");
  o.hideControlLines = true;
  ASSERT_TRUE(SaveOptions(kOptionsFile, o));
  EXPECT_EQ(ReadFile(kOptionsFile), "; kept\r\nHideControlLines=on\r\nAnsiColour=off\r\n"
                                    "QuoteStyle=char\r\nAttribution=\r\nRewrapWidth=0\r\n"
                                    "Taglines=off\r\nTaglinesFile=\r\nMouse=off\r\n");
  Options back;
  load = LoadOptions(kOptionsFile, &back);
  EXPECT_TRUE(load.found);
  EXPECT_TRUE(back.hideControlLines);
  EXPECT_FALSE(back.ansiColour);
  // The name is found in any case, as every file of the program.
  std::filesystem::rename(kOptionsFile, "NOBRAK2.OPT");
  back = Options();
  LoadOptions(kOptionsFile, &back);
  EXPECT_TRUE(back.hideControlLines);
}

TEST_F(OptionsFileTest, UnreadableFileGivesTheDefaults) {
  std::filesystem::create_directory(kOptionsFile);
  Options o;
  o.ansiColour = true;
  OptionsLoad load = LoadOptions(kOptionsFile, &o);
  EXPECT_TRUE(load.unreadable);
  EXPECT_FALSE(o.ansiColour);
  EXPECT_FALSE(SaveOptions(kOptionsFile, o));  // a directory in the way is not replaced
  EXPECT_TRUE(std::filesystem::is_directory(kOptionsFile));
}

}  // namespace
