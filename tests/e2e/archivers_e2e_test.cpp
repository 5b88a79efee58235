// Packets packed by the real archivers: chosen on the selection screen, unpacked, kept as old
// generations and read; replies packed by each packer and unpacked again.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "config/config.h"
#include "e2e/archive_config.h"
#include "e2e/tmux_harness.h"
#include "packet/archivers.h"
#include "platform/files.h"
#include "platform/process.h"
#include "scoped_env.h"
#include "session_fixture.h"
#include "tui/console.h"
#include "tui/headless_screen.h"

namespace {

// The Debian tools the default settings name; the tests fail without them.
const char* const kTools[] = {"zip", "unzip", "arj", "lhasa", "jlha", "java"};

std::string Packet(const std::string& subject, const std::string& text) {
  return "Command: Info\r\nSystem: Archive BBS\r\nLines: 0\r\n"
         "Command: Message\r\nArea: GENERAL\r\nNumber: 1\r\nFrom: Alice Smith\r\nTo: All\r\n"
         "Subject: " + subject + "\r\nDate: 19950705140300\r\nLines: 1\r\n" + text + "\r\n";
}

// Runs a shell command in dir; its output on failure.
void Sh(const std::string& dir, const std::string& cmd) {
  auto [rc, out] = e2e::Run("cd " + e2e::Quote(dir) + " && (" + cmd + ") 2>&1");
  ASSERT_EQ(rc, 0) << cmd << "\n" << out;
}

class ArchiversE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(e2e::TmuxAvailable()) << "tmux is needed for the e2e tests";
    for (const char* tool : kTools)
      ASSERT_EQ(e2e::Run(std::string("command -v ") + tool + " >/dev/null 2>&1").first, 0)
          << tool << " is missing: tools/deps.sh installs it";
    dir_ = e2e::MakeScratchDir("nobrak-archivers-e2e");
    ASSERT_FALSE(dir_.empty());
    for (const char* d : {"dl", "up", "stage"}) ::mkdir((dir_ + "/" + d).c_str(), 0755);
    e2e::WriteFile(dir_ + "/Nobrak2.cfg", ArchiveConfigFile());
  }
  void TearDown() override { e2e::RemoveTree(dir_); }

  // Packs <name>.td holding a message with the subject into dl/<archive> with the real tool.
  void MakeArchive(const std::string& name, const std::string& archive, const std::string& pack,
                   const std::string& subject) {
    std::string stage = dir_ + "/stage";
    e2e::WriteFile(stage + "/" + name + ".td", Packet(subject, "Text of " + subject));
    Sh(stage, pack + " ../dl/" + archive + " " + name + ".td >/dev/null");
    std::filesystem::remove(stage + "/" + name + ".td");
    ASSERT_TRUE(e2e::Exists(dir_ + "/dl/" + archive));
  }

  bool Start(e2e::TmuxSession& s) {
    e2e::Options o;
    o.dir = dir_;
    return s.Start(o);
  }

  std::string dir_;
};

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The headless screen's rows, trimmed, one a line.
std::string ScreenText() {
  std::string all;
  for (int y = 1; y <= 25; ++y) all += Trimmed(HeadlessText(y)) + "\n";
  return all;
}

TEST_F(ArchiversE2E, EachPackedPacketIsListedUnpackedKeptAndRead) {
  // Lower-case extensions: the unpacker must get the file's real name.
  MakeArchive("APACK", "APACK.ARJ", "arj a", "Hello from ARJ");
  MakeArchive("LPack", "LPack.lzh", "jlha a", "Hello from LZH");
  MakeArchive("zpack", "zpack.zip", "zip -q", "Hello from ZIP");
  const std::string arj = e2e::ReadFile(dir_ + "/dl/APACK.ARJ");
  const std::string lzh = e2e::ReadFile(dir_ + "/dl/LPack.lzh");
  const std::string zip = e2e::ReadFile(dir_ + "/dl/zpack.zip");

  e2e::TmuxSession s;
  ASSERT_TRUE(Start(s));
  ASSERT_TRUE(s.WaitFor("F1 gives quickhelp")) << s.Capture();
  EXPECT_EQ(s.Row(2).substr(0, 22), "  APACK.ARJ" + std::string(11, ' '));
  EXPECT_EQ(s.Row(3).substr(0, 22), "  LPack.lzh" + std::string(11, ' '));
  EXPECT_EQ(s.Row(4).substr(0, 22), "  zpack.zip" + std::string(11, ' '));
  EXPECT_EQ(Trimmed(s.Row(4).substr(48)), "(possibly) packed message file");

  struct Step {
    std::vector<std::string> keys;
    std::string subject, name, archive, bytes, type;
  } steps[] = {
      {{"Enter"}, "Hello from ARJ", "APACK", "APACK.ARJ", arj, "ARJ"},
      // The unpacked packet now comes first, so the next archive is one further down.
      {{"Down", "Enter"}, "Hello from LZH", "LPack", "LPack.lzh", lzh, "LZH"},
      {{"End", "Enter"}, "Hello from ZIP", "zpack", "zpack.zip", zip, "ZIP"},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.archive);
    for (const std::string& k : st.keys) s.SendKey(k);
    ASSERT_TRUE(s.WaitFor("Subject: " + st.subject, 20000)) << s.Capture();
    EXPECT_NE(s.Capture().find("Text of " + st.subject), std::string::npos) << s.Capture();
    EXPECT_TRUE(e2e::Exists(dir_ + "/" + st.name + ".td"));
    EXPECT_FALSE(e2e::Exists(dir_ + "/dl/" + st.archive));
    EXPECT_EQ(e2e::ReadFile(dir_ + "/OLDMSGS/" + st.name + ".1"), st.bytes);
    s.SendKey("q");
    ASSERT_TRUE(s.WaitFor("F1 gives quickhelp")) << s.Capture();
    // The reply will be packed with the archiver the packet came in.
    EXPECT_EQ(e2e::ReadFile(dir_ + "/" + st.name + ".dat").substr(2, 4), st.type + '\0');
  }
  EXPECT_EQ(s.Row(2).substr(0, 12), "  APACK.td  ");
  EXPECT_EQ(s.Row(3).substr(0, 12), "  LPack.td  ");
  EXPECT_EQ(s.Row(4).substr(0, 12), "  zpack.td  ");
  EXPECT_EQ(Trimmed(s.Row(4).substr(48)), "unpacked message file");
  s.SendKey("Escape");
  EXPECT_EQ(s.WaitExit(), 0) << s.Capture();
  EXPECT_TRUE(std::filesystem::is_empty(dir_ + "/dl"));
}

TEST_F(ArchiversE2E, ArchiveWhoseUnpackerFailsStaysInPlace) {
  // unzip refuses a damaged archive; lhasa ends with 0 on one but unpacks nothing.
  e2e::WriteFile(dir_ + "/dl/BAD.ZIP", "this is no archive");
  e2e::WriteFile(dir_ + "/dl/EMPTY.LZH", "this is no archive either");
  e2e::TmuxSession s;
  ASSERT_TRUE(Start(s));
  ASSERT_TRUE(s.WaitFor("F1 gives quickhelp")) << s.Capture();
  EXPECT_EQ(s.Row(2).substr(0, 12), "  BAD.ZIP   ");
  EXPECT_EQ(s.Row(3).substr(0, 12), "  EMPTY.LZH ");

  struct Step {
    std::vector<std::string> keys;
    std::string message, name;
  } steps[] = {
      {{"Enter"}, "Program unzip returned error code 9!", "BAD"},
      {{"Down", "Enter"}, "No message file EMPTY.td was unpacked from dl/EMPTY.LZH!", "EMPTY"},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.name);
    for (const std::string& k : st.keys) s.SendKey(k);
    ASSERT_TRUE(s.WaitFor(st.message, 10000)) << s.Capture();
    EXPECT_TRUE(s.WaitFor("Press any key to continue..."));
    s.SendKey("Space");
    // The reader finds no packet file; declining the empty one goes back to the list.
    ASSERT_TRUE(s.WaitFor("Message file (" + st.name + ".td) not found!")) << s.Capture();
    s.SendKey("n");
    ASSERT_TRUE(s.WaitFor("F1 gives quickhelp")) << s.Capture();
  }
  s.SendKey("Escape");
  EXPECT_EQ(s.WaitExit(), 0) << s.Capture();
  EXPECT_EQ(e2e::ReadFile(dir_ + "/dl/BAD.ZIP"), "this is no archive");
  EXPECT_EQ(e2e::ReadFile(dir_ + "/dl/EMPTY.LZH"), "this is no archive either");
  EXPECT_TRUE(std::filesystem::is_empty(dir_ + "/OLDMSGS"));
}

// Runs in the test process on a headless screen: the packers are started exactly as the
// reader starts them when it leaves a packet with saving.
class ReplyPackersE2E : public ArchiversE2E {
 protected:
  void SetUp() override {
    ArchiversE2E::SetUp();
    old_dir_ = CurrentDirectory();
    ASSERT_EQ(ChangeDirectory(dir_.c_str()), 0);
    HeadlessInit(80, 25);
    SetDefaultConfig(&TestSession().config);
    TestSession().config.uploadDir = "up/";
  }
  void TearDown() override {
    ChangeDirectory(old_dir_.c_str());
    ArchiversE2E::TearDown();
  }
  std::string old_dir_;
  ScopedEnv comspec_{"COMSPEC", "/bin/sh"};  // the tests run their programs through sh
};

TEST_F(ReplyPackersE2E, EachPackerMovesTheReplyIntoItsArchiveAndTheUnpackerGetsItBack) {
  // A name with a blank and a semicolon goes through the shell unchanged.
  for (const char* packet : {"MYBBS", "my bbs;x"}) {
    for (int t = kPackerLZH; t <= kPackerARJ; ++t) {
      const char* type = kPackerNames[t];
      std::string tr = std::string(packet) + ".tr";
      std::string tra = std::string("up/") + packet + ".tra";
      std::filesystem::remove(dir_ + "/" + tra);
      // A second reply before the upload goes into the same archive and replaces the first.
      for (const char* text : {"A reply", "A later reply"}) {
        SCOPED_TRACE(std::string(packet) + " " + type + " " + text);
        const std::string reply =
            std::string("Command: Post\r\nArea: GENERAL\r\nLines: 1\r\n") + text + "\r\n";
        e2e::WriteFile(dir_ + "/" + tr, reply);
        ClrScr();
        ASSERT_TRUE(PackReply(TestSession().config, tra.c_str(), packet, type)) << ScreenText();
        EXPECT_EQ(ScreenText(), std::string(25, '\n'));
        EXPECT_FALSE(e2e::Exists(dir_ + "/" + tr)) << "the packer moves the reply packet";
        ASSERT_TRUE(e2e::Exists(dir_ + "/" + tra));

        // The same type's unpacker, as configured, gives the reply back.
        std::string args = PackerString(TestSession().config, t, kUnpackerParams) +
                           " " + ShellQuote(tra);
        ASSERT_EQ(RunProgram(PackerString(TestSession().config, t, kUnpacker).c_str(), args.c_str()), 0);
        EXPECT_EQ(e2e::ReadFile(dir_ + "/" + tr), reply);
        std::filesystem::remove(dir_ + "/" + tr);
      }
    }
  }
  EXPECT_FALSE(e2e::Exists(dir_ + "/x.tr"));
}

TEST_F(ReplyPackersE2E, PacketNamedLikeAPatternPacksOnlyItsOwnReply) {
  // Reply packets of other packets that the name would match as a pattern, left unpacked by
  // an earlier failure: arj would pack and move them too, or in their place.
  const std::vector<std::pair<std::string, std::string>> others = {
      {"starAAx.tr", "Another packet's reply\r\n"}, {"qXa.tr", "Yet another one\r\n"}};
  struct Case {
    const char* packet;
    int type;
    bool packs;  // false: the packer cannot name the file at all, and says so
  } cases[] = {
      {"star*x", kPackerLZH, true}, {"star*x", kPackerZIP, true}, {"star*x", kPackerARJ, true},
      {"q?[ab]", kPackerLZH, true}, {"q?[ab]", kPackerZIP, true}, {"q?[ab]", kPackerARJ, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.packet) + " " + kPackerNames[c.type]);
    for (const auto& [name, bytes] : others) e2e::WriteFile(dir_ + "/" + name, bytes);
    const std::string tr = std::string(c.packet) + ".tr";
    const std::string tra = std::string("up/") + c.packet + ".tra";
    const std::string reply = "Command: Post\r\nArea: GENERAL\r\nLines: 1\r\nA reply\r\n";
    e2e::WriteFile(dir_ + "/" + tr, reply);
    ClrScr();
    if (!c.packs) HeadlessPushKey(' ');
    ASSERT_EQ(PackReply(TestSession().config, tra.c_str(), c.packet, kPackerNames[c.type]), c.packs)
        << ScreenText();
    for (const auto& [name, bytes] : others) EXPECT_EQ(e2e::ReadFile(dir_ + "/" + name), bytes);
    // Nothing is left of the directory the packer ran in.
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      EXPECT_EQ(e.path().filename().string().rfind(".nobrak", 0), std::string::npos) << e.path();
    if (!c.packs) {
      EXPECT_NE(ScreenText().find("Program arj returned error code"), std::string::npos)
          << ScreenText();
      EXPECT_EQ(e2e::ReadFile(dir_ + "/" + tr), reply);
      std::filesystem::remove(dir_ + "/" + tr);
      std::filesystem::remove(dir_ + "/" + tra);
      continue;
    }
    EXPECT_EQ(ScreenText(), std::string(25, '\n'));
    EXPECT_FALSE(e2e::Exists(dir_ + "/" + tr));
    // The archive holds the reply packet alone, under its own name.
    const std::string check = dir_ + "/check";
    std::filesystem::create_directory(check);
    std::filesystem::copy_file(dir_ + "/" + tra, check + "/r.tra");
    Sh(check, PackerString(TestSession().config, c.type, kUnpacker) + " " +
                  PackerString(TestSession().config, c.type, kUnpackerParams) +
                  " r.tra >/dev/null");
    std::vector<std::string> held, expected = {"r.tra", tr};
    for (const auto& e : std::filesystem::directory_iterator(check))
      held.push_back(e.path().filename().string());
    std::sort(held.begin(), held.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(held, expected);
    EXPECT_EQ(e2e::ReadFile(check + "/" + tr), reply);
    std::filesystem::remove_all(check);
    std::filesystem::remove(dir_ + "/" + tra);
  }
}

TEST_F(ReplyPackersE2E, PackerThatCannotWriteTheArchiveIsReportedAndTheReplyStays) {
  std::filesystem::remove_all(dir_ + "/up");
  const std::string reply = "Command: Post\r\nArea: GENERAL\r\nLines: 1\r\nA reply\r\n";
  struct Case {
    int type;
    const char* text;
  } cases[] = {
      // jlha ends with 0 even then.
      {kPackerLZH, "Program jlha did not create up/"},
      {kPackerZIP, "Program zip returned error code 15!"},
      {kPackerARJ, "Program arj returned error code"},
  };
  // A name like a pattern is packed from a directory of its own: the reply comes back.
  for (const std::string packet : {"P", "star*x"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(packet + " " + kPackerNames[c.type]);
      e2e::WriteFile(dir_ + "/" + packet + ".tr", reply);
      ClrScr();
      HeadlessPushKey(' ');
      EXPECT_FALSE(PackReply(TestSession().config, ("up/" + packet + ".tra").c_str(),
                             packet.c_str(), kPackerNames[c.type]));
      EXPECT_NE(ScreenText().find(c.text), std::string::npos) << ScreenText();
      EXPECT_EQ(HeadlessPendingKeys(), 0);
      EXPECT_EQ(e2e::ReadFile(dir_ + "/" + packet + ".tr"), reply);
    }
  }
}

}  // namespace
