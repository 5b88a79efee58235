/*
 * Runs the packet store against real files: a small .td text is written, BuildIndex derives .idx,
 * .are and .dat from it, and OpenIndex later accepts or rejects that set. The tests share the
 * store in TestSession(), which BuildSample therefore resets after building. They cover stale
 * indexes, lookups of areas and messages, and what saving and closing leave on disk. The last test
 * forks a child that holds the packet, to see whom a second reader is told about.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

#include "config/config.h"
#include "packet/indexer.h"
#include "packet/records.h"
#include "packet/store.h"
#include "packet_fixture.h"
#include "platform/files.h"
#include "session_fixture.h"

namespace {

// Makes one message item for a .td file. "Lines: 1" counts its single body line, so items can be
// strung together with +.
std::string Msg(const std::string& area, int number, const std::string& from = "X",
                const std::string& to = "Y") {
  return "Command: Message\nArea: " + area + "\nNumber: " + std::to_string(number) +
         "\nFrom: " + from + "\nTo: " + to + "\nLines: 1\ntext\n";
}

class PacketStoreTest : public PacketDirTest {
 protected:
  // Three records in the runs A (1, 2) and B (3, 1), with a two-area list.
  void BuildSample() {
    // The two listed areas differ in letter case alone and are not the areas of the messages. The
    // area list and the run table thus both have two entries, but under different names, and
    // cannot be mixed up unnoticed.
    WriteFile("S.td", "Command: Info\nArea: General\nArea: GENERAL\nStatus: Net\nLines: 0\n" +
                          Msg("A", 1) + Msg("A", 2) + Msg("B", 3));
    ASSERT_TRUE(BuildIndex(TestSession().store, TestSession().config, "S"));
    // Drops what the build left in the store, so a later OpenIndex has to get everything from
    // disk.
    ResetPacketStore(TestSession().store);
  }
  bool NothingOpen() {
    return !TestSession().store.packet && !TestSession().store.index &&
           !TestSession().store.areas && TestSession().store.areaTable.empty();
  }
};

TEST_F(PacketStoreTest, ReopenedIndexKeepsStateAndRuns) {
  BuildSample();
  ASSERT_TRUE(OpenIndex(TestSession().store, "S"));
  EXPECT_EQ(RecordCount(TestSession().store), 3);
  ASSERT_EQ(TestSession().store.areaTable.size(), 2u);
  TestSession().store.state.lastRead = 3;
  TestSession().store.state.bookmarks[1] = 2;
  TestSession().store.state.bookmarks[9] = 3;
  TestSession().store.state.archiverType = "ARJ";
  SavePacketState(TestSession().store, "S");
  ResetPacketStore(TestSession().store);
  ASSERT_TRUE(OpenIndex(TestSession().store, "S"));
  EXPECT_EQ(TestSession().store.state.lastRead, 3);
  EXPECT_EQ(TestSession().store.state.bookmarks[1], 2);
  EXPECT_EQ(TestSession().store.state.bookmarks[9], 3);
  EXPECT_EQ(TestSession().store.state.archiverType, "ARJ");
  EXPECT_EQ(TestSession().store.state.systemName, "S");
  EXPECT_EQ(TestSession().store.areaTable[1].name, "B");
  MessageHeader h;
  ReadHeader(TestSession().store, 2, &h);
  EXPECT_EQ(h.number, 2);
  // Written under another name and renamed: nothing else is left in the directory.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(".")) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 4);
}

TEST_F(PacketStoreTest, IndexOfAChangedPacketIsStale) {
  BuildSample();
  std::string td = ReadFile("S.td");
  WriteFile("S.td", td + "Command: Message\nArea: C\nLines: 0\n");
  EXPECT_FALSE(OpenIndex(TestSession().store, "S"));
  EXPECT_TRUE(NothingOpen());
  // The same size with other contents is taken as valid: only the size is checked.
  std::string same = td;
  same[same.size() - 2] = 'X';
  WriteFile("S.td", same);
  EXPECT_TRUE(OpenIndex(TestSession().store, "S"));
}

TEST_F(PacketStoreTest, StateThatDoesNotFitTheIndexIsStale) {
  BuildSample();
  const std::string dat = ReadFile("S.dat");
  // The state takes 55 bytes, then comes a 45-byte entry for each run: the name, the first record
  // at offset 41 and the record count at 43. For the sample this makes 145 bytes.
  ASSERT_EQ(dat.size(), 55u + 2 * 45);
  struct Case {
    const char* name;
    std::function<void(std::string&)> change;
    bool valid;
  };
  // Offsets below 55 hit the state: last read at 0, bookmark 9 at 37 + 16 = 53. Records run from 1
  // to 3, so 3 passes and 4 does not. A count of 2 makes run B cover records 3 and 4, one past the
  // end.
  const Case cases[] = {
      {"unchanged", [](std::string&) {}, true},
      {"55 bytes: no runs", [](std::string& d) { d.resize(55); }, true},
      {"54 bytes", [](std::string& d) { d.resize(54); }, false},
      {"a partial last entry", [](std::string& d) { d.resize(55 + 45 + 44); }, false},
      {"run starting at 0", [](std::string& d) { Put16At(d, 55 + 41, 0); }, false},
      {"run past the last record", [](std::string& d) { Put16At(d, 55 + 45 + 43, 2); }, false},
      {"run without records", [](std::string& d) { Put16At(d, 55 + 43, 0); }, false},
      {"last read 0", [](std::string& d) { Put16At(d, 0, 0); }, false},
      {"last read past the end", [](std::string& d) { Put16At(d, 0, 4); }, false},
      {"last read the last record", [](std::string& d) { Put16At(d, 0, 3); }, true},
      {"bookmark past the end", [](std::string& d) { Put16At(d, 37 + 16, 4); }, false},
      {"bookmark on the last record", [](std::string& d) { Put16At(d, 37 + 16, 3); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string d = dat;
    c.change(d);
    WriteFile("S.dat", d);
    EXPECT_EQ(OpenIndex(TestSession().store, "S"), c.valid);
    if (c.valid) {
      EXPECT_EQ(TestSession().store.areaTable.size(), (d.size() - 55) / 45);
    } else {
      EXPECT_TRUE(NothingOpen());
    }
    ResetPacketStore(TestSession().store);
  }
}

TEST_F(PacketStoreTest, StaleStateLeavesTheStateInMemoryAlone) {
  BuildSample();
  std::string dat = ReadFile("S.dat");
  PutStrAt(dat, 2, "ARJ");
  Put16At(dat, 0, 9);  // last read past the end
  WriteFile("S.dat", dat);
  // The file holds ARJ and 9, the memory ZIP and 2: if OpenIndex copied the state before checking
  // it, the file's values would show up below.
  TestSession().store.state.archiverType = "ZIP";
  TestSession().store.state.lastRead = 2;
  EXPECT_FALSE(OpenIndex(TestSession().store, "S"));
  EXPECT_EQ(TestSession().store.state.archiverType, "ZIP");
  EXPECT_EQ(TestSession().store.state.lastRead, 2);
}

TEST_F(PacketStoreTest, MissingOrLockedFilesMeanNoIndex) {
  BuildSample();
  for (const char* ext : {".td", ".idx", ".are", ".dat"}) {
    SCOPED_TRACE(ext);
    std::string name = std::string("S") + ext;
    std::string keep = ReadFile(name);
    RemovePath(name.c_str());
    EXPECT_FALSE(OpenIndex(TestSession().store, "S"));
    EXPECT_TRUE(NothingOpen());
    WriteFile(name, keep);
  }
  WriteFile("S.idx", std::string(100, '\0'));
  EXPECT_FALSE(OpenIndex(TestSession().store, "S"));
  // Restores a whole index, so that the lock is the sole reason for the next refusal.
  BuildSample();
  FILE* writer = OpenLocked("S.td", "r+b");
  ASSERT_NE(writer, nullptr);
  EXPECT_FALSE(OpenIndex(TestSession().store, "S"));
  std::fclose(writer);
  EXPECT_TRUE(OpenIndex(TestSession().store, "S"));
}

TEST_F(PacketStoreTest, AreaListLookups) {
  BuildSample();
  ASSERT_TRUE(OpenIndex(TestSession().store, "S"));
  EXPECT_EQ(AreaInfoCount(TestSession().store), 2);
  // The search ignores case and takes the first match, so even the exact spelling of the second
  // area yields 1. A mere beginning such as "Gen" matches nothing.
  EXPECT_EQ(FindAreaInfo(TestSession().store, "general"), 1);
  EXPECT_EQ(FindAreaInfo(TestSession().store, "GENERAL"), 1);
  EXPECT_EQ(FindAreaInfo(TestSession().store, "Gen"), -1);
  // Areas count from 1, so with two of them 0, 3 and -1 lie outside and give an empty name and no
  // flags.
  for (int n : {0, 3, -1}) {
    EXPECT_EQ(AreaInfoName(TestSession().store, n), "") << n;
    EXPECT_EQ(AreaInfoFlags(TestSession().store, n), 0) << n;
  }
  EXPECT_EQ(AreaInfoName(TestSession().store, 2), "GENERAL");
  EXPECT_EQ(AreaInfoFlags(TestSession().store, 2), 2);
}

TEST_F(PacketStoreTest, AreaFlagTests) {
  struct Case {
    const char* status;
    const char* access;
    bool must, netmail, mail, noreply, member, write;
  };
  const Case cases[] = {
      {"Net", "", false, false, false, false, false, false},
      {"Netmail", "", false, true, true, false, false, false},
      {"Mail", "", false, false, true, false, false, false},
      {"Must NoReply", "", true, false, false, true, false, false},
      {"", "Member", false, false, false, false, true, false},
      {"", "Read Write", false, false, false, false, false, true},
  };
  std::string td = "Command: Info\n";
  for (const Case& c : cases)
    td += std::string("Area: X\nStatus: ") + c.status + "\nAccess: " + c.access + "\n";
  WriteFile("F.td", td + "Lines: 0\n");
  ASSERT_TRUE(BuildIndex(TestSession().store, TestSession().config, "F"));
  // The areas are all named X, which leaves the number to tell them apart; area n belongs to
  // cases[n - 1].
  for (int n = 1; n <= static_cast<int>(std::size(cases)); ++n) {
    const Case& c = cases[n - 1];
    SCOPED_TRACE(std::string(c.status) + "/" + c.access);
    EXPECT_EQ(AreaIsMust(TestSession().store, n), c.must);
    EXPECT_EQ(AreaIsNetmail(TestSession().store, n), c.netmail);
    EXPECT_EQ(AreaIsMail(TestSession().store, n), c.mail);
    EXPECT_EQ(AreaNoReply(TestSession().store, n), c.noreply);
    EXPECT_EQ(AreaIsMember(TestSession().store, n), c.member);
    EXPECT_EQ(AreaCanWrite(TestSession().store, n), c.write);
  }
}

TEST_F(PacketStoreTest, FindMessageNumberStaysInTheCurrentRun) {
  // Runs A (1, 2), B (3, 1), A (4, 2).
  WriteFile("N.td", Msg("A", 1) + Msg("A", 2) + Msg("B", 5) + Msg("A", 7) + Msg("A", 8));
  ASSERT_TRUE(BuildIndex(TestSession().store, TestSession().config, "N"));
  struct Case {
    int number, current;
    int found;
  };
  // The result is a record number, not a message number. Message 7 is record 4, but from record 1
  // it is not found because the B run lies between. Message 8 from record 4 gives record 5.
  const Case cases[] = {{2, 1, 2}, {1, 2, 1}, {7, 1, -1}, {8, 4, 5}, {1, 5, -1},
                        {5, 3, 3}, {0, 1, -1}, {9, 1, -1}};
  for (const Case& c : cases) {
    MessageHeader h;
    ReadHeader(TestSession().store, c.current, &h);
    EXPECT_EQ(FindMessageNumber(TestSession().store, static_cast<uint16_t>(c.number), c.current, h),
              c.found)
        << c.number << " from " << c.current;
  }
  // The current record must lie in a run of the header's own area.
  MessageHeader b;
  ReadHeader(TestSession().store, 3, &b);
  // Record 1 lies in a run of A that does hold message 2, yet the header says B, so the search
  // gives -1.
  EXPECT_EQ(FindMessageNumber(TestSession().store, 2, 1, b), -1);
}

TEST_F(PacketStoreTest, FindNextPersonalWrapsAndSkipsTheCurrentRecord) {
  struct Case {
    std::vector<int> personal;
    int current;
    int found;
  };
  // The search goes forward from the current record and wraps to record 1: with 1, 2 and 5
  // personal it gets from 3 to 5, with 1 and 2 from 3 back to 1. A sole personal record that is
  // the current one gives -1.
  const Case cases[] = {
      {{5}, 5, -1},       {{2}, 3, 2},  {{1, 2, 5}, 3, 5}, {{1, 2}, 3, 1},
      {{4}, 3, 4},        {{}, 1, -1},  {{3}, 3, -1},      {{1}, 5, 1},
  };
  for (const Case& c : cases) {
    ResetPacketStore(TestSession().store);
    std::string td;
    for (int n = 1; n <= 5; ++n) {
      bool mine = std::find(c.personal.begin(), c.personal.end(), n) != c.personal.end();
      // Sender or addressee, in any case.
      td += Msg("A", n, mine && n % 2 ? "bob TESTER" : "X", mine && n % 2 == 0 ? "Bob Tester" : "Y");
    }
    WriteFile("P.td", td);
    ASSERT_TRUE(BuildIndex(TestSession().store, TestSession().config, "P"));
    EXPECT_EQ(FindNextPersonal(TestSession().store, TestSession().config.userName.c_str(), c.current),
              c.found)
        << "from " << c.current;
  }
}

TEST_F(PacketStoreTest, FindNextPersonalKnowsTheUserInAUtf8Field) {
  const Config saved = TestSession().config;
  // 0x81 is ü in the DOS code pages 437 and 850, while the message has it as the UTF-8 pair C3 BC
  // and the name in lower case, so the match must bridge both encoding and case.
  TestSession().config.userName = "J\x81rgen M\x81ller";
  WriteFile("P.td", Msg("A", 1, "X", "Y") + Msg("A", 2, "X", "j\xc3\xbcrgen m\xc3\xbcller"));
  const bool built = BuildIndex(TestSession().store, TestSession().config, "P");
  const int found = FindNextPersonal(TestSession().store, TestSession().config.userName.c_str(), 1);
  // Restored before ASSERT_TRUE, which returns from the test on failure and would skip this line.
  TestSession().config = saved;
  ASSERT_TRUE(built);
  EXPECT_EQ(found, 2);
}

TEST_F(PacketStoreTest, ClosePacketDeletesAllButTheAreaList) {
  BuildSample();
  ASSERT_TRUE(OpenIndex(TestSession().store, "S"));
  ClosePacket(TestSession().store, "S", false);
  EXPECT_TRUE(Exists("S.td") && Exists("S.idx") && Exists("S.are") && Exists("S.dat"));
  EXPECT_FALSE(TestSession().store.packet || TestSession().store.index ||
               TestSession().store.areas);
  ASSERT_TRUE(OpenIndex(TestSession().store, "S"));
  ClosePacket(TestSession().store, "S", true);
  FreeAreaTable(TestSession().store);
  EXPECT_FALSE(Exists("S.td"));
  EXPECT_FALSE(Exists("S.idx"));
  EXPECT_FALSE(Exists("S.dat"));
  EXPECT_TRUE(Exists("S.are"));
  EXPECT_TRUE(TestSession().store.areaTable.empty());
}

TEST_F(PacketStoreTest, StateThatCannotBeWrittenIsFatal) {
  // A directory in the place of the state file makes the write fail even for root, which
  // permission bits would not. EXPECT_EXIT runs the call in a child process, so the exit does not
  // end the test run.
  std::filesystem::create_directory("Q.dat");
  EXPECT_EXIT(SavePacketState(TestSession().store, "Q"), ::testing::ExitedWithCode(1),
              "\nFATAL: Q.dat create error\n" + std::filesystem::current_path().string() +
                  "/Q.dat: Is a directory\n");
}

TEST_F(PacketStoreTest, EmptyStoreAnswersSafely) {
  EXPECT_EQ(RecordCount(TestSession().store), 0);
  EXPECT_EQ(AreaInfoCount(TestSession().store), 0);
  EXPECT_EQ(FindAreaInfo(TestSession().store, "x"), -1);
  EXPECT_EQ(FindNextPersonal(TestSession().store, TestSession().config.userName.c_str(), 1), -1);
  MessageHeader h;
  ReadHeader(TestSession().store, 1, &h);
  EXPECT_EQ(h.area, "");
}

}  // namespace

namespace {

// Another process that opens the packet as a reader does and holds it until told to go.
class OtherReader {
 public:
  // The child writes a byte to ready once open() has returned and the parent waits for it, so the
  // check cannot run too early. If no byte comes, pid_ becomes -1 for the caller to test.
  explicit OtherReader(const std::function<void()>& open) {
    int ready[2], go[2];
    if (::pipe(ready) != 0 || ::pipe(go) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(go[1]);
      open();
      char c = 'r';
      if (::write(ready[1], &c, 1) != 1) std::_Exit(2);
      // No byte is sent on go: the parent closes its end, read returns 0 and the child exits. This
      // needs the child's own copy of go[1] closed above, or the end of file would not come.
      if (::read(go[0], &c, 1) < 0) std::_Exit(2);
      // _Exit skips destructors and exit handlers, so the child does not run the test program's
      // cleanup; the system closes its files.
      std::_Exit(0);
    }
    ::close(ready[1]);
    ::close(go[0]);
    go_ = go[1];
    char c;
    if (::read(ready[0], &c, 1) != 1) pid_ = -1;
    ::close(ready[0]);
  }
  ~OtherReader() { Leave(); }
  // Closing comes first, as the child waits for it and waitpid would otherwise block. After the
  // wait the child's files are released. Both members are reset, so the destructor can call this
  // again without effect.
  void Leave() {
    if (go_ >= 0) ::close(go_);
    go_ = -1;
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int go_ = -1;
};

}  // namespace

// A reader that built the index holds its files for its own use, one that opened the index
// only shares them: either way a second reader is told who has the packet.
TEST_F(PacketStoreTest, APacketOpenInAnotherReaderTellsItsProcess) {
  BuildSample();
  EXPECT_EQ(PacketInUseBy("S"), 0);
  struct Case {
    const char* name;
    std::function<void()> open;
    bool pid_known;
  } cases[] = {
      {"built the index", [] { BuildIndex(TestSession().store, TestSession().config, "S"); }, true},
      {"opened the index", [] { OpenIndex(TestSession().store, "S"); }, true},
      // An older reader marks nothing: its locked index still tells that it is in use.
      {"holds the index only", [] { OpenLocked("S.idx", "r+b"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OtherReader other(c.open);
    ASSERT_GT(other.pid(), 0);
    // Asked with a small s although the files are named S: letter case does not matter. -1 means
    // in use by an unknown process, 0 that nobody has the packet.
    EXPECT_EQ(PacketInUseBy("s"), c.pid_known ? static_cast<long>(other.pid()) : -1);
    other.Leave();
    EXPECT_EQ(PacketInUseBy("S"), 0);
  }
}
