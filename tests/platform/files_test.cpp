#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "scoped_env.h"

namespace {

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X's in place, so this must be a writable array and not a pointer to a
    // literal.
    char tmpl[] = "/tmp/nobrak-files-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    old_ = CurrentDirectory();
    ASSERT_EQ(ChangeDirectory(dir_.c_str()), 0);
  }
  void TearDown() override {
    // Leaves the scratch directory before deleting it, so the process does not stay in a directory
    // that is gone.
    ChangeDirectory(old_.c_str());
    std::string cmd = "rm -rf '" + dir_ + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }
  // The temporary stream closes at the end of the statement, so the bytes are in the file on
  // return. An existing file is emptied first.
  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // Takes no lock, so it can look at a file that OpenLocked holds. A file that cannot be opened
  // reads as an empty string.
  static std::string Read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }
  std::string dir_, old_;
};

TEST_F(FilesTest, NamesResolveIgnoringCase) {
  ASSERT_EQ(MakeDirectory("DL"), 0);
  Write("P.TD", "x");
  Write("DL/p.zip", "z");
  EXPECT_EQ(ResolveName("P.td"), "P.TD");
  EXPECT_EQ(ResolveName("p.td"), "P.TD");
  EXPECT_EQ(ResolveName("dl/P.ZIP"), "DL/p.zip");
  EXPECT_EQ(ResolveName("new.idx"), "new.idx");  // new files keep the name as written
  EXPECT_TRUE(PathExists("p.TD"));
  EXPECT_TRUE(PathExists("dl"));
  EXPECT_FALSE(PathExists("Q.td"));
  // The old name is found as P.TD, while the new one is unused and taken as written.
  EXPECT_EQ(RenamePath("p.td", "q.td"), 0);
  EXPECT_TRUE(PathExists("Q.TD"));
  EXPECT_EQ(RemovePath("Q.TD"), 0);
  EXPECT_FALSE(PathExists("q.td"));
  EXPECT_NE(RenamePath("missing", "other"), 0);
}

TEST_F(FilesTest, ShareModesAreLocksTakenWithoutWaiting) {
  Write("P.td", "packet");
  FILE* r1 = OpenLocked("P.td", "rb");
  ASSERT_NE(r1, nullptr);
  FILE* r2 = OpenLocked("p.TD", "rb");  // readers share
  EXPECT_NE(r2, nullptr);
  // Cleared so that a value left by an earlier call cannot pass for the refusal's EACCES. Both
  // opens come from this one process, so the lock must conflict between separate opens, not just
  // between processes.
  errno = 0;
  EXPECT_EQ(OpenLocked("P.td", "r+b"), nullptr);  // no writer while it is read
  EXPECT_EQ(errno, EACCES);
  // A refused "w" open must not have emptied the file.
  EXPECT_EQ(OpenLocked("P.td", "wb"), nullptr);
  EXPECT_EQ(Read("P.td"), "packet");
  std::fclose(r1);
  if (r2) std::fclose(r2);
  FILE* w = OpenLocked("P.td", "wt");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(OpenLocked("P.td", "rb"), nullptr);  // nobody reads what is being written
  std::fclose(w);
  EXPECT_EQ(Read("P.td"), "");
}

TEST_F(FilesTest, AtomicWriteAndCrLfText) {
  EXPECT_TRUE(WriteFileAtomic("state.dat", "abc", 3));
  EXPECT_EQ(Read("state.dat"), "abc");
  EXPECT_TRUE(WriteFileAtomic("STATE.DAT", "xy", 2));  // replaces the existing name
  EXPECT_EQ(Read("state.dat"), "xy");
  // PathExists ignores case, so this also rules out a leftover state.dat.tmp~.
  EXPECT_FALSE(PathExists("STATE.DAT.tmp~"));
  FILE* f = OpenLocked("t.txt", "wt");
  ASSERT_NE(f, nullptr);
  FputsCrLf("one\ntwo\n", f);
  std::fclose(f);
  EXPECT_EQ(Read("t.txt"), "one\r\ntwo\r\n");
}

TEST_F(FilesTest, WildcardsMatchIgnoringCaseAndListRegularFilesOnly) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.td", "P.TD", true},      {"*.td", "P.tdx", false},  {"P*.ZIP", "pack.zip", true},
      {"P*.ZIP", "xp.zip", false}, {"?.td", "P.td", true},    {"?.td", "PP.td", false},
      {"*", "", true},             {"*.td", ".td", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
  ASSERT_EQ(MakeDirectory("dl"), 0);
  // Its name matches *.zip, so only the check for regular files keeps it out of the list.
  ASSERT_EQ(MakeDirectory("dl/DIR.ZIP"), 0);
  Write("dl/b.ZIP", "12345");
  Write("dl/a.zip", "1");
  Write("dl/c.arj", "1");
  auto found = FindFiles("DL/*.zip");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].name, "a.zip");
  EXPECT_EQ(found[1].name, "b.ZIP");
  // The directory part keeps the pattern's spelling, DL, while the file's name has the spelling on
  // disk.
  EXPECT_EQ(found[1].path, "DL/b.ZIP");
  EXPECT_EQ(found[1].size, 5);
  EXPECT_TRUE(FindFiles("nodir/*.zip").empty());
}

}  // namespace

TEST_F(FilesTest, WritesNeverGoThroughALink) {
  struct Case {
    const char* mode;
    bool opens;
  } cases[] = {{"wb", false}, {"wt", false}, {"ab", false}, {"r+b", false}, {"w+b", false},
               {"rb", true}};
  Write("target", "someone's file");
  ASSERT_EQ(::symlink("target", "P.sig"), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    errno = 0;
    FILE* f = OpenLocked("P.sig", c.mode);
    EXPECT_EQ(f != nullptr, c.opens);
    if (f) std::fclose(f);
    if (!c.opens) {
      EXPECT_EQ(errno, ELOOP);
    }
    // Checked after every mode, since an open that emptied the target before failing would still
    // return null.
    EXPECT_EQ(Read("target"), "someone's file");
  }
  // A replacement takes the link's place and leaves its target alone.
  EXPECT_TRUE(WriteFileAtomic("p.SIG", "mine", 4));
  EXPECT_EQ(Read("target"), "someone's file");
  EXPECT_EQ(Read("P.sig"), "mine");
  struct stat st;
  // lstat looks at the name itself; stat would follow a surviving link and report a regular file
  // as well.
  ASSERT_EQ(::lstat("P.sig", &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  // Its temporary file is gone, and the one it made is new: CreateTempFile never reuses a name.
  std::string a, b;
  FILE* fa = CreateTempFile("P.idx", &a);
  FILE* fb = CreateTempFile("P.idx", &b);
  ASSERT_NE(fa, nullptr);
  ASSERT_NE(fb, nullptr);
  EXPECT_NE(a, b);
  std::fclose(fa);
  std::fclose(fb);
  ::unlink(a.c_str());
  ::unlink(b.c_str());
  // Just target and P.sig remain; a temporary file left by WriteFileAtomic would make it three.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."),
                          std::filesystem::directory_iterator()),
            2);
}

// Runs the work as an ordinary user, to whom file modes apply (root passes every check): as
// nobody, owning the scratch directory, when the tests run as root. Its result.
bool AsOrdinaryUser(const std::string& dir, bool (*work)()) {
  if (::geteuid() != 0) return work();
  const uid_t nobody = 65534;
  // Done while still root, which can walk directories of mode 0. lchown changes a link itself, not
  // what it points to.
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    if (::lchown(e.path().c_str(), nobody, nobody) != 0) return false;
  if (::chown(dir.c_str(), nobody, nobody) != 0) return false;
  pid_t pid = ::fork();
  if (pid == 0) {
    // The group goes first, because after setuid the process no longer has the right to change it.
    // _exit then skips the exit handlers and stdio buffers copied from the parent.
    bool ok = ::setgid(nobody) == 0 && ::setuid(nobody) == 0 && work();
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  // A failed fork gives -1, which waitpid would take as any child, so pid is tested first. A child
  // killed by a signal counts as failure.
  return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

TEST_F(FilesTest, RemoveTreeEntersDirectoriesOfEveryMode) {
  // unzip gives a directory the mode its archive names, after filling it.
  const mode_t modes[] = {0, 0100, 0200, 0300, 0400, 0500, 0600, 0700};
  ::mkdir("stage", 0755);
  for (mode_t m : modes) {
    // The name holds the mode in decimal: 0100 becomes stage/d64. Modes are set last and from the
    // inside out, since a closed parent would bar the way to sub.
    const std::string d = "stage/d" + std::to_string(m);
    ::mkdir(d.c_str(), 0755);
    ::mkdir((d + "/sub").c_str(), 0755);
    Write(d + "/sub/file", "x");
    Write(d + "/file", "x");
    ::chmod((d + "/sub").c_str(), m);
    ::chmod(d.c_str(), m);
  }
  // The lambda captures nothing, so it converts to the plain function pointer that the helper
  // takes.
  EXPECT_TRUE(AsOrdinaryUser(dir_, [] { return RemoveTree("stage") && !PathExists("stage"); }));
  EXPECT_FALSE(PathExists("stage"));
}

TEST_F(FilesTest, RemoveTreeDeletesLinksNeverTheirTargets) {
  Write("outside", "keep");
  ::mkdir("outdir", 0755);
  Write("outdir/f", "keep");
  ::mkdir("stage", 0755);
  ::mkdir("stage/sub", 0755);
  ::mkdir("stage/locked", 0755);
  Write("stage/sub/file", "x");
  Write("stage/locked/file", "x");
  ::chmod("stage/locked", 0);  // an archive may leave a directory closed
  ::symlink("../outside", "stage/link");
  ::symlink("../../outdir", "stage/sub/dirlink");
  // Link targets are relative to the link's own directory, so both lead out of stage to existing
  // entries. Following dirlink would delete outdir/f.
  EXPECT_TRUE(RemoveTree("stage"));
  EXPECT_FALSE(PathExists("stage"));
  EXPECT_EQ(Read("outside"), "keep");
  EXPECT_EQ(Read("outdir/f"), "keep");
  // A tree that does not exist counts as removed.
  EXPECT_TRUE(RemoveTree("missing"));
}

namespace {

TEST_F(FilesTest, ShownPathsAreAbsoluteWithTheHomeAsTilde) {
  ScopedEnv keep("HOME", nullptr);
  const std::string here = dir_;  // mkdtemp gives it without links
  const std::string unset = "(unset)";
  const struct {
    std::string home, path, shown;
  } cases[] = {
      {"/", "MSGS", here + "/MSGS"},  // "/" is no home to shorten
      {"/", "", here},
      {"/", "./dl//", here + "/dl"},
      {"/", "/var/spool/", "/var/spool"},
      {"/", "/", "/"},
      {unset, "x", here + "/x"},
      {here, "MSGS", "~/MSGS"},
      {here, "", "~"},
      {here + "/", "dl/", "~/dl"},
      // Only whole directory names are the home.
      {here + "/d", "dl/", here + "/dl"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.home + " " + c.path);
    if (c.home != unset)
      ::setenv("HOME", c.home.c_str(), 1);
    else
      ::unsetenv("HOME");
    EXPECT_EQ(ShownPath(c.path), c.shown);
  }
  ::setenv("HOME", "/", 1);
  EXPECT_EQ(PathReason("MSGS", EACCES), here + "/MSGS: Permission denied");
  EXPECT_EQ(PathReason("/nowhere/x", ENOENT), "/nowhere/x: No such file or directory");
}

}  // namespace

// Many processes asking at the same instant, over and over, the holder letting go (and
// removing the file) once all have asked: each round exactly one of them holds the lock.
TEST_F(FilesTest, ALockFileHasOneHolderHoweverManyAskAtOnce) {
  constexpr int kProcesses = 50, kRounds = 10;
  for (int round = 0; round < kRounds; ++round) {
    int gate[2], told[2], release[2];
    ASSERT_EQ(::pipe(gate), 0);
    ASSERT_EQ(::pipe(told), 0);
    ASSERT_EQ(::pipe(release), 0);
    std::vector<pid_t> kids;
    for (int i = 0; i < kProcesses; ++i) {
      const pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        ::close(gate[1]);
        ::close(told[0]);
        ::close(release[1]);
        char c;
        if (::read(gate[0], &c, 1) != 0) ::_exit(9);  // all start when the gate closes
        long holder = 0;
        const int fd = TakeLockFile("P.lck", &holder);
        const char got = fd >= 0 ? 'y' : holder > 0 ? 'n' : '?';
        if (::write(told[1], &got, 1) != 1) ::_exit(9);
        // The holder holds on until every other one has asked.
        if (fd >= 0) {
          if (::read(release[0], &c, 1) != 0) ::_exit(9);
          ReleaseLockFile("P.lck", fd);
        }
        ::_exit(0);
      }
      kids.push_back(pid);
    }
    ::close(gate[0]);
    ::close(told[1]);
    ::close(release[0]);
    ::close(gate[1]);
    std::string answers;
    char c;
    while (answers.size() < static_cast<size_t>(kProcesses) && ::read(told[0], &c, 1) == 1)
      answers += c;
    ::close(release[1]);
    ::close(told[0]);
    for (pid_t pid : kids) {
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ASSERT_EQ(answers.size(), static_cast<size_t>(kProcesses));
    EXPECT_EQ(std::count(answers.begin(), answers.end(), 'y'), 1) << "round " << round;
    EXPECT_EQ(std::count(answers.begin(), answers.end(), 'n'), kProcesses - 1) << answers;
    EXPECT_FALSE(std::filesystem::exists("P.lck"));
  }
}

// A holder that was killed leaves its file, never its lock; the refusal names the holder;
// a link in the file's place is not followed.
TEST_F(FilesTest, ALockFileOfAKilledHolderIsTakenOver) {
  // The holder says when it holds the lock: asking before that would race it for the lock.
  int held[2];
  ASSERT_EQ(::pipe(held), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(held[0]);
    long holder = 0;
    if (TakeLockFile("P.lck", &holder) < 0) ::_exit(1);
    if (::write(held[1], "h", 1) != 1) ::_exit(1);
    ::pause();
    ::_exit(0);
  }
  ::close(held[1]);
  char c = 0;
  ASSERT_EQ(::read(held[0], &c, 1), 1) << "the holder could not take the lock";
  ::close(held[0]);
  long holder = 0;
  int fd = TakeLockFile("P.lck", &holder);
  EXPECT_LT(fd, 0);
  EXPECT_EQ(holder, pid);
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  EXPECT_TRUE(std::filesystem::exists("P.lck"));
  fd = TakeLockFile("P.lck", &holder);
  ASSERT_GE(fd, 0);
  ReleaseLockFile("P.lck", fd);
  EXPECT_FALSE(std::filesystem::exists("P.lck"));

  Write("target", "keep");
  ASSERT_EQ(::symlink("target", "L.lck"), 0);
  EXPECT_LT(TakeLockFile("L.lck", &holder), 0);
  EXPECT_EQ(holder, -1);
  EXPECT_EQ(errno, ELOOP);
  EXPECT_EQ(Read("target"), "keep");
}
