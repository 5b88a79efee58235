#include "packet/qwk.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "packet/indexer.h"
#include "packet/packet_fixture.h"
#include "packet/qwk_fixture.h"
#include "packet/store.h"
#include "session_fixture.h"

namespace {

using qwk_fixture::ControlDat;
using qwk_fixture::Header;
using qwk_fixture::kE3;
using qwk_fixture::Message;
using qwk_fixture::MessagesDat;

const std::string kAs(118, 'a');

std::string FixtureControl() {
  return ControlDat("Test BBS", "TestBBS", {{0, "Main Board"}, {2, "Chat"}, {1, "Empty Conf"}});
}

// Three conferences (one without messages, listed out of order; the area list comes in
// conference order, the messages in the packet's), a message of exactly one
// text block, a reply, and a private message with QWKE long fields, a kludge, LF and CR LF
// line ends and many blocks.
std::string FixtureMessages() {
  Header a;
  a.status = '-';
  a.number = "12";
  const std::string one_block = "Line one" + kE3 + kAs + kE3;
  Header b;
  b.status = '+';
  b.number = "70001";
  b.reference = "70000";
  b.conference = 2;
  b.to = "BOB TESTER THE LONG-NAMED";
  b.from = "CAROL";
  b.subject = "A subject that is much lo";
  b.date = "12-31-26";
  b.time = "23:59";
  std::string many = "To: Bob Tester the Long-Named Reader" + kE3 +
                     "Subject: A subject that is much longer than its field" + kE3 +
                     "@MSGID: 1:2/3 abcd1234" + kE3 + "Body line\nsecond via LF\r\nthird" + kE3;
  for (int i = 1; i <= 20; ++i) many += "Line " + std::to_string(i) + " of many" + kE3;
  Header c;
  c.number = "13";
  c.reference = "12";
  c.to = "ALICE SMITH";
  c.from = "BOB TESTER";
  c.subject = "Re: Hello";
  c.date = "01-02-27";
  c.time = "09:30";
  return MessagesDat({Message(a, one_block), Message(b, many), Message(c, "To: someone else" + kE3 +
                                                                             "Indeed.   ")});
}

TEST(QwkConvert, FixtureBecomesThePacketText) {
  ASSERT_EQ(Message(Header(), "Line one" + kE3 + kAs + kE3).size(), 256u);  // one text block
  const QwkConversion c = ConvertQwk(FixtureControl(), FixtureMessages());
  ASSERT_TRUE(c.ok) << c.error;
  std::string many_lines;
  for (int i = 1; i <= 20; ++i) many_lines += "Line " + std::to_string(i) + " of many\r\n";
  EXPECT_EQ(c.td,
            "Command: Info\r\nSystem: Test BBS\r\n"
            "Area: Main Board\r\nAccess: MEMBER READ WRITE\r\n"
            "Area: Empty Conf\r\nAccess: MEMBER READ WRITE\r\n"
            "Area: Chat\r\nAccess: MEMBER READ WRITE\r\nLines: 0\r\n"
            "Command: Message\r\nArea: Main Board\r\nNumber: 12\r\nFrom: ALICE SMITH\r\nTo: ALL\r\n"
            "Subject: Hello\r\nDate: 19950705140300\r\nLines: 2\r\nLine one\r\n" + kAs + "\r\n"
            "Command: Message\r\nArea: Chat\r\nNumber: 70001\r\nReply: 70000\r\nFrom: CAROL\r\n"
            "To: Bob Tester the Long-Named Reader\r\n"
            "Subject: A subject that is much longer than its field\r\nDate: 20261231235900\r\n"
            "Status: Private\r\nLines: 24\r\n\x01MSGID: 1:2/3 abcd1234\r\nBody line\r\n"
            "second via LF\r\nthird\r\n" + many_lines +
            "Command: Message\r\nArea: Main Board\r\nNumber: 13\r\nReply: 12\r\nFrom: BOB TESTER\r\n"
            "To: ALICE SMITH\r\nSubject: Re: Hello\r\nDate: 20270102093000\r\nLines: 2\r\n"
            "To: someone else\r\nIndeed.\r\n");
  EXPECT_EQ(c.messages, 3);
  EXPECT_EQ(c.damaged, 0);
  EXPECT_EQ(c.info.bbsId, "TESTBBS");
  ASSERT_EQ(c.info.conferences.size(), 3u);
  EXPECT_EQ(c.info.conferences[2].number, 2);
  EXPECT_EQ(c.info.conferences[2].area, "Chat");
  ASSERT_EQ(c.info.numbers.size(), 1u);
  EXPECT_EQ(c.info.numbers[0].conference, 2);
  EXPECT_EQ(c.info.numbers[0].low, 70001 & 0xFFFF);
  EXPECT_EQ(c.info.numbers[0].whole, 70001u);

  QwkInfo back;
  ASSERT_TRUE(DecodeQwkInfo(EncodeQwkInfo(c.info), &back));
  EXPECT_EQ(back.bbsId, c.info.bbsId);
  ASSERT_EQ(back.conferences.size(), 3u);
  EXPECT_EQ(back.conferences[1].area, "Empty Conf");
  ASSERT_EQ(back.numbers.size(), 1u);
  EXPECT_EQ(back.numbers[0].whole, 70001u);
}

class QwkIndexTest : public PacketDirTest {};

// The converted text is a packet like any other: areas, runs, numbers in 16 bits, privacy.
TEST_F(QwkIndexTest, ConvertedPacketIndexes) {
  const QwkConversion c = ConvertQwk(FixtureControl(), FixtureMessages());
  WriteFile("Q.td", c.td);
  ReaderSession& s = TestSession();
  ASSERT_TRUE(BuildIndex(s.store, s.config, "Q"));
  ASSERT_EQ(RecordCount(s.store), 3);
  MessageHeader h;
  ReadHeader(s.store, 2, &h);
  EXPECT_EQ(h.area, "Chat");
  EXPECT_EQ(h.number, 70001 & 0xFFFF);
  EXPECT_EQ(h.status & 1, 1);
  ReadHeader(s.store, 3, &h);
  EXPECT_EQ(h.reply, 12);
  EXPECT_EQ(h.status & 1, 0);
  EXPECT_EQ(AreaInfoCount(s.store), 3);
  EXPECT_TRUE(AreaIsMember(s.store, 2) && AreaCanWrite(s.store, 2));
  EXPECT_EQ(std::string(s.store.state.systemName), "Test BBS");
}

// Damaged files: each gives a count of unreadable messages or a refusal, never a crash, and
// the messages around the damage are still read whole.
TEST(QwkConvert, DamagedFilesAreSkippedAndCounted) {
  const std::string control = ControlDat("BBS", "B1", {{0, "Main"}, {3, "Third"}});
  Header good;
  const std::string ok = Message(good, "fine" + kE3);
  Header no_digits = good;
  no_digits.number = "abc";
  Header unknown_conf = good;
  unknown_conf.conference = 9;
  Header past_end = good;
  past_end.blocks = "40";
  Header zero_blocks = good;
  zero_blocks.blocks = "0";
  Header garbage_blocks = good;
  garbage_blocks.blocks = "x1";
  Header killed = good;
  killed.active = 0xE2;
  struct Case {
    const char* what;
    std::string control, messages;
    int messages_read, damaged;
  } cases[] = {
      {"block count past the end", control, MessagesDat({ok, Message(past_end, "cut")}), 1, 1},
      {"unknown conference", control, MessagesDat({Message(unknown_conf, "x"), ok}), 1, 1},
      {"number without digits", control, MessagesDat({Message(no_digits, "x" + kE3), ok}), 1, 1},
      {"block count 0", control, MessagesDat({Message(zero_blocks, "x"), ok}), 1, 1},
      // One damaged message, its text block included, counts once.
      {"block count without digits", control, MessagesDat({Message(garbage_blocks, "x"), ok}), 1, 1},
      {"cut inside a block", control, (MessagesDat({ok, ok}) + "partial").substr(0, 128 * 5 - 3), 1, 1},
      {"killed message", control, MessagesDat({Message(killed, "x"), ok}), 1, 0},
      {"empty MESSAGES.DAT", control, "", 0, 0},
      {"only the producer block", control, MessagesDat({}), 0, 0},
      {"short of one block", control, "Produced", 0, 0},
      {"conference count beyond the lines",
       "BBS\r\nT\r\nP\r\nS\r\n1,B1\r\nD\r\nU\r\nM\r\n0\r\n1\r\n50\r\n0\r\nMain\r\n", MessagesDat({ok}),
       1, 0},
      {"conference count not a number",
       "BBS\r\nT\r\nP\r\nS\r\n1,B1\r\nD\r\nU\r\nM\r\n0\r\n1\r\nabc\r\n0\r\nMain\r\n",
       MessagesDat({ok}), 0, 1},
      {"conference number too large",
       "BBS\r\nT\r\nP\r\nS\r\n1,B1\r\nD\r\nU\r\nM\r\n0\r\n1\r\n0\r\n70000\r\nMain\r\n",
       MessagesDat({ok}), 0, 1},
      {"control cut after the BBSID", "BBS\r\nT\r\nP\r\nS\r\n1,B1\r\n", MessagesDat({ok}), 0, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const QwkConversion c = ConvertQwk(k.control, k.messages);
    ASSERT_TRUE(c.ok) << c.error;
    EXPECT_EQ(c.messages, k.messages_read);
    EXPECT_EQ(c.damaged, k.damaged);
    if (k.messages_read == 1) {
      EXPECT_NE(c.td.find("Lines: 1\r\nfine\r\n"), std::string::npos);
    }
  }
  EXPECT_EQ(QwkDamageNotice(3), "3 messages of MESSAGES.DAT could not be read.");
  EXPECT_EQ(QwkDamageNotice(1), "1 message of MESSAGES.DAT could not be read.");
}

// The BBSID names files: anything but 1 to 8 letters and digits refuses the packet.
TEST(QwkConvert, BbsIdThatCannotNameAFileIsRefused) {
  for (const char* id : {"../x", "NINECHARS", "", "A B", "a/b", "-rf"}) {
    SCOPED_TRACE(id);
    const QwkConversion c = ConvertQwk(ControlDat("BBS", id, {{0, "Main"}}), MessagesDat({}));
    EXPECT_FALSE(c.ok);
    EXPECT_EQ(c.error, "its BBSID is not 1 to 8 letters and digits");
    EXPECT_TRUE(c.td.empty());
  }
  EXPECT_FALSE(ConvertQwk("", "").ok);
  EXPECT_TRUE(ConvertQwk(ControlDat("BBS", " abc12345 ", {}), "").ok);
  QwkInfo info;
  EXPECT_FALSE(DecodeQwkInfo("Nobrak/2 QWK packet 1\r\nBBSID: ../x\r\n", &info));
  EXPECT_FALSE(DecodeQwkInfo("something else\r\nBBSID: ABC\r\n", &info));
}

// Header values from outside: a line end would start a header line of its own; names that
// repeat or are missing still give distinct areas.
TEST(QwkConvert, HeaderValuesCannotBreakThePacketText) {
  Header h;
  h.from = "EVIL\nCommand: Message";
  h.subject = "ring\x07the bell";
  const QwkConversion c =
      ConvertQwk(ControlDat("BBS", "B1", {{0, "Same"}, {1, "same"}, {2, ""}}),
                 MessagesDat({Message(h, "x" + kE3)}));
  ASSERT_TRUE(c.ok);
  EXPECT_NE(c.td.find("From: EVIL Command: Message\r\n"), std::string::npos);
  EXPECT_NE(c.td.find("Subject: ring\x07the bell\r\n"), std::string::npos);
  ASSERT_EQ(c.info.conferences.size(), 3u);
  EXPECT_EQ(c.info.conferences[1].area, "same (1)");
  EXPECT_EQ(c.info.conferences[2].area, "Conference 2");

  // The most conferences a packet can list, all of one name, and one named as the second's
  // suffix would make it: every area name distinct.
  std::vector<std::pair<int, std::string>> many;
  for (int n = 0; n < 65536; ++n) many.emplace_back(n, n == 2 ? "A (1)" : "A");
  const QwkConversion big = ConvertQwk(ControlDat("BBS", "B1", many), "");
  ASSERT_EQ(big.info.conferences.size(), 65536u);
  EXPECT_EQ(big.info.conferences[1].area, "A (1)");
  EXPECT_EQ(big.info.conferences[2].area, "A (1) (2)");
  std::set<std::string> names;
  for (const QwkConference& conf : big.info.conferences) names.insert(conf.area);
  EXPECT_EQ(names.size(), 65536u);
}

QwkInfo RepInfo() {
  QwkInfo info;
  info.bbsId = "TESTBBS";
  info.conferences = {{0, "Main Board"}, {2, "Chat"}};
  info.numbers = {{2, 70001 & 0xFFFF, 70001}};
  return info;
}

std::tm RepTime() {
  std::tm t{};
  t.tm_year = 2027 - 1900;
  t.tm_mon = 0;
  t.tm_mday = 3;
  t.tm_hour = 11;
  t.tm_min = 5;
  return t;
}

TEST(QwkRep, NewMessageBytes) {
  const RepBuild r = BuildRepMessages(
      "Command: Post\r\nArea: main board\r\nSubject: Hello\r\nTo: All\r\nLines: 2\r\n"
      "First\r\nSecond\r\n",
      RepInfo(), "Bob Tester", RepTime());
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.messages, 1);
  ASSERT_EQ(r.msg.size(), 3 * 128u);
  EXPECT_EQ(r.msg.substr(0, 128), "TESTBBS" + std::string(121, ' '));
  // Status, conference, date, time, To, From, Subject (25 each), password (12), reference
  // (8), block count (6).
  std::string header = std::string(" ") + "0      " + "01-03-27" + "11:05" + "All" +
                       std::string(22, ' ') + "Bob Tester" + std::string(15, ' ') + "Hello" +
                       std::string(20, ' ') + std::string(12, ' ') + std::string(8, ' ') + "2     ";
  header += "\xE1";
  header += std::string("\0\0\0\0 ", 5);
  EXPECT_EQ(r.msg.substr(128, 128), header);
  EXPECT_EQ(r.msg.substr(256), "First\xE3Second\xE3" + std::string(128 - 13, ' '));
}

// Replies carry the answered message's whole number; long fields travel as QWKE lines too;
// join and resign are the door's control messages; everything reads back as it was written.
TEST(QwkRep, RepliesLongFieldsJoinAndResignRoundTrip) {
  const std::string long_to = "Somebody With A Very Long Name";
  const std::string long_subject = "A subject much longer than twenty-five";
  std::string text;
  for (int i = 0; i < 30; ++i) text += "Line " + std::to_string(i) + " of the reply\r\n";
  const std::string tr =
      "Command: Post\r\nArea: Chat\r\nReply: " + std::to_string(70001 & 0xFFFF) +
      "\r\nSubject: " + long_subject + "\r\nTo: " + long_to + "\r\nLines: 30\r\n" + text +
      "Command: Post\r\nArea: Main Board\r\nReply: 12\r\nSubject: Re: x\r\nTo: Al\x1b[2Jice\r\n"
      "Lines: 0\r\n"
      "Command: Join\r\nArea: Chat\r\nLines: 0\r\n"
      "Command: Resign\r\nArea: 0\r\nLines: 0\r\n";
  const RepBuild r = BuildRepMessages(tr, RepInfo(), "Bob Tester", RepTime());
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.messages, 4);
  ASSERT_EQ(r.msg.size() % 128, 0u);

  const QwkBlocks back = ReadQwkBlocks(r.msg);
  EXPECT_EQ(back.damaged, 0);
  ASSERT_EQ(back.messages.size(), 4u);
  const QwkMessage& reply = back.messages[0];
  EXPECT_EQ(reply.number, 2u);  // the conference, in the number field
  EXPECT_EQ(reply.conference, 2);
  EXPECT_EQ(reply.reference, 70001u);
  EXPECT_EQ(reply.to, long_to.substr(0, 25));
  EXPECT_EQ(reply.from, "Bob Tester");
  EXPECT_EQ(reply.subject, long_subject.substr(0, 25));
  EXPECT_EQ(reply.date, "01-03-27");
  EXPECT_EQ(reply.time, "11:05");
  EXPECT_EQ(reply.active, 0xE1);
  std::string want = "To: " + long_to + kE3 + "Subject: " + long_subject + kE3;
  for (int i = 0; i < 30; ++i) want += "Line " + std::to_string(i) + " of the reply" + kE3;
  EXPECT_EQ(reply.text, want);

  const QwkMessage& second = back.messages[1];
  EXPECT_EQ(second.conference, 0);
  EXPECT_EQ(second.reference, 12u);
  EXPECT_EQ(second.to, "Al[2Jice");  // no control bytes in reply headers
  EXPECT_EQ(second.text, "");

  for (int k : {2, 3}) {
    const QwkMessage& m = back.messages[static_cast<size_t>(k)];
    EXPECT_EQ(m.to, "QMAIL");
    EXPECT_EQ(m.from, "Bob Tester");
    EXPECT_EQ(m.subject, k == 2 ? "ADD" : "DROP");
    EXPECT_EQ(m.conference, k == 2 ? 2 : 0);
    EXPECT_EQ(m.text, "");
  }
}

// A user name the From field cannot hold goes along as a QWKE line (only a field too long
// gets one), and a QWK reader takes it back whole.
TEST(QwkRep, LongUserNameTravelsAsAQwkeLine) {
  const std::string user = "Bartholomew Alexander Tester-Smith";
  const RepBuild r = BuildRepMessages(
      "Command: Post\r\nArea: Chat\r\nSubject: Hi\r\nTo: All\r\nLines: 1\r\nText\r\n",
      RepInfo(), user.c_str(), RepTime());
  ASSERT_TRUE(r.ok);
  const QwkBlocks back = ReadQwkBlocks(r.msg);
  ASSERT_EQ(back.messages.size(), 1u);
  EXPECT_EQ(back.messages[0].from, user.substr(0, 25));
  EXPECT_EQ(back.messages[0].text, "From: " + user + kE3 + "Text" + kE3);
  // Read back as a QWK packet, the long name is the sender again.
  std::string messages = r.msg;
  messages.replace(128 + 1, 7, "5      ");  // a message number in place of the conference
  const QwkConversion c = ConvertQwk(qwk_fixture::ControlDat("BBS", "B1", {{2, "Chat"}}), messages);
  EXPECT_NE(c.td.find("From: " + user + "\r\n"), std::string::npos) << c.td;
  EXPECT_NE(c.td.find("Lines: 1\r\nText\r\n"), std::string::npos) << c.td;
}

TEST(QwkRep, AreaThatIsNoConferenceIsNotBuilt) {
  const RepBuild r = BuildRepMessages(
      "Command: Post\r\nArea: Elsewhere\r\nSubject: s\r\nTo: t\r\nLines: 0\r\n", RepInfo(),
      "Bob Tester", RepTime());
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "The area Elsewhere is no conference of this QWK packet.");
  EXPECT_TRUE(r.msg.empty());
}

}  // namespace
