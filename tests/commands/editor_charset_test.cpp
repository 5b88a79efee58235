// The editor's file in the locale's character set: handed over converted from code page 437,
// taken back converted to it, with the letters the packet cannot hold reported.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "commands/drafts.h"
#include "commands/operations_list.h"
#include "commands/programs.h"
#include "commands/reply.h"
#include "commands/writing_fixture.h"
#include "latin1_locale.h"
#include "session_fixture.h"

namespace {

const std::vector<TestArea> kAreas = {{"GENERAL", ""}};

TestMsg German() {
  TestMsg m;
  m.area = "GENERAL";
  m.number = 7;
  m.from = "J\x81rgen M\x81ller";
  m.to = "All";
  m.subject = "Gr\x81\xe1" "e";
  m.lines = {"Viele Gr\x81\xe1" "e aus K\x94ln", "\xc9\xcd\xbb \xb0\xb1\xb2"};
  return m;
}

// The quoted lines of German() as code page 437, CR LF ended.
const char kQuotedCp437[] = "> Viele Gr\x81\xe1" "e aus K\x94ln\r\n> \xc9\xcd\xbb \xb0\xb1\xb2\r\n";

class EditorCharsetTest : public WritingTest {
 protected:
  void SetUp() override {
    WritingTest::SetUp();
    TestSession().config.defaultSignature.clear();
  }
  ScopedEnv locale_{"LC_ALL", "C.UTF-8"};
};

TEST_F(EditorCharsetTest, ReplyIsEditedInUtf8AndStoredInCodePage437) {
  OpenAreaPacket(kAreas, {German()});
  // The editor keeps what it was given and adds letters with and without a code page 437 form.
  WriteEditor("cp \"$1\" given.txt\n"
              "printf 'Stra\\303\\237e \\305\\202\\303\\263d\\305\\272 \\342\\202\\254 5\\n' >> \"$1\"\n");
  // Area, receiver and subject as proposed; a key for the report; then saved.
  RunKeys(WriteReply, {kKeyEnter, kKeyEnter, kKeyEnter, ' ', 'y'});
  // In UTF-8 with LF line ends, as a POSIX editor keeps its files.
  EXPECT_EQ(ReadFile("given.txt"),
            "> Viele Gr\xc3\xbc\xc3\x9f" "e aus K\xc3\xb6ln\n"
            "> \xe2\x95\x94\xe2\x95\x90\xe2\x95\x97 \xe2\x96\x91\xe2\x96\x92\xe2\x96\x93\n");
  EXPECT_EQ(ReadFile("MSGS/P.001"), std::string(kQuotedCp437) + "Stra\xe1" "e l\xa2" "dz EUR 5\r\n");
  const WaitSnapshot* report = ShotWith("3 characters have no form in the packet:");
  ASSERT_NE(report, nullptr);
  EXPECT_NE(ShotWith("U+0142 U+017A U+20AC,"), nullptr);
  EXPECT_NE(ShotWith("written as l z EUR."), nullptr);
  // The report comes before the save question.
  EXPECT_EQ(ShotWith("Save the message"), &Snapshots().back());
}

TEST_F(EditorCharsetTest, ReportNamesTheFirstLettersAndCountsThemAll) {
  OpenAreaPacket(kAreas, {German()});
  // A mark that joins no letter, then seven letters without a form, one of them twice.
  WriteEditor("printf 'e\\314\\203 \\305\\202\\305\\202 \\305\\221 \\305\\225 \\305\\233 "
              "\\305\\272 \\305\\274 \\342\\202\\254\\n' > \"$1\"\n");
  RunKeys(WriteReply, {kKeyEnter, kKeyEnter, kKeyEnter, ' ', 'y'});
  EXPECT_EQ(ReadFile("MSGS/P.001"), "e ll o r s z z EUR\r\n");
  EXPECT_NE(ShotWith("9 characters have no form in the packet:"), nullptr);
  // The window has the room: every letter is named, each once.
  EXPECT_NE(ShotWith("U+0303 U+0142 U+0151 U+0155 U+015B U+017A U+017C U+20AC,"), nullptr);
  EXPECT_NE(ShotWith("written as (nothing) l o r s z z EUR."), nullptr);
  EXPECT_EQ(ShotWith("and more"), nullptr);
}

EditorText g_told;

TEST_F(EditorCharsetTest, NoticeGrowsToTheScreenBeforeItSaysAndMore) {
  const std::string long_look = "a-long-look-alike-x";  // three to a row
  const struct Case {
    size_t letters;
    const char* look;
    int top, bottom;           // the window's frame rows
    size_t code_rows, look_rows;
    bool more;
  } cases[] = {
      // 10: two rows of code points, and the window of old still has the room.
      {10, "x", 9, 16, 2, 1, false},
      // 30: four rows and two: the window grows down.
      {30, "x", 9, 18, 4, 2, false},
      // 200 (64 of them kept): all 64 are named, and the rest are said to be more.
      {200, "x", 9, 24, 9, 3, true},
      // Too many for the screen: the window takes its whole height, then the lists end early.
      {64, long_look.c_str(), 1, 25, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letters);
    g_told = EditorText();
    for (size_t i = 0; i < c.letters; ++i)
      g_told.replaced.Add(0x100 + static_cast<uint32_t>(i), c.look);
    Run(+[](ReaderSession& s) { TellEditorText(s, g_told); }, {' '});
    ASSERT_EQ(Snapshots().size(), 1u);
    const WaitSnapshot& shot = Snapshots()[0];
    EXPECT_EQ(shot.Text(c.top, 9, 10), "\xDA\xC4");
    EXPECT_EQ(shot.Text(c.bottom, 9, 10), "\xC0\xC4");
    EXPECT_EQ(shot.Text(c.bottom, 27, 53), " Press any key to continue ");
    EXPECT_EQ(Trimmed(shot, c.top + 2, 10, 71),
              " " + std::to_string(c.letters) + " characters have no form in the packet:");
    // The rows between: code points up to the comma, then their forms up to the point.
    std::vector<std::string> codes, looks;
    bool in_codes = true;
    for (int y = c.top + 3; y < c.bottom; ++y) {
      const std::string row = Trimmed(shot, y, 10, 71);
      if (row.empty()) continue;
      EXPECT_EQ(row[0], ' ');
      EXPECT_LE(row.size(), 61u);
      (in_codes ? codes : looks).push_back(row.substr(1));
      if (row.back() == ',') in_codes = false;
    }
    if (c.code_rows) {
      EXPECT_EQ(codes.size(), c.code_rows);
      EXPECT_EQ(looks.size(), c.look_rows);
    } else {
      // Every row of the window is used.
      EXPECT_EQ(codes.size() + looks.size(), static_cast<size_t>(c.bottom - c.top - 3));
    }
    ASSERT_FALSE(codes.empty());
    ASSERT_FALSE(looks.empty());
    EXPECT_EQ(codes[0].substr(0, 14), "U+0100 U+0101 ");
    EXPECT_EQ(looks[0].substr(0, 11), "written as ");
    const bool said_more = codes.back().size() >= 9 &&
                           codes.back().substr(codes.back().size() - 9) == "and more,";
    EXPECT_EQ(said_more, c.more) << codes.back();
    EXPECT_EQ(looks.back().size() >= 9 && looks.back().substr(looks.back().size() - 9) == "and more.",
              c.more)
        << looks.back();
    // As many characters named in both lists.
    std::string all_codes, all_looks;
    for (const std::string& r : codes) all_codes += r + " ";
    for (const std::string& r : looks) all_looks += r + " ";
    size_t named_codes = 0, named_looks = 0;
    for (size_t at = 0; (at = all_codes.find("U+", at)) != std::string::npos; ++at) ++named_codes;
    for (size_t at = 0; (at = all_looks.find(c.look, at)) != std::string::npos;
         at += std::strlen(c.look))
      ++named_looks;
    EXPECT_EQ(named_codes, named_looks);
    if (!c.more) {
      EXPECT_EQ(named_codes, c.letters);
    }
  }
}

TEST_F(EditorCharsetTest, EditingAgainHandsOverTheSameLetters) {
  OpenAreaPacket(kAreas, {German()});
  WriteEditor("cp \"$1\" given.txt\nprintf '\\303\\244\\n' >> \"$1\"\n");
  RunKeys(WriteReply, {kKeyEnter, kKeyEnter, kKeyEnter, 'e', 'y'});
  // The second run is given the quotes and the first run's line in UTF-8 again.
  EXPECT_EQ(ReadFile("given.txt"),
            "> Viele Gr\xc3\xbc\xc3\x9f" "e aus K\xc3\xb6ln\n"
            "> \xe2\x95\x94\xe2\x95\x90\xe2\x95\x97 \xe2\x96\x91\xe2\x96\x92\xe2\x96\x93\n"
            "\xc3\xa4\n");
  EXPECT_EQ(ReadFile("MSGS/P.001"), std::string(kQuotedCp437) + "\x84\r\n\x84\r\n");
  // Every letter had its form: nothing to report.
  EXPECT_EQ(ShotWith("no form in the packet"), nullptr);
}

TEST_F(EditorCharsetTest, FileNotValidInTheLocaleIsTakenByteForByte) {
  OpenAreaPacket(kAreas, {German()});
  // An editor set to Latin-1 writes the whole file anew in it.
  WriteEditor("printf 'Gr\\374\\337e\\n' > \"$1\"\n");
  RunKeys(WriteReply, {kKeyEnter, kKeyEnter, kKeyEnter, ' ', 'y'});
  EXPECT_EQ(ReadFile("MSGS/P.001"), "Gr\xfc\xdf" "e\r\n");
  EXPECT_NE(ShotWith("The editor's file is not valid UTF-8 text: it is taken"), nullptr);
  EXPECT_NE(ShotWith("byte for byte as code page 437."), nullptr);
}

TEST_F(EditorCharsetTest, ASingleByteLocaleGetsItsOwnLetters) {
  const std::string& dir = Latin1LocaleDir();
  if (dir.empty()) GTEST_SKIP() << "localedef cannot make a Latin-1 locale here";
  OpenAreaPacket(kAreas, {German()});
  WriteEditor("cp \"$1\" given.txt\nprintf 'Stra\\337e\\n' >> \"$1\"\n");
  {
    ScopedEnv all("LC_ALL", kLatin1LocaleName);
    ScopedEnv path("LOCPATH", dir.c_str());
    RunKeys(WriteReply, {kKeyEnter, kKeyEnter, kKeyEnter, 'y'});
  }
  // Latin-1 has the letters but not the box drawing and shades: those go as look-alikes.
  EXPECT_EQ(ReadFile("given.txt"), "> Viele Gr\xfc\xdf" "e aus K\xf6ln\n> +-+ ###\n");
  EXPECT_EQ(ReadFile("MSGS/P.001"),
            "> Viele Gr\x81\xe1" "e aus K\x94ln\r\n> +-+ ###\r\nStra\xe1" "e\r\n");
}

TEST_F(EditorCharsetTest, UntouchedFileComesBackByteForByte) {
  OpenAreaPacket(kAreas, {German()});
  WriteEditor("cp \"$1\" given.txt\n");
  {
    // Plain ASCII: the bytes are handed over as they are, with LF line ends.
    ScopedEnv c("LC_ALL", "C");
    RunKeys(WriteReply, {kKeyEnter, kKeyEnter, kKeyEnter, 'y'});
  }
  EXPECT_EQ(ReadFile("given.txt"), "> Viele Gr\x81\xe1" "e aus K\x94ln\n> \xc9\xcd\xbb \xb0\xb1\xb2\n");
  EXPECT_EQ(ReadFile("MSGS/P.001"), kQuotedCp437);
}

TEST_F(EditorCharsetTest, OperationTextIsEditedAgainInTheLocale) {
  OpenAreaPacket(kAreas, {German()});
  WriteFile("MSGS/P.001", "K\x84se\r\n");
  WriteFile("MSGS/P.nob", OperationBytes("MSG001", "GENERAL", 0, "Subj", "All"));
  WriteEditor("cp \"$1\" given.txt\nprintf '\\342\\200\\224 ok\\r\\n' >> \"$1\"\n");
  RunKeys(OperationsList, {'t', ' ', kKeyEsc});
  EXPECT_EQ(ReadFile("given.txt"), "K\xc3\xa4se\n");
  EXPECT_EQ(ReadFile("MSGS/P.001"), "K\x84se\r\n- ok\r\n");
  EXPECT_NE(ShotWith("1 character has no form in the packet:"), nullptr);
}

// A stop while the editor has the text leaves the file in the editor's set with the note
// beside it; the next start puts it back in code page 437 by the note's set. The note knows
// the text that the file holds once it is code page 437 again, so a stop after that point
// is not converted twice (which Latin-1, where every byte is a letter, would not notice).
TEST_F(EditorCharsetTest, AStopWhileTheEditorHasTheTextIsPutRightAtTheNextStart) {
  const std::string& dir = Latin1LocaleDir();
  if (dir.empty()) GTEST_SKIP() << "localedef cannot make a Latin-1 locale here";
  OpenAreaPacket(kAreas, {German()});
  const std::string original = "K\x84se \xb0\r\n";
  WriteEditor("cp \"$1.charset\" note.txt\n");
  struct Case {
    const char* name;
    const char* file;  // what the stop left in MSGS/P.001; nullptr: no file
    const char* after;
  } cases[] = {
      {"during the editor", "K\xe4se #\nStra\xdf" "e\n", "K\x84se #\r\nStra\xe1" "e\r\n"},
      {"after the text was put back", "K\x84se \xb0\r\n", "K\x84se \xb0\r\n"},
      {"the editor removed the text", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile("MSGS/P.001", original);
    WriteFile("MSGS/P.nob", OperationBytes("MSG001", "GENERAL", 0, "Subj", "All"));
    {
      ScopedEnv all("LC_ALL", kLatin1LocaleName);
      ScopedEnv path("LOCPATH", dir.c_str());
      RunKeys(OperationsList, {'t', kKeyEsc});
    }
    // A whole run leaves no note; the one the editor saw is put back as a stop leaves it.
    EXPECT_FALSE(Exists("MSGS/P.001.charset"));
    EXPECT_EQ(ReadFile("MSGS/P.001"), original);
    WriteFile("MSGS/P.001.charset", ReadFile("note.txt"));
    if (c.file) {
      WriteFile("MSGS/P.001", c.file);
    } else {
      ::unlink("MSGS/P.001");
    }
    RecoverEditorTexts("P");
    EXPECT_FALSE(Exists("MSGS/P.001.charset"));
    EXPECT_EQ(Exists("MSGS/P.001"), c.after != nullptr);
    if (c.after) {
      EXPECT_EQ(ReadFile("MSGS/P.001"), c.after);
    }
  }
}

// A text converted back at the start after a kill during the editor is told as after an
// editor run (letters written as look-alikes); a note naming a set not known here leaves the
// text as it is and says so, naming the set, before the text is offered.
TEST_F(EditorCharsetTest, WhatTheStartDidToATextLeftInTheEditorsSetIsSaid) {
  OpenAreaPacket(kAreas, {German()});
  WriteFile("MSGS/P.nob", OperationBytes("MSG001", "GENERAL", 0, "Subj", "All"));
  struct Case {
    const char* name;
    std::string note;
    std::string after;  // MSGS/P.001
    const char* said;
  } cases[] = {
      {"converted", "UTF-8\n1 0000000000000000\n", "Stra\xe1" "e EUR 5\r\n",
       "1 character has no form in the packet:"},
      {"a set not known here", "JUNK\x1b[2J\n1 0000000000000000\n",
       "Stra\xc3\x9f" "e \xe2\x82\xac 5\r\n", "which is not known here: it is offered as it is."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile("MSGS/P.001", "Stra\xc3\x9f" "e \xe2\x82\xac 5\r\n");
    WriteFile("MSGS/P.001.charset", c.note);
    Snapshots().clear();
    RunKeys(OfferUnfinishedWriting, {' '});
    EXPECT_EQ(ReadFile("MSGS/P.001"), c.after);
    EXPECT_FALSE(Exists("MSGS/P.001.charset"));
    EXPECT_NE(ShotWith(c.said), nullptr);
  }
  // The set is named with its control bytes as glyphs.
  EXPECT_NE(ShotWith(" was left in the character set \"JUNK\x1b[2J\","), nullptr);
}

}  // namespace
