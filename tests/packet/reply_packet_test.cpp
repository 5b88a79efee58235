#include "packet/reply_packet.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "packet/operations_fixture.h"
#include "packet/packet_fixture.h"
#include "tui/console.h"

namespace {

class ReplyPacketTest : public PacketDirTest {
 protected:
  // Everything the user wrote: the operations file and the text files, by name.
  static std::vector<std::pair<std::string, std::string>> Pending() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const FoundFile& f : FindFiles("MSGS/*")) out.emplace_back(f.name, Slurp(f.path));
    return out;
  }
  // The whole file in one read: the kill test compares some thousand files several times.
  static std::string Slurp(const std::string& path) {
    std::string bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    char block[1 << 16];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, f)) > 0) bytes.append(block, got);
    std::fclose(f);
    return bytes;
  }
};

// No header line of the reply packet carries a control byte: an escape sequence or a line
// end in an area (as in a subject or receiver) would reach the BBS or start another line.
TEST_F(ReplyPacketTest, HeaderLinesCarryNoControlBytes) {
  WriteOperations("P", {Request("Join", "CHAT\x1b[2J"),
                        Post(1, "AREA.001.THEY\x1b[2J", 0, "Sub\x07ject", "Jo\x1b[1me"),
                        Request("Resign", "OLD\r\nCommand: Join")});
  WriteMessageText("P", 1, "text\r\n");
  EXPECT_TRUE(BuildReplyPacket("P"));
  EXPECT_EQ(ReadFile("P.tr"),
            "Command: Join\r\nArea: CHAT[2J\r\nLines: 0\r\n"
            "Command: Post\r\nArea: AREA.001.THEY[2J\r\nSubject: Subject\r\nTo: Jo[1me\r\n"
            "Lines: 1\r\ntext\r\n"
            "Command: Resign\r\nArea: OLDCommand: Join\r\nLines: 0\r\n");
}

TEST_F(ReplyPacketTest, OperationsBecomeItemsInTheirOrderAndAreThenRemoved) {
  WriteOperations("P", {Request("Join", "X"), Post(1, "General", 0, "Hello", "All"),
                        Deleted(Post(2, "General", 0, "Gone", "All")), Request("Resign", "Y")});
  WriteMessageText("P", 1, "First line\r\nSecond line\r\n");
  WriteMessageText("P", 2, "never sent\r\n");

  EXPECT_TRUE(BuildReplyPacket("P"));
  EXPECT_EQ(ReadFile("P.tr"),
            "Command: Join\r\nArea: X\r\nLines: 0\r\n"
            "Command: Post\r\nArea: General\r\nSubject: Hello\r\nTo: All\r\nLines: 2\r\n"
            "First line\r\nSecond line\r\n"
            "Command: Resign\r\nArea: Y\r\nLines: 0\r\n");
  EXPECT_EQ(HeadlessText(1).substr(0, 30), "Making P.TR... 3 operations.  ");
  EXPECT_TRUE(Pending().empty());
  EXPECT_FALSE(Exists("P.tr.tmp~"));
}

// The "Lines:" value always equals the lines written: long lines go out in pieces of 254
// characters, a last line gets its line end, CR is ignored.
TEST_F(ReplyPacketTest, TextGoesOutInCountedPieces) {
  const std::string a300(300, 'a'), b254(254, 'b'), c253(253, 'c');
  struct Case {
    const char* name;
    std::string text;
    std::string lines;  // from the "Lines:" line on
  } cases[] = {
      {"empty file", "", "Lines: 0\r\n"},
      {"300 characters", a300 + "\r\n", "Lines: 2\r\n" + a300.substr(0, 254) + "\r\n" + a300.substr(254) + "\r\n"},
      {"no last line end", "one\r\ntwo", "Lines: 2\r\none\r\ntwo\r\n"},
      {"LF only", "one\ntwo\n", "Lines: 2\r\none\r\ntwo\r\n"},
      // 254 characters fill a piece; their line feed is read as a piece of its own.
      {"254 characters", b254 + "\r\n", "Lines: 2\r\n" + b254 + "\r\n\r\n"},
      {"253 characters", c253 + "\r\n", "Lines: 1\r\n" + c253 + "\r\n"},
      {"empty lines", "\r\n\r\n", "Lines: 2\r\n\r\n\r\n"},
      {"lone CR", "a\rb\r\n", "Lines: 1\r\nab\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove("P.tr");  // sent: the packer took it
    WriteOperations("P", {Post(7, "General", 12, "Re: news", "Joe Smith")});
    WriteMessageText("P", 7, c.text);
    ASSERT_TRUE(BuildReplyPacket("P"));
    EXPECT_EQ(ReadFile("P.tr"),
              "Command: Post\r\nArea: General\r\nReply: 12\r\nSubject: Re: news\r\nTo: Joe Smith\r\n" +
                  c.lines);
    EXPECT_TRUE(Pending().empty());
  }
}

TEST_F(ReplyPacketTest, NothingToSendLeavesNoReplyPacket) {
  // No operations file: nothing written, nothing printed.
  EXPECT_FALSE(BuildReplyPacket("P"));
  EXPECT_EQ(HeadlessText(1), std::string(80, ' '));
  EXPECT_FALSE(Exists("P.tr"));

  // Only deleted operations: their text files go, and so does the operations file.
  WriteOperations("P", {Deleted(Request("Join", "X")), Deleted(Post(1, "A", 0, "S", "R")),
                        Deleted(Request("Resign", "Y"))});
  WriteMessageText("P", 1, "text\r\n");
  EXPECT_FALSE(BuildReplyPacket("P"));
  EXPECT_EQ(HeadlessText(1).substr(0, 26), "Making P.TR 0 operations. ");
  EXPECT_FALSE(Exists("P.tr"));
  EXPECT_FALSE(Exists("P.tr.tmp~"));
  EXPECT_TRUE(Pending().empty());
}

// A reply packet that is there already was never packed: its items go out in front of the
// new ones instead of being overwritten, also when nothing new is pending.
TEST_F(ReplyPacketTest, AnEarlierReplyPacketIsKeptInFrontOfTheNewItems) {
  const std::string earlier = "Command: Join\r\nArea: OLD\r\nLines: 0\r\n";
  const std::string join = "Command: Join\r\nArea: X\r\nLines: 0\r\n";
  struct Case {
    const char* name;
    const char* earlier_name;
    std::string earlier;
    std::vector<Operation> ops;  // none: no operations file
    std::string tr;
    const char* console;
  } cases[] = {
      {"with new operations", "P.tr", earlier, {Request("Join", "X")}, earlier + join,
       "Making P.TR. 1 operations."},
      {"without its last line end", "P.tr", "Command: Join\r\nArea: OLD\r\nLines: 0",
       {Request("Join", "X")}, earlier + join, "Making P.TR. 1 operations."},
      {"with only deleted operations", "P.tr", earlier, {Deleted(Request("Join", "X"))}, earlier,
       "Making P.TR 0 operations."},
      {"without an operations file", "P.tr", earlier, {}, earlier, "Making P.TR 0 operations."},
      // Packed under the name the packer is given; the old name is not carried twice.
      {"in another letter case", "p.TR", earlier, {Request("Join", "X")}, earlier + join,
       "Making P.TR. 1 operations."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all("MSGS");
    if (!c.ops.empty()) WriteOperations("P", c.ops);
    WriteFile(c.earlier_name, c.earlier);
    ClrScr();

    EXPECT_TRUE(BuildReplyPacket("P"));
    EXPECT_EQ(ReadFile("P.tr"), c.tr);
    EXPECT_EQ(HeadlessText(1).find(c.console), 0u) << HeadlessText(1);
    EXPECT_TRUE(Pending().empty());
    EXPECT_EQ(FindFiles("P.tr*").size(), 1u);
    std::filesystem::remove("P.tr");
  }
}

// A kind is taken as at most its field, and only "MSG" with one to three digits names a text
// file: a damaged record is left out and reaches no file.
TEST_F(ReplyPacketTest, DamagedKindsNameNoFile) {
  Operation unterminated = Post(1, "A", 0, "S", "R");
  unterminated.kind = "MSG" + std::string(18, '9');  // fills its field, and more
  Operation long_number = Post(1, "A", 0, "S", "R");
  long_number.kind = "MSG1000";
  Operation path = Post(1, "A", 0, "S", "R");
  path.kind = "MSG1/../../x";
  Operation mixed = Post(1, "A", 0, "S", "R");
  mixed.kind = ";MSG1x";
  WriteOperations("P", {unterminated, long_number, path, mixed, Post(2, "A", 0, "Fine", "R")});
  WriteMessageText("P", 2, "ok\r\n");
  WriteFile("MSGS/P.1x", "not ours");
  WriteFile("x", "outside");

  EXPECT_TRUE(BuildReplyPacket("P"));
  EXPECT_EQ(ReadFile("P.tr"), "Command: Post\r\nArea: A\r\nSubject: Fine\r\nTo: R\r\nLines: 1\r\nok\r\n");
  EXPECT_EQ(ReadFile("MSGS/P.1x"), "not ours");
  EXPECT_EQ(ReadFile("x"), "outside");
  EXPECT_FALSE(Exists("MSGS/P.nob"));
}

// A build that cannot finish stops the program and leaves everything the user wrote, and an
// earlier reply packet, as they were; the next try can succeed.
TEST_F(ReplyPacketTest, AFailedBuildKeepsEverythingForTheNextTry) {
  struct Case {
    const char* name;
    void (*arrange)();
    const char* message;
  } cases[] = {
      {"missing text file", [] { std::remove("MSGS/P.002"); }, "FATAL: MSGS/P.002 open error"},
      {"reply packet cannot be created", [] { ::mkdir("P.tr.tmp~", 0755); },
       "FATAL: P.tr create error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteOperations("P", {Post(1, "A", 0, "One", "R"), Request("Join", "X"), Post(2, "A", 0, "Two", "R"),
                          Post(3, "A", 0, "Three", "R")});
    for (int n = 1; n <= 3; ++n) WriteMessageText("P", n, "text " + std::to_string(n) + "\r\n");
    WriteFile("P.tr", "an earlier reply packet");
    c.arrange();
    const auto before = Pending();

    EXPECT_EXIT(BuildReplyPacket("P"), ::testing::ExitedWithCode(1), c.message);
    EXPECT_EQ(Pending(), before);
    EXPECT_EQ(ReadFile("P.tr"), "an earlier reply packet");
    EXPECT_FALSE(std::filesystem::is_regular_file("P.tr.tmp~"));

    std::filesystem::remove("P.tr.tmp~");
    WriteMessageText("P", 2, "text 2\r\n");
    EXPECT_TRUE(BuildReplyPacket("P"));
    EXPECT_NE(ReadFile("P.tr").find("Subject: Two\r\nTo: R\r\nLines: 1\r\ntext 2\r\n"), std::string::npos);
    EXPECT_TRUE(Pending().empty());
  }
}

// An operations file that is there but cannot be read is not taken for "no operations": the
// packet would then be removed with the user's work unsent.
TEST_F(ReplyPacketTest, AnUnreadableOperationsFileStopsTheProgram) {
  WriteOperations("P", {Request("Join", "X")});
  int fd = ::open("MSGS/P.nob", O_RDWR);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);  // another program holds it
  EXPECT_EXIT(BuildReplyPacket("P"), ::testing::ExitedWithCode(1), "FATAL: MSGS/P.nob open error");
  ::close(fd);
  EXPECT_EQ(ReadFile("MSGS/P.nob").size(), static_cast<size_t>(kOperationSize));
  EXPECT_FALSE(Exists("P.tr"));
}

// A kill at any moment of the build leaves either the complete reply packet or every
// operation and text file.
TEST_F(ReplyPacketTest, AKillDuringTheBuildLosesNothing) {
  constexpr int kTexts = 999;
  std::vector<Operation> ops;
  std::string text;
  for (int line = 0; line < 200; ++line)
    text += "A line of a long message, number " + std::to_string(line) + ", with some words.\r\n";
  auto arrange = [&] {
    std::filesystem::remove_all("MSGS");
    std::filesystem::remove("P.tr");
    std::filesystem::remove("P.tr.tmp~");
    ops.clear();
    for (int n = 1; n <= kTexts; ++n) {
      ops.push_back(Post(n, "General", static_cast<uint16_t>(n), "Subject", "Someone"));
      WriteMessageText("P", n, text);
    }
    WriteOperations("P", ops);
  };
  arrange();
  const auto pending = Pending();
  ASSERT_TRUE(BuildReplyPacket("P"));
  const std::string complete = Slurp("P.tr");

  // Killed as soon as the build is seen to have started, at fixed moments after its start,
  // and as soon as the reply packet is in place (while the inputs are being deleted).
  struct Moment {
    const char* wait_for;
    int after_ms;
  } moments[] = {{"P.tr.tmp~", 0}, {nullptr, 2}, {nullptr, 10}, {nullptr, 30}, {"P.tr", 0}};
  for (const Moment& m : moments) {
    SCOPED_TRACE(std::string(m.wait_for ? m.wait_for : "time") + " " + std::to_string(m.after_ms));
    arrange();
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      BuildReplyPacket("P");
      ::_exit(0);
    }
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (m.wait_for && !Exists(m.wait_for) && std::chrono::steady_clock::now() < give_up)
      std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(m.after_ms));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);

    if (Exists("P.tr")) {
      EXPECT_EQ(Slurp("P.tr"), complete);
    } else {
      EXPECT_EQ(Pending(), pending);
      // And the next try makes the whole reply packet.
      EXPECT_TRUE(BuildReplyPacket("P"));
      EXPECT_EQ(Slurp("P.tr"), complete);
    }
  }
}

// The journal of quit and save: what a stop after it leaves is finished, never built again.
TEST_F(ReplyPacketTest, AStopAfterTheJournalIsFinishedNotBuiltAgain) {
  const std::string item =
      "Command: Post\r\nArea: A\r\nSubject: S\r\nTo: R\r\nLines: 1\r\ntext\r\n";
  struct Case {
    const char* name;
    bool temp;   // the complete temporary packet is still there (stop before its rename)
    bool text;   // the text file is still there
  } cases[] = {{"before the rename", true, true},
               {"after the rename", false, true},
               {"after the texts", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all("MSGS");
    std::filesystem::create_directory("MSGS");
    std::remove("P.tr");
    WriteOperations("P", {Post(1, "A", 0, "S", "R")});
    std::filesystem::rename("MSGS/P.nob", "MSGS/P.sent");
    if (c.text) WriteMessageText("P", 1, "text\r\n");
    WriteFile(c.temp ? "P.tr.tmp~" : "P.tr", item);
    FinishInterruptedReply("P");
    EXPECT_EQ(Slurp("P.tr"), item);
    EXPECT_FALSE(Exists("P.tr.tmp~"));
    EXPECT_TRUE(Pending().empty());
    // The next build carries the reply packet alone: the message once.
    EXPECT_TRUE(BuildReplyPacket("P"));
    EXPECT_EQ(Slurp("P.tr"), item);
  }
  // Without a journal a temporary packet is half of one, and goes.
  WriteFile("P.tr.tmp~", "Command: Po");
  FinishInterruptedReply("P");
  EXPECT_FALSE(Exists("P.tr.tmp~"));
}

// The operations file found in another letter case is consumed as well.
TEST_F(ReplyPacketTest, AnOperationsFileInAnotherCaseIsConsumed) {
  WriteOperations("P", {Request("Join", "X")});
  std::filesystem::rename("MSGS/P.nob", "MSGS/p.NOB");
  EXPECT_TRUE(BuildReplyPacket("P"));
  EXPECT_EQ(Slurp("P.tr"), "Command: Join\r\nArea: X\r\nLines: 0\r\n");
  EXPECT_TRUE(Pending().empty());
}

}  // namespace
