// The base fixture of the e2e tests: a fresh scratch directory for every test, made in SetUp
// (after checking that tmux is there) and removed in TearDown. Kept apart from the harness so
// that the harness does not depend on gtest.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "config/config.h"
#include "e2e/tmux_harness.h"

namespace e2e {

// The settings as the program keeps them in Nobrak2.cfg: the version byte, then the record.
inline std::string ConfigFileBytes(const Config& c) {
  uint8_t rec[kConfigSize];
  EncodeConfig(c, rec);
  return std::string(1, static_cast<char>(kConfigVersion)) +
         std::string(reinterpret_cast<const char*>(rec), kConfigSize);
}

// Writes them there.
inline void WriteConfigFile(const std::string& path, const Config& c) {
  WriteFile(path, ConfigFileBytes(c));
}

// On the demo's first message: R, and every proposal (area, receiver, subject) taken with
// Enter; the editor starts next.
inline void ReplyToTheDemoUpToTheEditor(TmuxSession& s) {
  s.SendKey("r");
  ASSERT_TRUE(s.WaitFor(" Area for message ")) << s.Capture();
  s.SendKey("Enter");
  ASSERT_TRUE(s.WaitFor(" Receiver: Pekka Niemi")) << s.Capture();
  s.SendKey("Enter");
  ASSERT_TRUE(s.WaitFor(" Subject: Welcome to the offline reader")) << s.Capture();
  s.SendKey("Enter");
}

class ScratchDirTest : public ::testing::Test {
 protected:
  // tag names the directory (/tmp/<tag>-XXXXXX), so that one left behind tells its suite.
  explicit ScratchDirTest(std::string tag = "nobrak-e2e") : tag_(std::move(tag)) {}

  // The demo packet and its configuration, copied into the scratch directory.
  void CopyDemo() {
    const std::string demo = std::string(NOBRAK_SOURCE_DIR) + "/examples/demo/";
    for (const char* f : {"DEMO.td", "Nobrak2.cfg"}) {
      ASSERT_TRUE(Exists(demo + f)) << demo + f;
      WriteFile(dir_ + "/" + f, ReadFile(demo + f));
    }
  }

  // The directories of a download (dl/, up/, and stage/ where the packet's files are made
  // before they are zipped into dl/) and a configuration for Bob Tester (download dir dl/,
  // upload dir up/) whose editor is editor_command; adjust changes the configuration before
  // it is written. Stops when zip or unzip is missing.
  void PrepareDownload(const char* editor_command, void (*adjust)(Config*) = nullptr) {
    for (const char* tool : {"zip", "unzip"})
      ASSERT_EQ(e2e::Run(std::string("command -v ") + tool + " >/dev/null 2>&1").first, 0)
          << tool << " is missing: tools/deps.sh installs it";
    for (const char* d : {"dl", "up", "stage"}) ::mkdir((dir_ + "/" + d).c_str(), 0755);
    Config c;
    SetDefaultConfig(&c);
    c.userName = "Bob Tester";
    c.downloadDir = "dl/";
    c.uploadDir = "up/";
    c.editorCommand = editor_command;
    if (adjust) adjust(&c);
    WriteConfigFile(dir_ + "/Nobrak2.cfg", c);
  }

  // A packet as downloaded from the BBS: <name>.td zipped into dl/ by the real zip, with the
  // directories and configuration of PrepareDownload.
  void WriteDownloadedPacket(const std::string& name, const std::string& text,
                             const char* editor_command, void (*adjust)(Config*) = nullptr) {
    PrepareDownload(editor_command, adjust);
    if (HasFatalFailure()) return;
    WriteFile(dir_ + "/stage/" + name + ".td", text);
    auto [rc, out] = e2e::Run("cd " + Quote(dir_ + "/stage") + " && zip -q -m ../dl/" + name +
                              ".zip " + name + ".td 2>&1");
    ASSERT_EQ(rc, 0) << out;
  }

  // A fixture that prepares more calls this first and stops on HasFatalFailure().
  void SetUp() override {
    ASSERT_TRUE(TmuxAvailable()) << "tmux is needed for the e2e tests";
    dir_ = MakeScratchDir(tag_);
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { RemoveTree(dir_); }

  std::string dir_;

 private:
  std::string tag_;
};

}  // namespace e2e
