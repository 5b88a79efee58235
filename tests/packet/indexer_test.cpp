/*
 * Builds indexes from packets written as plain text into a test directory, then checks the bytes
 * of the .idx, .are and .dat files, the records and tables in the shared TestSession store, and
 * the headless screen. A typical test writes NAME.td, calls BuildIndex with the bare name and
 * looks at the result through Record and Runs. ResetPacketStore flushes and closes the store, so
 * it comes before index files are compared byte for byte or opened again with OpenIndex. Where a
 * build stops for a key press, the key is queued beforehand. Failures that end the program run in
 * a child process through EXPECT_EXIT.
 */
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <set>

#include "disk_full.h"
#include "packet/format.h"
#include "packet/indexer.h"
#include "packet/message_text.h"
#include "packet/records.h"
#include "packet/store.h"
#include "packet_fixture.h"
#include "session_fixture.h"
#include "tui/keyboard.h"

namespace {

// True when s has the shape of the pattern: '9' a digit, 'A' an upper-case and 'a' a
// lower-case letter, anything else itself.
bool HasShape(const char* s, const char* pattern) {
  for (; *pattern; ++s, ++pattern) {
    char c = *s;
    bool ok = *pattern == '9' ? (c >= '0' && c <= '9')
              : *pattern == 'A' ? (c >= 'A' && c <= 'Z')
              : *pattern == 'a' ? (c >= 'a' && c <= 'z')
                                : c == *pattern;
    if (!ok) return false;
  }
  // Both must end together. A text shorter than the pattern has already failed in the loop,
  // because its terminator matches no pattern character, so nothing beyond it is read.
  return *s == '\0';
}

// A message item with "\n" line ends.
std::string Msg(const std::string& area, int number, const std::vector<std::string>& text = {}) {
  std::string s = "Command: Message\n";
  // An empty area leaves the whole line out, which gives a message that belongs to no area.
  if (!area.empty()) s += "Area: " + area + "\n";
  s += "Number: " + std::to_string(number) + "\n";
  s += "Lines: " + std::to_string(text.size()) + "\n";
  for (const std::string& l : text) s += l + "\n";
  return s;
}

// Gives just the lines of one area description, without the Command line before and the Lines line
// after, so that callers can chain several descriptions into one INFO item.
std::string InfoArea(const std::string& area, const std::string& status = "",
                     const std::string& access = "") {
  std::string s = "Area: " + area + "\n";
  if (!status.empty()) s += "Status: " + status + "\n";
  if (!access.empty()) s += "Access: " + access + "\n";
  return s;
}

// A comparable copy of one entry of the area table: count messages in a row, starting at record
// first, share the area name.
struct AreaRun {
  std::string name;
  int first, count;
  bool operator==(const AreaRun& o) const {
    return name == o.name && first == o.first && count == o.count;
  }
};

// Reads the table in memory, not the file. After OpenIndex it therefore shows what was loaded from
// disk, after BuildIndex what the build left behind.
std::vector<AreaRun> Runs() {
  std::vector<AreaRun> out;
  for (const AreaEntry& e : TestSession().store.areaTable)
    out.push_back({e.name, e.first, e.count});
  return out;
}

// GoogleTest finds this function by its name and uses it to show a run in failure messages instead
// of raw bytes.
void PrintTo(const AreaRun& r, std::ostream* os) {
  *os << "{" << r.name << ", " << r.first << ", " << r.count << "}";
}

// Record 0 is the head of the index and messages start at 1. A failed read is reported with
// EXPECT_TRUE, since the ASSERT macros cannot be used in a function that returns a value.
IndexRecord Record(int n) {
  IndexRecord r;
  EXPECT_TRUE(ReadIndexRecord(TestSession().store, n, &r));
  return r;
}

// The fixture of the byte-exact tests: one area description and one message.
const char kSmallPacket[] =
    "Command: Info\n"
    "System: Test BBS\n"
    "Area: General\n"
    "Status: Must\n"
    "Access: Member, Read, Write\n"
    "Lines: 0\n"
    "Command: Message\n"
    "Area: General\n"
    "Number: 7\n"
    "Reply: 3\n"
    "Next: 9\n"
    "NReply: 11\n"
    "Subject: Re: hello\n"
    "Date: 19950705140312\n"
    "From: Ann Smith\n"
    "To: Bob Tester\n"
    "Status: Private\n"
    "Lines: 2\n"
    "line one\n"
    "\tline two\n";

class PacketIndexerTest : public PacketDirTest {};

TEST_F(PacketIndexerTest, SmallPacketGivesExactFiles) {
  // The same packet with both line ends: the fields must come out alike, while the packet size,
  // the text position and the text length differ.
  for (bool crlf : {false, true}) {
    SCOPED_TRACE(crlf ? "CR LF" : "LF");
    ResetPacketStore(TestSession().store);
    std::string td = crlf ? CrLf(kSmallPacket) : std::string(kSmallPacket);
    WriteFile("SMALL.td", td);
    ASSERT_TRUE(BuildIndex(TestSession().store, TestSession().config, "SMALL"));
    ResetPacketStore(TestSession().store);  // flushes and closes

    std::string text = crlf ? "line one\r\n\tline two\r\n" : "line one\n\tline two\n";
    std::string idx(3 * 220, '\0');
    Put32At(idx, 0, 26);
    // The head record carries the size of the whole packet in the place where a message has its
    // text length.
    Put32At(idx, 4, static_cast<int32_t>(td.size()));
    // The text is the last thing in the packet, so it starts at the packet's size less its own
    // length.
    Put32At(idx, 220 + 0, static_cast<int32_t>(td.size() - text.size()));
    Put32At(idx, 220 + 4, static_cast<int32_t>(text.size()));
    PutStrAt(idx, 220 + 8, "General");
    PutStrAt(idx, 220 + 49, "05-Jul-1995, 14:03");
    Put16At(idx, 220 + 68, 7);
    // The order in the record is number, next, reply, nreply, which is not the order of the lines
    // in the packet: Next (9) comes before Reply (3).
    Put16At(idx, 220 + 70, 9);
    Put16At(idx, 220 + 72, 3);
    Put16At(idx, 220 + 74, 11);
    PutStrAt(idx, 220 + 76, "Ann Smith");
    PutStrAt(idx, 220 + 112, "Bob Tester");
    PutStrAt(idx, 220 + 148, "Re: hello");
    // The status is the last byte of the 220-byte record; Private is 1.
    idx[220 + 219] = 1;
    // The head and one message make two records, 440 bytes; the untouched third is cut off before
    // the comparison.
    idx.resize(2 * 220);
    EXPECT_EQ(ReadFile("SMALL.idx"), idx);

    std::string are(43, '\0');
    PutStrAt(are, 0, "General");
    // An entry of the area list is 43 bytes, a 41-byte name and two bytes of flags. Must is 1,
    // Member 512, Read 1024 and Write 2048, together 3585.
    Put16At(are, 41, 1 | 512 | 1024 | 2048);
    EXPECT_EQ(ReadFile("SMALL.are"), are);

    // The state takes the first 55 bytes. Behind it stand 45 bytes for each area run: a 41-byte
    // name, the first record and the count, two bytes each.
    std::string dat(55 + 45, '\0');
    Put16At(dat, 0, 1);
    PutStrAt(dat, 6, "Test BBS");
    PutStrAt(dat, 55, "General");
    Put16At(dat, 55 + 41, 1);
    Put16At(dat, 55 + 43, 1);
    EXPECT_EQ(ReadFile("SMALL.dat"), dat);
  }
}

TEST_F(PacketIndexerTest, ProgressShowsOneCharacterPerItem) {
  WriteFile("P.td", std::string(kSmallPacket) + "Command: Odd\nLines: 0\n" + Msg("General", 8));
  HeadlessPushKeys({kKeyEnter});  // for the warning about the unknown command
  ASSERT_TRUE(BuildIndex(TestSession().store, TestSession().config, "P"));
  // A dash for the INFO item, a dot for a message and a question mark for the unknown command.
  // "Making index" is 12 characters, the marks are 4, and the blank in the 17th place shows that
  // no further mark follows.
  EXPECT_EQ(HeadlessText(1).substr(0, 17), "Making index-.?. ");
}

TEST_F(PacketIndexerTest, EmptyPacketGetsThePseudoMessage) {
  WriteFile("E.td", "");
  ASSERT_TRUE(BuildIndex(TestSession().store, TestSession().config, "E"));
  // No item was read, so no progress mark follows the words; the pseudo-message gets none.
  EXPECT_EQ(ScreenRowsText(2), "Making index\n\n");
  EXPECT_EQ(HeadlessCursor(), std::make_pair(1, 2));
  EXPECT_EQ(RecordCount(TestSession().store), 1);
  IndexRecord head = Record(0);
  EXPECT_EQ(head.textPos, 26);
  EXPECT_EQ(head.textLen, 0);
  IndexRecord r = Record(1);
  EXPECT_EQ(r.textLen, 0);
  EXPECT_EQ(r.header.subject, "No messages found.");
  EXPECT_EQ(r.header.from, "Nobrak Reader");
  EXPECT_EQ(r.header.to, "Bob Tester");
  EXPECT_EQ(r.header.area, "Nobrak");
  EXPECT_EQ(r.header.number, 1);
  // The date is the time of the build, so its form can be checked but not its value.
  EXPECT_TRUE(HasShape(r.header.date.c_str(), "99-Aaa-9999, 99:99"))
      << r.header.date;
  EXPECT_EQ(Runs(), (std::vector<AreaRun>{{"Nobrak", 1, 1}}));
  LoadMessageText(TestSession().store, 1);
  EXPECT_EQ(TestSession().store.text.Count(), 0);
  // Without a System line the packet's own name serves as the system name.
  EXPECT_EQ(TestSession().store.state.systemName, "E");
}

TEST_F(PacketIndexerTest, TextLengthCoversEveryByteOfTheLines) {
  std::string head = "Command: Message\r\nArea: A\r\nLines: 3\r\n";
  WriteFile("T.td", head + "abcde\r\n\r\nfghijkl\r\n");
  ASSERT_TRUE(BuildIndex(TestSession().store, TestSession().config, "T"));
  IndexRecord r = Record(1);
  EXPECT_EQ(r.textPos, static_cast<int32_t>(head.size()));
  // Line ends count as text: 5 + 2 for the first line, 2 for the empty one and 7 + 2 for the last
  // make 18.
  EXPECT_EQ(r.textLen, 18);
}

// Items of every shape over a packet of several read blocks: texts of short lines (many line
// feeds to a 64-byte chunk, the last text line ending in the middle of one), empty lines, CR LF
// and LF line ends, and headers that run across a block's end. Each record is where the
// packet's bytes say.
TEST_F(PacketIndexerTest, RecordsAreExactAcrossChunksAndBlocks) {
  // What the generator below knows of each item from the growing packet itself, independent of the
  // indexer.
  struct Expected {
    int number;
    int32_t pos, len;
  };
  std::string td;
  std::vector<Expected> want;
  for (int i = 0; i < 4000; ++i) {
    const std::string eol = i % 3 == 0 ? "\r\n" : "\n";
    // Every 17th message has no text, the others have 1 to 23 lines; for i = 1 it is 1 + 7 % 23 =
    // 8 lines.
    const int lines = i % 17 == 0 ? 0 : 1 + (i * 7) % 23;
    td += "Command: Message" + eol + "Area: A" + std::to_string(i % 5) + eol;
    // Subjects of 0 to 40 characters vary the header lengths, so that block ends fall in different
    // places of an item.
    td += "Subject: " + std::string(static_cast<size_t>(i % 41), 's') + eol;
    td += "Number: " + std::to_string(i + 1) + eol + "Lines: " + std::to_string(lines) + eol;
    const size_t pos = td.size();
    // Lines are 0 to 10 characters long. For i = 1 the first has (1 + 0) % 11 = 1 character and
    // the second (1 + 5) % 11 = 6.
    for (int l = 0; l < lines; ++l) td += std::string(static_cast<size_t>((i + l * 5) % 11), 'x') + eol;
    want.push_back({i + 1, static_cast<int32_t>(pos), static_cast<int32_t>(td.size() - pos)});
  }
  // Guards the test itself: with a smaller packet the items that cross a block's end could
  // disappear unnoticed.
  ASSERT_GT(td.size(), 3u * 131072);
  WriteFile("K.td", td);
  ASSERT_TRUE(BuildIndex(TestSession().store, TestSession().config, "K"));
  ASSERT_EQ(RecordCount(TestSession().store), 4000);
  for (int n = 1; n <= 4000; ++n) {
    const IndexRecord r = Record(n);
    // Records count from 1 and the vector from 0. The checks that follow are ASSERTs so that one
    // shifted position does not bring thousands of failures.
    const Expected& e = want[static_cast<size_t>(n - 1)];
    ASSERT_EQ(r.header.number, e.number) << n;
    ASSERT_EQ(r.textPos, e.pos) << n;
    ASSERT_EQ(r.textLen, e.len) << n;
    ASSERT_EQ(std::string(r.header.subject), std::string(static_cast<size_t>((n - 1) % 41), 's')) << n;
  }
}

TEST_F(PacketIndexerTest, AreaRuns) {
  struct Case {
    const char* name;
    std::string packet;
    std::vector<AreaRun> runs;
    int records;
  };
  // A run holds just a first record and a count, so its messages must be adjacent, and an
  // area-less message between two of area A splits them. The pseudo-message depends on there being
  // no run, not on there being no record: two area-less messages take records 1 and 2, and it
  // becomes record 3. An item whose Lines line or text is incomplete leaves neither record nor
  // run.
  const Case cases[] = {
      {"A B A", Msg("A", 1) + Msg("B", 2) + Msg("A", 3), {{"A", 1, 1}, {"B", 2, 1}, {"A", 3, 1}}, 3},
      {"runs compare case-sensitively", Msg("A", 1) + Msg("a", 2) + Msg("a", 3),
       {{"A", 1, 1}, {"a", 2, 2}}, 3},
      {"no AREA line: in no run", Msg("A", 1) + Msg("", 2) + Msg("A", 3),
       {{"A", 1, 1}, {"A", 3, 1}}, 3},
      {"two AREA lines: the last counts once",
       "Command: Message\nArea: X\nArea: Y\nLines: 0\n" + Msg("Y", 2), {{"Y", 1, 2}}, 2},
      {"NEWFILES and BULLETIN", "Command: Newfiles\nLines: 1\nfile.zip\nCommand: BULLETIN\nLines: 0\n",
       {{"Nobrak/New files", 1, 1}, {"Nobrak/Bulletins", 2, 1}}, 2},
      {"only area-less messages: the pseudo-message follows them", Msg("", 1) + Msg("", 2),
       {{"Nobrak", 3, 1}}, 3},
      {"LINES never comes: no record, no run", Msg("A", 1) + "Command: Message\nArea: B\nNumber: 2\n",
       {{"A", 1, 1}}, 1},
      {"text cut off by the end of the file", Msg("A", 1) + "Command: Message\nArea: B\nLines: 3\nx\ny\n",
       {{"A", 1, 1}}, 1},
      {"a last line without its line feed", Msg("A", 1) + "Command: Message\nArea: B\nLines: 1\nx",
       {{"A", 1, 1}}, 1},
      {"a line without a colon between items is ignored", Msg("A", 1) + "\n\n" + Msg("A", 2),
       {{"A", 1, 2}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases reuse the name R, so the store has to let go of the previous index before its
    // packet is overwritten.
    ResetPacketStore(TestSession().store);
    WriteFile("R.td", c.packet);
    ASSERT_TRUE(BuildIndex(TestSession().store, TestSession().config, "R"));
    EXPECT_EQ(Runs(), c.runs);
    EXPECT_EQ(RecordCount(TestSession().store), c.records);
    // What is on disk is what is in memory.
    ResetPacketStore(TestSession().store);
    ASSERT_TRUE(OpenIndex(TestSession().store, "R"));
    EXPECT_EQ(Runs(), c.runs);
  }
}

TEST_F(PacketIndexerTest, MessageFields) {
  // Each value is longer than its field, which keeps 40 characters of an area, 35 of a name and 70
  // of a subject.
  std::string long_area(50, 'a'), long_name(40, 'n'), long_subject(80, 's');
  WriteFile("F.td",
            "command:message\n"
            "AREA:" + long_area + "\n"
            "From: " + long_name + "\n"
            "To:    " + long_name + "\n"
            "Subject:    a: b  \n"
            "Status: Private, Read\n"
            "Number: 65537\n"
            "Reply: -1\n"
            "Next: abc\n"
            "NReply: 99999\n"
            "Lines: 0\n"
            "COMMAND: Message\n"
            "Subject: " + long_subject + "\n"
            "Status: UNREAD\n"
            "Date: 19991231235959\n"
            "Area : ignored, the key has a blank\n"
            "Lines: abc\n"
            "Command: Message\n"
            "Area: Z\n"
            // 256 characters and more: the rest of the line is dropped, so the "Area:" at the
            // end does not come round to the line's start.
            "X" + std::string(255, 'x') + "Area:Wrapped\n"
            "Lines: 0\n");
  ASSERT_TRUE(BuildIndex(TestSession().store, TestSession().config, "F"));
  ASSERT_EQ(RecordCount(TestSession().store), 3);
  MessageHeader h = Record(1).header;
  EXPECT_EQ(std::string(h.area), long_area.substr(0, 40));
  EXPECT_EQ(std::string(h.from), long_name.substr(0, 35));
  EXPECT_EQ(std::string(h.to), long_name.substr(0, 35));
  // Blanks after the colon are removed, those at the end of the value stay.
  EXPECT_EQ(h.subject, "a: b  ");
  EXPECT_EQ(h.status, kStatusPrivate | kStatusRead);
  // Unlike the links, a message number wraps: 65537 - 65536 = 1.
  EXPECT_EQ(h.number, 1);
  // Links outside 1 to 65535 are no link (wrapped, they would point at unrelated messages).
  EXPECT_EQ(h.reply, 0);
  EXPECT_EQ(h.next, 0);
  EXPECT_EQ(h.nreply, 0);
  EXPECT_EQ(h.date, "");
  h = Record(2).header;
  EXPECT_EQ(std::string(h.subject), long_subject.substr(0, 70));
  // UNREAD sets the same bit as READ.
  EXPECT_EQ(h.status, kStatusRead);
  EXPECT_EQ(h.date, "31-Dec-1999, 23:59");
  EXPECT_EQ(h.area, "");  // a new command clears the record
  // "Lines: abc" reads as 0, so the item ends there with no text and still gets its record.
  EXPECT_EQ(Record(2).textLen, 0);
  EXPECT_EQ(Record(3).header.area, "Z");
}

TEST_F(PacketIndexerTest, FieldSetTwiceKeepsItsPaddingZero) {
  // Each field gets a long value and then a short one. If the second were merely copied over the
  // first, the tail of the long value would remain behind the terminator and reach the files.
  WriteFile("Z.td",
            "Command: Info\nSystem: A long system name\nSystem: S\nLines: 0\n"
            "Command: Message\nArea: A long area name\nArea: B\nSubject: A long subject\n"
            "Subject: s\nFrom: A long sender\nFrom: f\nTo: A long addressee\nTo: t\nLines: 0\n");
  ASSERT_TRUE(BuildIndex(TestSession().store, TestSession().config, "Z"));
  ResetPacketStore(TestSession().store);
  const std::string idx = ReadFile("Z.idx");
  const std::string dat = ReadFile("Z.dat");
  ASSERT_EQ(idx.size(), 2u * 220);
  ASSERT_EQ(dat.size(), 55u + 45);
  struct Case {
    const char* field;
    const std::string* file;
    size_t offset, width;
    const char* value;
  };
  // Widths include the terminator, for example 40 + 1 for an area. Offsets into the index start at
  // 220, behind the head record.
  const Case cases[] = {
      {"area", &idx, 220 + 8, 41, "B"},       {"from", &idx, 220 + 76, 36, "f"},
      {"to", &idx, 220 + 112, 36, "t"},       {"subject", &idx, 220 + 148, 71, "s"},
      {"system name", &dat, 6, 31, "S"},      {"area run", &dat, 55, 41, "B"},
  };
  // The full width is compared, not just the string, so bytes after the terminator must be zero
  // too.
  for (const Case& c : cases) {
    std::string want(c.width, '\0');
    PutStrAt(want, 0, c.value);
    EXPECT_EQ(c.file->substr(c.offset, c.width), want) << c.field;
  }
}

TEST_F(PacketIndexerTest, UnidentifiedCommandWarnsAndWaitsForOneKey) {
  // The unknown item claims four lines of text, and these swallow the following Command, Area,
  // Lines and "x" lines. What looks like a message of area B is therefore text, and the message of
  // area A is the sole record.
  WriteFile("U.td", "Command: Weather\nArea: Q\nLines: 4\nCommand: Message\nArea: B\nLines: 0\nx\n" +
                        Msg("A", 1));
  HeadlessPushKeys({kKeyF1, 'x'});
  ASSERT_TRUE(BuildIndex(TestSession().store, TestSession().config, "U"));
  EXPECT_EQ(ScreenRowsText(6),
            "Making index?.\n"
            "There are unidentified Tavro v2 -commands in the message file.\n"
            "You may want to check the file and/or contact the author (see\n"
            "NOBRAK2.DOC for more information).\n"
            "Press any key to continue...\n"
            "\n");
  // One key, extended codes included, and no more.
  EXPECT_EQ(HeadlessPendingKeys(), 1);
  EXPECT_EQ(RecordCount(TestSession().store), 1);
  EXPECT_EQ(Runs(), (std::vector<AreaRun>{{"A", 1, 1}}));
}

TEST_F(PacketIndexerTest, ReaderItems) {
  // These items take their subject and sender from the reader, not from the packet. Number is
  // ignored for NewFiles, where 5 becomes 1, but used for Bulletin, where it is 1 if the line is
  // absent.
  WriteFile("N.td",
            "Command: NewFiles\nSubject: ignored\nNumber: 5\nLines: 0\n"
            "Command: Bulletin\nSubject: ignored\nLines: 0\n"
            "Command: Bulletin\nNumber: 12\nFrom: ignored\nLines: 0\n");
  char expect_date[19] = {};
  PacketDateToDisplay(expect_date, PacketDateNow().c_str());
  ASSERT_TRUE(BuildIndex(TestSession().store, TestSession().config, "N"));
  struct Want {
    const char* subject;
    const char* area;
    int number;
  };
  const Want want[] = {{"New files list", "Nobrak/New files", 1},
                       {"Bulletin", "Nobrak/Bulletins", 1},
                       {"Bulletin", "Nobrak/Bulletins", 12}};
  ASSERT_EQ(RecordCount(TestSession().store), 3);
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    MessageHeader h = Record(n).header;
    EXPECT_EQ(h.subject, want[n - 1].subject);
    EXPECT_EQ(h.area, want[n - 1].area);
    EXPECT_EQ(h.number, want[n - 1].number);
    EXPECT_EQ(h.from, "Nobrak Reader");
    EXPECT_EQ(h.to, "Bob Tester");
    // The first 12 characters are the date up to the comma, as in "05-Jul-1995,"; the time is left
    // out because a minute may pass between the two clock readings.
    EXPECT_EQ(h.date.substr(0, 12), std::string(expect_date).substr(0, 12));
  }
  // The two bulletins are adjacent and share an area, so they form one run from record 2.
  EXPECT_EQ(Runs(), (std::vector<AreaRun>{{"Nobrak/New files", 1, 1}, {"Nobrak/Bulletins", 2, 2}}));
}

TEST_F(PacketIndexerTest, AreaListKeptUntilAPacketBringsItsOwn) {
  WriteFile("L.td", "Command: Info\n" + InfoArea("One", "Netmail") + InfoArea("Two") + "Lines: 0\n");
  ASSERT_TRUE(BuildIndex(TestSession().store, TestSession().config, "L"));
  ResetPacketStore(TestSession().store);
  std::string two_areas = ReadFile("L.are");
  ASSERT_EQ(two_areas.size(), 2u * 43);
  // The one word Netmail sets two bits, 2 and 4.
  EXPECT_EQ(Get16At(two_areas, 41), 2 | 4);

  // Without INFO the list stays as it is.
  WriteFile("L.td", Msg("A", 1));
  ASSERT_TRUE(BuildIndex(TestSession().store, TestSession().config, "L"));
  ResetPacketStore(TestSession().store);
  EXPECT_EQ(ReadFile("L.are"), two_areas);

  // One area description replaces the whole list.
  WriteFile("L.td", "Command: Info\n" + InfoArea("Three", "", "Write") + "Lines: 0\n");
  ASSERT_TRUE(BuildIndex(TestSession().store, TestSession().config, "L"));
  // The count is 1, not 3: the new list is not appended to the two areas already on disk.
  EXPECT_EQ(AreaInfoCount(TestSession().store), 1);
  EXPECT_EQ(AreaInfoName(TestSession().store, 1), "Three");
  EXPECT_EQ(AreaInfoFlags(TestSession().store, 1), 2048);
}

TEST_F(PacketIndexerTest, BothInfoFormsGiveTwoAreas) {
  // Areas may come as one INFO item each or as several Area lines in a single item. In the second
  // form a new Area line must close the description before it, or One would lose its flags to Two.
  const std::string forms[] = {
      "Command: Info\n" + InfoArea("One", "Must") + "Lines: 0\nCommand: Info\n" +
          InfoArea("Two", "", "Member") + "Lines: 0\n",
      "Command: Info\n" + InfoArea("One", "Must") + InfoArea("Two", "", "Member") + "Lines: 0\n",
  };
  for (const std::string& f : forms) {
    ResetPacketStore(TestSession().store);
    WriteFile("I.td", f);
    ASSERT_TRUE(BuildIndex(TestSession().store, TestSession().config, "I"));
    ASSERT_EQ(AreaInfoCount(TestSession().store), 2);
    EXPECT_EQ(AreaInfoName(TestSession().store, 1), "One");
    EXPECT_EQ(AreaInfoName(TestSession().store, 2), "Two");
    EXPECT_EQ(AreaInfoFlags(TestSession().store, 1), 1);
    EXPECT_EQ(AreaInfoFlags(TestSession().store, 2), 512);
  }
}

TEST_F(PacketIndexerTest, InfoAreaWithoutNameDoesNotEmptyTheList) {
  // The empty Area line starts a description without a name. It adds no entry, and neither ends
  // the list nor discards what was read before: the count is 2, with Two in second place.
  WriteFile("I.td", "Command: Info\n" + InfoArea("One") + "Area:\nStatus: Must\n" + InfoArea("Two") +
                        "Lines: 0\n");
  ASSERT_TRUE(BuildIndex(TestSession().store, TestSession().config, "I"));
  ASSERT_EQ(AreaInfoCount(TestSession().store), 2);
  EXPECT_EQ(AreaInfoName(TestSession().store, 2), "Two");
}

TEST_F(PacketIndexerTest, SystemNameAndArchiverType) {
  // The archiver type is set before the build, not read from the packet, so the build has to carry
  // it over into the new state and into the .dat file.
  TestSession().store.state.archiverType = "ZIP";
  WriteFile("S.td", "Command: Info\nSystem: " + std::string(40, 'S') + "\nLines: 0\n" + Msg("A", 1));
  ASSERT_TRUE(BuildIndex(TestSession().store, TestSession().config, "S"));
  EXPECT_EQ(std::string(TestSession().store.state.systemName), std::string(30, 'S'));
  EXPECT_EQ(TestSession().store.state.archiverType, "ZIP");
  EXPECT_EQ(TestSession().store.state.lastRead, 1);
  std::string dat = ReadFile("S.dat");
  // The length is given because a string built from the literal alone would stop at the zero byte
  // and compare three characters instead of four.
  EXPECT_EQ(dat.substr(2, 4), std::string("ZIP\0", 4));
}

TEST_F(PacketIndexerTest, ManyRunsAreAllKept) {
  std::string td;
  // Alternating areas make each message a run of its own, 2500 in all. The last has i = 2499,
  // which is odd, so it is area B in record 2500.
  for (int i = 0; i < 2500; ++i) td += Msg(i % 2 ? "B" : "A", i + 1);
  WriteFile("M.td", td);
  ASSERT_TRUE(BuildIndex(TestSession().store, TestSession().config, "M"));
  ASSERT_EQ(TestSession().store.areaTable.size(), 2500u);
  ResetPacketStore(TestSession().store);
  ASSERT_TRUE(OpenIndex(TestSession().store, "M"));
  ASSERT_EQ(TestSession().store.areaTable.size(), 2500u);
  EXPECT_EQ(Runs()[2499], (AreaRun{"B", 2500, 1}));
}

TEST_F(PacketIndexerTest, MoreThan65535ItemsAreCutWithANotice) {
  std::string item = "Command: Message\nArea: A\nLines: 0\n";
  std::string td;
  td.reserve(item.size() * 65540);
  // 65537 messages are two more than the index takes.
  for (int i = 0; i < 65537; ++i) td += item;
  td += "Command: Info\nArea: Late\nLines: 0\n";
  WriteFile("B.td", td);
  HeadlessPushKeys({' '});
  ASSERT_TRUE(BuildIndex(TestSession().store, TestSession().config, "B"));
  // Two messages are left out, but the notice has used up just the one key.
  EXPECT_EQ(HeadlessPendingKeys(), 0);
  EXPECT_EQ(RecordCount(TestSession().store), 65535);
  EXPECT_EQ(Runs(), (std::vector<AreaRun>{{"A", 1, 65535}}));
  EXPECT_EQ(AreaInfoCount(TestSession().store), 1);  // what follows is still read
  // Messages beyond the limit must not be reported as unknown commands.
  EXPECT_EQ(ScreenRowsText(25).find("There are unidentified"), std::string::npos);
  EXPECT_NE(ScreenRowsText(25).find("The message file holds more than 65535 messages; only the first\n"
                                    "65535 are in the index, the rest was left out.\n"
                                    "Press any key to continue...\n"),
            std::string::npos);
}

TEST_F(PacketIndexerTest, MissingOrLockedPacketTouchesNothing) {
  // A packet that cannot be opened makes BuildIndex return false; it does not end the program as a
  // failed index file does.
  EXPECT_FALSE(BuildIndex(TestSession().store, TestSession().config, "NONE"));
  EXPECT_FALSE(Exists("NONE.idx"));
  EXPECT_FALSE(Exists("NONE.are"));
  WriteFile("LOCK.td", Msg("A", 1));
  FILE* writer = OpenLocked("LOCK.td", "r+b");
  ASSERT_NE(writer, nullptr);
  EXPECT_FALSE(BuildIndex(TestSession().store, TestSession().config, "LOCK"));
  EXPECT_FALSE(Exists("LOCK.idx"));
  std::fclose(writer);
  // The same call succeeds once the lock is gone, which shows that the lock was the reason for the
  // refusal.
  EXPECT_TRUE(BuildIndex(TestSession().store, TestSession().config, "LOCK"));
}

TEST_F(PacketIndexerTest, NamesResolveIgnoringCase) {
  WriteFile("mixed.TD", Msg("A", 1));
  ASSERT_TRUE(BuildIndex(TestSession().store, TestSession().config, "MIXED"));
  EXPECT_EQ(RecordCount(TestSession().store), 1);
  // The packet is found whatever its case, while the new files take the name as the caller wrote
  // it.
  EXPECT_TRUE(Exists("MIXED.idx"));
  ResetPacketStore(TestSession().store);
  EXPECT_TRUE(OpenIndex(TestSession().store, "Mixed"));
}

// Names in the directory that are not the four files of H: a temporary file left behind.
std::vector<std::string> StrayFiles() {
  std::vector<std::string> out;
  // Paths from an iterator over "." begin with "./", hence the prefix in the set. Directories are
  // listed as well as files.
  for (const auto& e : std::filesystem::directory_iterator("."))
    if (!std::set<std::string>{"./H.td", "./H.idx", "./H.are", "./H.dat"}.count(e.path().string()))
      out.push_back(e.path().string());
  return out;
}

TEST_F(PacketIndexerTest, BuildThatFailsKeepsTheOldIndexAndState) {
  struct Case {
    const char* name;
    // The child's limits on file size and descriptors end with it, but its changes to the
    // directory stay and are seen by the checks afterwards.
    std::function<void()> fault;  // run in the stopping build only
    const char* text;
  } cases[] = {
      {"area list is a directory",
       [] {
         std::filesystem::remove("H.are");
         std::filesystem::create_directory("H.are");
       },
       "\nFATAL: H.are create error\n"},
      {"index is a directory",
       [] {
         std::filesystem::remove("H.idx");
         std::filesystem::create_directory("H.idx");
       },
       "\nFATAL: H.idx create error\n"},
      // A file-size limit stands in for a full disk.
      {"disk full",
       [] { LimitFileSize(4096); },
       "\nFATAL: H.idx create error\n"},
      // No file beyond the packet can be opened: the system's reason follows (the path in
      // full, so only its end is matched here).
      {"no file can be opened",
       [] {
         // dup returns the lowest free descriptor, which is the one the packet will get. If that
         // is 5, the limit becomes 6: descriptor 5 can still be opened, and the index file, which
         // needs the next one, fails.
         const int next = ::dup(0);
         ::close(next);
         struct rlimit lim{static_cast<rlim_t>(next + 1), static_cast<rlim_t>(next + 1)};
         ::setrlimit(RLIMIT_NOFILE, &lim);
       },
       "\nFATAL: H.idx create error\n/.*/H.idx: Too many open files\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all("H.idx");
    std::filesystem::remove_all("H.are");
    WriteFile("H.td", "Command: Info\n" + InfoArea("A") + "Lines: 0\n" + Msg("A", 1) + Msg("A", 2));
    ASSERT_TRUE(BuildIndex(TestSession().store, TestSession().config, "H"));
    // A bookmark and a last-read message that a new build would not produce by itself, so that an
    // overwritten .dat file shows up.
    TestSession().store.state.bookmarks[4] = 2;
    TestSession().store.state.lastRead = 2;
    SavePacketState(TestSession().store, "H");
    ResetPacketStore(TestSession().store);
    const std::string idx = ReadFile("H.idx"), are = ReadFile("H.are"), dat = ReadFile("H.dat");

    // A new packet of another size, with an area list of its own and many messages.
    std::string next = "Command: Info\n" + InfoArea("B") + "Lines: 0\n";
    // 40 messages and the head are 41 records of 220 bytes, 9020 in all, well over the 4096
    // allowed in the disk-full case. The old packet's three records, 660 bytes, would have fitted.
    for (int i = 1; i <= 40; ++i) next += Msg("B", i);
    WriteFile("H.td", next);
    EXPECT_EXIT(
        {
          c.fault();
          BuildIndex(TestSession().store, TestSession().config, "H");
        },
        ::testing::ExitedWithCode(1), c.text);
    // Whatever could be kept is the old file, byte for byte; the bookmarks survive.
    if (std::filesystem::is_regular_file("H.idx")) {
      // Where the case has put a directory in the file's place there is nothing to compare, hence
      // the condition.
      EXPECT_EQ(ReadFile("H.idx"), idx);
    }
    if (std::filesystem::is_regular_file("H.are")) {
      EXPECT_EQ(ReadFile("H.are"), are);
    }
    // No case touches the .dat file itself, so it is compared without a condition.
    EXPECT_EQ(ReadFile("H.dat"), dat);
    EXPECT_EQ(StrayFiles(), std::vector<std::string>());
  }
  // With the fault gone the same packet is indexed anew.
  std::filesystem::remove_all("H.idx");
  ASSERT_TRUE(BuildIndex(TestSession().store, TestSession().config, "H"));
  EXPECT_EQ(RecordCount(TestSession().store), 40);
  EXPECT_EQ(AreaInfoCount(TestSession().store), 1);
  EXPECT_EQ(StrayFiles(), std::vector<std::string>());
}

TEST_F(PacketIndexerTest, PlantedLinksAreReplacedNeverWrittenThrough) {
  WriteFile("target.idx", "keep idx");
  WriteFile("target.are", "keep are");
  WriteFile("target.dat", "keep dat");
  ::symlink("target.idx", "H.idx");
  ::symlink("target.are", "H.are");
  ::symlink("target.dat", "H.dat");
  WriteFile("H.td", Msg("A", 1) + Msg("A", 2));
  ASSERT_TRUE(BuildIndex(TestSession().store, TestSession().config, "H"));
  EXPECT_EQ(ReadFile("target.idx"), "keep idx");
  EXPECT_EQ(ReadFile("target.are"), "keep are");
  EXPECT_EQ(ReadFile("target.dat"), "keep dat");
  // symlink_status looks at the name itself; plain status would follow a link and report its
  // target as a regular file.
  for (const char* name : {"H.idx", "H.are", "H.dat"})
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(name))) << name;
  // The linked file was no area list of this packet.
  EXPECT_EQ(AreaInfoCount(TestSession().store), 0);
  ResetPacketStore(TestSession().store);
  EXPECT_TRUE(OpenIndex(TestSession().store, "H"));
  EXPECT_EQ(RecordCount(TestSession().store), 2);
}

TEST_F(PacketIndexerTest, PacketOf2GiBOrMoreIsRefused) {
  WriteFile("H.td", Msg("A", 1));
  // truncate extends the file to 2147483648 bytes without writing them. That is one more than a
  // signed 32-bit position, as kept in the records, can express.
  ASSERT_EQ(::truncate("H.td", int64_t{1} << 31), 0);
  // Cleared first, so that the EFBIG below must come from this call.
  errno = 0;
  EXPECT_FALSE(BuildIndex(TestSession().store, TestSession().config, "H"));
  EXPECT_EQ(errno, EFBIG);
  EXPECT_FALSE(Exists("H.idx"));
  EXPECT_FALSE(Exists("H.dat"));
}

TEST_F(PacketIndexerTest, IndexThatCannotBeCreatedIsFatal) {
  WriteFile("D.td", Msg("A", 1));
  // A directory holds the index's name, so no file can take its place.
  std::filesystem::create_directory("D.idx");
  EXPECT_EXIT(BuildIndex(TestSession().store, TestSession().config, "D"),
              ::testing::ExitedWithCode(1), "\nFATAL: D.idx create error\n");
}

TEST(PacketDateTest, DisplayForm) {
  struct Case {
    const char* date;
    const char* shown;  // with '#' for month bytes left as they were
  };
  // The last rows pin down months that do not exist: 20 is shown as Oct, while 13, 00 and letters
  // leave the three month bytes untouched.
  const Case cases[] = {
      {"19950705140312", "05-Jul-1995, 14:03"}, {"20000101000000", "01-Jan-2000, 00:00"},
      {"20240930235900", "30-Sep-2024, 23:59"}, {"20241015120000", "15-Oct-2024, 12:00"},
      {"20241101120000", "01-Nov-2024, 12:00"}, {"20241224120000", "24-Dec-2024, 12:00"},
      {"20242024120000", "24-Oct-2024, 12:00"}, {"20241324120000", "24-###-2024, 12:00"},
      {"20240024120000", "24-###-2024, 12:00"}, {"2024ab24120000", "24-###-2024, 12:00"},
  };
  for (const Case& c : cases) {
    char out[19];
    // The form is 18 characters and a terminator. Filling the buffer first makes bytes that were
    // not written visible as '#'.
    std::memset(out, '#', sizeof out);
    PacketDateToDisplay(out, c.date);
    EXPECT_STREQ(out, c.shown) << c.date;
  }
  // A short date is read as far as it goes.
  char out[19] = {};
  PacketDateToDisplay(out, "1995");
  // The day would come from characters the date does not have, so the result starts with a
  // terminator. The year is still written to its place, from offset 6 on.
  EXPECT_STREQ(out, "");
  EXPECT_EQ(std::string(out + 6, 5), "-1995");
}

TEST(PacketDateTest, NowHasFourteenDigits) {
  const std::string now = PacketDateNow();
  EXPECT_TRUE(HasShape(now.c_str(), "99999999999999")) << now;
  // Characters 4 and 5 are the month, behind a four-digit year: "199507" gives 0 * 10 + 7 = 7. The
  // shape alone would let 00 or 13 pass.
  int month = (now[4] - '0') * 10 + (now[5] - '0');
  EXPECT_TRUE(month >= 1 && month <= 12)
      << now;
}

}  // namespace
