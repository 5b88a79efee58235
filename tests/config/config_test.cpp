#include "config/config.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scoped_env.h"
#include "session_fixture.h"

namespace {

// A record written byte by byte from the layout table, with a distinct value in every field
// and bytes after the terminators, so that a shifted or short field shows.
std::vector<uint8_t> FixtureRecord() {
  std::vector<uint8_t> r(kConfigSize, 0);
  auto put = [&r](size_t offset, const std::string& s) {
    std::memcpy(r.data() + offset, s.data(), s.size());
  };
  put(0, "Matti Meik\x84l\x84inen");
  put(30, "zz");  // after the terminator of the user name
  put(36, "Signed ~");
  put(67, "vi -n");
  put(148, "/home/m/dl/");
  put(229, "/home/m/up/");
  r[310] = '|';
  put(311, ">:\xaf");
  r[321] = 17;
  r[322] = 2;
  r[323] = 0;
  r[324] = 42;
  for (int i = 0; i < 12; ++i) put(325 + i * 81, "packer-" + std::to_string(i));
  return r;
}

TEST(ConfigRecord, DecodesEveryFieldAtItsOffset) {
  std::vector<uint8_t> r = FixtureRecord();
  Config c;
  DecodeConfig(r.data(), r.size(), &c);
  EXPECT_EQ(c.userName, "Matti Meik\x84l\x84inen");
  EXPECT_EQ(c.defaultSignature, "Signed ~");
  EXPECT_EQ(c.editorCommand, "vi -n");
  EXPECT_EQ(c.downloadDir, "/home/m/dl/");
  EXPECT_EQ(c.uploadDir, "/home/m/up/");
  EXPECT_EQ(c.quoteChar, '|');
  EXPECT_EQ(c.quoteIndicators, ">:\xaf");
  EXPECT_EQ(c.screenSaverMinutes, 17);
  EXPECT_EQ(c.defaultNameExt, kPackerARJ);
  EXPECT_EQ(c.nameCaseConvert, 0);
  EXPECT_EQ(c.savedOldPackets, 42);
  for (int i = 0; i < 12; ++i)
    EXPECT_EQ(std::string(c.packers[i]), "packer-" + std::to_string(i));
}

TEST(ConfigRecord, EncodeGivesBackTheWholeArrays) {
  std::vector<uint8_t> r = FixtureRecord();
  Config c;
  DecodeConfig(r.data(), r.size(), &c);
  uint8_t out[kConfigSize];
  EncodeConfig(c, out);
  EXPECT_EQ(std::vector<uint8_t>(out, out + kConfigSize), r);  // "zz" after the NUL included
}

// A value longer than its field is cut to the field less one byte, which holds the terminator,
// and reads back as that cut value; a shorter value set after the record took a longer one
// leaves the longer one's end after its terminator, as the fixed fields did.
TEST(ConfigRecord, LongValuesAreCutToTheirFieldOnEncode) {
  struct Field {
    const char* name;
    std::string& (*of)(Config&);
    size_t offset, width;
  };
  const Field fields[] = {
      {"userName", [](Config& c) -> std::string& { return c.userName; }, 0, 36},
      {"defaultSignature", [](Config& c) -> std::string& { return c.defaultSignature; }, 36, 31},
      {"editorCommand", [](Config& c) -> std::string& { return c.editorCommand; }, 67, 81},
      {"downloadDir", [](Config& c) -> std::string& { return c.downloadDir; }, 148, 81},
      {"uploadDir", [](Config& c) -> std::string& { return c.uploadDir; }, 229, 81},
      {"quoteIndicators", [](Config& c) -> std::string& { return c.quoteIndicators; }, 311, 10},
      {"packers[0]", [](Config& c) -> std::string& { return c.packers[0]; }, 325, 81},
      {"packers[11]", [](Config& c) -> std::string& { return c.packers[11]; }, 325 + 11 * 81, 81},
  };
  for (const Field& f : fields) {
    SCOPED_TRACE(f.name);
    for (size_t length : {f.width - 2, f.width - 1, f.width, f.width + 40}) {
      SCOPED_TRACE(length);
      Config c;
      SetDefaultConfig(&c);
      std::string value;
      for (size_t i = 0; i < length; ++i) value += static_cast<char>('a' + i % 26);
      f.of(c) = value;
      uint8_t out[kConfigSize];
      EncodeConfig(c, out);
      const size_t kept = std::min(length, f.width - 1);
      EXPECT_EQ(std::string(reinterpret_cast<char*>(out + f.offset), kept), value.substr(0, kept));
      for (size_t i = kept; i < f.width; ++i) EXPECT_EQ(out[f.offset + i], 0) << i;
      // Nothing of it reaches another field.
      for (size_t i = 0; i < static_cast<size_t>(kConfigSize); ++i) {
        const bool outside = i < f.offset || i >= f.offset + f.width;
        if (outside) {
          ASSERT_EQ(out[i], c.record[i]) << i;
        }
      }
      Config back;
      DecodeConfig(out, kConfigSize, &back);
      EXPECT_EQ(f.of(back), value.substr(0, kept));
      uint8_t again[kConfigSize];
      EncodeConfig(back, again);
      EXPECT_EQ(std::memcmp(out, again, kConfigSize), 0);

      // Taken into the record, then replaced by a short value: the end of the long one stays.
      SettleConfigRecord(&c);
      f.of(c) = "ab";
      EncodeConfig(c, out);
      EXPECT_EQ(std::string(reinterpret_cast<char*>(out + f.offset), 3), std::string("ab\0", 3));
      EXPECT_EQ(std::string(reinterpret_cast<char*>(out + f.offset + 3), kept - 3),
                value.substr(3, kept - 3));
      EXPECT_EQ(out[f.offset + f.width - 1], 0);
    }
  }
}

TEST(ConfigRecord, WholeFieldsOfAShortRecord) {
  EXPECT_EQ(WholeFieldsLength(0), 0u);
  EXPECT_EQ(WholeFieldsLength(35), 0u);    // the user name is 36 bytes
  EXPECT_EQ(WholeFieldsLength(36), 36u);
  EXPECT_EQ(WholeFieldsLength(66), 36u);   // the signature ends at 67
  EXPECT_EQ(WholeFieldsLength(67), 67u);
  EXPECT_EQ(WholeFieldsLength(kConfigSize), static_cast<size_t>(kConfigSize));
  EXPECT_EQ(WholeFieldsLength(kConfigSize - 1) < static_cast<size_t>(kConfigSize), true);
}

TEST(ConfigRecord, ShortInputKeepsTheRestOfTheRecord) {
  std::vector<uint8_t> r = FixtureRecord();
  Config c;
  SetDefaultConfig(&c);
  // Up to the middle of the editor command.
  DecodeConfig(r.data(), 69, &c);
  EXPECT_EQ(c.userName, "Matti Meik\x84l\x84inen");
  EXPECT_EQ(c.defaultSignature, "Signed ~");
  EXPECT_EQ(c.editorCommand[0], 'v');
  EXPECT_EQ(c.editorCommand[1], 'i');
  EXPECT_EQ(c.downloadDir, "");
  EXPECT_EQ(c.quoteChar, '>');
  EXPECT_EQ(c.screenSaverMinutes, 4);
  EXPECT_EQ(c.savedOldPackets, 5);
  EXPECT_EQ(c.packers[4], "zip");
}

TEST(ConfigRecord, StringsWithoutTerminatorAreCutToTheirField) {
  std::vector<uint8_t> r(kConfigSize, 'A');
  r[322] = 1;  // a valid packer type
  Config c;
  DecodeConfig(r.data(), r.size(), &c);
  EXPECT_EQ(c.userName.size(), 35u);
  EXPECT_EQ(c.defaultSignature.size(), 30u);
  EXPECT_EQ(c.editorCommand.size(), 80u);
  EXPECT_EQ(c.quoteIndicators.size(), 9u);
  EXPECT_EQ(c.packers[11].size(), 80u);
  EXPECT_EQ(c.quoteChar, 'A');
}

TEST(ConfigRecord, UnknownPackerTypeFallsBackToLzh) {
  std::vector<uint8_t> r = FixtureRecord();
  r[322] = 200;
  Config c;
  DecodeConfig(r.data(), r.size(), &c);
  EXPECT_EQ(c.defaultNameExt, kPackerLZH);
}

// A PATH without sensible-editor, which would come before VISUAL and EDITOR.
constexpr const char* kPathWithoutEditors = "/nonexistent";

TEST(ConfigDefaults, MatchTheTable) {
  ScopedEnv visual("VISUAL", nullptr), editor("EDITOR", nullptr);
  ScopedEnv path("PATH", kPathWithoutEditors);
  Config c;
  c.record.fill(0x55);
  c.userName.assign(60, 'U');
  c.editorCommand.assign(90, 'E');
  SetDefaultConfig(&c);
  uint8_t r[kConfigSize];
  EncodeConfig(c, r);
  EXPECT_GT(c.userName.size(), 0u);
  EXPECT_LE(c.userName.size(), 35u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(r + 36)), "(Using ~!)");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(r + 67)), "vi");
  EXPECT_EQ(r[148], 0);
  EXPECT_EQ(r[229], 0);
  EXPECT_EQ(r[310], '>');
  EXPECT_EQ(r[311], 0x3E);
  EXPECT_EQ(r[312], 0xAF);
  EXPECT_EQ(r[313], 0);
  EXPECT_EQ(r[321], 4);
  EXPECT_EQ(r[322], 0);
  EXPECT_EQ(r[323], 1);
  EXPECT_EQ(r[324], 5);
  // Everything after each terminator is cleared.
  for (size_t i = c.userName.size(); i < 36; ++i) EXPECT_EQ(r[i], 0) << i;
  for (size_t i = 67 + 2; i < 148; ++i) EXPECT_EQ(r[i], 0) << i;
}

TEST(ConfigDefaults, EditorIsTheUsersOwn) {
  const std::string long_command(81, 'x'), longest(80, 'y');
  struct Case {
    const char* visual;  // nullptr: not set
    const char* editor;
    const char* expected;
  } cases[] = {
      {"emacs -nw", "nano", "emacs -nw"},
      {nullptr, "nano", "nano"},
      {"", "nano", "nano"},  // set but empty counts as not set
      {nullptr, nullptr, "vi"},
      {"", "", "vi"},
      // A command that does not fit the field is not cut into another one.
      {long_command.c_str(), "nano", "nano"},
      {nullptr, long_command.c_str(), "vi"},
      {longest.c_str(), "nano", nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.visual ? k.visual : "(unset)") + " / " +
                 (k.editor ? k.editor : "(unset)"));
    ScopedEnv visual("VISUAL", k.visual), editor("EDITOR", k.editor);
    ScopedEnv path("PATH", kPathWithoutEditors);
    Config c;
    SetDefaultConfig(&c);
    EXPECT_EQ(c.editorCommand, k.expected ? k.expected : k.visual);
  }
}

// Debian's sensible-editor, where the PATH has it, comes before VISUAL and EDITOR: it asks
// them itself and then the system's choice, so a minimal system without vi still edits.
TEST(ConfigDefaults, SensibleEditorWhereItIsOnThePath) {
  const std::string bin = std::filesystem::temp_directory_path() /
                          ("nobrak-editors-" + std::to_string(::getpid()));
  std::filesystem::create_directories(bin + "/with");
  std::filesystem::create_directories(bin + "/without");
  std::ofstream(bin + "/with/sensible-editor") << "#!/bin/sh\n";
  std::filesystem::permissions(bin + "/with/sensible-editor", std::filesystem::perms::owner_all);
  // Not executable: starting it would fail, so it does not count.
  std::ofstream(bin + "/without/sensible-editor") << "#!/bin/sh\n";
  struct Case {
    std::string path;
    const char* visual;
    const char* editor;
    const char* expected;
  } cases[] = {
      {bin + "/with", "emacs -nw", "nano", "sensible-editor"},
      {"/nonexistent:" + bin + "/with", nullptr, nullptr, "sensible-editor"},
      {bin + "/without", "emacs -nw", "nano", "emacs -nw"},
      {bin + "/without", nullptr, "nano", "nano"},
      {bin + "/without", nullptr, nullptr, "vi"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.path + " " + (k.visual ? k.visual : "-") + " " + (k.editor ? k.editor : "-"));
    ScopedEnv path("PATH", k.path.c_str());
    ScopedEnv visual("VISUAL", k.visual), editor("EDITOR", k.editor);
    EXPECT_STREQ(DefaultEditorCommand(), k.expected);
    Config c;
    SetDefaultConfig(&c);
    EXPECT_EQ(c.editorCommand, k.expected);
  }
  std::filesystem::remove_all(bin);
}

// An empty editor command would start the command processor alone, a shell where the user
// expects an editor: it means the default editor.
TEST(ConfigDefaults, EmptyEditorCommandIsTheDefaultEditor) {
  Config saved = TestSession().config;
  ScopedEnv path("PATH", kPathWithoutEditors);
  ScopedEnv visual("VISUAL", nullptr), editor("EDITOR", "nano");
  struct Case {
    const char* configured;
    const char* run;
  } cases[] = {
      {"", "nano"},
      {"   ", "nano"},
      {" \t", "nano"},
      {"joe", "joe"},
      {" joe -nobackups", " joe -nobackups"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string("[") + k.configured + "]");
    TestSession().config.editorCommand = k.configured;
    EXPECT_STREQ(EditorCommand(TestSession().config), k.run);
  }
  TestSession().config = saved;
}

TEST(ConfigDefaults, PackersAreTheDebianTools) {
  Config saved = TestSession().config;
  SetDefaultConfig(&TestSession().config);
  struct Row {
    int type;
    const char* packer;
    const char* packer_params;
    const char* unpacker;
    const char* unpacker_params;
  };
  const Row rows[] = {
      {kPackerLZH, "jlha", "m", "lhasa", "eif"},
      {kPackerZIP, "zip", "-m", "unzip", "-o"},
      {kPackerARJ, "arj", "m", "arj", "e -y"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(PackerString(TestSession().config, row.type, kPacker), row.packer);
    EXPECT_EQ(PackerString(TestSession().config, row.type, kPackerParams), row.packer_params);
    EXPECT_EQ(PackerString(TestSession().config, row.type, kUnpacker), row.unpacker);
    EXPECT_EQ(PackerString(TestSession().config, row.type, kUnpackerParams),
                 row.unpacker_params);
  }
  // String i of the record is type i / 4, kind i % 4.
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(PackerString(TestSession().config, i / 4, i % 4), TestSession().config.packers[i]);
    EXPECT_LE(TestSession().config.packers[i].size(), 48u);
  }
  EXPECT_EQ(PackerString(TestSession().config, 3, 0), "");
  EXPECT_STREQ(kPackerNames[0], "LZH");
  EXPECT_STREQ(kPackerNames[1], "ZIP");
  EXPECT_STREQ(kPackerNames[2], "ARJ");
  TestSession().config = saved;
}

}  // namespace

// The demo's configuration (the one the package installs as an example) names no editor of
// its own: it starts the machine's default editor, as a first run would, and so also on a
// system whose only editor is nano and where neither VISUAL nor EDITOR is set.
TEST(ConfigDefaults, TheDemoStartsTheDefaultEditor) {
  std::ifstream f(std::string(NOBRAK_SOURCE_DIR) + "/examples/demo/Nobrak2.cfg", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), static_cast<size_t>(kConfigFileSize));
  Config config;
  DecodeConfig(reinterpret_cast<const uint8_t*>(bytes.data()) + 1, bytes.size() - 1, &config);
  const std::string bin = std::filesystem::temp_directory_path() /
                          ("nobrak-demo-editor-" + std::to_string(::getpid()));
  std::filesystem::create_directories(bin);
  std::ofstream(bin + "/sensible-editor") << "#!/bin/sh\n";
  std::filesystem::permissions(bin + "/sensible-editor", std::filesystem::perms::owner_all);
  struct Case {
    std::string path;
    const char* editor;
    const char* run;
  } cases[] = {
      {bin, nullptr, "sensible-editor"},
      {kPathWithoutEditors, "nano", "nano"},
      {kPathWithoutEditors, nullptr, "vi"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.path + " " + (k.editor ? k.editor : "-"));
    ScopedEnv path("PATH", k.path.c_str());
    ScopedEnv visual("VISUAL", nullptr), editor("EDITOR", k.editor);
    EXPECT_STREQ(EditorCommand(config), k.run);
  }
  std::filesystem::remove_all(bin);
}
