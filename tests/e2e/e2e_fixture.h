// The base fixture of the e2e tests: a fresh scratch directory for every test, made in SetUp
// (after checking that tmux is there) and removed in TearDown. Kept apart from the harness so
// that the harness does not depend on gtest.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "e2e/tmux_harness.h"

namespace e2e {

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
