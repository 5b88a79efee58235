// "!": the message on screen on the standard input of a command of the user's.
#include "commands/pipe.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "commands/print.h"
#include "frame/reader_fixture.h"
#include "platform/files.h"
#include "latin1_locale.h"
#include "scoped_env.h"
#include "tui/keyboard.h"
#include "tui/screen.h"
#include "tui/window.h"

namespace {

// The three banner rows go and each CR LF becomes a line feed, while the lone CR inside "a\rb"
// stays. The result is also converted: 0x81 is ü in code page 437, so it turns into C3 BC for
// UTF-8 and FC for ISO-8859-1.
TEST(PipeInputTextTest, TheHeaderAndTextWithoutBannerWithLineFeeds) {
  const std::string printout =
      "-----------------------\r\n Clipped from P\r\n----------------------- (2 lines in message)\r\n"
      "GENERAL msg# 7, dated 05 Jul 95  14:03  (read) \r\nJ\x81rgen => All\r\nSubject: Hi\r\n\r\n"
      "a\rb\r\nK\x94ln\r\n\r\n";
  EXPECT_EQ(PipeInputText(printout, "UTF-8"),
            "GENERAL msg# 7, dated 05 Jul 95  14:03  (read) \nJ\xc3\xbcrgen => All\nSubject: Hi\n\n"
            "a\rb\nK\xc3\xb6ln\n\n");
  const std::string latin1 = PipeInputText(printout, "ISO-8859-1");
  // Skips the header row and compares the 13 bytes after its line feed, which are the From row in
  // one byte per letter.
  EXPECT_EQ(latin1.substr(latin1.find('\n') + 1, 13), "J\xfcrgen => All");
  EXPECT_EQ(PipeInputText("", "UTF-8"), "");
  // Two rows are fewer than the banner has, so nothing is left over to send.
  EXPECT_EQ(PipeInputText("only\r\nbanner\r\n", "UTF-8"), "");
}

class PipeTest : public ReaderRunTest {
 protected:
  void SetUp() override {
    ReaderRunTest::SetUp();
    TestMsg m;
    m.number = 7;
    m.from = "J\x81rgen";
    // Holds box-drawing bytes, which not every set has, and an ESC [2J that would clear a terminal
    // if it got through unchanged.
    m.lines = {"K\x94ln \xc9\xcd\xbb", "\x1b[2J end"};
    OpenPacket({m});
    Show(1);
  }
  // Types the command (none: Enter alone) and Enter, then a key for "Press any key"; what
  // the terminal's own screen got after the command.
  static std::string Pipe(const char* command) {
    // Emptied here so that Snapshots()[0] is this run's command question before its first key.
    Snapshots().clear();
    SetIdleHook(RecordSnapshot);
    HeadlessPushText(command);
    // The 'x' must be queued before the command runs, as nothing can be typed later. The pending
    // count of 0 below shows that the "Press any key" wait really took it.
    HeadlessPushKeys({kKeyEnter, 'x'});
    testing::internal::CaptureStdout();
    PipeMessage(TestSession());
    const std::string said = testing::internal::GetCapturedStdout();
    SetIdleHook(nullptr);
    EXPECT_EQ(HeadlessPendingKeys(), 0);
    EXPECT_EQ(WindowDepth(), 0);
    EXPECT_TRUE(FullScreenActive());
    return said;
  }
  ScopedEnv shell_{"SHELL", "/bin/sh"};
};

TEST_F(PipeTest, TheCommandReadsTheMessageInTheLocalesSet) {
  const std::string header_end = "Subject: Hello\n\n";
  const struct {
    const char* locale;
    // What follows the header row. In UTF-8 the box characters and ESC become ╔═╗ and ←; Latin-1
    // has neither, so they fall back to "+-+" and "<". In both, the ESC byte itself is gone.
    std::string body;
  } cases[] = {
      {"C.UTF-8", "J\xc3\xbcrgen => All\nSubject: Hello\n\nK\xc3\xb6ln \xe2\x95\x94\xe2\x95\x90\xe2\x95\x97\n"
                  "\xe2\x86\x90[2J end\n\n"},
      {kLatin1LocaleName, "J\xfcrgen => All\nSubject: Hello\n\nK\xf6ln +-+\n<[2J end\n\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    // The Latin-1 locale is not there on every system; without its directory only the UTF-8 case
    // runs.
    if (c.locale == std::string(kLatin1LocaleName) && Latin1LocaleDir().empty()) continue;
    ScopedEnv locpath("LOCPATH", c.locale == std::string(kLatin1LocaleName) ? Latin1LocaleDir().c_str() : nullptr);
    ScopedEnv locale("LC_ALL", c.locale);
    const std::string said = Pipe("cat > got");
    EXPECT_NE(said.find("Press any key to continue..."), std::string::npos) << said;
    // The command ended with 0, and that code is not mentioned.
    EXPECT_EQ(said.find("Exit code"), std::string::npos) << said;
    const std::string got = ReadFile("got");
    // rfind from position 0 is a test of the prefix. The date after it is not compared; the rows
    // after the first line feed are, byte for byte.
    ASSERT_EQ(got.rfind("GENERAL msg# 7, dated ", 0), 0u) << got;
    EXPECT_EQ(got.substr(got.find('\n') + 1), c.body);
  }
  // The loop's ScopedEnv objects are gone by now, so this takes LC_CTYPE from the surrounding
  // environment again and later tests don't inherit the last case's locale.
  std::setlocale(LC_CTYPE, "");
  // The message is on screen again.
  EXPECT_EQ(Row(3), "J\x81rgen => All");
}

TEST_F(PipeTest, AnExitCodeOtherThanZeroIsShownAndTheCommandRemembered) {
  // cat reads all of the input first, so the only thing to report is the exit code.
  const std::string said = Pipe("cat >/dev/null; exit 3");
  EXPECT_NE(said.find("Exit code 3."), std::string::npos) << said;
  EXPECT_NE(said.find("Press any key to continue..."), std::string::npos) << said;
  // The next ! offers the same command: Enter alone runs it again.
  EXPECT_EQ(Pipe(""), "\r\nExit code 3.\r\nPress any key to continue...");
  ASSERT_FALSE(Snapshots().empty());
  // Row 13, columns 7 to 28, are exactly the 22 characters of the command, already in the field
  // before a key was typed.
  EXPECT_EQ(Snapshots()[0].Text(13, 7, 28), "cat >/dev/null; exit 3");
}

TEST_F(PipeTest, EscRunsNothing) {
  HeadlessPushKeys({kKeyEsc});
  PipeMessage(TestSession());
  // With a command in the field Esc must still run nothing; the file "ran" would give it away.
  HeadlessPushText("touch ran");
  HeadlessPushKeys({kKeyEsc});
  PipeMessage(TestSession());
  EXPECT_FALSE(PathExists("ran"));
  EXPECT_EQ(HeadlessPendingKeys(), 0);
  EXPECT_EQ(WindowDepth(), 0);
  EXPECT_EQ(Row(3), "J\x81rgen => All");
}

TEST_F(PipeTest, TheReadersKey) {
  ScopedEnv locale("LC_ALL", "C.UTF-8");
  // SetUp left the packet open in the session's store; it is closed and its area table freed
  // before the reader is run on the same session.
  ClosePacket(TestSession().store, "P", false);
  FreeAreaTable(TestSession().store);
  testing::internal::CaptureStdout();
  RunReaderWith({'!'}, "wc -l > got", {kKeyEnter, 'x', 'Q'});
  // Compared whole, so an exit code line or output of wc on the terminal would fail the test.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\r\nPress any key to continue...");
  // The header row, From, Subject, an empty line, two text lines and the closing empty line.
  EXPECT_EQ(std::stoi(ReadFile("got")), 7);
  std::setlocale(LC_CTYPE, "");
}

}  // namespace
