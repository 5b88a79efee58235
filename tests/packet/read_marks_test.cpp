// The read marks of a packet in <packet>.mrk: made from the packet's own READ status, kept
// across a restart, damaged files taken soundly, one small write per mark, gone with Alt-Q.
#include "packet/read_marks.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "packet/indexer.h"
#include "packet/packet_fixture.h"
#include "packet/store.h"
#include "session_fixture.h"
#include "viewer/viewer_fixture.h"

namespace {

class ReadMarksTest : public PacketDirTest {
 protected:
  // P with n messages in area A, those listed in read marked READ by the packet.
  void Write(int n, const std::vector<int>& read = {}) {
    std::vector<TestMsg> msgs;
    for (int i = 1; i <= n; ++i) {
      TestMsg m;
      m.area = "A";
      m.number = i;
      for (int r : read)
        if (r == i) m.extra = "Status: Read\n";
      msgs.push_back(m);
    }
    WriteFile("P.td", PacketText(msgs));
  }
  // Opens P as the reader does: the index, built when needed, then the marks.
  static void Open() {
    if (!OpenIndex(TestSession().store, "P")) {
      ASSERT_TRUE(BuildIndex(TestSession().store, TestSession().config, "P"));
    }
    LoadPacketReadMarks(TestSession().store, "P");
  }
  static void Close(bool finished = false) {
    ClosePacket(TestSession().store, "P", finished);
    FreeAreaTable(TestSession().store);
  }
  static std::vector<int> ReadRecords() {
    std::vector<int> out;
    for (int n = 1; n <= RecordCount(TestSession().store); ++n)
      if (IsRead(TestSession().store.marks, n)) out.push_back(n);
    return out;
  }
  // The mark file as the reader would write it for P of count records.
  static std::string Header(int count) {
    std::string h(kReadMarksHeaderSize, '\0');
    PutStrAt(h, 0, "NBRM");
    Put32At(h, 4, static_cast<int32_t>(ReadFile("P.td").size()));
    Put32At(h, 8, count);
    return h;
  }
};

TEST_F(ReadMarksTest, StartFromThePacketsReadStatusAndSurviveARestart) {
  Write(5, {2});
  Open();
  EXPECT_EQ(ReadRecords(), (std::vector<int>{2}));
  MarkRead(TestSession().store.marks, 4);
  MarkRead(TestSession().store.marks, 4);
  Close();
  EXPECT_EQ(ReadFile("P.mrk"), Header(5) + std::string("\0\1\0\1\0", 5));

  Open();
  EXPECT_EQ(ReadRecords(), (std::vector<int>{2, 4}));
  MarkRangeRead(TestSession().store.marks, 1, 3);
  Close();
  Open();
  EXPECT_EQ(ReadRecords(), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(UnreadInRange(TestSession().store.marks, 1, 5), 1);
  Close();
}

TEST_F(ReadMarksTest, AMarkIsOneByteInTheMarkFileAndTheIndexIsNeverWritten) {
  Write(3);
  Open();
  Close();
  const std::string idx = ReadFile("P.idx"), dat = ReadFile("P.dat");
  struct stat before;
  ASSERT_EQ(::stat("P.mrk", &before), 0);
  Open();
  MarkRead(TestSession().store.marks, 2);
  Close();
  EXPECT_EQ(ReadFile("P.idx"), idx);
  EXPECT_EQ(ReadFile("P.mrk"), Header(3) + std::string("\0\1\0", 3));
  // Written in place: the same file, not a new one renamed over it.
  struct stat after;
  ASSERT_EQ(::stat("P.mrk", &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
}

// Whatever the file holds, it gives marks for every record, and only a sound read mark reads.
TEST_F(ReadMarksTest, DamagedFilesCountTheAffectedMessagesUnread) {
  struct Case {
    const char* name;
    std::string (*file)();
    std::vector<int> read;
  } cases[] = {
      {"cut short", [] { return Header(4) + std::string("\1\1", 2); }, {1, 2}},
      {"cut inside the header", [] { return Header(4).substr(0, 7); }, {3}},
      {"empty", [] { return std::string(); }, {3}},
      {"damaged bytes", [] { return Header(4) + std::string("\1\x7f\xff\1", 4); },
       {1, 4}},
      {"longer than the index", [] { return Header(4) + std::string(9, '\1'); },
       {1, 2, 3, 4}},
      {"another magic", [] { return "XXXX" + Header(4).substr(4) + std::string(4, '\1'); },
       {3}},
      {"another packet size",
       [] {
         std::string h = Header(4);
         Put32At(h, 4, 12);
         return h + std::string(4, '\1');
       },
       {3}},
      {"another record count", [] { return Header(5) + std::string(5, '\1'); }, {3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(4, {3});
    Open();
    Close();
    WriteFile("P.mrk", c.file());
    Open();
    EXPECT_EQ(ReadRecords(), c.read);
    // Marking goes on soundly from there and is kept.
    MarkRead(TestSession().store.marks, 1);
    Close();
    Open();
    std::vector<int> want = c.read;
    if (want.empty() || want[0] != 1) want.insert(want.begin(), 1);
    EXPECT_EQ(ReadRecords(), want);
    Close();
  }
}

TEST_F(ReadMarksTest, AReplacedPacketStartsAfresh) {
  Write(3);
  Open();
  MarkRangeRead(TestSession().store.marks, 1, 3);
  Close();
  Write(4, {4});
  Open();
  EXPECT_EQ(ReadRecords(), (std::vector<int>{4}));
  Close();
}

TEST_F(ReadMarksTest, AFinishedPacketTakesItsMarksAlong) {
  Write(2);
  Open();
  MarkRead(TestSession().store.marks, 1);
  Close();
  EXPECT_TRUE(Exists("P.mrk"));
  Open();
  Close(true);
  EXPECT_FALSE(Exists("P.mrk"));
  EXPECT_FALSE(Exists("P.idx"));
}

TEST_F(ReadMarksTest, AMarkFileHeldByAnotherReaderIsLeftToIt) {
  Write(3, {1});
  Open();
  MarkRead(TestSession().store.marks, 2);
  Close();
  const std::string file = ReadFile("P.mrk");
  int fd = ::open("P.mrk", O_RDWR);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  Open();
  // The packet's own status only: the other reader's file cannot be read here.
  EXPECT_EQ(ReadRecords(), (std::vector<int>{1}));
  MarkRead(TestSession().store.marks, 3);
  EXPECT_TRUE(IsRead(TestSession().store.marks, 3));
  Close();
  ::close(fd);
  EXPECT_EQ(ReadFile("P.mrk"), file);
}

TEST_F(ReadMarksTest, AMarkFileThatIsALinkIsNeverWrittenThrough) {
  Write(3);
  WriteFile("victim", "keep me");
  ASSERT_EQ(::symlink("victim", "P.mrk"), 0);
  Open();
  MarkRead(TestSession().store.marks, 2);
  EXPECT_TRUE(IsRead(TestSession().store.marks, 2));
  Close();
  EXPECT_EQ(ReadFile("victim"), "keep me");
}

TEST_F(ReadMarksTest, NextUnreadGoesOnRoundThePacketAndLeavesTheCurrentOneOut) {
  Write(6);
  Open();
  Close();
  struct Case {
    const char* marks;  // records 1 to 6, 1 = read
    int current, next;
  } cases[] = {
      {"110101", 1, 3}, {"110101", 3, 5}, {"110101", 5, 3}, {"110101", 6, 3},
      {"111101", 5, -1}, {"111111", 2, -1}, {"011111", 6, 1}, {"111110", 0, 6},
      {"011111", 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.marks) + " from " + std::to_string(c.current));
    std::string body;
    for (const char* p = c.marks; *p; ++p) body += static_cast<char>(*p - '0');
    WriteFile("P.mrk", Header(6) + body);
    Open();
    EXPECT_EQ(NextUnread(TestSession().store.marks, c.current), c.next);
    Close();
  }
}

}  // namespace
