/*
 * Runs the text functions of the packet format over tables of inputs and expected results:
 * splitting header lines, reading numbers, recognising commands, turning status and access words
 * into flag bits, and composing reply items. Nothing here touches a packet on disk, so the tests
 * need no fixture. Header lines pass through DoSplit, which turns the raw buffers of
 * SplitHeaderLine into strings that can be compared.
 */
#include "packet/format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct Split {
  bool ok;
  std::string key, value;
};

// The buffers are uninitialised and are read only after a successful split, so a failed one leaves
// key and value empty, as the tables expect. Their 256 bytes hold 255 characters and the
// terminator.
Split DoSplit(const std::string& line) {
  char key[256], value[256];
  Split s;
  s.ok = SplitHeaderLine(line.data(), line.size(), key, value);
  if (s.ok) {
    s.key = key;
    s.value = value;
  }
  return s;
}

TEST(PacketFormatSplit, Cases) {
  struct Case {
    std::string line;
    bool ok;
    std::string key, value;
  } cases[] = {
      {"command:message", true, "COMMAND", "message"},
      {"COMMAND: Message", true, "COMMAND", "Message"},
      {"Subject:    a: b  ", true, "SUBJECT", "a: b  "},
      {"Subject: Re: hello", true, "SUBJECT", "Re: hello"},
      {"Area :General", true, "AREA ", "General"},     // a blank before the colon changes the key
      {"To:\tTabbed", true, "TO", "\tTabbed"},         // only blanks are removed
      {"From:", true, "FROM", ""},
      {"no colon here", false, "", ""},
      {"", false, "", ""},
      {"\x84rea: x", true, "\x8E" "REA", "x"},          // keys upper-case the national letters
  };
  for (const auto& c : cases) {
    Split s = DoSplit(c.line);
    EXPECT_EQ(s.ok, c.ok) << c.line;
    EXPECT_EQ(s.key, c.key) << c.line;
    EXPECT_EQ(s.value, c.value) << c.line;
  }
}

TEST(PacketFormatSplit, LongLineIsCutAt255) {
  std::string line = "Subject: " + std::string(400, 'y');
  Split s = DoSplit(line);
  ASSERT_TRUE(s.ok);
  // The limit counts the whole line, key included: "Subject: " takes 9 characters, so 246 of the
  // 400 remain.
  EXPECT_EQ(s.value.size(), 255u - 9u);
  // A colon beyond the 255th character does not count.
  Split late = DoSplit(std::string(300, 'k') + ": v");
  EXPECT_FALSE(late.ok);
}

// Values wrap modulo 65536: 70000 gives 70000 - 65536 = 4464, and -1 gives 65535. Reading stops at
// the first character that is no digit, so a leading blank yields 0.
TEST(PacketFormatNumber, Cases) {
  struct Case {
    const char* in;
    uint16_t out;
  } cases[] = {
      {"12", 12},    {"0", 0},        {"abc", 0},        {"", 0},     {"+7", 7},
      {"42abc", 42}, {"65535", 65535}, {"65536", 0},     {"70000", 4464},
      {"-1", 65535}, {" 5", 0},       {"007", 7},
  };
  for (const auto& c : cases) EXPECT_EQ(ParsePacketNumber(c.in), c.out) << c.in;
}

// Links outside 1 to 65535 would wrap onto unrelated messages: they are no link.
TEST(PacketFormatNumber, LinksOutsideTheRangeAreNoLink) {
  // 4294967297 is 2^32 + 1 and would pass for link 1 if it wrapped at 32 bits. The long row of
  // zeros shows that the value counts, not the number of digits.
  struct Case {
    const char* in;
    uint16_t out;
  } cases[] = {
      {"-1", 0},     {"0", 0},      {"1", 1},          {"65535", 65535}, {"65536", 0},
      {"99999", 0},  {"+12", 12},   {"-65535", 0},     {"12x", 12},      {"", 0},
      {"4294967297", 0}, {"00000000000000000000007", 7},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseLinkNumber(c.in), c.out) << c.in;
}

TEST(PacketFormatCommands, Classify) {
  EXPECT_EQ(ClassifyCommand("MESSAGE"), kCmdMessage);
  EXPECT_EQ(ClassifyCommand("NEWFILES"), kCmdNewFiles);
  EXPECT_EQ(ClassifyCommand("INFO"), kCmdInfo);
  EXPECT_EQ(ClassifyCommand("BULLETIN"), kCmdBulletin);
  // The whole word must match; a known command with more letters behind it is unknown.
  EXPECT_EQ(ClassifyCommand("MESSAGES"), kCmdUnknown);
  EXPECT_EQ(ClassifyCommand("message"), kCmdUnknown);  // callers upper-case first
  EXPECT_EQ(ClassifyCommand(""), kCmdUnknown);
}

TEST(PacketFormatFlags, StatusAndAccessWords) {
  struct Case {
    const char* status;
    const char* access;
    uint16_t flags;
  } cases[] = {
      {"NETMAIL", "", kAreaNet | kAreaMail},
      {"MUST,PRIVATE NOREPLY", "", kAreaMust | kAreaPrivate | kAreaNoReply},
      {"ALLFIX NAMEFIX RESUME FILEINFO", "", kAreaAllFix | kAreaNameFix | kAreaResume | kAreaFileInfo},
      {"", "MEMBER READ WRITE", kAreaMember | kAreaRead | kAreaWrite},
      {"", "UNREAD", kAreaRead},
      {"READ WRITE MEMBER", "", 0},  // access words count only in ACCESS
      {"", "NETMAIL", 0},            // status words count only in STATUS
  };
  // Both functions run on each row and their bits are joined, so a word given to the wrong one
  // must add nothing.
  for (const auto& c : cases)
    EXPECT_EQ(AreaStatusFlags(c.status) | AreaAccessFlags(c.access), c.flags)
        << c.status << "/" << c.access;
  // READ is 2, as the next line shows, which leaves 1 for PRIVATE.
  EXPECT_EQ(MessageStatusFlags("PRIVATE, READ"), 3);
  EXPECT_EQ(MessageStatusFlags("UNREAD"), 2);
  EXPECT_EQ(MessageStatusFlags("PUBLIC"), 0);
}

TEST(PacketFormatTexts, EmptyMessageFileAndReplyItems) {
  EXPECT_EQ(EmptyMessageFileText("Demo User", "MYBBS", "19950705140312"),
            "Command: Message\nArea: Nobrak\nNumber: 1\nDate: 19950705140312\n"
            "From: Nobrak Reader\nTo: Demo User\nSubject: empty message file\nLines: 1\n"
            "This is an empty message file for MYBBS, created by Nobrak.\n");
  EXPECT_EQ(ReplyJoinOrResign("Join", "X"), "Command: Join\nArea: X\nLines: 0\n");
  EXPECT_EQ(ReplyPostHeader("General", 12, "Re: news", "Joe Smith"),
            "Command: Post\nArea: General\nReply: 12\nSubject: Re: news\nTo: Joe Smith\n");
  // Reply number 0 means no link, so the Reply line is left out.
  EXPECT_EQ(ReplyPostHeader("General", 0, "s", "t"),
            "Command: Post\nArea: General\nSubject: s\nTo: t\n");
  EXPECT_EQ(ReplyLinesLine(2), "Lines: 2\n");
  EXPECT_EQ(ToCrLf("a\nb\n\n"), "a\r\nb\r\n\r\n");
}

}  // namespace
