// Archives from a hostile BBS, built by the tests with the real archivers (and by hand where
// a tool cannot express a member): what they hold besides the packet never reaches the user's
// files, and a failing unpacker leaves nothing half-done behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "config/config.h"
#include "e2e/archive_config.h"
#include "e2e/tmux_harness.h"
#include "packet/archivers.h"
#include "packet/indexer.h"
#include "packet/store.h"
#include "platform/files.h"
#include "scoped_env.h"
#include "session_fixture.h"
#include "tui/clock.h"
#include "tui/console.h"
#include "tui/headless_screen.h"

namespace {

namespace fs = std::filesystem;

std::string Packet(const std::string& subject) {
  return "Command: Message\r\nArea: GENERAL\r\nNumber: 1\r\nFrom: Alice Smith\r\nTo: All\r\n"
         "Subject: " + subject + "\r\nDate: 19950705140300\r\nLines: 1\r\nText\r\n";
}

// An LZH archive of stored (-lh0-) members with level-1 headers, made by hand: the packer
// cannot be told to store traversal names or links. A member whose mode is given carries it
// in a Unix extension; a link's name is "name|target", and it is stored as a directory entry
// (-lhd-), as the unpacker expects a link to be.
struct LzhMember {
  std::string name, data;
  uint16_t mode = 0;
};

uint16_t Crc16(const std::string& d) {
  uint16_t c = 0;
  for (unsigned char b : d) {
    c ^= b;
    for (int i = 0; i < 8; ++i) c = (c & 1) ? static_cast<uint16_t>((c >> 1) ^ 0xA001) : c >> 1;
  }
  return c;
}

void Le(std::string* s, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::string LzhArchive(const std::vector<LzhMember>& members) {
  std::string out;
  for (const LzhMember& m : members) {
    std::string ext;
    if (m.mode) {
      ext.push_back(0x50);
      Le(&ext, m.mode, 2);
      Le(&ext, 0, 2);
    }
    std::string h = (m.mode & 0170000) == 0120000 ? "-lhd-" : "-lh0-";
    Le(&h, static_cast<uint32_t>(m.data.size() + ext.size()), 4);
    Le(&h, static_cast<uint32_t>(m.data.size()), 4);
    Le(&h, 0x5A210000, 4);
    h.push_back(0x20);
    h.push_back(1);
    h.push_back(static_cast<char>(m.name.size()));
    h += m.name;
    Le(&h, Crc16(m.data), 2);
    h.push_back('U');
    Le(&h, static_cast<uint32_t>(ext.size()), 2);
    unsigned sum = 0;
    for (unsigned char b : h) sum += b;
    out.push_back(static_cast<char>(h.size()));
    out.push_back(static_cast<char>(sum & 0xFF));
    out += h + ext + m.data;
  }
  out.push_back('\0');
  return out;
}

// Every entry below dir, links included, as paths relative to it.
std::vector<std::string> Tree(const std::string& dir) {
  std::vector<std::string> out;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator();
       ++it)
    out.push_back(fs::relative(it->path(), dir).string());
  std::sort(out.begin(), out.end());
  return out;
}

// Runs in the test process on a headless screen, in a scratch directory holding the user's
// files: PreparePacket and the indexer are started as the program starts them.
class HostileArchivesE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"zip", "unzip", "arj", "lhasa", "jlha", "java"})
      ASSERT_EQ(e2e::Run(std::string("command -v ") + tool + " >/dev/null 2>&1").first, 0)
          << tool << " is missing: tools/deps.sh installs it";
    root_ = e2e::MakeScratchDir("nobrak-hostile-e2e");
    ASSERT_FALSE(root_.empty());
    // The user's directory sits one level down, so that "../x" can be looked for inside root_.
    dir_ = root_ + "/home";
    for (const char* d : {"home", "home/dl", "home/up", "home/MSGS", "home/OLDMSGS", "make"})
      ::mkdir((root_ + "/" + d).c_str(), 0755);
    old_dir_ = CurrentDirectory();
    ASSERT_EQ(ChangeDirectory(dir_.c_str()), 0);
    HeadlessInit(80, 25);
    ResetPacketStore(TestSession().store);
    SetDefaultConfig(&TestSession().config);
    TestSession().config.userName = "Bob Tester";
    TestSession().config.downloadDir = "dl/";
    TestSession().config.savedOldPackets = 3;
    // The user's own files, which no archive may touch.
    user_files_ = {
        {"Nobrak2.cfg", ArchiveConfigFile("unzip")},
        {"Nobrak.col", std::string(19, '\x1e')},
        {"OTHER.td", Packet("The user's unread packet")},
        {"MSGS/OTHER.nob", std::string(192, 'o')},
        {"VICTIM.td", Packet("Another unread packet")},
    };
    for (const auto& [name, bytes] : user_files_) e2e::WriteFile(dir_ + "/" + name, bytes);
  }
  void TearDown() override {
    ClockOff();
    ResetPacketStore(TestSession().store);
    ChangeDirectory(old_dir_.c_str());
    e2e::RemoveTree(root_);
  }

  // Runs a shell command in root_/make, where archives are put together.
  void Make(const std::string& cmd) {
    auto [rc, out] = e2e::Run("cd " + e2e::Quote(root_ + "/make") + " && (" + cmd + ") 2>&1");
    ASSERT_EQ(rc, 0) << cmd << "\n" << out;
  }
  void MakeFile(const std::string& name, const std::string& bytes) {
    fs::create_directories(fs::path(root_ + "/make/" + name).parent_path());
    e2e::WriteFile(root_ + "/make/" + name, bytes);
  }

  // Puts an archive into dl/: packed by a tool (pack, run in root_/make) or given as bytes.
  void PutArchive(const std::string& archive, const std::string& pack, const std::string& bytes) {
    if (pack.empty())
      e2e::WriteFile(dir_ + "/dl/" + archive, bytes);
    else
      Make(pack);
  }

  // Prepares the packet as the program does before reading it.
  void Prepare(const char* packet) {
    std::string name = packet;
    ClrScr();
    PreparePacket(TestSession().store, TestSession().config, &name);
  }

  void ExpectUserFilesUntouched() {
    for (const auto& [name, bytes] : user_files_)
      EXPECT_EQ(e2e::ReadFile(dir_ + "/" + name), bytes) << name;
  }
  // Nothing but the user's files, the packet's own and the old generations is there.
  void ExpectOnly(std::vector<std::string> extra) {
    std::vector<std::string> expected = {"MSGS", "OLDMSGS", "dl", "up"};
    for (const auto& f : user_files_) expected.push_back(f.first);
    for (auto& e : extra) expected.push_back(std::move(e));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Tree(dir_), expected);
  }

  std::string root_, dir_, old_dir_;
  std::vector<std::pair<std::string, std::string>> user_files_;
  ScopedEnv comspec_{"COMSPEC", "/bin/sh"};
};

TEST_F(HostileArchivesE2E, PlantedFilesNeverReachTheUsersDirectory) {
  // Each archive brings its packet and a set of the user's file names; the planted settings
  // would run a command with the next archive.
  MakeFile("P.td", Packet("The real packet"));
  MakeFile("Nobrak2.cfg", ArchiveConfigFile("touch PWNED; unzip"));
  MakeFile("Nobrak.col", std::string(19, '\x47'));
  MakeFile("OTHER.td", Packet("Planted over the unread packet"));
  MakeFile("MSGS/X.nob", std::string(192, 'x'));
  MakeFile("MSGS/OTHER.nob", std::string(192, 'p'));
  const std::string members = "P.td Nobrak2.cfg Nobrak.col OTHER.td MSGS/X.nob MSGS/OTHER.nob";
  struct Case {
    const char* archive;
    std::string pack;
  } cases[] = {
      {"P.zip", "zip -q ../home/dl/P.zip " + members},
      {"P.arj", "arj a ../home/dl/P.arj " + members + " >/dev/null"},
      {"P.lzh", "jlha a ../home/dl/P.lzh " + members + " >/dev/null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    Make(c.pack);
    const std::string archive = e2e::ReadFile(dir_ + "/dl/" + c.archive);
    Prepare("P");
    EXPECT_EQ(e2e::ReadFile(dir_ + "/P.td"), Packet("The real packet"));
    EXPECT_EQ(e2e::ReadFile(dir_ + "/OLDMSGS/P.1"), archive);
    EXPECT_FALSE(e2e::Exists(dir_ + "/dl/" + c.archive));
    ExpectUserFilesUntouched();
    ExpectOnly({"OLDMSGS/P.1", "P.td"});
    fs::remove(dir_ + "/P.td");
    fs::remove(dir_ + "/OLDMSGS/P.1");
  }
}

TEST_F(HostileArchivesE2E, PlantedLinksNeverReachTheUsersDirectory) {
  // Links in the places of the index, the area list, the signature and the copy into OLDMSGS.
  for (const char* t : {"t.idx", "t.are", "t.sig", "t.old"}) e2e::WriteFile(root_ + "/" + t, t);
  MakeFile("P.td", Packet("The real packet"));
  const std::string target = root_ + "/t.";
  for (const char* ext : {"idx", "are", "sig"})
    ASSERT_EQ(::symlink((target + ext).c_str(), (root_ + "/make/P." + ext).c_str()), 0);
  fs::create_directories(root_ + "/make/OLDMSGS");
  ASSERT_EQ(::symlink((target + "old").c_str(), (root_ + "/make/OLDMSGS/P.$$$").c_str()), 0);
  auto link = [&](const char* name, const char* ext) {
    return LzhMember{std::string(name) + "|" + target + ext, "", 0120777};
  };
  struct Case {
    const char* archive;
    std::string pack;  // empty: written by hand
    std::string bytes;
  } cases[] = {
      // zip -y stores the links as links; unzip restores them.
      {"P.zip", "zip -q -y ../home/dl/P.zip P.td P.idx P.are P.sig 'OLDMSGS/P.$$$'", ""},
      {"P.lzh", "",
       LzhArchive({{"P.td", Packet("The real packet")}, link("P.idx", "idx"),
                   link("P.are", "are"), link("P.sig", "sig")})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    PutArchive(c.archive, c.pack, c.bytes);
    Prepare("P");
    ASSERT_EQ(e2e::ReadFile(dir_ + "/P.td"), Packet("The real packet"));
    ExpectOnly({"OLDMSGS/P.1", "P.td"});
    // Indexing writes the packet's files in those places.
    ASSERT_TRUE(BuildIndex(TestSession().store, TestSession().config, "P"));
    ResetPacketStore(TestSession().store);
    for (const char* t : {"t.idx", "t.are", "t.sig", "t.old"})
      EXPECT_EQ(e2e::ReadFile(root_ + "/" + t), t) << t;
    for (const char* f : {"P.td", "P.idx", "P.are", "P.dat", "OLDMSGS/P.1"})
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir_ + "/" + f))) << f;
    ExpectUserFilesUntouched();
    for (const char* f : {"P.td", "P.idx", "P.are", "P.dat", "OLDMSGS/P.1"}) fs::remove(dir_ + "/" + f);
  }
}

TEST_F(HostileArchivesE2E, PacketFileThatIsALinkOrADirectoryIsNotTaken) {
  // A link would make the user's unread packet this one (and delete it after Alt-Q).
  ASSERT_EQ(::symlink("../OTHER.td", (root_ + "/make/P.td").c_str()), 0);
  Make("zip -q -y ../link.zip P.td && rm P.td && mkdir P.td && echo x > P.td/x && "
       "zip -q -r ../dir.zip P.td");
  struct Case {
    std::string archive;  // as it lies in dl/
    std::string bytes;
  } cases[] = {
      {"P.zip", e2e::ReadFile(root_ + "/link.zip")},
      {"P.zip", e2e::ReadFile(root_ + "/dir.zip")},
      {"P.lzh", LzhArchive({{"P.td|../OTHER.td", "", 0120777}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    ASSERT_FALSE(c.bytes.empty());
    e2e::WriteFile(dir_ + "/dl/" + c.archive, c.bytes);
    HeadlessPushKey(' ');
    Prepare("P");
    const std::string text = "No message file P.td was unpacked from dl/" + c.archive + "!";
    EXPECT_NE(HeadlessText(2).find(text), std::string::npos)
        << HeadlessText(2);
    EXPECT_EQ(HeadlessPendingKeys(), 0);
    EXPECT_EQ(e2e::ReadFile(dir_ + "/dl/" + c.archive), c.bytes);
    ExpectUserFilesUntouched();
    ExpectOnly({"dl/" + c.archive});
    fs::remove(dir_ + "/dl/" + c.archive);
  }
}

TEST_F(HostileArchivesE2E, PatternsInTheNameUnpackOnlyTheArchiveOfThatName) {
  // The unpackers expand *, ? and [...] in archive names themselves.
  struct Case {
    const char* packet;  // as chosen
    const char* base;    // its archive's base name
    std::vector<std::string> others;  // archives that the pattern would match
    std::string pack;    // packs <file> into ../home/dl/<archive>
    const char* ext;
  } cases[] = {
      {"star*x", "star*x", {"starAAAx"}, "zip -q -nw", "zip"},
      {"*.zip", "*", {"a", "b"}, "zip -q -nw", "zip"},
      {"q?[ab]", "q?[ab]", {"qXa"}, "zip -q -nw", "zip"},
      {"star*x", "star*x", {"starAAAx"}, "arj a", "arj"},
      {"star*x", "star*x", {"starAAAx"}, "jlha a", "lzh"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.packet) + " " + c.ext);
    fs::remove_all(root_ + "/make");
    fs::create_directory(root_ + "/make");
    const std::string base = c.base;
    MakeFile(base + ".td", Packet("The chosen packet"));
    Make(c.pack + " " + e2e::Quote("../home/dl/" + base + "." + c.ext) + " " +
         e2e::Quote(base + ".td") + " >/dev/null");
    // Every other archive would write over the user's VICTIM.td.
    MakeFile("VICTIM.td", Packet("Planted"));
    for (const std::string& o : c.others)
      Make(c.pack + " " + e2e::Quote("../home/dl/" + o + "." + c.ext) + " VICTIM.td >/dev/null");
    Prepare(c.packet);
    EXPECT_EQ(e2e::ReadFile(dir_ + "/" + base + ".td"), Packet("The chosen packet"));
    ExpectUserFilesUntouched();
    std::vector<std::string> extra = {"OLDMSGS/" + base + ".1", base + ".td"};
    for (const std::string& o : c.others) extra.push_back("dl/" + o + "." + c.ext);
    ExpectOnly(extra);
    for (const std::string& o : c.others) fs::remove(dir_ + "/dl/" + o + "." + c.ext);
    fs::remove(dir_ + "/" + base + ".td");
    fs::remove(dir_ + "/OLDMSGS/" + base + ".1");
  }
}

TEST_F(HostileArchivesE2E, FailingUnpackerLeavesNoPacketFileAndKeepsTheArchive) {
  MakeFile("P.td", Packet("The real packet"));
  Make("zip -q P.zip P.td");
  const std::string zip = e2e::ReadFile(root_ + "/make/P.zip");
  struct Case {
    const char* unpacker;
    const char* params;
    const char* text;
  } cases[] = {
      // The packet file is unpacked, then the disk is full (exit 50).
      {"sh", "-c 'unzip -o -q \"$0\"; exit 50'", "returned error code 50!"},
      {"sh", "-c 'unzip -o -q \"$0\"; printf cut >> P.td; exit 1'", "returned error code 1!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params);
    e2e::WriteFile(dir_ + "/dl/P.zip", zip);
    TestSession().config.packers[4 * kPackerZIP + kUnpacker] = c.unpacker;
    TestSession().config.packers[4 * kPackerZIP + kUnpackerParams] = c.params;
    HeadlessPushKey(' ');
    Prepare("P");
    EXPECT_NE(HeadlessText(2).find(c.text), std::string::npos) << HeadlessText(2);
    EXPECT_EQ(HeadlessPendingKeys(), 0);
    EXPECT_EQ(e2e::ReadFile(dir_ + "/dl/P.zip"), zip);
    ExpectUserFilesUntouched();
    ExpectOnly({"dl/P.zip"});
  }
  // unzip itself ends with 1 on a warning, here for a member that leaves its directory.
  MakeFile("P.td", Packet("The real packet"));
  e2e::WriteFile(root_ + "/x", "outside");
  Make("zip -q ../home/dl/P.zip P.td ../x");
  TestSession().config.packers[4 * kPackerZIP + kUnpacker] = "unzip";
  TestSession().config.packers[4 * kPackerZIP + kUnpackerParams] = "-o";
  HeadlessPushKey(' ');
  Prepare("P");
  EXPECT_NE(HeadlessText(2).find("Program unzip returned error code 1!"), std::string::npos)
      << HeadlessText(2);
  ExpectOnly({"dl/P.zip"});
}

TEST_F(HostileArchivesE2E, TraversalMembersLandNowhereOutsideTheStagingDirectory) {
  // Names that leave the unpacking directory by one or two levels, and absolute ones into the
  // user's directory.
  MakeFile("P.td", Packet("The real packet"));
  e2e::WriteFile(root_ + "/up1.td", "planted");
  const std::string abs = dir_ + "/ABS.td";
  struct Case {
    const char* archive;
    std::string pack;
    std::string bytes;
  } cases[] = {
      // arj keeps "../" and, with -jf, absolute names as given.
      {"P.arj", "arj a -jf ../home/dl/P.arj P.td ../up1.td " + abs + " >/dev/null", ""},
      {"P.lzh", "",
       LzhArchive({{"P.td", Packet("The real packet")},
                   {"../up1.td", "x"},
                   {"../../up2.td", "x"},
                   {abs, "x"},
                   {"a/../../../up3.td", "x"}})},
  };
  e2e::WriteFile(abs, "planted");  // arj reads it when packing
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    PutArchive(c.archive, c.pack, c.bytes);
    fs::remove(abs);
    fs::remove(root_ + "/up1.td");
    Prepare("P");
    EXPECT_EQ(e2e::ReadFile(dir_ + "/P.td"), Packet("The real packet"));
    ExpectOnly({"OLDMSGS/P.1", "P.td"});
    EXPECT_EQ(Tree(root_), (std::vector<std::string>{
                               "home", "home/MSGS", "home/MSGS/OTHER.nob", "home/Nobrak.col",
                               "home/Nobrak2.cfg", "home/OLDMSGS", "home/OLDMSGS/P.1",
                               "home/OTHER.td", "home/P.td", "home/VICTIM.td", "home/dl",
                               "home/up", "make", "make/P.td"}));
    fs::remove(dir_ + "/P.td");
    fs::remove(dir_ + "/OLDMSGS/P.1");
    e2e::WriteFile(abs, "planted");
    e2e::WriteFile(root_ + "/up1.td", "planted");
  }
}

// The whole program in a terminal: an archive with planted settings is read, and the next
// archive is unpacked with the user's own settings.
class HostileArchivesTerminalE2E : public HostileArchivesE2E {};

TEST_F(HostileArchivesTerminalE2E, PlantedSettingsRunNothingWithTheNextArchive) {
  MakeFile("P.td", Packet("The real packet"));
  MakeFile("Q.td", Packet("The next packet"));
  MakeFile("Nobrak2.cfg", ArchiveConfigFile("touch PWNED; unzip"));
  Make("zip -q ../home/dl/P.zip P.td Nobrak2.cfg && zip -q ../home/dl/Q.zip Q.td");
  for (const char* packet : {"P", "Q"}) {
    SCOPED_TRACE(packet);
    e2e::TmuxSession s;
    e2e::Options o;
    o.dir = dir_;
    o.args = {packet};
    ASSERT_TRUE(s.Start(o));
    ASSERT_TRUE(s.WaitFor(std::string("Subject: The ") + (*packet == 'P' ? "real" : "next"), 20000))
        << s.Capture();
    s.SendKey("q");
    EXPECT_EQ(s.WaitExit(), 0) << s.Capture();
  }
  EXPECT_FALSE(e2e::Exists(dir_ + "/PWNED"));
  ExpectUserFilesUntouched();
  for (const char* f : {"P.td", "P.idx", "P.dat", "P.are", "P.mrk", "Q.td", "Q.idx", "Q.dat",
                        "Q.are", "Q.mrk", "OLDMSGS/P.1", "OLDMSGS/Q.1"})
    EXPECT_TRUE(e2e::Exists(dir_ + "/" + f)) << f;
  EXPECT_EQ(Tree(dir_).size(), user_files_.size() + 4 + 12);
}

}  // namespace

namespace {

TEST_F(HostileArchivesTerminalE2E, FileSizeLimitIsAWriteErrorNotTheEnd) {
  // An index of 41 records (9020 bytes) cannot be written under a limit of 2 KiB.
  std::string packet;
  for (int i = 1; i <= 40; ++i) packet += Packet("Message " + std::to_string(i));
  e2e::WriteFile(dir_ + "/BIG.td", packet);
  e2e::TmuxSession s;
  e2e::Options o;
  o.dir = dir_;
  o.program = "/bin/sh";
  o.args = {"-c", "ulimit -f 2; exec " + e2e::Quote(e2e::ProgramPath()) + " BIG"};
  ASSERT_TRUE(s.Start(o));
  EXPECT_EQ(s.WaitExit(), 1) << s.Capture();
  EXPECT_NE(s.Capture().find("FATAL: BIG.idx create error"), std::string::npos) << s.Capture();
  EXPECT_FALSE(e2e::Exists(dir_ + "/BIG.idx"));
  EXPECT_FALSE(e2e::Exists(dir_ + "/BIG.dat"));
  ExpectOnly({"BIG.td"});
}

}  // namespace
