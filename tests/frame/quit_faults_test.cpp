// Quit and save stopped by a kill at every step where it changes a file (tests/faults.h),
// then done again in full: the reply archive holds each message and request exactly once,
// and nothing of the packet's writing is left in MSGS. Run on the real reader without a
// terminal (tests/e2e/tools/nobrak_quitsave), with a packer that moves the reply packet into
// the archive and one that appends a copy to it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/tmux_harness.h"
#include "faults.h"
#include "packet/operations_fixture.h"
#include "packet/packet_fixture.h"
#include "scoped_env.h"
#include "viewer/viewer_fixture.h"

namespace {

int Occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class QuitFaultsTest : public PacketDirTest {
 protected:
  // The packet, two messages and a join request waiting, the packer, the upload directory;
  // with qwk the packet is one converted from a QWK packet, answered by a REP.
  void Prepare(const std::string& packer, bool qwk = false) {
    std::filesystem::remove_all("MSGS");
    std::filesystem::remove_all("up");
    for (const char* f : {"P.td", "P.idx", "P.dat", "P.are", "P.tr", "P.qwi", "TESTBBS.MSG"})
      std::filesystem::remove(f);
    if (qwk)
      WriteFile("P.qwi", "Nobrak/2 QWK packet 1\r\nBBSID: TESTBBS\r\nConference: 1 GENERAL\r\n"
                         "Conference: 2 Chat\r\n");
    ::mkdir("MSGS", 0755);
    ::mkdir("up", 0755);
    WriteFile("P.td", PacketText({TestMsg(), TestMsg()}));
    WriteFile("pack.sh", packer + "\n");
    WriteOperations("P", {Post(1, "GENERAL", 0, "One", "All"), Request("Join", "Chat"),
                          Post(2, "GENERAL", 1, "Two", "Alice Smith")});
    WriteMessageText("P", 1, "first text\r\n");
    WriteMessageText("P", 2, "second text\r\n");
  }
  static std::string Program() { return e2e::ProgramPath("nobrak_quitsave"); }
  // What a finished quit and save leaves.
  // A kill after the packet file went may leave its QWK information, which the next packet of
  // the name drops.
  void ExpectSentOnce(const std::string& where, bool qwk = false, bool killed = false) {
    SCOPED_TRACE(where);
    if (qwk) {
      const std::string rep = ReadFile("up/TESTBBS.REP");
      EXPECT_EQ(Occurrences(rep, "One" + std::string(22, ' ')), 1) << rep;
      EXPECT_EQ(Occurrences(rep, "Two" + std::string(22, ' ')), 1) << rep;
      EXPECT_EQ(Occurrences(rep, "QMAIL"), 1) << rep;
      EXPECT_EQ(Occurrences(rep, "first text\xE3"), 1) << rep;
      EXPECT_EQ(Occurrences(rep, "second text\xE3"), 1) << rep;
      for (const char* f : {"P.td", "P.tr", "TESTBBS.MSG", "MSGS/P.nob", "MSGS/P.sent",
                            "MSGS/P.001", "MSGS/P.002"})
        EXPECT_FALSE(Exists(f)) << f;
      if (!killed) {
        EXPECT_FALSE(Exists("P.qwi"));
      }
      return;
    }
    const std::string archive = ReadFile("up/P.tra");
    EXPECT_EQ(Occurrences(archive, "Subject: One\r\n"), 1) << archive;
    EXPECT_EQ(Occurrences(archive, "Subject: Two\r\n"), 1) << archive;
    EXPECT_EQ(Occurrences(archive, "Command: Join\r\nArea: Chat\r\n"), 1) << archive;
    EXPECT_EQ(Occurrences(archive, "first text\r\n"), 1) << archive;
    EXPECT_FALSE(Exists("P.td"));
    EXPECT_FALSE(Exists("P.tr"));
    for (const char* f : {"MSGS/P.nob", "MSGS/P.sent", "MSGS/P.001", "MSGS/P.002"})
      EXPECT_FALSE(Exists(f)) << f;
  }
};

TEST_F(QuitFaultsTest, AKillAtAnyStepThenQuitAndSaveSendsEachMessageOnce) {
  if (!faults::StraceAvailable()) GTEST_SKIP() << "strace is needed to inject the kills";
  ScopedEnv comspec("COMSPEC", "/bin/sh");
  const char* packers[] = {"mv \"$2\" \"$1\"", "cat \"$2\" >> \"$1\""};
  for (bool qwk : {false, true})
  for (const char* packer : packers) {
    SCOPED_TRACE(std::string(packer) + (qwk ? ", QWK" : ""));
    int kills = 0;
    for (const std::string& call : faults::FileChangingCalls()) {
      for (int n = 1;; ++n) {
        const std::string where = call + " #" + std::to_string(n);
        Prepare(packer, qwk);
        const faults::Ending first = faults::RunKilledAt(dir_, Program(), call, n);
        if (!first.killed) {
          // Past the last such call: the run was a whole quit and save.
          ASSERT_EQ(first.exitCode, 0) << where;
          ExpectSentOnce(where + " (no kill)", qwk);
          break;
        }
        ++kills;
        // The packet may be gone already: then that quit and save had finished its archive.
        if (Exists("P.td")) {
          ASSERT_EQ(faults::RunPlain(dir_, Program()), 0) << where;
        }
        ExpectSentOnce(where, qwk, true);
        if (HasFailure()) return;
      }
    }
    // The walk met the steps: the writes, the renames and the removals.
    EXPECT_GT(kills, 10);
  }
}

// What a stop after packing leaves: the archive and the copy of what it holds. Given up at
// the old-archive question, the copy goes out again; an archive already taken away (sent)
// leaves the copy with nothing to replace, and it is not sent twice.
TEST_F(QuitFaultsTest, TheCopyOfAPackedReplyGoesOutOnlyInPlaceOfItsArchive) {
  ScopedEnv comspec("COMSPEC", "/bin/sh");
  const std::string earlier = "Command: Join\r\nArea: Old\r\nLines: 0\r\n";
  for (bool archive_there : {true, false}) {
    SCOPED_TRACE(archive_there ? "archive there" : "archive sent");
    Prepare("mv \"$2\" \"$1\"");
    WriteFile("MSGS/P.packed", earlier);
    if (archive_there) WriteFile("up/P.tra", earlier);
    ASSERT_EQ(faults::RunPlain(dir_, Program()), 0);
    const std::string archive = ReadFile("up/P.tra");
    EXPECT_EQ(Occurrences(archive, earlier), archive_there ? 1 : 0) << archive;
    ExpectSentOnce("after");
    EXPECT_FALSE(Exists("MSGS/P.packed"));
  }
}

// A sent text that cannot be deleted (unlink failing with EPERM or EIO, as for an immutable
// file): the run says so by its exit status and notes the text, so that the next start neither
// offers nor sends it again; that start deletes it, and its Alt-Q sends only what is new.
TEST_F(QuitFaultsTest, ASentTextThatCannotBeDeletedIsNeverOfferedOrSentAgain) {
  if (!faults::StraceAvailable()) GTEST_SKIP() << "strace is needed to inject the failures";
  ScopedEnv comspec("COMSPEC", "/bin/sh");
  for (const char* error : {"EPERM", "EIO"}) {
    SCOPED_TRACE(error);
    Prepare("mv \"$2\" \"$1\"");
    ASSERT_EQ(faults::RunFailingOn(dir_, Program(), "unlink", "MSGS/P.002", error), 3);
    const std::string first = ReadFile("up/P.tra");
    EXPECT_TRUE(Exists("MSGS/P.002"));
    EXPECT_TRUE(Exists("MSGS/P.unremoved"));
    EXPECT_FALSE(Exists("MSGS/P.sent"));
    EXPECT_FALSE(Exists("MSGS/P.001"));
    // The first archive is on its way; a new packet comes, with one new message written.
    std::filesystem::rename("up/P.tra", "sent.tra");
    WriteFile("P.td", PacketText({TestMsg()}));
    WriteOperations("P", {Post(3, "GENERAL", 0, "Three", "All")});
    WriteMessageText("P", 3, "third text\r\n");
    ASSERT_EQ(faults::RunPlain(dir_, Program()), 0);
    const std::string all = first + ReadFile("up/P.tra");
    EXPECT_EQ(Occurrences(all, "Subject: One\r\n"), 1) << all;
    EXPECT_EQ(Occurrences(all, "Subject: Two\r\n"), 1) << all;
    EXPECT_EQ(Occurrences(all, "second text\r\n"), 1) << all;
    EXPECT_EQ(Occurrences(all, "Subject: Three\r\n"), 1) << all;
    for (const char* f : {"MSGS/P.002", "MSGS/P.003", "MSGS/P.unremoved", "MSGS/P.nob"})
      EXPECT_FALSE(Exists(f)) << f;
    std::filesystem::remove("sent.tra");
  }
}

// The old index files are set aside while the new ones are put in place, and put back when a
// step fails. With every rename from the nth on failing (so that putting back fails as well),
// an old file is never deleted: it is under its own name or under its set-aside name, which
// the fatal message names.
TEST_F(QuitFaultsTest, ARollbackThatCannotPutBackKeepsTheOldFiles) {
  if (!faults::StraceAvailable()) GTEST_SKIP() << "strace is needed to inject the failures";
  ScopedEnv comspec("COMSPEC", "/bin/sh");
  int stranded = 0;
  for (int n = 1; n <= 12; ++n) {
    SCOPED_TRACE("rename #" + std::to_string(n) + " on");
    Prepare("mv \"$2\" \"$1\"");
    for (const auto& e : std::filesystem::directory_iterator("."))
      if (e.path().filename().string().rfind(".P.", 0) == 0) std::filesystem::remove(e.path());
    // An index of another packet: it is built anew, over the old files.
    WriteFile("P.idx", "OLD-IDX");
    WriteFile("P.are", "OLD-ARE");
    std::string said;
    const int code =
        faults::RunInjected(dir_, Program(), "rename", "error=EIO:when=" + std::to_string(n) + "+", &said);
    if (code != 1) continue;  // the failing renames came after the index (or none failed)
    for (const std::string& name : {std::string("P.idx"), std::string("P.are")}) {
      const std::string old = name == "P.idx" ? "OLD-IDX" : "OLD-ARE";
      bool kept = false;
      std::string aside;
      for (const auto& e : std::filesystem::directory_iterator(".")) {
        const std::string f = e.path().filename().string();
        if ((f == name || f.rfind("." + name + ".", 0) == 0) && ReadFile(f) == old) {
          kept = true;
          if (f != name) aside = f;
        }
      }
      // A new file in place is fine as well: then the old one was not needed any more.
      const bool replaced = Exists(name) && ReadFile(name) != old;
      EXPECT_TRUE(kept || replaced) << name << "\n" << said;
      if (!aside.empty()) {
        ++stranded;
        EXPECT_NE(said.find(name + " is kept as " + aside), std::string::npos)
            << said << " (" << aside << ")";
      }
    }
  }
  // The walk met a rollback that could not put back.
  EXPECT_GT(stranded, 0);
}

}  // namespace
