// The base fixture of the e2e tests: a fresh scratch directory for every test, made in SetUp
// (after checking that tmux is there) and removed in TearDown. Kept apart from the harness so
// that the harness does not depend on gtest.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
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

class ScratchDirTest : public ::testing::Test {
 protected:
  // tag names the directory (/tmp/<tag>-XXXXXX), so that one left behind tells its suite.
  explicit ScratchDirTest(std::string tag = "nobrak-e2e") : tag_(std::move(tag)) {}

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
