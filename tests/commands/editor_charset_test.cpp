// The editor's file in the locale's character set: handed over converted from code page 437,
// taken back converted to it, with the letters the packet cannot hold reported.
#include <gtest/gtest.h>

#include <string>

#include "commands/operations_list.h"
#include "commands/programs.h"
#include "commands/reply.h"
#include "commands/writing_fixture.h"
#include "latin1_locale.h"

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
    g_config.defaultSignature[0] = '\0';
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
  EXPECT_NE(ShotWith("U+0303 U+0142 U+0151 U+0155 U+015B U+017A and more,"), nullptr);
  EXPECT_NE(ShotWith("written as (nothing) l o r s z and more."), nullptr);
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

}  // namespace
