/*
 * Exercises how a downloaded archive becomes a packet file and how a reply packet becomes an
 * archive, with real child processes run through sh. The tests put small files into a scratch
 * directory, point the shared TestSession() configuration at a program or script, call a packet
 * function and then check the files, the stored state and the text on the headless screen. Error
 * prompts wait for a key, so one is pushed before the call, and a pending count of zero afterwards
 * shows that the prompt was reached. The QWK tests build their archives with zip and take the
 * in-memory ConvertQwk as the reference for the conversion from files.
 */
#include "packet/archivers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "config/config.h"
#include "packet/format.h"
#include "packet/packet_fixture.h"
#include "packet/qwk_fixture.h"
#include "packet/store.h"
#include "scoped_env.h"
#include "session_fixture.h"
#include "tui/clock.h"
#include "tui/console.h"
#include "tui/headless_screen.h"
#include "tui/keyboard.h"
#include "tui/leave.h"

namespace {

// A scratch directory with dl/, up/ and OLDMSGS/, COMSPEC=/bin/sh and default settings.
class ArchiversTest : public PacketDirTest {
 protected:
  // The session is shared, so the defaults are loaded first and the test's own values set over
  // them; the other way round SetDefaultConfig could overwrite them. The directories end in a
  // slash and are relative, so the tests depend on the scratch directory being the current one.
  void SetUp() override {
    PacketDirTest::SetUp();
    SetDefaultConfig(&TestSession().config);
    TestSession().config.userName = "Bob Tester";
    TestSession().config.downloadDir = "dl/";
    TestSession().config.uploadDir = "up/";
    ::mkdir("dl", 0755);
    ::mkdir("up", 0755);
    ::mkdir("OLDMSGS", 0755);
  }
  // The clock goes off before the base class takes its part down, since a test may have switched
  // it on and failed before the code under test switched it off.
  void TearDown() override {
    ClockOff();
    PacketDirTest::TearDown();
  }

  // Sets the program and parameters of one type and kind pair.
  static void SetUnpacker(int type, const char* program, const char* params) {
    // PackerString gives access to the configuration's own string, so the assignment changes the
    // setting that the next command is built from.
    PackerString(TestSession().config, type, kUnpacker) = program;
    PackerString(TestSession().config, type, kUnpackerParams) = params;
  }
  static void SetPacker(int type, const char* program, const char* params) {
    PackerString(TestSession().config, type, kPacker) = program;
    PackerString(TestSession().config, type, kPackerParams) = params;
  }
  // A script that writes each of its arguments in brackets into args.txt of the test's
  // directory (the unpacker runs in a directory of its own); its command.
  std::string WriteRecorder() {
    // The brackets show where one argument ends and the next begins: a name split at its blank
    // would give [a][b] instead of [a b]. The output path starts with dir_ because a bare args.txt
    // would land in the unpacker's own directory.
    WriteFile("rec.sh", "for a in \"$@\"; do printf '[%s]' \"$a\"; done > " + dir_ + "/args.txt\n");
    return "sh " + dir_ + "/rec.sh";
  }
  // A fake unpacker: copies the archive it is given to <base name>.td, as if unpacked; its
  // command.
  std::string WriteFakeUnpacker() {
    // The first expansion cuts the directory and the second the last extension, so dl/packet.ZIP
    // gives packet.td in the directory the script runs in. Since the archive is merely copied,
    // whatever a test writes as the archive's bytes is what it later finds in the packet file.
    WriteFile("unpack.sh", "f=\"$1\"; b=\"${f##*/}\"; cp \"$f\" \"${b%.*}.td\"\n");
    return "sh " + dir_ + "/unpack.sh";
  }
  static std::string Screen() { return ScreenRowsText(25); }

  ScopedEnv comspec_{"COMSPEC", "/bin/sh"};  // the tests run their programs through sh
};

// Besides the default programs, this pins down how case is treated: the type "arj" finds the ARJ
// settings, and dl/P with type ZIP finds dl/p.zip and passes on the name as it is on disk.
TEST_F(ArchiversTest, CommandLinesOfEachType) {
  WriteFile("dl/P.LZH", "l");
  WriteFile("dl/p.zip", "z");  // found by its real name, in its own case
  WriteFile("dl/P.ARJ", "a");
  struct Case {
    const char* type;
    const char* unpacker;
    const char* unpack_args;
    const char* packer;
    const char* pack_args;
  } cases[] = {
      {"LZH", "lhasa", "eif dl/P.LZH", "jlha", "m up/P.tra P.tr"},
      {"ZIP", "unzip", "-o dl/p.zip", "zip", "-m up/P.tra P.tr"},
      {"arj", "arj", "e -y dl/P.ARJ", "arj", "m up/P.tra P.tr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    std::string program, args;
    ASSERT_TRUE(UnpackCommand(TestSession().config, "dl/P", c.type, &program, &args));
    EXPECT_EQ(program, c.unpacker);
    EXPECT_EQ(args, c.unpack_args);
    ASSERT_TRUE(PackCommand(TestSession().config, "up/P.tra", "P", c.type, &program, &args));
    EXPECT_EQ(program, c.packer);
    EXPECT_EQ(args, c.pack_args);
  }
}

// The line is the parameters, one blank and then the names, and the blank stays when the
// parameters are empty. Code that compares or splits these lines has to expect it.
TEST_F(ArchiversTest, EmptyParametersGiveALeadingBlank) {
  SetUnpacker(kPackerZIP, "unzip", "");
  SetPacker(kPackerZIP, "zip", "");
  WriteFile("dl/P.ZIP", "z");
  std::string program, args;
  ASSERT_TRUE(UnpackCommand(TestSession().config, "dl/P", "ZIP", &program, &args));
  EXPECT_EQ(args, " dl/P.ZIP");
  ASSERT_TRUE(PackCommand(TestSession().config, "up/P.tra", "P", "ZIP", &program, &args));
  EXPECT_EQ(args, " up/P.tra P.tr");
}

// No archive is written here, so UnpackCommand also has to succeed without a file and then builds
// the name from its arguments, with the type as the extension. A quote inside a name closes the
// quoted part, adds an escaped quote and opens a new part, so it's becomes 'it'\''s'.
TEST_F(ArchiversTest, NamesWithShellCharactersAreQuoted) {
  struct Case {
    const char* packet;
    const char* unpack_args;
    const char* pack_args;
  } cases[] = {
      {"my bbs;x", "-o 'dl/my bbs;x.ZIP'", "-m 'up/my bbs;x.tra' 'my bbs;x.tr'"},
      {"$HOME", "-o 'dl/$HOME.ZIP'", "-m 'up/$HOME.tra' '$HOME.tr'"},
      {"it's", "-o 'dl/it'\\''s.ZIP'", "-m 'up/it'\\''s.tra' 'it'\\''s.tr'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.packet);
    std::string program, args;
    ASSERT_TRUE(UnpackCommand(TestSession().config, (std::string("dl/") + c.packet).c_str(), "ZIP",
                              &program, &args));
    EXPECT_EQ(args, c.unpack_args);
    ASSERT_TRUE(PackCommand(TestSession().config, (std::string("up/") + c.packet + ".tra").c_str(),
                            c.packet, "ZIP", &program, &args));
    EXPECT_EQ(args, c.pack_args);
  }
  // A name that starts like a switch is not taken for one.
  std::string program, args;
  // With no directory in front, both names would begin with a dash and zip would read them as
  // options; the leading ./ names the same files without that.
  ASSERT_TRUE(PackCommand(TestSession().config, "-x.tra", "-x", "ZIP", &program, &args));
  EXPECT_EQ(args, "-m ./-x.tra ./-x.tr");
}

TEST_F(ArchiversTest, UnpackerGetsACopyOfTheArchiveUnderAPlainName) {
  // Shell characters and the patterns that unpackers expand themselves never reach it.
  struct Case {
    // Letters, digits, underscore, dash and dot keep the packet's own name, as in My_BBS-2.x. The
    // names with blanks, shell characters or wildcards, and the one with a leading dash, are
    // replaced by packet.
    const char* packet;
    const char* seen;
  } cases[] = {
      {"a b;touch pwned;$(touch pwned2)", "[-o][packet.ZIP]"},
      {"star*x", "[-o][packet.ZIP]"},
      {"q?[ab]", "[-o][packet.ZIP]"},
      {"-x", "[-o][packet.ZIP]"},
      {"My_BBS-2.x", "[-o][My_BBS-2.x.ZIP]"},
  };
  // The recorder ends with 0 but creates no .td file, and UnpackPacket still returns true: it goes
  // by the exit code, while the check for a packet file shows up in PreparePacket's tests.
  SetUnpacker(kPackerZIP, WriteRecorder().c_str(), "-o");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.packet);
    WriteFile("dl/" + std::string(c.packet) + ".ZIP", "z");
    EXPECT_TRUE(UnpackPacket(TestSession().config, ("dl/" + std::string(c.packet)).c_str(), "ZIP",
                             c.packet));
    EXPECT_EQ(ReadFile("args.txt"), c.seen);
  }
  // The first packet name contains two touch commands, one after a semicolon and one in a command
  // substitution. Either file would exist if a shell had interpreted the name anywhere on its way.
  EXPECT_FALSE(Exists("pwned"));
  EXPECT_FALSE(Exists("pwned2"));
}

// Three ways lead to the same message: a type that has no settings, an empty type, and a known
// type whose program is empty, which is why the ARJ packer is cleared first.
TEST_F(ArchiversTest, UnknownTypeOrMissingProgramIsReported) {
  SetPacker(kPackerARJ, "", "m");
  struct Case {
    const char* type;
    bool pack;
  } cases[] = {{"RAR", false}, {"", true}, {"ARJ", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    ClrScr();
    HeadlessPushKey('x');
    ClockOn();
    bool ok = c.pack ? PackReply(TestSession().config, "up/P.tra", "P", c.type)
                     : UnpackPacket(TestSession().config, "dl/P", c.type, "P");
    EXPECT_FALSE(ok);
    EXPECT_NE(Screen().find("\nError: unknown archive format specified!\nPress any key to continue...\n"),
              std::string::npos)
        << Screen();
    EXPECT_EQ(HeadlessPendingKeys(), 0);
    EXPECT_FALSE(ClockDisplayOn());  // it would draw over the text
  }
}

TEST_F(ArchiversTest, ExitCodesOfTheArchiver) {
  struct Case {
    const char* program;
    bool result;
    const char* text;  // nullptr: nothing is printed
  } cases[] = {
      {"true", true, nullptr},
      {"false", false, "Program false returned error code 1!"},
      // The command processor reports a program it cannot find with its own code.
      {"no-such-archiver", false, "Program no-such-archiver returned error code 127!"},
  };
  // The program "true" creates nothing, and PackReply treats a missing archive as a failure even
  // after exit code 0. With the file there beforehand, the first case tests the exit code alone.
  WriteFile("up/P.tra", "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    ClrScr();
    SetPacker(kPackerZIP, c.program, "-m");
    // The key is pushed just for the cases that prompt. After a success nothing would read it, and
    // the pending count at the end of the loop would be 1.
    if (c.text) HeadlessPushKey('x');
    EXPECT_EQ(PackReply(TestSession().config, "up/P.tra", "P", "ZIP"), c.result);
    if (c.text) {
      EXPECT_NE(Screen().find(std::string(c.text) + "\nPress any key to continue...\n"),
                std::string::npos)
          << Screen();
    } else {
      // Screen() ends each of its 25 rows with a line feed and drops trailing blanks, so a screen
      // without text is exactly 25 line feeds.
      EXPECT_EQ(Screen(), std::string(25, '\n'));
    }
    EXPECT_EQ(HeadlessPendingKeys(), 0);
  }
}

TEST_F(ArchiversTest, ReplyPackedAloneIsBackWhenTheProgramEndsAtThePackersError) {
  // A name like a pattern is packed from a directory of its own; a hangup at the error must
  // not leave the reply packet there.
  WriteFile("star*x.tr", "the reply");
  SetPacker(kPackerZIP, "false", "-m");
  // EXPECT_EXIT runs the block in a child process that works in the same directory, so the parent
  // can look at the files it left. The requested leave takes effect at the error prompt with code
  // 129; if PackReply returned instead, the exit with 0 would fail the test.
  EXPECT_EXIT(
      {
        RequestLeave(129);
        PackReply(TestSession().config, "up/star*x.tra", "star*x", "ZIP");
        std::exit(0);
      },
      ::testing::ExitedWithCode(129), "");
  EXPECT_EQ(ReadFile("star*x.tr"), "the reply");
  // Searching backwards from position 0 can match only at the very start of a name, so this asks
  // whether an entry begins with the staging prefix, that is, whether a working directory was left
  // behind.
  for (const auto& e : std::filesystem::directory_iterator("."))
    EXPECT_EQ(e.path().filename().string().rfind(kStagingPrefix, 0), std::string::npos) << e.path();
}

// An exit code of 0 is not enough: the archive must exist afterwards. Otherwise a reply could
// count as packed although there is nothing to upload.
TEST_F(ArchiversTest, PackerThatEndsWellButMakesNoArchiveIsAFailure) {
  SetPacker(kPackerLZH, "true", "m");
  HeadlessPushKey('x');
  EXPECT_FALSE(PackReply(TestSession().config, "up/P.tra", "P", "LZH"));
  EXPECT_NE(Screen().find("\nProgram true did not create up/P.tra!\nPress any key to continue...\n"),
            std::string::npos)
      << Screen();
  EXPECT_EQ(HeadlessPendingKeys(), 0);
}

TEST_F(ArchiversTest, ProcessorThatCannotStartGivesTheErrorNumber) {
  // This replaces the value that comspec_ set for the fixture. The command processor itself now
  // cannot start, which is reported as a system error with its number, unlike a program the
  // processor cannot find, which ends with its code 127.
  setenv("COMSPEC", "/nonexistent/shell", 1);
  WriteFile("dl/P.ZIP", "z");
  HeadlessPushKey('x');
  EXPECT_FALSE(UnpackPacket(TestSession().config, "dl/P", "ZIP", "P"));
  EXPECT_NE(Screen().find("\nError 2 (No such file or directory)\nwhile trying to execute unzip!\n"
                          "Press any key to continue...\n"),
            std::string::npos)
      << Screen();
}

// With three generations kept, the oldest drops out and the others move up by one: g1, g2, g3
// becomes new, g1, g2. Gaps at the end stay gaps, so a lone g1 gives new, g1 and no third file.
TEST_F(ArchiversTest, GenerationsRotate) {
  struct Case {
    std::vector<std::string> present;   // generation contents .1, .2, ... before
    std::vector<std::string> expected;  // after, up to savedOldPackets
  } cases[] = {
      {{"g1", "g2", "g3"}, {"new", "g1", "g2"}},
      {{"g1"}, {"new", "g1", ""}},
      {{}, {"new", "", ""}},
  };
  TestSession().config.savedOldPackets = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.present.size());
    // The directory is made anew for each case, since generations left by the case before would
    // turn up as extra files in the shorter ones.
    std::filesystem::remove_all("OLDMSGS");
    ::mkdir("OLDMSGS", 0755);
    for (size_t i = 0; i < c.present.size(); ++i)
      WriteFile("OLDMSGS/P." + std::to_string(i + 1), c.present[i]);
    WriteFile("dl/P.ZIP", "new");
    ClrScr();
    SaveOldPacket(TestSession().config, "P", "ZIP");
    for (size_t i = 0; i < c.expected.size(); ++i) {
      std::string name = "OLDMSGS/P." + std::to_string(i + 1);
      // An empty expected string stands for a generation that must not exist, not for an empty
      // file.
      if (c.expected[i].empty())
        EXPECT_FALSE(Exists(name)) << name;
      else
        EXPECT_EQ(ReadFile(name), c.expected[i]) << name;
    }
    EXPECT_FALSE(Exists("OLDMSGS/P.4"));
    // The download is first copied under this temporary name and takes its place as generation 1
    // only once the copy is complete, so the name must be gone after a success.
    EXPECT_FALSE(Exists("OLDMSGS/P.$$$"));
    EXPECT_TRUE(Exists("dl/P.ZIP"));  // deleting the download is PreparePacket's step
    // "Copying..." was taken off its line again.
    EXPECT_EQ(HeadlessText(1, 1, 10), "          ");
    // The text is ten characters long, so the ten columns are blank again and the cursor is back
    // at column 1, where the next output starts as if nothing had been printed.
    EXPECT_EQ(WhereX(), 1);
  }
}

TEST_F(ArchiversTest, NoGenerationsKeptMeansNoCopyAndNoText) {
  TestSession().config.savedOldPackets = 0;
  WriteFile("dl/P.ZIP", "new");
  SaveOldPacket(TestSession().config, "P", "ZIP");
  EXPECT_TRUE(std::filesystem::is_empty("OLDMSGS"));
  EXPECT_EQ(Screen(), std::string(25, '\n'));
}

// The copy has to succeed before a generation is moved. If the rotation came first, a failed copy
// would already have cost the oldest packet, g3.
TEST_F(ArchiversTest, FailedCopyLeavesTheGenerationsAlone) {
  TestSession().config.savedOldPackets = 3;
  WriteFile("OLDMSGS/P.1", "g1");
  WriteFile("OLDMSGS/P.2", "g2");
  WriteFile("OLDMSGS/P.3", "g3");
  WriteFile("dl/P.ZIP", "new");
  // The copy cannot be created: a directory has its name.
  ::mkdir("OLDMSGS/P.$$$", 0755);
  HeadlessPushKey('x');
  // The message shortens the home directory to ~, so making the scratch directory the home gives a
  // text that does not depend on where the test runs.
  ScopedEnv home("HOME", std::filesystem::current_path().string().c_str());
  SaveOldPacket(TestSession().config, "P", "ZIP");
  // Which file failed and why follows the two lines.
  EXPECT_NE(Screen().find("Copying...\nError while trying to copy messages from dl/P.ZIP\n"
                          "to OLDMSGS/P.$$$!\n~/OLDMSGS/P.$$$: Is a directory\n"
                          "Press any key to continue...\n"),
            std::string::npos)
      << Screen();
  EXPECT_EQ(HeadlessPendingKeys(), 0);
  EXPECT_EQ(ReadFile("OLDMSGS/P.1"), "g1");
  EXPECT_EQ(ReadFile("OLDMSGS/P.2"), "g2");
  EXPECT_EQ(ReadFile("OLDMSGS/P.3"), "g3");
}

TEST_F(ArchiversTest, CopyFile) {
  WriteFile("empty", "");
  ASSERT_TRUE(CopyFile("empty", "empty.copy"));
  EXPECT_TRUE(Exists("empty.copy"));
  EXPECT_EQ(ReadFile("empty.copy"), "");

  // More than one block, every byte value, over an older longer file.
  std::string big;
  // Because 7 and 256 have no common factor, any 256 successive values of i yield each byte value
  // once, zero bytes and line ends included. The 25000 bytes then go over a file of 40000, so a
  // target that was not truncated would keep 15000 old bytes.
  for (int i = 0; i < 25000; ++i) big += static_cast<char>(i * 7 % 256);
  WriteFile("big", big);
  WriteFile("big.copy", std::string(40000, 'x'));
  ASSERT_TRUE(CopyFile("big", "big.copy"));
  EXPECT_EQ(ReadFile("big.copy"), big);

  // A failure names the file that failed and the system's reason.
  CopyError why;
  EXPECT_FALSE(CopyFile("missing", "missing.copy", &why));
  EXPECT_FALSE(Exists("missing.copy"));
  EXPECT_EQ(why.path, "missing");
  EXPECT_EQ(why.err, ENOENT);
  // The same error number as for the missing source, but now the path is the target's: callers
  // tell the two sides apart by why.path, not by the number.
  EXPECT_FALSE(CopyFile("big", "no-dir/big.copy", &why));
  EXPECT_EQ(why.path, "no-dir/big.copy");
  EXPECT_EQ(why.err, ENOENT);
  // A file cannot be copied onto itself (the share modes refuse), and it stays whole.
  EXPECT_FALSE(CopyFile("big", "BIG"));
  // Names are looked up without regard to case, so BIG is the existing file big. Opening it as the
  // target with truncation would have emptied the source before a byte was read.
  EXPECT_EQ(ReadFile("big"), big);
}

// A packet file that is already there wins over a download of the same name: nothing is unpacked,
// saved or deleted, so work on the open packet is not replaced.
TEST_F(ArchiversTest, PrepareReducesTheNameAndKeepsAnUnpackedPacket) {
  WriteFile("MYBBS.td", "packet");
  WriteFile("dl/MYBBS.ZIP", "z");
  std::string name = "some/dir/MYBBS.ZIP";
  // No archive is used in this run, so the type must come out empty; a stale ARJ would describe
  // the wrong packet.
  TestSession().store.state.archiverType = "ARJ";  // left by the packet read before
  PreparePacket(TestSession().store, TestSession().config, &name);
  EXPECT_EQ(name, "MYBBS");
  EXPECT_EQ(TestSession().store.state.archiverType, "");
  EXPECT_TRUE(Exists("dl/MYBBS.ZIP"));
  EXPECT_TRUE(std::filesystem::is_empty("OLDMSGS"));
  EXPECT_EQ(Screen(), std::string(25, '\n'));
}

// LZH is tried before ZIP, and the search stops at the first archive found. That one is unpacked,
// saved as generation 1 with "older" moving to 2, and deleted, while the ZIP stays for another
// run.
TEST_F(ArchiversTest, PrepareUnpacksTheFirstTypeFoundAndStoresIt) {
  SetUnpacker(kPackerLZH, WriteFakeUnpacker().c_str(), "");
  SetUnpacker(kPackerZIP, "false", "");  // must not run
  WriteFile("dl/p.lzh", "Command: Message\n");
  WriteFile("dl/P.ZIP", "zip");
  TestSession().config.savedOldPackets = 2;
  WriteFile("OLDMSGS/P.1", "older");
  std::string name = "P";
  PreparePacket(TestSession().store, TestSession().config, &name);
  EXPECT_EQ(name, "P");
  EXPECT_EQ(ReadFile("p.td"), "Command: Message\n");
  EXPECT_EQ(TestSession().store.state.archiverType, "LZH");
  EXPECT_EQ(ReadFile("OLDMSGS/P.1"), "Command: Message\n");
  EXPECT_EQ(ReadFile("OLDMSGS/P.2"), "older");
  EXPECT_FALSE(Exists("dl/p.lzh"));
  EXPECT_EQ(ReadFile("dl/P.ZIP"), "zip");
}

// Saving the old packet and deleting the download come after a successful unpacking that left a
// packet file. Either failure ends the work before them, so the user still has the archive to try
// again.
TEST_F(ArchiversTest, PrepareKeepsTheArchiveWhenUnpackingFails) {
  struct Case {
    const char* unpacker;
    const char* text;
  } cases[] = {
      {"false", "Program false returned error code 1!"},
      // Ends with 0 but leaves no packet file.
      {"true", "No message file P.td was unpacked from dl/P.ARJ!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unpacker);
    ClrScr();
    SetUnpacker(kPackerARJ, c.unpacker, "e");
    WriteFile("dl/P.ARJ", "arj");
    HeadlessPushKey('x');
    std::string name = "P";
    PreparePacket(TestSession().store, TestSession().config, &name);
    EXPECT_NE(Screen().find(std::string(c.text) + "\nPress any key to continue...\n"),
              std::string::npos)
        << Screen();
    EXPECT_EQ(HeadlessPendingKeys(), 0);
    EXPECT_EQ(ReadFile("dl/P.ARJ"), "arj");
    EXPECT_TRUE(std::filesystem::is_empty("OLDMSGS"));
  }
}

// Deleting the download does not depend on a saved copy: with zero generations kept, the unpacked
// P.td is all that remains of the packet.
TEST_F(ArchiversTest, PrepareWithoutOldPacketsStillDeletesTheDownload) {
  SetUnpacker(kPackerZIP, WriteFakeUnpacker().c_str(), "");
  TestSession().config.savedOldPackets = 0;
  WriteFile("dl/P.ZIP", "Command: Message\n");
  std::string name = "P.ZIP";
  PreparePacket(TestSession().store, TestSession().config, &name);
  EXPECT_TRUE(Exists("P.td"));
  EXPECT_FALSE(Exists("dl/P.ZIP"));
  EXPECT_TRUE(std::filesystem::is_empty("OLDMSGS"));
  EXPECT_EQ(Screen(), std::string(25, '\n'));
}

TEST_F(ArchiversTest, PrepareWithoutAnyArchiveDoesNothing) {
  std::string name = "NONE";
  PreparePacket(TestSession().store, TestSession().config, &name);
  EXPECT_EQ(name, "NONE");
  EXPECT_FALSE(Exists("NONE.td"));
  EXPECT_EQ(Screen(), std::string(25, '\n'));
}

// Only the last extension is cut, so a.b.lzh keeps its inner dot, and the directory goes too, so
// the dot in dir.x/P does not count as the start of an extension. An empty name stays empty.
TEST_F(ArchiversTest, PacketBaseName) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"MYBBS", "MYBBS"},     {"MYBBS.ZIP", "MYBBS"}, {"dl/in/MYBBS.zip", "MYBBS"},
               {"a.b.lzh", "a.b"},     {"dir.x/P", "P"},       {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(PacketBaseName(c.in), c.out) << c.in;
}

TEST_F(ArchiversTest, EmptyMessageFile) {
  CreateEmptyMessageFile(TestSession().config, "P");
  // The date varies from run to run, hence a pattern of 14 digits. regex_match has to cover the
  // whole text, so a stray byte before or after the message fails as well.
  std::string text = ReadFile("P.td");
  std::regex expected(
      "Command: Message\r\nArea: Nobrak\r\nNumber: 1\r\nDate: [0-9]{14}\r\n"
      "From: Nobrak Reader\r\nTo: Bob Tester\r\nSubject: empty message file\r\nLines: 1\r\n"
      "This is an empty message file for P, created by Nobrak\\.\r\n");
  EXPECT_TRUE(std::regex_match(text, expected)) << text;
}

// A directory with the packet's name makes the creation fail. Without a message file the program
// cannot go on, so this ends it with code 1 instead of waiting at a prompt.
TEST_F(ArchiversTest, EmptyMessageFileThatCannotBeCreatedIsFatal) {
  ::mkdir("P.td", 0755);
  EXPECT_EXIT(CreateEmptyMessageFile(TestSession().config, "P"), ::testing::ExitedWithCode(1),
              "FATAL: P.td create error\n" + std::filesystem::current_path().string() +
                  "/P.td: Is a directory\n");
}

// A directory counts as existing too, as DL shows, so a true result does not mean that there is a
// file to read.
TEST_F(ArchiversTest, FileExistsIgnoresCase) {
  WriteFile("dl/P.ZIP", "");
  EXPECT_TRUE(FileExists("dl/p.zip"));
  EXPECT_TRUE(FileExists("DL"));
  EXPECT_FALSE(FileExists("dl/P.ARJ"));
}

}  // namespace

// A QWK packet: a zip holding CONTROL.DAT and MESSAGES.DAT, made with the real zip.
class QwkArchiveTest : public ArchiversTest {
 protected:
  void WriteQwk(const std::string& archive, const std::string& control,
                const std::string& messages) {
    ::mkdir("src", 0755);
    WriteFile("src/CONTROL.DAT", control);
    WriteFile("src/MESSAGES.DAT", messages);
    // zip runs inside src so that the members are stored without a directory part. The ASSERT ends
    // only this helper, not the test that called it.
    ASSERT_EQ(std::system(("cd src && zip -q ../" + archive + " CONTROL.DAT MESSAGES.DAT").c_str()), 0);
    std::filesystem::remove_all("src");
  }
  static std::string Control(const char* id) {
    return qwk_fixture::ControlDat("Test BBS", id, {{0, "Main Board"}, {2, "Chat"}});
  }
  static std::string Messages(bool damaged) {
    qwk_fixture::Header h;
    h.number = "70001";
    qwk_fixture::Header bad = h;
    // Control() lists conferences 0 and 2 but not 7, and the text added below also lacks the
    // closing kE3. The conversion counts this message as damaged and still delivers the other one.
    bad.conference = 7;
    std::vector<std::string> m = {qwk_fixture::Message(h, "Hi" + qwk_fixture::kE3)};
    if (damaged) m.push_back(qwk_fixture::Message(bad, "lost"));
    return qwk_fixture::MessagesDat(m);
  }
};

TEST_F(QwkArchiveTest, PrepareConvertsAQwkArchiveAndKeepsItsInformation) {
  TestSession().config.savedOldPackets = 1;
  WriteQwk("dl/MYBBS.qwk", Control("TESTBBS"), Messages(true));
  // The key answers the notice about the one unreadable message. Such a loss does not stop the
  // preparation: the packet is saved as generation 1 and the download deleted all the same.
  HeadlessPushKey('x');
  std::string name = "MYBBS.QWK";
  PreparePacket(TestSession().store, TestSession().config, &name);
  EXPECT_EQ(name, "MYBBS");
  const QwkConversion want = ConvertQwk(Control("TESTBBS"), Messages(true));
  EXPECT_EQ(ReadFile("MYBBS.td"), want.td);
  EXPECT_EQ(ReadFile("MYBBS.qwi"), EncodeQwkInfo(want.info));
  // The stored type is ZIP although the file ends in .qwk.
  EXPECT_EQ(TestSession().store.state.archiverType, "ZIP");
  EXPECT_NE(Screen().find("1 message of MESSAGES.DAT could not be read.\nPress any key to continue..."),
            std::string::npos)
      << Screen();
  EXPECT_EQ(HeadlessPendingKeys(), 0);
  EXPECT_FALSE(Exists("dl/MYBBS.qwk"));
  EXPECT_TRUE(Exists("OLDMSGS/MYBBS.1"));
  QwkInfo info;
  ASSERT_TRUE(LoadQwkInfo("MYBBS", &info));
  EXPECT_EQ(info.bbsId, "TESTBBS");

  // The information goes with the packet's files.
  ClosePacket(TestSession().store, "MYBBS", true);
  EXPECT_FALSE(Exists("MYBBS.qwi"));
  EXPECT_FALSE(LoadQwkInfo("MYBBS", &info));
}

// A BBSID that could reach outside (or is too long for a file name) refuses the packet: no
// packet file, no path built from it, the download kept.
TEST_F(QwkArchiveTest, BbsIdThatCannotNameAFileRefusesThePacket) {
  // The first id would lead out of the directory when used as a file name; the second has nine
  // characters, one more than the eight allowed.
  for (const char* id : {"../x", "NINECHARS"}) {
    SCOPED_TRACE(id);
    ClrScr();
    WriteQwk("dl/Q.qwk", Control(id), Messages(false));
    HeadlessPushKey('x');
    std::string name = "Q";
    PreparePacket(TestSession().store, TestSession().config, &name);
    EXPECT_NE(Screen().find("The QWK packet dl/Q.qwk is refused: its BBSID is not 1 to 8 letters"),
              std::string::npos)
        << Screen();
    EXPECT_FALSE(Exists("Q.td"));
    EXPECT_FALSE(Exists("Q.qwi"));
    EXPECT_TRUE(Exists("dl/Q.qwk"));
    // zip updates an archive that already exists, so the refused one is removed to let the next id
    // start with a new file.
    std::filesystem::remove("dl/Q.qwk");
  }
  EXPECT_FALSE(Exists("../x.REP"));
  EXPECT_FALSE(Exists("x.REP"));
}

TEST_F(QwkArchiveTest, InformationWithoutItsPacketFileIsDropped) {
  WriteFile("P.qwi", EncodeQwkInfo(ConvertQwk(Control("TESTBBS"), "").info));
  std::string name = "P";
  PreparePacket(TestSession().store, TestSession().config, &name);
  EXPECT_FALSE(Exists("P.qwi"));
  // With its packet file it stays.
  WriteFile("P.td", "Command: Message\n");
  // The content is no valid information, yet the file stays: what decides here is whether the
  // packet file exists, not what the .qwi holds.
  WriteFile("P.qwi", "x");
  PreparePacket(TestSession().store, TestSession().config, &name);
  EXPECT_TRUE(Exists("P.qwi"));
}

// An old .qwi next to a new text packet would make its replies go out as a REP for the wrong
// packet, so unpacking a plain archive has to remove it.
TEST_F(QwkArchiveTest, ATextPacketAfterAQwkOneForgetsTheQwkInformation) {
  WriteFile("P.qwi", EncodeQwkInfo(ConvertQwk(Control("TESTBBS"), "").info));
  SetUnpacker(kPackerZIP, WriteFakeUnpacker().c_str(), "");
  WriteFile("dl/P.ZIP", "Command: Message\n");
  std::string name = "P";
  PreparePacket(TestSession().store, TestSession().config, &name);
  EXPECT_TRUE(Exists("P.td"));
  EXPECT_FALSE(Exists("P.qwi"));
}

TEST_F(QwkArchiveTest, RepIsPackedFromTheReplyPacket) {
  WriteFile("P.qwi", EncodeQwkInfo(ConvertQwk(Control("TESTBBS"), Messages(false)).info));
  // The reply packet carries only the low 16 bits of the number: 70001 - 65536 = 4465. The full
  // 70001 expected further down can therefore come only from the QWK information, which knows the
  // original message.
  const std::string tr =
      "Command: Post\r\nArea: Main Board\r\nReply: " + std::to_string(70001 & 0xFFFF) +
      "\r\nSubject: Re: Hello\r\nTo: Alice\r\nLines: 1\r\nYes.\r\n"
      "Command: Join\r\nArea: Chat\r\nLines: 0\r\n";
  WriteFile("P.tr", tr);
  ASSERT_TRUE(PackRep(TestSession().config, "up/TESTBBS.REP", "P", "ZIP")) << Screen();
  EXPECT_EQ(ReadFile("P.tr"), tr);  // the journal's unit stays until the reader removes it
  EXPECT_FALSE(Exists("TESTBBS.MSG"));
  ASSERT_EQ(std::system("cd up && unzip -q TESTBBS.REP"), 0);
  // Both commands become messages: the Post keeps its text with \xE3 as the line end and takes its
  // sender from the configured user name, and the Join of Chat becomes a message with subject ADD
  // in conference 2.
  const QwkBlocks back = ReadQwkBlocks(ReadFile("up/TESTBBS.MSG"));
  ASSERT_EQ(back.messages.size(), 2u);
  EXPECT_EQ(back.messages[0].conference, 0);
  EXPECT_EQ(back.messages[0].reference, 70001u);
  EXPECT_EQ(back.messages[0].from, "Bob Tester");
  EXPECT_EQ(back.messages[0].text, "Yes.\xE3");
  EXPECT_EQ(back.messages[1].subject, "ADD");
  EXPECT_EQ(back.messages[1].conference, 2);

  // An area the BBS does not know cannot go out: the reply packet stays for the user.
  WriteFile("P.tr", "Command: Post\r\nArea: Nowhere\r\nSubject: s\r\nTo: t\r\nLines: 0\r\n");
  HeadlessPushKey('x');
  EXPECT_FALSE(PackRep(TestSession().config, "up/OTHER.REP", "P", "ZIP"));
  EXPECT_NE(Screen().find("The area Nowhere is no conference of this QWK packet."), std::string::npos)
      << Screen();
  EXPECT_FALSE(Exists("up/OTHER.REP"));
  EXPECT_TRUE(Exists("P.tr"));

  // Damaged information sends nothing, in neither form.
  ClrScr();
  // P.tr still names the unknown area from the step before, so getting this message instead shows
  // that the information is checked before the areas are looked up.
  WriteFile("P.qwi", "Nobrak/2 QWK packet 1\r\nBBSID: ../x\r\n");
  HeadlessPushKey('x');
  EXPECT_FALSE(PackRep(TestSession().config, "up/OTHER.REP", "P", "ZIP"));
  EXPECT_NE(Screen().find("The QWK information P.qwi is damaged: no REP can be built."),
            std::string::npos)
      << Screen();
  EXPECT_FALSE(Exists("up/OTHER.REP"));
  EXPECT_TRUE(Exists("P.tr"));
}

// MESSAGES.DAT is let go behind the conversion a step at a time: with a step of one page,
// messages whose header or text lies across a step's end still convert byte for byte.
TEST_F(QwkArchiveTest, MessagesAcrossAReleaseStepConvertExactly) {
  const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  const std::string control = Control("TESTBBS");
  std::vector<std::string> m;
  size_t at = 128, spanning = 0;
  for (int i = 0; i < 120; ++i) {
    qwk_fixture::Header h;
    h.number = std::to_string(70000 + i);
    // Both conferences are listed in Control(), so none of the 120 messages may count as damaged.
    // Line counts from 2 to 10 and changing padding vary the lengths, which moves the message
    // starts to different places within a page.
    h.conference = i % 3 == 0 ? 2 : 0;
    std::string text;
    for (int l = 0; l < 2 + i % 9; ++l)
      text += "Line " + std::to_string(l) + " of message " + std::to_string(i) +
              std::string(static_cast<size_t>(i * 7 % 60), 'x') + qwk_fixture::kE3;
    m.push_back(qwk_fixture::Message(h, text));
    // Counts a message whose first and last byte lie on different pages. With pages of 4096 bytes,
    // 256 bytes starting at 3968 end at 4223, so page 0 differs from page 1 and it counts. The
    // offset starts at 128 for the block in front of the first message.
    if (at / page != (at + m.back().size() - 1) / page) ++spanning;
    at += m.back().size();
  }
  const std::string messages = qwk_fixture::MessagesDat(m);
  // These two checks guard the test itself: with too little data or too few messages across a page
  // end, the comparison below would pass without touching the case it is meant for.
  ASSERT_GT(messages.size(), 8 * page);
  ASSERT_GE(spanning, 8u);
  WriteFile("CONTROL.DAT", control);
  WriteFile("MESSAGES.DAT", messages);
  QwkConversion c;
  ASSERT_TRUE(ConvertQwkFiles("CONTROL.DAT", "MESSAGES.DAT", "P", &c, 1));
  const QwkConversion want = ConvertQwk(control, messages);
  EXPECT_EQ(c.messages, 120);
  EXPECT_EQ(c.damaged, 0);
  EXPECT_EQ(ReadFile("P.td"), want.td);
  EXPECT_EQ(ReadFile("P.qwi"), EncodeQwkInfo(want.info));
}

// The packet file is given room for about MESSAGES.DAT's size while it is written; what its
// text does not fill goes back: here the texts' padding makes MESSAGES.DAT 25 times larger.
TEST_F(QwkArchiveTest, ThePacketFileTakesTheDiskItsTextNeeds) {
  const std::string control = Control("TESTBBS");
  std::vector<std::string> m;
  for (int i = 0; i < 100; ++i) {
    qwk_fixture::Header h;
    h.number = std::to_string(100 + i);
    m.push_back(qwk_fixture::Message(h, "A short line" + qwk_fixture::kE3 + std::string(4000, ' ')));
  }
  const std::string messages = qwk_fixture::MessagesDat(m);
  WriteFile("CONTROL.DAT", control);
  WriteFile("MESSAGES.DAT", messages);
  QwkConversion c;
  ASSERT_TRUE(ConvertQwkFiles("CONTROL.DAT", "MESSAGES.DAT", "P", &c));
  const QwkConversion want = ConvertQwk(control, messages);
  EXPECT_EQ(ReadFile("P.td"), want.td);
  // Makes sure the limit below means something: 100 messages with 4000 blanks each exceed 400,000
  // bytes, while the packet file stays under a twentieth of MESSAGES.DAT even with 64 KiB added
  // far below it.
  ASSERT_LT(want.td.size() * 20, messages.size());
  struct stat st;
  ASSERT_EQ(::stat("P.td", &st), 0);
  // st_blocks counts the space really taken, in units of 512 bytes, whereas the file size could be
  // right while reserved blocks were still held. The extra 64 KiB leaves room for the file
  // system's rounding.
  EXPECT_LE(static_cast<size_t>(st.st_blocks) * 512, want.td.size() + 64 * 1024)
      << "of " << messages.size() << " bytes asked for";
}
