// Printing and saving the message on screen, to files and to a stand-in print spooler.
#include "commands/print.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config/colors.h"
#include "frame/reader_fixture.h"
#include "packet/store.h"
#include "scoped_env.h"
#include "session_fixture.h"
#include "tui/headless_screen.h"
#include "tui/keyboard.h"
#include "tui/window.h"

namespace {

// Runs the printing code with queued keys. The question and error windows are closed again by the
// time PrintMessage returns, so the idle hook records the screen at each wait and the tests
// examine those snapshots afterwards.
class PrintTest : public ReaderRunTest {
 protected:
  void SetUp() override {
    ReaderRunTest::SetUp();
    SetIdleHook(RecordSnapshot);
  }

  // A message with two text lines, shown as the current one.
  void ShowOne(const std::string& extra = "", std::vector<std::string> lines = {"line 0", "line 1"}) {
    // The extra text adds header lines such as "Status: Private" to the message. Header() and
    // kBody below fit only the default two lines.
    TestMsg m;
    m.number = 7;
    m.extra = extra;
    m.lines = std::move(lines);
    OpenPacket({m});
    Show(1);
  }
  // A print spooler named lpr in a directory of its own, which alone is the PATH.
  void SpoolerDoes(const std::string& script) {
    ::mkdir("bin", 0755);
    // With bin alone on the PATH, the script has to call other programs by their full path, as in
    // /bin/cat.
    WriteFile("bin/lpr", "#!/bin/sh\n" + script);
    ::chmod("bin/lpr", 0755);
  }
  // Types the name into the question and Enter, then the further keys.
  static bool PrintAs(const char* name, std::initializer_list<int> keys = {}) {
    // All keys are queued before the call. A question too few leaves keys pending and fails the
    // check below, so each test also proves which questions were asked. The empty second argument
    // makes PrintMessage ask for the name; given a name such as "P.clp", it writes there without
    // asking.
    Snapshots().clear();
    HeadlessPushText(name);
    HeadlessPushKey(kKeyEnter);
    HeadlessPushKeys(keys);
    bool ok = PrintMessage(TestSession(), "");
    EXPECT_EQ(HeadlessPendingKeys(), 0);
    EXPECT_EQ(WindowDepth(), 0);
    return ok;
  }
  // The error window's three text rows, right-trimmed, as it waited for its key.
  static std::vector<std::string> ErrorRows() {
    // Takes the first snapshot with " Error " in the window's title. If no error window was seen
    // the result is empty, which fails a comparison with the three expected rows.
    for (const WaitSnapshot& s : Snapshots()) {
      if (s.Text(9, 12, 18) != " Error ") continue;
      std::vector<std::string> rows;
      for (int y = 11; y <= 13; ++y) {
        // Only the right side is trimmed, so the window's left margin remains: expected rows begin
        // with a space.
        std::string r = s.Text(y, 11, 70);
        while (!r.empty() && r.back() == ' ') r.pop_back();
        rows.push_back(r);
      }
      EXPECT_EQ(s.Text(15, 27, 53), " Press any key to continue ");
      // Attr takes the column first and then the row, while Text takes the row first and then its
      // first and last column.
      EXPECT_EQ(s.Attr(10, 9), TestSession().Color(kWindowFrames));
      EXPECT_EQ(s.Attr(12, 11), TestSession().Color(kWindowHightexts));
      return rows;
    }
    return {};
  }

  ScopedEnv comspec_{"COMSPEC", "/bin/sh"};
};

// The banner and header row as they open a printout. The count of 2 lines is fixed, so tests with
// other messages spell out their own banner.
std::string Header(const std::string& row) {
  return "-----------------------\r\n Clipped from P\r\n----------------------- (2 lines in "
         "message)\r\n" +
         row + "\r\n";
}
// The text ends with an empty row of its own, which separates printouts appended to one file.
const char kBody[] = "Alice Smith => All\r\nSubject: Hello\r\n\r\nline 0\r\nline 1\r\n\r\n";
// Ends in two spaces, which are there even when no status or reply links follow; the cases below
// append directly to it.
const std::string kPlainRow = "GENERAL msg# 7, dated 05-Jul-1995, 14:03  ";

// The status flags are lower-cased, in parentheses and followed by a space; each link brings a
// space before it. So "(private,read) " and " <12" meet with two spaces between them, and a link
// without a status gives " >9". The links come in the order Reply, Next or Reply, NReply, even
// where the packet names NReply first.
TEST_F(PrintTest, ThePrintoutNamesThePacketAndShowsTheHeaderRow) {
  struct Case {
    const char* extra;
    const char* row;
  } cases[] = {
      {"Status: Private Read\nReply: 12\nNext: 15\n", "(private,read)  <12 >15"},
      {"Status: Private\n", "(private) "},
      {"Status: Read\nNReply: 3\nReply: 2\n", "(read)  <2 =3"},
      {"Next: 9\n", " >9"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    // Each case opens its own packet, so the one from the case before has to leave the store
    // first.
    ResetPacketStore(TestSession().store);
    ShowOne(c.extra);
    EXPECT_EQ(MessagePrintout(TestSession()), Header(kPlainRow + c.row) + kBody);
  }
}

TEST_F(PrintTest, AMessageWithoutLines) {
  ShowOne("", {});
  // Without text lines two empty rows follow the subject: the one that ends the heading and the
  // one that closes the printout.
  EXPECT_EQ(MessagePrintout(TestSession()),
            "-----------------------\r\n Clipped from P\r\n----------------------- (0 lines in "
            "message)\r\n" +
                kPlainRow + "\r\nAlice Smith => All\r\nSubject: Hello\r\n\r\n\r\n");
}

// Every line goes to the file whole, however wide: the screen's wrapping is the screen's.
TEST_F(PrintTest, LongLinesAreWrittenWhole) {
  std::string words;
  // Makes a line of at least 300 bytes with many places to break. The message then has it plain,
  // quoted and after a tab, and also a 200-letter word with no place to break. The banner still
  // says 4 lines, since it counts message lines and not screen rows.
  for (int i = 0; words.size() < 300; ++i) words += "word" + std::to_string(i) + " ";
  const std::string word(200, 'W');
  ShowOne("", {words, "> " + words, word, "\tafter tabs " + words});
  EXPECT_EQ(MessagePrintout(TestSession()),
            "-----------------------\r\n Clipped from P\r\n----------------------- (4 lines in "
            "message)\r\n" +
                kPlainRow + "\r\nAlice Smith => All\r\nSubject: Hello\r\n\r\n" + words +
                "\r\n> " + words + "\r\n" + word + "\r\n\tafter tabs " + words + "\r\n\r\n");
}

TEST_F(PrintTest, Sf7TranslatesNamesSubjectAndTextButNotTheArea) {
  TestMsg m;
  // The brackets are the check: translated like the other fields, the area's name would come out
  // with letters in their place.
  m.area = "CHAT[1]";
  m.from = "J{rvi";
  m.to = "\\ster";
  m.subject = "[ber";
  m.lines = {"s}d"};
  OpenPacket({m});
  Show(1);
  // Switched on only after the message is shown, and the printout must still follow it: "{", "\",
  // "[" and "}" become the code page 437 bytes 84, 99, 8E and 86.
  TestSession().app.sf7 = true;
  const std::string out = MessagePrintout(TestSession());
  EXPECT_NE(out.find("CHAT[1] msg# 1,"), std::string::npos) << out;
  EXPECT_NE(out.find("J\x84rvi => \x99ster\r\nSubject: \x8E" "ber\r\n\r\ns\x86" "d\r\n"),
            std::string::npos)
      << out;
}

TEST_F(PrintTest, TheQuestionsAndANewFile) {
  ShowOne();
  ASSERT_TRUE(PrintAs("new.txt"));
  EXPECT_EQ(ReadFile("new.txt"), Header(kPlainRow) + kBody);
  // One wait per key of the name and Enter: no question about the new file.
  const auto& s = Snapshots();
  // "new.txt" is seven keys and Enter the eighth. Snapshot 0 is the screen before the first key
  // and snapshot 1 the screen after the "n", so a question about the file would show as a ninth
  // wait.
  ASSERT_EQ(s.size(), 8u);
  EXPECT_EQ(s[0].Text(10, 15, 32), "\xDA\xC4 Print message \xC4");
  // The lower right corner; with the upper left one at row 10, column 15, it fixes the size of the
  // window.
  EXPECT_EQ(s[0].Text(16, 65, 65), "\xD9");
  EXPECT_EQ(s[0].Text(12, 16, 58), " Give filename (PRN = printer; remember to ");
  EXPECT_EQ(s[0].Text(13, 16, 41), " check its availability): ");
  EXPECT_EQ(s[0].Attr(16, 12), TestSession().Color(kWindowTexts));
  EXPECT_EQ(s[1].Text(14, 17, 18), "n ");
  EXPECT_EQ(s[1].Attr(17, 14), TestSession().Color(kWindowHightexts));
}

TEST_F(PrintTest, LeavingTheNameQuestionWritesNothing) {
  ShowOne();
  struct Case {
    const char* what;
    std::vector<int> keys;
  } cases[] = {
      {"Esc after typing a name", {'o', 'u', 't', kKeyEsc}},
      {"Enter on the empty field", {kKeyEnter}},
      {"a name emptied again", {'o', 'u', 't', kKeyCtrlBackspace, kKeyEnter}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The keys are queued by hand because PrintAs would add an Enter after the name.
    for (int k : c.keys) HeadlessPushKey(k);
    EXPECT_FALSE(PrintMessage(TestSession(), ""));
    EXPECT_EQ(HeadlessPendingKeys(), 0);
    EXPECT_EQ(WindowDepth(), 0);
    EXPECT_FALSE(Exists("out"));
  }
}

TEST_F(PrintTest, AnExistingFileIsAppendedToOrOverwritten) {
  ShowOne();
  const std::string printout = Header(kPlainRow) + kBody;
  struct Case {
    // Enter counts as A, the capital in "(A/o)", and the answers work in either case. Only Esc
    // leaves the file as it was, and PrintMessage then returns false.
    int key;
    bool written;
    std::string after;
  } cases[] = {
      {'a', true, "old\r\n" + printout},
      {kKeyEnter, true, "old\r\n" + printout},
      {'O', true, printout},
      {kKeyEsc, false, "old\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Written anew for each case, since the one before has appended to it or replaced it.
    WriteFile("Old.TXT", "old\r\n");
    // Keys other than the answers are ignored; the name is found whatever its case.
    EXPECT_EQ(PrintAs("old.txt", {'x', c.key}), c.written);
    EXPECT_EQ(ReadFile("Old.TXT"), c.after);
    // A second file in the typed spelling would mean that the existing one was not recognised.
    EXPECT_FALSE(Exists("old.txt"));
    // The last wait is the one for the real answer, after the 'x'. The question still stands
    // there, so the ignored key did not close it.
    const WaitSnapshot& q = Snapshots().back();
    EXPECT_EQ(q.Text(8, 19, 20), "\xDA\xC4");
    EXPECT_EQ(q.Text(10, 20, 40), " File exists already!");
    EXPECT_EQ(q.Attr(21, 10), TestSession().Color(kWindowHightexts));
    EXPECT_EQ(q.Text(11, 20, 61), " Append or Overwrite (ESC cancels) (A/o)? ");
    EXPECT_EQ(q.Attr(21, 11), TestSession().Color(kWindowTexts));
  }
}

// A name the user types may be a link to the file meant; the clip file, the program's own, is
// never written through one.
TEST_F(PrintTest, ATypedLinkIsWrittenWhereItLeadsTheClipFileIsNot) {
  ShowOne();
  const std::string printout = Header(kPlainRow) + kBody;
  ::mkdir("notes", 0755);
  WriteFile("notes/real.txt", "old\r\n");
  ASSERT_EQ(::symlink("notes/real.txt", "Link.txt"), 0);
  struct Case {
    // Both answers must reach the file behind the link: appending keeps "old", overwriting
    // replaces the content.
    int key;
    std::string after;
  } cases[] = {{'a', "old\r\n" + printout}, {'o', printout}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    WriteFile("notes/real.txt", "old\r\n");
    EXPECT_TRUE(PrintAs("link.txt", {c.key}));
    EXPECT_EQ(ReadFile("notes/real.txt"), c.after);
    struct stat st;
    // lstat looks at the link itself, where stat would follow it. This catches a write that puts a
    // new regular file in the link's place.
    ASSERT_EQ(::lstat("Link.txt", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
  }

  WriteFile("notes/real.txt", "old\r\n");
  // The target exists and could be written, so the refusal can only come from P.clp being a link.
  ASSERT_EQ(::symlink("notes/real.txt", "P.clp"), 0);
  Snapshots().clear();
  // Closes the error window; a name passed in asks no question, so this is the only key needed.
  HeadlessPushKey(' ');
  EXPECT_FALSE(PrintMessage(TestSession(), "P.clp"));
  // Said plainly, not as the system's error number.
  EXPECT_EQ(ErrorRows(), (std::vector<std::string>{" Cannot write the message to", " P.clp",
                                                   " It is a symbolic link, and it is never written through."}));
  EXPECT_EQ(ReadFile("notes/real.txt"), "old\r\n");
  // A link that leads nowhere, typed or the clip file.
  ::unlink("P.clp");
  ASSERT_EQ(::symlink("notes/none.txt", "P.clp"), 0);
  // A link to itself can never be resolved. It must give the same message as a link whose target
  // is missing, although the system reports the two with different errors.
  ASSERT_EQ(::symlink("Loop.txt", "Loop.txt"), 0);
  for (const char* name : {"P.clp", "Loop.txt"}) {
    SCOPED_TRACE(name);
    Snapshots().clear();
    HeadlessPushKey(' ');
    EXPECT_FALSE(PrintMessage(TestSession(), name));
    EXPECT_EQ(ErrorRows(), (std::vector<std::string>{" Cannot write the message to",
                                                     std::string(" ") + name,
                                                     " It is a symbolic link that leads to no file."}));
  }
  // Opening a dangling link with O_CREAT would create its target, so its absence shows that
  // nothing was written through the link.
  EXPECT_FALSE(Exists("notes/none.txt"));
}

TEST_F(PrintTest, PrnInAnyCaseIsThePrintSpoolerAndNeverAsks) {
  ShowOne();
  SpoolerDoes("/bin/cat > \"$PRINTED\"\n");
  // Only the script can be found as lpr, so no real printer is reached. It learns where to put its
  // input from PRINTED.
  ScopedEnv path("PATH", (dir_ + "/bin").c_str());
  ScopedEnv printed("PRINTED", (dir_ + "/printed").c_str());
  // If PRN were treated as a file name, this file would bring up the append question and be
  // changed.
  WriteFile("PRN", "a file of that name\n");
  for (const char* name : {"prn", "Prn", "PRN"}) {
    SCOPED_TRACE(name);
    ::unlink("printed");
    ASSERT_TRUE(PrintAs(name));
    EXPECT_EQ(Snapshots().size(), 4u);  // the name's keys and Enter
    EXPECT_EQ(ReadFile("printed"), Header(kPlainRow) + kBody);
  }
  EXPECT_EQ(ReadFile("PRN"), "a file of that name\n");
}

TEST_F(PrintTest, AMissingOrFailingSpoolerIsReported) {
  // 3000 lines of 62 bytes with their line ends are 186,000 bytes, more than the 64 KiB a Linux
  // pipe holds by default. A spooler that exits without reading therefore makes the write fail
  // instead of leaving the whole text in the pipe's buffer.
  ShowOne("", std::vector<std::string>(3000, std::string(60, 'z')));
  struct Case {
    const char* what;
    const char* script;  // none: no lpr on the PATH
    const char* reason;
  } cases[] = {
      {"no spooler", nullptr, "Error 2 (No such file or directory)"},
      {"its own words", "echo 'lpr: no default destination' >&2\nexit 1\n",
       "lpr: no default destination"},
      {"its exit code", "/bin/cat >/dev/null\nexit 3\n", "lpr ended with exit code 3"},
      {"one that stops reading", "exit 0\n", "Error 32 (Broken pipe)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::unlink("bin/lpr");
    // The script of the case before was just removed, so a null one leaves no lpr at all, and
    // starting it fails with error 2.
    if (c.script) SpoolerDoes(c.script);
    ScopedEnv path("PATH", (dir_ + "/bin").c_str());
    EXPECT_FALSE(PrintAs("prn", {' '}));
    EXPECT_EQ(ErrorRows(), (std::vector<std::string>{" Cannot write the message to",
                                                     " PRN (print spooler lpr)",
                                                     std::string(" ") + c.reason}));
  }
}

TEST_F(PrintTest, AFileThatCannotBeWrittenIsReported) {
  ShowOne();
  struct Case {
    const char* name;
    // A name that exists brings the append question first, so "." and /dev/full need an 'a' before
    // the space that closes the error window. The path with missing directories goes straight to
    // the error.
    std::vector<int> keys;  // after the name and Enter
    const char* reason;
  } cases[] = {
      {"no/such/dir.txt", {' '}, "Error 2 (No such file or directory)"},
      {".", {'a', ' '}, "Error 21 (Is a directory)"},
      {"/dev/full", {'a', ' '}, "Error 28 (No space left on device)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Snapshots().clear();
    // Does the work of PrintAs by hand, because that takes an initializer_list and the keys here
    // are in a vector.
    HeadlessPushText(c.name);
    HeadlessPushKey(kKeyEnter);
    for (int k : c.keys) HeadlessPushKey(k);
    EXPECT_FALSE(PrintMessage(TestSession(), ""));
    EXPECT_EQ(HeadlessPendingKeys(), 0);
    EXPECT_EQ(ErrorRows(), (std::vector<std::string>{" Cannot write the message to",
                                                     std::string(" ") + c.name,
                                                     std::string(" ") + c.reason}));
  }
}

TEST_F(PrintTest, AFailedWriteTakesBackWhatItAdded) {
  // 7200 bytes of text, far beyond the limit of 1000 set below.
  ShowOne("", std::vector<std::string>(100, std::string(70, 'w')));
  const std::string before = "an earlier message\r\n";
  WriteFile("P.clp", before);
  // A file size limit makes the write fail part way, as a full disk would.
  struct sigaction ignore{}, old{};
  // By default SIGXFSZ ends the process. When it is ignored, the write returns error 27 instead
  // and the program can deal with it.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &old);
  struct rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit small = saved;
  // Only the soft limit goes down; the hard limit stays, so the process may raise it again
  // afterwards.
  small.rlim_cur = 1000;
  setrlimit(RLIMIT_FSIZE, &small);
  HeadlessPushKey(' ');
  bool ok = PrintMessage(TestSession(), "P.clp");
  // The limit and the signal handling are put back before anything is checked, so a failed check
  // cannot leave them in force for the tests that follow.
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &old, nullptr);
  EXPECT_FALSE(ok);
  const std::vector<std::string> rows = ErrorRows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2], " Error 27 (File too large)");
  // The earlier message takes 20 bytes, so up to 980 bytes of the new one fit before the limit.
  // They must be gone again, and the earlier message must still be there.
  EXPECT_EQ(ReadFile("P.clp"), before);
}

TEST_F(PrintTest, FilesAreInTheLocalesCharacterSetWithoutControls) {
  TestMsg m;
  m.from = "J\x81rgen";
  m.subject = "Gr\x81\xe1" "e \x1b]0;title\x07";
  // Mixes letters, box characters and a tab, which must survive, with ESC and BEL, which would
  // make terminal control sequences of the text after them. In UTF-8 the two become ← and •, in
  // plain ASCII "<" and "*"; the rest of each sequence stays as readable text.
  m.lines = {"K\x94ln \xc9\xcd\xbb\t|", "\x1b[2J\x1b]52;c;ZXZpbA==\x07 end"};
  OpenPacket({m});
  Show(1);
  SpoolerDoes("/bin/cat > \"$PRINTED\"\n");
  ScopedEnv path("PATH", (dir_ + "/bin").c_str());
  ScopedEnv printed("PRINTED", (dir_ + "/printed").c_str());
  const struct {
    const char* locale;
    const char* body;
  } cases[] = {
      {"C.UTF-8",
       "J\xc3\xbcrgen => All\r\nSubject: Gr\xc3\xbc\xc3\x9f" "e \xe2\x86\x90]0;title\xe2\x80\xa2\r\n\r\n"
       "K\xc3\xb6ln \xe2\x95\x94\xe2\x95\x90\xe2\x95\x97\t|\r\n"
       "\xe2\x86\x90[2J\xe2\x86\x90]52;c;ZXZpbA==\xe2\x80\xa2 end\r\n\r\n"},
      // Plain ASCII keeps the letters' bytes; the controls still go.
      {"C",
       "J\x81rgen => All\r\nSubject: Gr\x81\xe1" "e <]0;title*\r\n\r\n"
       "K\x94ln \xc9\xcd\xbb\t|\r\n<[2J<]52;c;ZXZpbA==* end\r\n\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    // The files of the case before are removed next: an out.txt left over would bring up the
    // append question, for which no key is queued.
    ScopedEnv locale("LC_ALL", c.locale);
    ::unlink("out.txt");
    ::unlink("printed");
    ASSERT_TRUE(PrintAs("out.txt"));
    const std::string file = ReadFile("out.txt");
    // The From row is the first one to begin with "J". Adding 2 steps over the CR LF found with
    // it, so the banner and header row are left out of the comparison.
    EXPECT_EQ(file.substr(file.find("\r\nJ") + 2), c.body);
    // The printer and the clip file get what a file gets.
    ASSERT_TRUE(PrintAs("prn"));
    EXPECT_EQ(ReadFile("printed"), file);
    ::unlink("P.clp");
    ASSERT_TRUE(PrintMessage(TestSession(), "P.clp"));
    EXPECT_EQ(ReadFile("P.clp"), file);
  }
  // The last case's ScopedEnv has ended, so this sets LC_CTYPE from the surrounding environment
  // for the tests that follow.
  std::setlocale(LC_CTYPE, "");
}

// A typed name with letters outside ASCII names the file as the user's other programs spell
// it: in the locale's set (under C, the bytes as typed), found again for the question.
TEST_F(PrintTest, ATypedNameIsSpelledInTheLocalesSet) {
  ShowOne();
  const struct {
    const char* locale;
    // The same typed bytes 81 and E1 are ü and ß: two bytes each in the UTF-8 name, unchanged
    // under C.
    const char* file;
  } cases[] = {{"C.UTF-8", "Gr\xc3\xbc\xc3\x9f" "e.txt"}, {"C", "Gr\x81\xe1" "e.txt"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    ScopedEnv locale("LC_ALL", c.locale);
    ASSERT_TRUE(PrintAs("Gr\x81\xe1" "e.txt"));
    EXPECT_EQ(ReadFile(c.file), Header(kPlainRow) + kBody);
    // Typed again: the file is there, and A appends.
    ASSERT_TRUE(PrintAs("Gr\x81\xe1" "e.txt", {'a'}));
    EXPECT_EQ(ReadFile(c.file), Header(kPlainRow) + kBody + Header(kPlainRow) + kBody);
    ::unlink(c.file);
  }
  std::setlocale(LC_CTYPE, "");
}

// --- the reader's keys ---

class PrintReaderTest : public PrintTest {
 protected:
  // The packet is only written to disk here, since the reader opens it itself. Two messages give
  // the tests somewhere to move to. The wait hook collects the notices for InfoTexts, next to the
  // snapshots that PrintTest's idle hook takes.
  void SetUp() override {
    PrintTest::SetUp();
    std::vector<TestMsg> m(2);
    m[0].lines = {"line 0", "line 1"};
    m[0].number = 7;
    m[1].number = 8;
    WriteFile("P.td", PacketText(m));
    HeadlessOnWait(RecordInfoBox);
  }
};

TEST_F(PrintReaderTest, AltPAppendsToTheClipFileEachTimeWithItsBanner) {
  // No answer is queued for the second Alt-P, although P.clp exists by then: the clip file is
  // appended to without a question.
  RunReaderWith({kKeyAltP, kKeyAltP, 'Q'});
  const std::string one = Header(kPlainRow) + kBody;
  EXPECT_EQ(ReadFile("P.clp"), one + one);
  EXPECT_EQ(InfoTexts(), (std::vector<std::string>{"Message saved to P.clp.", "Message saved to P.clp."}));
}

TEST_F(PrintReaderTest, PAsksForTheNameAndSavesTheMessageOnScreen) {
  RunReaderWith({kKeyRight, 'p'}, "msg.txt", {kKeyEnter, 'Q'});
  // Number 8 is the second message, reached with the Right key, so the one on screen is saved and
  // not the first of the packet.
  EXPECT_NE(ReadFile("msg.txt").find("GENERAL msg# 8, dated"), std::string::npos);
  // The notice belongs to Alt-P; saving under a typed name shows none.
  EXPECT_TRUE(InfoTexts().empty());
}

TEST_F(PrintReaderTest, AFailureShowsTheErrorAndTheReaderGoesOn) {
  // A typed name in a directory that is not there.
  RunReaderWith({'P'}, "gone/x.txt", {kKeyEnter, ' ', kKeyRight, 'Q'});
  EXPECT_EQ(ErrorRows(), (std::vector<std::string>{" Cannot write the message to", " gone/x.txt",
                                                   " Error 2 (No such file or directory)"}));
  EXPECT_EQ(Snapshots().back().current, 2);
  EXPECT_EQ(SavedState().lastRead, 2);

  // A clip file that another program holds: no notice that it was saved.
  int fd = ::open("P.clp", O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  // flock locks belong to the open file, not to the process, so this descriptor shuts out the
  // reader's own open of P.clp just as another program's would.
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  // The state saved above has message 2 as the last read. Left then leads to message 1, which
  // again shows that the reader went on after the error.
  RunReaderWith({kKeyAltP, ' ', kKeyLeft, 'Q'});
  ::close(fd);
  EXPECT_EQ(ErrorRows(), (std::vector<std::string>{" Cannot write the message to", " P.clp",
                                                   " Error 13 (Permission denied)"}));
  EXPECT_TRUE(InfoTexts().empty());
  EXPECT_EQ(SavedState().lastRead, 1);
  // The file was created empty by the open above, and the refused save has added nothing to it.
  EXPECT_EQ(ReadFile("P.clp"), "");
}

}  // namespace
