#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>

#include <cstring>
#include <string>

#include "packet/drafts.h"
#include "packet/operations.h"
#include "platform/files.h"
#include "operations_fixture.h"
#include "packet_fixture.h"

namespace {

Operation MakePost() {
  Operation op;
  SetPostKind(&op, 7);
  op.area = "General";
  op.replyNumber = 0x1234;
  op.subject = "Re: news";
  op.receiver = "Joe Smith";
  return op;
}

std::string Field(const uint8_t* rec, int off, int width) {
  return std::string(reinterpret_cast<const char*>(rec) + off, static_cast<size_t>(width));
}

// s must not be longer than width: the subtraction is unsigned and would wrap to a huge count.
std::string Padded(const std::string& s, int width) { return s + std::string(width - s.size(), '\0'); }

TEST(OperationRecordTest, FieldsSitAtTheirOffsetsWithZeroPadding) {
  Operation op = MakePost();
  // Bytes after a NUL in a text never reach the file.
  op.area = std::string("General\0", 8) + std::string(32, 'x');
  op.status = std::string("\0junk", 5);
  uint8_t rec[kOperationSize];
  EncodeOperation(op, rec);
  namespace o = operation_offset;
  EXPECT_EQ(Field(rec, o::kKind, 21), Padded("MSG007", 21));
  EXPECT_EQ(Field(rec, o::kArea, 41), Padded("General", 41));
  EXPECT_EQ(Field(rec, o::kStatus, 21), std::string(21, '\0'));
  EXPECT_EQ(rec[83], 0x34);
  EXPECT_EQ(rec[84], 0x12);
  EXPECT_EQ(Field(rec, o::kSubject, 71), Padded("Re: news", 71));
  EXPECT_EQ(Field(rec, o::kReceiver, 36), Padded("Joe Smith", 36));
  EXPECT_EQ(o::kReceiver + 36, kOperationSize);

  Operation back;
  DecodeOperation(rec, &back);
  EXPECT_EQ(back.kind, "MSG007");
  EXPECT_EQ(back.area, "General");
  EXPECT_EQ(back.replyNumber, 0x1234);
  EXPECT_EQ(back.subject, "Re: news");
  EXPECT_EQ(back.receiver, "Joe Smith");
}

TEST(OperationRecordTest, DamagedFieldsAreTakenAsAtMostTheirWidth) {
  uint8_t rec[kOperationSize];
  std::memset(rec, 'M', sizeof rec);
  Operation op;
  DecodeOperation(rec, &op);
  EXPECT_EQ(op.kind.size(), 20u);
  EXPECT_EQ(op.area.size(), 40u);
  EXPECT_EQ(op.status.size(), 20u);
  EXPECT_EQ(op.subject.size(), 70u);
  EXPECT_EQ(op.receiver.size(), 35u);
  EXPECT_EQ(PostTextNumber(op.kind), 0);
}

// The delete mark goes in front and the kind keeps to its field: one that fills it loses its
// last character, and the record written holds exactly the marked kind.
TEST(OperationRecordTest, DeleteMarkKeepsTheKindInItsField) {
  const std::string full = "ABCDEFGHIJKLMNOPQRST";  // 20 characters, the whole field
  struct Case {
    std::string kind, marked, unmarked;
  } cases[] = {
      {"MSG001", ";MSG001", "MSG001"},
      {full.substr(0, 19), ";" + full.substr(0, 19), full.substr(0, 19)},
      {full, ";" + full.substr(0, 19), full.substr(0, 19)},
      {"", ";", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Operation op = MakePost();
    op.kind = c.kind;
    MarkDeleted(&op);
    EXPECT_EQ(op.kind, c.marked);
    uint8_t rec[kOperationSize];
    EncodeOperation(op, rec);
    EXPECT_EQ(Field(rec, operation_offset::kKind, 21), Padded(c.marked, 21));
    UnmarkDeleted(&op);
    EXPECT_EQ(op.kind, c.unmarked);
    UnmarkDeleted(&op);  // no mark: nothing taken off
    EXPECT_EQ(op.kind, c.unmarked);
  }
}

TEST(OperationRecordTest, PostTextNumbers) {
  // A number counts only after capital MSG, with at most one semicolon in front and one to three
  // digits up to the end. The other kinds here give 0 and are not reported as deleted, not even
  // ;Join.
  struct Case {
    const char* kind;
    int number;
    bool deleted;
  } cases[] = {
      {"MSG001", 1, false}, {";MSG002", 2, true}, {"MSG999", 999, false}, {"MSG7", 7, false},
      {"MSG1000", 0, false}, {"MSG", 0, false}, {"MSG01x", 0, false}, {"MSG/../x", 0, false},
      {"MSG99999999999999999", 0, false},
      {"Join", 0, false},   {";Join", 0, false},  {"msg001", 0, false},  {";;MSG001", 0, false},
      {"", 0, false},
  };
  for (const Case& c : cases) {
    // Starts as the opposite of the expected value, so the check fails if PostTextNumber leaves it
    // unwritten.
    bool deleted = !c.deleted;
    EXPECT_EQ(PostTextNumber(c.kind, &deleted), c.number) << c.kind;
    EXPECT_EQ(deleted, c.deleted) << c.kind;
  }
}

TEST(OperationRecordTest, PathsOfThePacketsFiles) {
  EXPECT_EQ(OperationsFilePath("P"), "MSGS/P.nob");
  EXPECT_EQ(MessageTextPath("P", 7), "MSGS/P.007");
  EXPECT_EQ(MessageTextPath("DEMO", 123), "MSGS/DEMO.123");
  EXPECT_EQ(EditorBackupPath("P"), "MSGS/P.bak");
}

class OperationsFileTest : public PacketDirTest {};

TEST_F(OperationsFileTest, AppendedRecordsReadBackAndChangeInPlace) {
  ASSERT_EQ(::mkdir("MSGS", 0755), 0);
  Operation join;
  join.kind = kKindJoin;
  join.area = "Chat";
  ASSERT_TRUE(AppendOperationRecord("P", join));
  ASSERT_TRUE(AppendOperationRecord("P", MakePost()));
  EXPECT_EQ(ReadFile("MSGS/P.nob").size(), 2u * kOperationSize);

  FILE* f = OpenLocked("MSGS/P.nob", "r+b");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(OperationCount(f), 2);
  Operation op;
  ASSERT_TRUE(ReadOperationAt(f, 1, &op));
  EXPECT_EQ(op.kind, "MSG007");
  op.kind = ";MSG007";
  ASSERT_TRUE(WriteOperationAt(f, 1, op));
  ASSERT_TRUE(ReadOperationAt(f, 0, &op));
  EXPECT_EQ(op.area, "Chat");
  EXPECT_FALSE(ReadOperationAt(f, 2, &op));
  std::fclose(f);

  std::string bytes = ReadFile("MSGS/P.nob");
  ASSERT_EQ(bytes.size(), 2u * kOperationSize);
  EXPECT_EQ(bytes.substr(kOperationSize, 8), std::string(";MSG007\0", 8));
}

// Deleted Post operations keep their numbers, so a number is never given twice.
TEST_F(OperationsFileTest, NextTextNumberCountsDeletedPostsToo) {
  EXPECT_EQ(NextTextNumber("P"), 0);
  ASSERT_EQ(::mkdir("MSGS", 0755), 0);
  Operation op = MakePost();
  for (const char* kind : {"MSG001", ";MSG003", "MSG002", "Join", ";Join"}) {
    op.kind = kind;
    AppendOperation("P", op);
  }
  EXPECT_EQ(NextTextNumber("P"), 3);
  // A half record at the end (a crash while appending elsewhere) is not read.
  WriteFile("MSGS/P.nob", ReadFile("MSGS/P.nob") + "MSG009");
  EXPECT_EQ(NextTextNumber("P"), 3);
}

// A half record at the end can never be read; the next record must not start inside it, or
// that record and every later one would be read as garbage.
TEST_F(OperationsFileTest, AnAppendAfterAHalfRecordStartsOnARecordBoundary) {
  ASSERT_EQ(::mkdir("MSGS", 0755), 0);
  Operation op = MakePost();
  op.kind = "MSG001";
  AppendOperation("P", op);
  const std::string first = ReadFile("MSGS/P.nob");
  WriteFile("MSGS/P.nob", first + "MSG009");
  op.kind = "MSG002";
  ASSERT_TRUE(AppendOperationRecord("P", op));

  uint8_t second[kOperationSize];
  EncodeOperation(op, second);
  EXPECT_EQ(ReadFile("MSGS/P.nob"),
            first + std::string(reinterpret_cast<const char*>(second), kOperationSize));
  EXPECT_EQ(NextTextNumber("P"), 2);
}

TEST_F(OperationsFileTest, AppendFailsWithoutTheMessageDirectory) {
  EXPECT_FALSE(AppendOperationRecord("P", MakePost()));
  EXPECT_FALSE(Exists("MSGS/P.nob"));
  // AppendOperation ends the program where AppendOperationRecord returns false. EXPECT_EXIT runs
  // it in a child process, so the test itself goes on.
  EXPECT_EXIT(AppendOperation("P", MakePost()), ::testing::ExitedWithCode(1),
              "FATAL: MSGS/P.nob append/create error");
}

}  // namespace

// Only regular files of MSGS are texts, drafts, notes or operations: a link (to a file outside
// MSGS), a FIFO (which would block the open), a device node and a directory are never read or
// offered, and each is named; a draft whose text is one of them is not offered, nor a text
// whose draft is.
TEST_F(OperationsFileTest, OnlyRegularFilesAreWritingFiles) {
  ::mkdir(kMessageDir, 0755);
  WriteFile("secret", "root:x:0:0\n");
  uint8_t rec[kOperationSize];
  EncodeOperation(Post(1, "GENERAL", 0, "s", "All"), rec);
  const std::string draft(reinterpret_cast<const char*>(rec), sizeof rec);
  ASSERT_EQ(::symlink("../secret", "MSGS/P.001"), 0);      // a link as a draft's text
  WriteFile("MSGS/P.001.draft", draft);
  ASSERT_EQ(::mkfifo("MSGS/P.002", 0644), 0);                // a FIFO as a loose text
  ASSERT_EQ(::mkdir("MSGS/P.003", 0755), 0);                 // a directory as a loose text
  WriteMessageText("P", 4, "kept\r\n");                       // a text whose draft is a FIFO
  ASSERT_EQ(::mkfifo("MSGS/P.004.draft", 0644), 0);
  ASSERT_EQ(::symlink("../secret", "MSGS/P.005.charset"), 0);  // a note
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::mknod("MSGS/P.006", S_IFCHR | 0644, makedev(1, 3)), 0);
  }
  ASSERT_EQ(::symlink("../secret", "MSGS/P.nob"), 0);         // the operations file
  WriteMessageText("P", 7, "a loose text\r\n");                // the one real one

  const UnfinishedWriting found = FindUnfinishedWriting("P");
  EXPECT_TRUE(found.drafts.empty());
  EXPECT_EQ(found.orphans, std::vector<int>{7});
  std::vector<std::string> named = {"MSGS/P.001", "MSGS/P.002", "MSGS/P.003",
                                    "MSGS/P.004.draft", "MSGS/P.005.charset"};
  if (root) named.push_back("MSGS/P.006");
  named.push_back("MSGS/P.nob");
  EXPECT_EQ(found.irregular, named);
  EXPECT_TRUE(CharsetNoteNumbers("P").empty());
  EXPECT_TRUE(RecordedTextNumbers("P").empty());
  Operation op;
  ASSERT_EQ(::symlink("P.001.draft", "MSGS/P.008.draft"), 0);
  EXPECT_FALSE(ReadDraft("P", 8, &op));
  // The operations file is never appended to through the link.
  EXPECT_FALSE(AppendOperationRecord("P", Post(9, "GENERAL", 0, "s", "All")));
  EXPECT_EQ(ReadFile("secret"), "root:x:0:0\n");
  // The platform's answer for each kind.
  std::string bytes;
  struct Case {
    const char* path;
    int err;
  } cases[] = {{"MSGS/P.001", ELOOP}, {"MSGS/P.002", ENODEV}, {"MSGS/P.003", EISDIR}};
  for (const Case& c : cases) {
    errno = 0;
    EXPECT_FALSE(ReadRegularFile(c.path, &bytes)) << c.path;
    EXPECT_EQ(errno, c.err) << c.path;
    EXPECT_EQ(OpenRegularLocked(c.path, "wb"), nullptr) << c.path;
  }
  EXPECT_TRUE(ReadRegularFile("MSGS/P.004", &bytes));
  EXPECT_EQ(bytes, "kept\r\n");
}
