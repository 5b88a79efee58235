// Alt-W: the forwarded text (its three lines, the original unquoted, kludges left out) and
// the message it records, going on as E does.
#include "commands/forward.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/writing_fixture.h"

namespace {

const std::vector<TestArea> kAreas = {{"GENERAL", ""}, {"LOCAL.CHAT", ""}, {"NETMAIL", "Netmail"}};
const std::string kSignature = "(Using Nobrak/2 1.45!)";

TEST(ForwardedTextTest, ThreeLinesThenTheOriginalWithoutItsKludges) {
  ForwardSource s;
  s.area = "GENERAL";
  s.from = "Alice\x1b Smith";
  s.to = "All";
  s.date = "05-Jul-1995, 14:03";
  s.lines = {"\x01MSGID: 1:23/45 abcd", "Hello,", "", "  > quoted stays as it is",
             std::string("cut\0here", 8), "SEEN-BY: 222/101", "--- Tavro",
             " * Origin: Alice's point (1:23/45)"};
  EXPECT_EQ(ForwardedText("Bob Tester", s),
            "* Forwarded by Bob Tester\n"
            "* Originally in GENERAL\n"
            "* From Alice Smith to All, 05-Jul-1995, 14:03\n"
            "\n"
            "Hello,\n\n  > quoted stays as it is\ncut\n-+- Tavro\n"
            " + Origin: Alice's point (1:23/45)\n");
  // A message without text gives the three lines and the empty one.
  s.lines.clear();
  const std::string text = ForwardedText("Bob Tester", s);
  EXPECT_EQ(text.substr(text.size() - 4), "03\n\n");
}

class ForwardTest : public WritingTest {
 protected:
  static TestMsg Original() {
    TestMsg m;
    m.number = 42;
    m.from = "Alice Smith";
    m.to = "Carl Third";
    m.subject = "Meeting on Friday";
    m.lines = {"\x01MSGID: 1:23/45 abcd", "See you there.", "--- Tavro"};
    return m;
  }
};

TEST_F(ForwardTest, ForwardsIntoTheChosenAreaAsANewMessage) {
  struct Case {
    const char* name;
    std::vector<int> keys;  // up to the editor
    const char* area;
    const char* receiver;
    const char* subject;
  } cases[] = {
      {"the proposals taken", {kKeyEnter, kKeyEnter, kKeyEnter}, "GENERAL", "Carl Third",
       "Meeting on Friday"},
      {"another area and receiver",
       Keys({TypedArea("LOCAL.CHAT"), {kKeyEnd}, Text(" Jr"), {kKeyEnter, kKeyEnd}, Text("!"), {kKeyEnter}}),
       "LOCAL.CHAT", "Carl Third Jr", "Meeting on Friday!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all("MSGS");
    std::filesystem::create_directory("MSGS");
    OpenAreaPacket(kAreas, {Original()});
    RunKeys(ForwardMessage, Keys({c.keys, {'y'}}));
    EXPECT_EQ(ReadFile("MSGS/P.001"),
              "* Forwarded by Bob Tester\r\n"
              "* Originally in GENERAL\r\n"
              "* From Alice Smith to Carl Third, 05-Jul-1995, 14:03\r\n"
              "\r\n"
              "See you there.\r\n-+- Tavro\r\n"
              "Line one\r\nLine two\r\n\r\n" + kSignature + "\r\n");
    // A new message: no reply link, whatever the area.
    EXPECT_EQ(Nob(), OperationBytes("MSG001", c.area, 0, c.subject, c.receiver));
    const WaitSnapshot* s = ShotWith(" Receiver: ");
    ASSERT_NE(s, nullptr);
    EXPECT_NE(s->Text(10, 3, 78).find(" Forward message "), std::string::npos);
    EXPECT_NE(ShotWith(" Receiver: Carl Third"), nullptr);
    EXPECT_NE(ShotWith(" Subject: Meeting on Friday"), nullptr);
  }
}

// As E: N at the save question records nothing; Esc at the receiver abandons before any file.
TEST_F(ForwardTest, AbandonedLikeANewMessage) {
  OpenAreaPacket(kAreas, {Original()});
  RunKeys(ForwardMessage, {kKeyEnter, kKeyEnter, kKeyEnter, 'n'});
  EXPECT_TRUE(std::filesystem::is_empty("MSGS"));
  RunKeys(ForwardMessage, {kKeyEnter, kKeyEsc});
  EXPECT_TRUE(std::filesystem::is_empty("MSGS"));
}

// Into the netmail area the subject starts with the address, as a reply's does.
TEST_F(ForwardTest, NetmailSubjectStartsWithTheAddress) {
  TestMsg m = Original();
  m.lines.push_back(" * Origin: Alice's point (1:23/45)");
  OpenAreaPacket(kAreas, {m});
  RunKeys(ForwardMessage, Keys({TypedArea("NETMAIL"), {kKeyEnter, kKeyEnter, 'y'}}));
  EXPECT_EQ(Nob(), OperationBytes("MSG001", "NETMAIL", 0, "1:23/45 Meeting on Friday", "Carl Third"));
}

}  // namespace
