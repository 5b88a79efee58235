// Header values with control bytes, as a hostile packet or another program's operations file
// brings them, through every place that shows or sends them: the area picker, the reply
// window, the operations list and the reply packet. They show as their glyphs everywhere, and
// the To and Subject that go back to the BBS hold none of them.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/area_picker.h"
#include "commands/operations_list.h"
#include "commands/reply.h"
#include "commands/writing_fixture.h"
#include "packet/operations_fixture.h"
#include "packet/reply_packet.h"
#include "platform/headless.h"
#include "session_fixture.h"
#include "tui/text.h"

namespace {

struct Hostile {
  const char* name;
  std::string value;    // as the packet carries it
  std::string indexed;  // as the index holds it: header lines lose CR, a NUL ends the field
  std::string sent;     // as To and Subject go back: without control bytes
};

const std::vector<Hostile>& HostileValues() {
  static const std::vector<Hostile> values = {
      {"BS", "Joe Real\b\b\b\b\b\b\b\bEve Fake", "Joe Real\b\b\b\b\b\b\b\bEve Fake",
       "Joe RealEve Fake"},
      {"CR", "Joe\rEve", "JoeEve", "JoeEve"},
      {"BEL", "Joe\a\aReal", "Joe\a\aReal", "JoeReal"},
      {"ESC", "Joe\x1b[2J\x1b[31mReal", "Joe\x1b[2J\x1b[31mReal", "Joe[2J[31mReal"},
      {"OSC", "Joe\x1b]52;c;ZQ==\aReal", "Joe\x1b]52;c;ZQ==\aReal", "Joe]52;c;ZQ==Real"},
      {"NUL", std::string("Joe\0Real", 8), "Joe", "Joe"},
  };
  return values;
}

class HostileHeaderTest : public WritingTest {
 protected:
  void SetUp() override {
    WritingTest::SetUp();
    WriteEditor("true\n");
    TestSession().config.defaultSignature.clear();
  }
  static TestMsg Message(const Hostile& h) {
    TestMsg m;
    m.area = "A" + h.value;
    m.number = 7;
    m.from = h.value;
    m.to = "All";
    m.subject = h.value;
    m.lines = {"text"};
    return m;
  }
};

TEST_F(HostileHeaderTest, ReplyWindowShowsGlyphsAndOffersWhatWillBeSent) {
  for (const Hostile& h : HostileValues()) {
    SCOPED_TRACE(h.name);
    std::filesystem::remove_all("MSGS");
    std::filesystem::create_directory("MSGS");
    const std::string area = "A" + h.indexed;
    OpenAreaPacket({{"A" + h.value, ""}}, {Message(h)});
    HeadlessClearBeeps();
    // The picker's bar stands on the message's area: Enter takes it.
    RunKeys(WriteReply, {kKeyEnter, kKeyEnter, kKeyEnter, 'y'});
    ASSERT_FALSE(Snapshots().empty());
    // The area picker lists the area with its bytes as glyphs (in its column of 19).
    EXPECT_NE(Snapshots().front().Row(5).find("*" + area.substr(0, 19)), std::string::npos);
    const WaitSnapshot* s = ShotWith(" Subject: ");
    ASSERT_NE(s, nullptr);
    // Row for row as typed: nothing in a value moved the cursor.
    EXPECT_EQ(Trimmed(*s, 12, 4, 77), " Area name: " + area);
    EXPECT_EQ(Trimmed(*s, 13, 4, 77), " Receiver: " + h.sent);
    EXPECT_EQ(Trimmed(*s, 14, 4, 77), " Subject: " + h.sent);
    EXPECT_EQ(s->beeps, 0);
    EXPECT_EQ(Nob(), OperationBytes("MSG001", area.c_str(), 7, h.sent.c_str(), h.sent.c_str()));
  }
}

// Records that another program wrote hold what they hold: the list shows them as they are,
// the reply packet sends To, Subject and the area without control bytes (an area is the BBS's
// own name, but a control byte in it would reach the BBS's screen or start a header line).
TEST_F(HostileHeaderTest, OperationsListAndReplyPacket) {
  for (const Hostile& h : HostileValues()) {
    SCOPED_TRACE(h.name);
    const std::string area = "A" + h.indexed;
    WriteOperations("P", {Post(1, area.c_str(), 3, h.value.c_str(), h.value.c_str())});
    WriteMessageText("P", 1, "text\r\n");
    HeadlessClearBeeps();
    RunKeys(OperationsList, {'Q'});
    ASSERT_FALSE(Snapshots().empty());
    const WaitSnapshot& s = Snapshots().front();
    // The record's value up to its NUL, byte for byte, each in its own cell.
    const std::string record_value = h.value.substr(0, h.value.find('\0'));
    EXPECT_EQ(Trimmed(s, 9, 12, 69), " Receiver: " + record_value);
    EXPECT_EQ(Trimmed(s, 10, 12, 69), " Subject:  " + record_value);
    EXPECT_EQ(Trimmed(s, 8, 12, 69), " Reply to message #3 on area " + area);
    EXPECT_EQ(s.beeps, 0);

    ASSERT_TRUE(BuildReplyPacket("P"));
    EXPECT_EQ(ReadFile("P.tr"), "Command: Post\r\nArea: " + WithoutControls(area) + "\r\nReply: 3\r\nSubject: " +
                                    h.sent + "\r\nTo: " + h.sent + "\r\nLines: 1\r\ntext\r\n");
    std::filesystem::remove("P.tr");
  }
  // A line end in the area cannot split the item.
  WriteOperations("P", {Request("Join", "GEN\r\nCommand: Resign\r\nArea: X")});
  ASSERT_TRUE(BuildReplyPacket("P"));
  EXPECT_EQ(ReadFile("P.tr"), "Command: Join\r\nArea: GENCommand: ResignArea: X\r\nLines: 0\r\n");
}

}  // namespace
