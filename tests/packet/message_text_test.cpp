/*
 * Checks how message texts, header fields and signatures are read from a packet, and how fatal
 * errors end the program. The text tests write a .td file from items, have BuildIndex or OpenIndex
 * set up the store, and then load records by number, counting from 1. The store belongs to
 * TestSession and is shared by the helper and the checks, so a load replaces the lines an earlier
 * one left there. The fatal error tests need no packet: they run the failing call in a child
 * process and compare its exit code and error output.
 */
#include <random>

#include "packet/indexer.h"
#include "packet/message_text.h"
#include "packet/store.h"
#include "packet_fixture.h"
#include "session_fixture.h"
#include "tui/fatal.h"

namespace {

// The caller passes the line count; it is not taken from the text. Items are joined without a
// separator, so a count that differs from the line ends in the text would shift where the next
// item is looked for.
std::string Item(const std::string& text, int lines) {
  return "Command: Message\nArea: A\nLines: " + std::to_string(lines) + "\n" + text;
}

// The lines a text must give: split at LF, CRs dropped, cut to 80, however many.
std::vector<std::string> Expected(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : text) {
    if (c == '\n') {
      out.push_back(cur);  // whole, however long
      cur.clear();
    } else if (c != '\r') {
      cur += c;
    }
  }
  // Characters after the last LF are still in cur here and are not returned, so a text passed in
  // must end with LF to be compared in full.
  return out;
}

class PacketTextTest : public PacketDirTest {
 protected:
  // Returns a copy of the lines, so a result kept by a test stays as it was when a later load
  // changes the store.
  std::vector<std::string> Load(int n) {
    LoadMessageText(TestSession().store, n);
    return TestSession().store.text.lines;
  }
};

TEST_F(PacketTextTest, LinesOfAText) {
  struct Case {
    const char* name;
    std::string text;
    int lines;
    std::vector<std::string> want;
  };
  std::string hundred(100, 'h');
  // In the second case the CR inside "t\rwo" goes as well as those before LF, which gives "two";
  // the last line holds CR LF alone and still counts as an empty line.
  const Case cases[] = {
      {"three lines, the middle one empty", "one\n\nthree\n", 3, {"one", "", "three"}},
      {"CR LF and stray CRs", "one\r\nt\rwo\r\n\r\n", 3, {"one", "two", ""}},
      {"a line of 100 characters is kept whole", hundred + "\nnext\n", 2, {hundred, "next"}},
      {"tabs and code page 437 bytes stay", "\ta\x81\xDB\x01\n", 1, {"\ta\x81\xDB\x01"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases write the same file name in turn, so the store lets go of the previous case's
    // packet before the file changes.
    ResetPacketStore(TestSession().store);
    WriteFile("T.td", Item(c.text, c.lines));
    ASSERT_TRUE(BuildIndex(TestSession().store, TestSession().config, "T"));
    EXPECT_EQ(Load(1), c.want);
  }
}

TEST_F(PacketTextTest, Utf8MessagesAreShownInCodePage437) {
  struct Case {
    const char* name;
    std::string text;
    int lines;
    std::vector<std::string> want;
  };
  // 85 letters of UTF-8 (170 bytes): the line keeps every letter.
  std::string long_utf8, long_cp437;
  // The comma keeps both appends in the loop body: 85 rounds give 170 bytes of UTF-8 and the 85
  // code page 437 bytes expected for them.
  for (int i = 0; i < 85; ++i) long_utf8 += "\xc3\xa4", long_cp437 += "\x84";
  // Literals are split after an escape such as \x9f when the next letter is a hex digit, since
  // "\x9fe" would be read as one escape. In the 320 byte case, 318 bytes and "y" come first, so
  // the next letter takes bytes 320 and 321 and straddles that limit. In the split case, 20479
  // letters put \xc3 at byte 20480 and \xa4 just after it. The last four cases hold valid UTF-8
  // beside the bad bytes, and both must come back unchanged.
  const Case cases[] = {
      {"letters with a code page 437 form", "Gr\xc3\xbc\xc3\x9f" "e\n\xe2\x95\x94\xe2\x95\x90\n", 2,
       {"Gr\x81\xe1" "e", "\xc9\xcd"}},
      {"letters without one become look-alikes", "\xc5\x82\xc3\xb3" "d\xc5\xba \xe2\x82\xac\n", 1,
       {"l\xa2" "dz EUR"}},
      {"a long line of letters whole", long_utf8 + "\n", 1, {long_cp437}},
      // Past 320 bytes, where lines were once cut.
      {"a long line decoded to its end", std::string(159 * 2, 'x').replace(0, 2, "\xc3\xa4") +
       "y\xc3\xa4\xc3\xa4\n", 1, {"\x84" + std::string(316, 'x') + "y\x84\x84"}},
      {"UTF-8 split between two reads", std::string(20479, 'a') + "\xc3\xa4\n", 1,
       {std::string(20479, 'a') + "\x84"}},
      {"CRs and a NUL stay as in any message", std::string("a\xc3\xa4\r\nb\0c\n", 10), 2,
       {"a\x84", std::string("b\0c", 3)}},
      // Code page 437 texts full of letters and box drawing are never taken for UTF-8.
      {"code page 437 letters", "Gr\x81\xe1" "e aus K\x94ln\n", 1, {"Gr\x81\xe1" "e aus K\x94ln"}},
      {"box drawing and shades", "\xc9\xcd\xcd\xbb\n\xb0\xb1\xb2\xdb\n", 2,
       {"\xc9\xcd\xcd\xbb", "\xb0\xb1\xb2\xdb"}},
      // One line that is not UTF-8 makes the whole message code page 437, as it was.
      {"a stray byte on one line", "Gr\xc3\xbc\xc3\x9f" "e\nK\x94ln\n", 2,
       {"Gr\xc3\xbc\xc3\x9f" "e", "K\x94ln"}},
      {"truncated at a line end", "ok \xc3\nnext \xc3\xa4\n", 2, {"ok \xc3", "next \xc3\xa4"}},
      {"overlong form", "\xc0\xaf \xc3\xa4\n", 1, {"\xc0\xaf \xc3\xa4"}},
      {"encoded surrogate", "\xed\xa0\x80 \xc3\xa4\n", 1, {"\xed\xa0\x80 \xc3\xa4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetPacketStore(TestSession().store);
    WriteFile("U.td", Item(c.text, c.lines));
    ASSERT_TRUE(BuildIndex(TestSession().store, TestSession().config, "U"));
    EXPECT_EQ(Load(1), c.want);
  }
}

// One field in code page 437 must not stop its neighbours from being decoded, unlike a message
// text, where one bad line leaves all lines as they are.
TEST_F(PacketTextTest, HeaderFieldsInUtf8AreDecodedEachOnItsOwn) {
  WriteFile("H.td",
            "Command: Message\nArea: A\nFrom: J\xc3\xbcrgen \xc5\x81ukasz\nTo: M\x81ller\n"
            "Subject: Gr\xc3\xbc\xc3\x9f" "e \xe2\x80\x9cneu\xe2\x80\x9d\nLines: 1\nx\n");
  ASSERT_TRUE(BuildIndex(TestSession().store, TestSession().config, "H"));
  // The returned lines are not needed; the call is made for the header that the store holds after
  // a load.
  Load(1);
  // The two bytes of the u umlaut become the single byte \x81, while the L with stroke has no code
  // page 437 form and becomes a plain L.
  EXPECT_EQ(TestSession().store.header.from, "J\x81rgen Lukasz");
  EXPECT_EQ(TestSession().store.header.to, "M\x81ller");  // code page 437 beside UTF-8 fields
  EXPECT_EQ(TestSession().store.header.subject,
               "Gr\x81\xe1"
               "e \"neu\"");
  // The index keeps what the packet holds.
  MessageHeader raw;
  ReadHeader(TestSession().store, 1, &raw);
  // The UTF-8 bytes are still in the record, so decoding belongs to loading a message and not to
  // building the index.
  EXPECT_EQ(raw.from, "J\xc3\xbcrgen \xc5\x81ukasz");
}

TEST_F(PacketTextTest, EmptyTextReadsNothing) {
  WriteFile("Z.td", Item("", 0) + Item("a\nb\n", 2));
  ASSERT_TRUE(BuildIndex(TestSession().store, TestSession().config, "Z"));
  // The message with two lines is loaded first, so the empty one has to clear lines that are
  // really there.
  EXPECT_EQ(Load(2).size(), 2u);
  EXPECT_EQ(Load(1).size(), 0u);
  EXPECT_EQ(TestSession().store.text.Count(), 0);
  // Freeing a text that is already empty must be harmless and leave the count at 0.
  FreeMessageText(TestSession().store);
  EXPECT_EQ(TestSession().store.text.Count(), 0);
}

// A node list or a file list is read whole, up to the 65535 lines an item can count.
TEST_F(PacketTextTest, EveryLineOfALongTextIsRead) {
  std::string text;
  for (int i = 0; i < 65535; ++i) text += "line " + std::to_string(i) + "\r\n";
  WriteFile("L.td", Item(text, 65535) + Item("after\n", 1));
  ASSERT_TRUE(BuildIndex(TestSession().store, TestSession().config, "L"));
  std::vector<std::string> lines = Load(1);
  ASSERT_EQ(lines.size(), 65535u);
  EXPECT_EQ(lines[5000], "line 5000");
  EXPECT_EQ(lines[65534], "line 65534");
  EXPECT_EQ(TestSession().store.text.Count(), 65535);
  // The short item behind the long one shows that the indexer counted all 65535 lines and found
  // the right start for the next item.
  EXPECT_EQ(Load(2), std::vector<std::string>{"after"});
}

TEST_F(PacketTextTest, LongTextsAcrossBlocksMatchTheirLines) {
  // Texts far larger than one read, with long lines and CRs falling at block ends.
  std::mt19937 rng(7);
  std::vector<std::string> texts;
  std::string td;
  for (int m = 0; m < 12; ++m) {
    std::string text;
    // Gives 1 to 3000 lines, each 0 to 159 letters long, so empty lines and lines wider than 80
    // both turn up.
    int lines = 1 + static_cast<int>(rng() % 3000);
    for (int i = 0; i < lines; ++i) {
      int len = static_cast<int>(rng() % 160);
      for (int k = 0; k < len; ++k) text += static_cast<char>('a' + rng() % 26);
      text += (rng() % 2) ? "\r\n" : "\n";
    }
    texts.push_back(text);
    td += Item(text, lines);
  }
  WriteFile("B.td", td);
  ASSERT_TRUE(BuildIndex(TestSession().store, TestSession().config, "B"));
  ASSERT_EQ(RecordCount(TestSession().store), 12);
  for (int pass = 0; pass < 2; ++pass)  // forwards, then backwards through the read-ahead
    for (int i = 0; i < 12; ++i) {
      // The first pass loads 1 to 12 and the second 12 down to 1, so message 12 is loaded twice in
      // a row at the turn. Records count from 1 but texts from 0, hence n - 1 below.
      int n = pass == 0 ? i + 1 : 12 - i;
      EXPECT_EQ(Load(n), Expected(texts[n - 1])) << n;
      EXPECT_EQ(TestSession().store.header.number, 0);
    }
}

// The strings of one message's lines serve the next, but a long message leaves no more than
// a few thousand behind, and freeing the text frees them too.
TEST_F(PacketTextTest, LinesOfTheMessageBeforeAreReusedWithinBounds) {
  std::string long_text;
  for (int i = 0; i < 6000; ++i)
    long_text += "a line long enough to need memory of its own " + std::to_string(i) + "\n";
  WriteFile("R.td", Item(long_text, 6000) + Item("short\n", 1));
  ASSERT_TRUE(BuildIndex(TestSession().store, TestSession().config, "R"));
  EXPECT_EQ(Load(1), Expected(long_text));
  EXPECT_EQ(Load(2), std::vector<std::string>{"short"});
  // The first message leaves 6000 strings and the second needs one, so some must be given up to
  // stay within 4096.
  EXPECT_LE(TestSession().store.spareLines.size(), 4096u);
  EXPECT_FALSE(TestSession().store.spareLines.empty());
  // Loading the long text again fills reused strings, and nothing of their former contents may
  // show.
  EXPECT_EQ(Load(1), Expected(long_text));
  FreeMessageText(TestSession().store);
  EXPECT_TRUE(TestSession().store.text.lines.empty());
  // Checks the capacity and not just the size, because a cleared vector would still hold on to its
  // memory.
  EXPECT_EQ(TestSession().store.spareLines.capacity(), 0u);
}

TEST_F(PacketTextTest, RecordsOutsideThePacketGiveWhatIsThere) {
  WriteFile("O.td", Item("abc\n", 1));
  ASSERT_TRUE(BuildIndex(TestSession().store, TestSession().config, "O"));
  // The index file is read and rewritten by hand below, so the store is reset first and opens the
  // changed file afterwards.
  ResetPacketStore(TestSession().store);
  // A record pointing past the end of the packet and one with a negative length.
  std::string idx = ReadFile("O.idx");
  // Records are 220 bytes long and record n starts at n * 220, so this copies record 1. The three
  // altered copies are appended as records 2, 3 and 4. The number at offset 0 is the position in
  // the packet and the one at offset 4 the length.
  std::string rec = idx.substr(220, 220);
  Put32At(rec, 0, 100000);
  std::string rec2 = idx.substr(220, 220);
  Put32At(rec2, 4, -5);
  std::string rec3 = idx.substr(220, 220);
  // A length of 1 GiB from a valid position: the load must stop at the end of the packet and still
  // give the one line there.
  Put32At(rec3, 4, 1 << 30);
  WriteFile("O.idx", idx + rec + rec2 + rec3);
  ASSERT_TRUE(OpenIndex(TestSession().store, "O"));
  EXPECT_EQ(Load(2).size(), 0u);
  EXPECT_EQ(Load(3).size(), 0u);
  EXPECT_EQ(Load(4), std::vector<std::string>{"abc"});
}

TEST_F(PacketTextTest, RecordThatCannotBeReadIsFatal) {
  WriteFile("R.td", Item("abc\n", 1));
  ASSERT_TRUE(BuildIndex(TestSession().store, TestSession().config, "R"));
  // The packet has one message, so record 2 lies past the end of the index. The load ends the
  // child process, and the test itself goes on.
  EXPECT_EXIT(LoadMessageText(TestSession().store, 2), ::testing::ExitedWithCode(1),
              "\nFATAL: Index file read error\n");
}

TEST_F(PacketTextTest, Signature) {
  struct Case {
    const char* name;
    std::string file;
    const char* want;
  };
  std::string hundred(100, 's');
  // A null want stands for the first 80 characters of the long line, the width a signature is cut
  // to.
  const Case cases[] = {
      {"100 characters", hundred + "\r\nsecond\r\n", nullptr},
      {"an empty first line", "\r\nsecond\r\n", ""},
      {"no line end", "Greetings", "Greetings"},
      {"CR LF", "-- Bob\r\n", "-- Bob"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A leftover value makes a load that sets nothing visible, above all where the file's first
    // line is empty and "" is expected.
    TestSession().store.signature = "old";
    WriteFile("G.sig", c.file);
    LoadPacketSignature(TestSession().store, "G");
    EXPECT_EQ(TestSession().store.signature, c.want ? c.want : hundred.substr(0, 80));
  }
  RemovePath("G.sig");
  TestSession().store.signature = "old";
  LoadPacketSignature(TestSession().store, "G");
  // Without a signature file the function leaves the old value alone, so clearing it is up to
  // whoever opens the next packet.
  EXPECT_EQ(TestSession().store.signature, "old");
}

TEST_F(PacketTextTest, EachPacketStartsWithItsOwnSignature) {
  WriteFile("ONE.td", Item("a\n", 1));
  WriteFile("ONE.sig", "One's signature\r\n");
  WriteFile("TWO.td", Item("b\n", 1));
  // Loaded after a build as well as after an open.
  ASSERT_TRUE(BuildIndex(TestSession().store, TestSession().config, "ONE"));
  EXPECT_EQ(TestSession().store.signature, "One's signature");
  ASSERT_TRUE(BuildIndex(TestSession().store, TestSession().config, "TWO"));
  // TWO has no signature file, so an empty string here shows that the build cleared the one from
  // ONE.
  EXPECT_EQ(TestSession().store.signature, "");
  ASSERT_TRUE(OpenIndex(TestSession().store, "ONE"));
  EXPECT_EQ(TestSession().store.signature, "One's signature");
  ASSERT_TRUE(OpenIndex(TestSession().store, "TWO"));
  EXPECT_EQ(TestSession().store.signature, "");
}

TEST(PacketFatalTest, TextsAndExitCodes) {
  EXPECT_EXIT(Fatal("P.idx", " create error", 1), ::testing::ExitedWithCode(1),
              "^\nFATAL: P.idx create error\n$");
  EXPECT_EXIT(Fatal("MSGS/P.nob", " append/create error", 1), ::testing::ExitedWithCode(1),
              "^\nFATAL: MSGS/P.nob append/create error\n$");
  // With the system's reason the path follows in full, on a line of its own.
  const std::string here = std::filesystem::current_path().string();
  EXPECT_EXIT(Fatal("P.idx", " create error", 1, ENOSPC), ::testing::ExitedWithCode(1),
              "^\nFATAL: P.idx create error\n" + here + "/P.idx: No space left on device\n$");
  EXPECT_EXIT(Fatal("memory allocation error", "", 2), ::testing::ExitedWithCode(2),
              "^\nFATAL: memory allocation error\n$");
  // No allocation of this size can succeed, which forces the failure path; it ends with code 2,
  // where the file errors above use 1.
  EXPECT_EXIT(AllocOrDie(SIZE_MAX), ::testing::ExitedWithCode(2),
              "^\nFATAL: memory allocation error\n$");
}

TEST(PacketFatalTest, FatalRestoresTheTerminalFirst) {
  HeadlessInit(80, 25);
  EnterFullScreen();
  EXPECT_EXIT(
      {
        std::atexit([] {
          if (FullScreenActive()) std::fputs("still in full screen", stderr);
        });
        Fatal("X", " read error", 1);
      },
      ::testing::ExitedWithCode(1), "^\nFATAL: X read error\n$");
  // Fatal ran in the child process, so the test's own process is still in full screen and has to
  // leave it.
  LeaveFullScreen();
}

TEST(PacketFatalTest, AllocOrDieGivesUsableBlocks) {
  void* p = AllocOrDie(100);
  ASSERT_NE(p, nullptr);
  std::memset(p, 0xAB, 100);
  std::free(p);
  // A size of 0 must return and not count as a failed allocation; free accepts the result whether
  // it is null or a block.
  std::free(AllocOrDie(0));
}

}  // namespace
