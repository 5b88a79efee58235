// The reply command on the headless screen with a scripted editor: quoting, the header lines,
// the presets of receiver and subject, the reply number, the notes and the guard against
// replying to the reader's own messages.
#include "commands/reply.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/writing_fixture.h"
#include "config/colors.h"
#include "config/options.h"
#include "platform/headless.h"
#include "session_fixture.h"

namespace {

// Colour role n has attribute 0x10 + n in the test set-up, so the expected attributes are computed
// from the role numbers.
const uint8_t kFrames = 0x10 + kWindowFrames, kHigh = 0x10 + kWindowHightexts;

TEST(QuoteLineTest, QuotedAsTheLinesOfTheAnsweredMessage) {
  // Only a line whose first nonblank character is an indicator counts as quoted, so "MK> Hello"
  // gets a fresh "> " in this style. Three dashes are a tear line only when alone or followed by a
  // blank, which is why "----" and "---x" stay as they are.
  struct Case {
    const char* line;
    const char* quoted;
  } cases[] = {
      {"Hello", "> Hello"},
      {"> Hello", ">> Hello"},
      {">>    Hello", ">>> Hello"},
      {"", ""},
      {"    ", ""},
      {"   Hello", "> Hello"},
      {" * Origin: Home (1:23/45)", "> + Origin: Home (1:23/45)"},
      {"---", "> -+-"},
      {"----", "> ----"},
      {"MK> Hello", "> MK> Hello"},
      // More of the same rules.
      {"--- Tavro Mail 2.1", "> -+- Tavro Mail 2.1"},
      {"---x", "> ---x"},
      {"---   ", "> -+-"},  // trailing blanks go first
      {"* Origin: x", "> * Origin: x"},
      {"\xaf Hello", ">\xaf Hello"},
      {"  >  \xaf>   deep", ">> \xaf>   deep"},
      {">Hello", ">>Hello"},
      {"Tabs\t \t", "> Tabs"},
      {"MK>  two blanks", "> MK>  two blanks"},
  };
  for (const Case& c : cases) EXPECT_EQ(QuoteLine(c.line, '>', ">\xaf"), c.quoted) << c.line;
  // Another quote character and indicator set.
  EXPECT_EQ(QuoteLine("| quoted", '|', "|"), "|| quoted");
  // What counts as quoted depends on the indicator set alone. With "|" as the set, a greater-than
  // sign is ordinary text and gets the quote character and a blank; with an empty set no line
  // counts as quoted.
  EXPECT_EQ(QuoteLine("> plain", '|', "|"), "| > plain");
  EXPECT_EQ(QuoteLine("> plain", '|', ""), "| > plain");
}

// The second field holds the area's flags. NoReply brings up the warning and Netmail asks for an
// address in the subject, so the tests pick an area by the behaviour they need.
const std::vector<TestArea> kAreas = {
    {"GENERAL", ""},
    {"LOCAL.CHAT", ""},
    {"ANNOUNCE", "NoReply"},
    {"NETMAIL", "Netmail"},
};

TEST(QuoteLineTest, ALongLineIsQuotedRowByRowWithNothingLeftOut) {
  const std::string words = Words('a', 30);
  EXPECT_EQ(QuoteRows("short line", '>', ">"), std::vector<std::string>{"> short line"});
  // The text is split into rows of 80 columns before the mark is added. Eight words of nine
  // letters take 79, and the blank at offset 79 is dropped, so the next row starts at offset 80.
  // Six words, 59 characters, are left for the fourth row.
  EXPECT_EQ(QuoteRows(words, '>', ">"),
            (std::vector<std::string>{"> " + words.substr(0, 79), "> " + words.substr(80, 79),
                                      "> " + words.substr(160, 79), "> " + words.substr(240, 59)}));
  // A quoted line keeps its quote marks on every row.
  const std::string quoted = "MK> " + Words('q', 15);
  // The first row holds the old mark and seven words, 4 + 69 = 73 characters, as an eighth would
  // reach 83. The second row takes eight words, 79 characters: the repeated "MK> " is not counted
  // against the 80 columns.
  EXPECT_EQ(QuoteRows(quoted, '>', ">"),
            (std::vector<std::string>{"> " + quoted.substr(0, 73), "> MK> " + quoted.substr(74, 79)}));
  // With the old mark's two columns, eight words would need 81, so the row ends after seven. The
  // 100 characters taken end in a blank, which is trimmed, leaving 29 on the second row.
  EXPECT_EQ(QuoteRows("> " + words.substr(0, 100), '>', ">"),
            (std::vector<std::string>{">> " + words.substr(0, 69), ">> " + words.substr(70, 29)}));
  const std::string word(200, 'W');
  // A word with no blank to break at is cut at the column limit: 200 characters give rows of 80,
  // 80 and 40.
  EXPECT_EQ(QuoteRows(word, '|', "|"),
            (std::vector<std::string>{"| " + word.substr(0, 80), "| " + word.substr(80, 80),
                                      "| " + word.substr(160)}));
  // Tabs count as the columns they take; a NUL ends the line as everywhere.
  EXPECT_EQ(QuoteRows("\t" + words.substr(0, 75), '>', ">"),
            (std::vector<std::string>{"> " + words.substr(0, 69), "> " + words.substr(70, 5)}));
  EXPECT_EQ(QuoteRows(std::string("ab\0cd", 5).c_str(), '>', ">"), std::vector<std::string>{"> ab"});
}

// The message most tests reply to. Its number 42 is the reply number expected in the record, its
// origin line supplies the netmail address 1:23/45, and being addressed to All it causes no header
// line by itself.
TestMsg Answered(const std::string& area = "GENERAL") {
  TestMsg m;
  m.area = area;
  m.number = 42;
  m.from = "Alice Smith";
  m.to = "All";
  m.subject = "Re: Hello there";
  m.lines = {"Hello", "", " * Origin: Alice's point (1:23/45)"};
  return m;
}

// The stored CR LF text as the editor is given it: with LF line ends.
std::string AsGiven(const std::string& stored) {
  std::string out;
  for (char c : stored)
    if (c != '\r') out += c;
  return out;
}

class ReplyTest : public WritingTest {
 protected:
  void SetUp() override {
    WritingTest::SetUp();
    // The editor keeps a copy of the file as it was given; no signature is added.
    WriteEditor("cp \"$1\" given.txt\n");
    TestSession().config.defaultSignature.clear();
  }
  // Each run expects its text in MSGS/P.001 and MSG001 in the record, so the directory has to be
  // empty before a case; files of an earlier case would take those names.
  static void FreshMessageDir() {
    std::filesystem::remove_all("MSGS");
    std::filesystem::create_directory("MSGS");
  }
};

TEST_F(ReplyTest, HeaderTellsWhomAndWhereTheAnsweredMessageWasWritten) {
  // The header names the old receiver unless that was the user, all, or the person now written to,
  // compared without regard to case. It names the area only when the reply goes to another one.
  struct Case {
    const char* name;
    const char* to;  // of the answered message
    std::vector<int> area_keys;
    std::vector<int> receiver_keys;
    const char* area;
    const char* receiver;
    // The number of the answered message is recorded only when the reply stays in its area;
    // elsewhere 0 is expected.
    uint16_t reply;
    const char* header;
  } cases[] = {
      {"to another", "carl THIRD", {kKeyEnter}, {kKeyEnter}, "GENERAL", "Alice Smith", 42,
       "(Orig. message was to Carl Third)\r\n\r\n"},
      {"elsewhere", "ALL", TypedArea("LOCAL.CHAT"), {kKeyEnter}, "LOCAL.CHAT", "Alice Smith", 0,
       "(Orig. message was on area GENERAL)\r\n\r\n"},
      {"both", "Carl Third", TypedArea("local.chat"), {kKeyEnter}, "local.chat", "Alice Smith", 0,
       "(Orig. message was to Carl Third on area GENERAL)\r\n\r\n"},
      {"to another, with control bytes", "Carl\x1b\x07 \bThird", {kKeyEnter}, {kKeyEnter},
       "GENERAL", "Alice Smith", 42, "(Orig. message was to Carl Third)\r\n\r\n"},
      {"neither: to the user", "BOB TESTER", {kKeyEnter}, {kKeyEnter}, "GENERAL", "Alice Smith",
       42, ""},
      {"neither: to all", "all", {kKeyEnter}, {kKeyEnter}, "GENERAL", "Alice Smith", 42, ""},
      {"neither: to the receiver", "Dora Fourth", {kKeyEnter}, Keys({Text("dora fourth"), {kKeyEnter}}),
       "GENERAL", "Dora Fourth", 42, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshMessageDir();
    TestMsg m = Answered();
    m.to = c.to;
    OpenAreaPacket(kAreas, {m});
    // The keys follow the order of the prompts: area, receiver, then Enter to take the proposed
    // subject and 'y' to save. A prompt added or moved would shift every key after it.
    RunKeys(WriteReply, Keys({c.area_keys, c.receiver_keys, {kKeyEnter, 'y'}}));
    const std::string quoted = "> Hello\r\n\r\n> + Origin: Alice's point (1:23/45)\r\n";
    // The same text is checked twice, as the editor saw it with LF and as it was stored with CR
    // LF. The script only copies the file, so any other difference comes from the reply command.
    EXPECT_EQ(ReadFile("given.txt"), AsGiven(c.header + quoted));
    EXPECT_EQ(ReadFile("MSGS/P.001"), c.header + quoted);
    EXPECT_EQ(Nob(), OperationBytes("MSG001", c.area, c.reply, "Hello there", c.receiver));
  }
}

TEST_F(ReplyTest, ALongLineIsQuotedWhole) {
  TestMsg m = Answered();
  const std::string words = Words('a', 30);
  // The short second line shows that quoting goes on with the next message line after the last row
  // of a long one.
  m.lines = {words, "end"};
  OpenAreaPacket(kAreas, {m});
  RunKeys(WriteReply, {kKeyEnter, kKeyEnter, kKeyEnter, 'y'});
  // The editor gets LF line ends.
  EXPECT_EQ(ReadFile("given.txt"), "> " + words.substr(0, 79) + "\n> " + words.substr(80, 79) +
                                       "\n> " + words.substr(160, 79) + "\n> " +
                                       words.substr(240, 59) + "\n> end\n");
}

TEST_F(ReplyTest, HiddenControlLinesAreNotQuoted) {
  TestMsg m = Answered();
  m.lines = {"\x01MSGID: 1:2/3 1", "Hello", "SEEN-BY: 1/2", "\x01PATH: 1/2"};
  OpenAreaPacket(kAreas, {m});
  // With the option on, lines starting with byte 0x01 or with SEEN-BY are left out of the quote.
  // With it off, the second run quotes them like other text.
  TestSession().options.hideControlLines = true;
  RunKeys(WriteReply, {kKeyEnter, kKeyEnter, kKeyEnter, 'y'});
  TestSession().options.hideControlLines = false;
  EXPECT_EQ(ReadFile("given.txt"), "> Hello\n");
  FreshMessageDir();
  RunKeys(WriteReply, {kKeyEnter, kKeyEnter, kKeyEnter, 'y'});
  EXPECT_EQ(ReadFile("given.txt"), "> \x01MSGID: 1:2/3 1\n> Hello\n> SEEN-BY: 1/2\n> \x01PATH: 1/2\n");
}

// Even with nothing to quote, the editor is given the header and the empty line below it.
TEST_F(ReplyTest, MessageWithoutTextGivesOnlyTheHeader) {
  TestMsg m = Answered();
  m.to = "Carl Third";
  m.lines.clear();
  OpenAreaPacket(kAreas, {m});
  RunKeys(WriteReply, {kKeyEnter, kKeyEnter, kKeyEnter, 'y'});
  EXPECT_EQ(ReadFile("given.txt"), "(Orig. message was to Carl Third)\n\n");
  // Saved, the text ends with its last line.
  EXPECT_EQ(ReadFile("MSGS/P.001"), "(Orig. message was to Carl Third)\r\n");
}

// A text of any length is quoted up to 5000 lines, and the reply tells how much of it.
TEST_F(ReplyTest, ALongTextIsQuotedInPartWithANote) {
  struct Case {
    int lines;
    std::string note;
  } cases[] = {
      {5000, ""},
      {5001, "\r\n(5000 of 5001 lines quoted)\r\n"},
      {6000, "\r\n(5000 of 6000 lines quoted)\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    FreshMessageDir();
    TestMsg m = Answered();
    m.lines.clear();
    for (int i = 0; i < c.lines; ++i) m.lines.push_back("line " + std::to_string(i));
    OpenAreaPacket(kAreas, {m});
    RunKeys(WriteReply, {kKeyEnter, kKeyEnter, kKeyEnter, 'y'});
    std::string want;
    for (int i = 0; i < 5000; ++i) want += "> line " + std::to_string(i) + "\r\n";
    const std::string given = ReadFile("given.txt");
    // The texts are compared with == so that a failure prints the size and the last 60 bytes
    // instead of thousands of lines. The min keeps the start of substr from wrapping below zero
    // when the text is shorter than that.
    EXPECT_TRUE(given == AsGiven(want + c.note)) << given.size() << " bytes, the end: "
                                        << given.substr(given.size() - std::min<size_t>(given.size(), 60));
  }
}

TEST_F(ReplyTest, QuoteCharacterOfTheConfiguration) {
  TestMsg m = Answered();
  m.lines = {"Hello", "| old"};
  OpenAreaPacket(kAreas, {m});
  // The character and the indicators are separate settings. Both are changed here, so "| old" is
  // seen as quoted and becomes "|| old".
  TestSession().config.quoteChar = '|';
  TestSession().config.quoteIndicators = "|";
  RunKeys(WriteReply, {kKeyEnter, kKeyEnter, kKeyEnter, 'y'});
  EXPECT_EQ(ReadFile("given.txt"), "| Hello\n|| old\n");
  // A configuration that lost its quote character still quotes the text.
  FreshMessageDir();
  // Zero falls back to the greater-than sign, while the indicators are still "|". The old quote is
  // therefore still recognised and gets the new mark directly in front: ">| old".
  TestSession().config.quoteChar = 0;
  RunKeys(WriteReply, {kKeyEnter, kKeyEnter, kKeyEnter, 'y'});
  EXPECT_EQ(ReadFile("given.txt"), "> Hello\n>| old\n");
}

TEST_F(ReplyTest, SubjectLosesOneLeadingRe) {
  // Exactly one "Re: " is removed, in any case, and the blank belongs to it: "Re:hello" stays
  // whole and "Re: Re: hello" keeps its second one.
  struct Case {
    const char* subject;
    const char* preset;
  } cases[] = {
      {"Re: hello", "hello"},   {"RE: hello", "hello"},       {"rE: hello", "hello"},
      {"Re:hello", "Re:hello"}, {"Re: Re: hello", "Re: hello"}, {"Rex: hello", "Rex: hello"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subject);
    FreshMessageDir();
    TestMsg m = Answered();
    m.subject = c.subject;
    OpenAreaPacket(kAreas, {m});
    RunKeys(WriteReply, {kKeyEnter, kKeyEnter, kKeyEnter, 'y'});
    const WaitSnapshot* s = ShotWith(" Subject: ");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Trimmed(*s, 14, 4, 77), std::string(" Subject: ") + c.preset);
    EXPECT_EQ(Nob(), OperationBytes("MSG001", "GENERAL", 42, c.preset, "Alice Smith"));
  }
}

TEST_F(ReplyTest, ReceiverIsTheSenderAgainOnEveryRound) {
  OpenAreaPacket(kAreas, {Answered()});
  // Emptied and left empty (no address book): asked again, preset with the sender.
  RunKeys(WriteReply, {kKeyEnter, kKeyCtrlBackspace, kKeyEnter, kKeyEsc});
  // There is a snapshot for each key wait. The comparison is with the whole row, so the wait at
  // the emptied field does not count; the first proposal and the one after the empty answer make
  // 2.
  int rounds = 0;
  for (const WaitSnapshot& s : Snapshots())
    rounds += Trimmed(s, 13, 4, 77) == " Receiver: Alice Smith";
  EXPECT_EQ(rounds, 2);
  EXPECT_TRUE(std::filesystem::is_empty("MSGS"));
}

TEST_F(ReplyTest, NoReplyWarningOnlyInTheAnsweredMessagesOwnArea) {
  // The warning takes row 13 of the window, where the receiver prompt otherwise stands.
  const std::string warning = " Warning: It is not allowed to reply in this area!";
  struct Case {
    const char* from_area;
    std::vector<int> area_keys;
    const char* area;
    bool warned;
    uint16_t reply;
  } cases[] = {
      {"ANNOUNCE", {kKeyEnter}, "ANNOUNCE", true, 42},
      {"ANNOUNCE", TypedArea("GENERAL"), "GENERAL", false, 0},
      {"GENERAL", TypedArea("ANNOUNCE"), "ANNOUNCE", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from_area) + " to " + c.area);
    FreshMessageDir();
    OpenAreaPacket(kAreas, {Answered(c.from_area)});
    RunKeys(WriteReply, Keys({c.area_keys, {kKeyEnter, kKeyEnter, 'y'}}));
    const WaitSnapshot* s = ShotWith(" Receiver: ");
    ASSERT_NE(s, nullptr);
    // Comparing the equality with the flag checks both directions, so a warning in a case that
    // should have none fails as well.
    EXPECT_EQ(Trimmed(*s, 13, 4, 77) == warning, c.warned) << Trimmed(*s, 13, 4, 77);
    // A note only: the reply is recorded all the same.
    EXPECT_EQ(Nob(), OperationBytes("MSG001", c.area, c.reply, "Hello there", "Alice Smith"));
  }
}

TEST_F(ReplyTest, NetmailSubjectStartsWithTheAddressAndABlank) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::string book;
    // In the address book case the proposed sender is erased, Enter on the empty field opens the
    // book and the next Enter picks its entry. The subject must then start with the book's
    // address, not with the one from the origin line.
    std::vector<int> receiver_keys;
    const char* receiver;
    const char* subject;
  } cases[] = {
      {"origin line", Answered().lines, "", {kKeyEnter}, "Alice Smith", "1:23/45 Hello there"},
      {"address book", Answered().lines, "2:222/150           Olli Hamalainen\r\n",
       {kKeyCtrlBackspace, kKeyEnter, kKeyEnter}, "Olli Hamalainen", "2:222/150 Hello there"},
      {"no address", {"no origin"}, "", {kKeyEnter}, "Alice Smith", "Hello there"},
      // An address is never cut: without its domain it fits, or it is not proposed.
      {"long domain", {" * Origin: x (2:5020/1234.5678@" + std::string(45, 'd') + ")"}, "",
       {kKeyEnter}, "Alice Smith", "2:5020/1234.5678 Hello there"},
      {"too long", {" * Origin: x (2:5020/1234." + std::string(50, '7') + ")"}, "",
       {kKeyEnter}, "Alice Smith", "Hello there"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshMessageDir();
    // The book of an earlier case has to go, or the cases without one would find addresses in it.
    std::filesystem::remove("addrbook.net");
    if (!c.book.empty()) WriteFile("addrbook.net", c.book);
    TestMsg m = Answered("NETMAIL");
    m.lines = c.lines;
    OpenAreaPacket(kAreas, {m});
    HeadlessOnWait(RecordSnapshot);  // the notice waits without reading a key
    RunKeys(WriteReply, Keys({{kKeyEnter}, c.receiver_keys, {kKeyEnter, 'y'}}));
    HeadlessOnWait(nullptr);
    const WaitSnapshot* s = ShotWith(" Subject: ");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Trimmed(*s, 14, 4, 77), " Netmail-area, address needed.");
    // The note about the address takes row 14, so the subject stands one row lower than in other
    // areas. The field holds 60 characters: the address with its domain has 62 and is proposed
    // without it, in 16; the one with fifty sevens has 62 and no domain to drop, so only the old
    // subject is proposed.
    EXPECT_EQ(Trimmed(*s, 15, 4, 77), std::string(" Subject: ") + c.subject);
    EXPECT_EQ(Nob(), OperationBytes("MSG001", "NETMAIL", 42, c.subject, c.receiver));
    // The case is picked out by its name, so renaming "too long" means changing this line too.
    EXPECT_EQ(ShotWith("The address does not fit the subject: please type it.") != nullptr,
              std::string(c.name) == "too long");
  }
}

TEST_F(ReplyTest, LongSubjectIsProposedCutToTheField) {
  TestMsg m = Answered("NETMAIL");
  m.subject = "Re: " + std::string(70 - 4, 's');
  OpenAreaPacket(kAreas, {m});
  RunKeys(WriteReply, {kKeyEnter, kKeyEnter, kKeyEnter, 'y'});
  // Removing "Re: " leaves 66 letters, and the address with its blank adds 8, making 74. The cut
  // to 60 takes letters from the end, 52 remaining, and leaves the address whole.
  const std::string cut = ("1:23/45 " + std::string(66, 's')).substr(0, 60);
  const WaitSnapshot* s = ShotWith(" Subject: ");
  ASSERT_NE(s, nullptr);
  // Inside the window: the frame on column 78 is untouched.
  EXPECT_EQ(s->Text(15, 4, 78), " Subject: " + cut + "    \xb3");
  EXPECT_EQ(Nob(), OperationBytes("MSG001", "NETMAIL", 42, cut.c_str(), "Alice Smith"));
}

TEST_F(ReplyTest, ReadersOwnMessagesAreRefused) {
  WriteFile("P.td", "");  // the indexer's pseudo-message "No messages found."
  ASSERT_TRUE(BuildIndex(TestSession().store, TestSession().config, "P"));
  Show(1);
  // The rows are kept from before the command, to show at the end that closing the window puts the
  // screen back as it was.
  const std::vector<std::string> before = [] {
    std::vector<std::string> rows;
    for (int y = 1; y <= 25; ++y) rows.push_back(HeadlessText(y));
    return rows;
  }();
  RunKeys(WriteReply, {'x'});
  // One snapshot means one key wait: the command stops at this window and does not go on to ask
  // for an area.
  ASSERT_EQ(Snapshots().size(), 1u);
  const WaitSnapshot& s = Snapshots()[0];
  EXPECT_EQ(s.Text(11, 7, 74), "\xda" + std::string(66, '\xc4') + "\xbf");
  EXPECT_EQ(Trimmed(s, 13, 8, 73),
            " Please don't reply to that message, it won't do anything! This");
  EXPECT_EQ(Trimmed(s, 14, 8, 73),
            " message is made by Nobrak, so it's no use trying to reply to it.");
  EXPECT_EQ(s.Text(16, 7, 36), "\xc0\xc4 Press any key to continue \xc4");
  EXPECT_EQ(s.Attr(9, 16), kFrames);
  EXPECT_EQ(s.Attr(9, 13), kHigh);
  for (int y = 1; y <= 25; ++y) EXPECT_EQ(HeadlessText(y), before[y - 1]) << y;
  EXPECT_TRUE(std::filesystem::is_empty("MSGS"));

  // The test is exact: a sender written in another case is an ordinary message.
  TestMsg m = Answered("Nobrak");
  m.from = "nobrak reader";
  OpenAreaPacket(kAreas, {m});
  // Esc at the first prompt ends the command; reaching that prompt is enough to show that the
  // message was not refused.
  RunKeys(WriteReply, {kKeyEsc});
  EXPECT_NE(ShotWith("Area for message"), nullptr);
}

}  // namespace

namespace {

// The writing options: the initials, an attribution line in place of the header, and the
// quoted paragraphs wrapped again; the default options quote as before.
TEST_F(ReplyTest, TheWritingOptionsShapeTheQuote) {
  // The options belong to the shared test session, so they are saved here and put back after the
  // last case.
  const Options saved = TestSession().options;
  TestMsg m = Answered();
  m.to = "Carl Third";
  // The lines cover each treatment: two that rewrapping may join, an empty one, one quoted with
  // initials, a control line, a tear line and an origin line. The control line is quoted in the
  // quote character style but left out in the initials style.
  m.lines = {"one two three four five six seven eight nine ten eleven twelve thirteen",
             "fourteen fifteen", "", " AK> Is there a way?", "\x01MSGID: 1:23/45 abcd", "--- Tavro",
             " * Origin: Alice's point (1:23/45)"};
  OpenAreaPacket(kAreas, {m});
  struct Case {
    const char* name;
    // Width 0 keeps the line breaks as they are. At 45, "> one two three four five six seven
    // eight" takes 41 columns and " nine" would make 46, so nine starts the next row.
    int style, width;
    // An empty attribution leaves the usual "(Orig. message was ...)" header; any other text is
    // expanded and stands in its place, also followed by an empty line.
    const char* attribution;
    const char* given;
  } cases[] = {
      {"defaults", 0, 0, "",
       "(Orig. message was to Carl Third)\n\n"
       "> one two three four five six seven eight nine ten eleven twelve thirteen\n"
       "> fourteen fifteen\n\n> AK> Is there a way?\n> \x01MSGID: 1:23/45 abcd\n> -+- Tavro\n"
       "> + Origin: Alice's point (1:23/45)\n"},
      {"initials, attribution, rewrap to 40", 1, 40, "-=> %f wrote to %t <=-",
       "-=> Alice Smith wrote to Carl Third <=-\n\n"
       " AS> one two three four five six seven\n"
       " AS> eight nine ten eleven twelve\n"
       " AS> thirteen fourteen fifteen\n\n AK>> Is there a way?\n AS> -+- Tavro\n"
       " AS> + Origin: Alice's point (1:23/45)\n"},
      {"the quote character, rewrap, the date and area", 0, 45, "On %d in %a:",
       "On 05-Jul-1995, 14:03 in GENERAL:\n\n"
       "> one two three four five six seven eight\n"
       "> nine ten eleven twelve thirteen fourteen\n> fifteen\n\n> AK> Is there a way?\n"
       "> \x01MSGID: 1:23/45 abcd\n> -+- Tavro\n> + Origin: Alice's point (1:23/45)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshMessageDir();
    TestSession().options.quoteStyle = c.style;
    TestSession().options.rewrapWidth = c.width;
    TestSession().options.attribution = c.attribution;
    RunKeys(WriteReply, {kKeyEnter, kKeyEnter, kKeyEnter, 'y'});
    EXPECT_EQ(ReadFile("given.txt"), c.given);
  }
  TestSession().options = saved;
}

}  // namespace
