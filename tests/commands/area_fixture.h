// Shared set-up of the screen tests of the lists and dialogs (area picker, jump lists, area
// list, signature editor): a scratch directory as the current directory, a headless screen in
// full-screen mode, an empty store, a distinct colour for every role, and a capture of the
// screen each time the program waits for a key.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "config/colors.h"
#include "packet/records.h"
#include "packet/store.h"
#include "session_fixture.h"
#include "tui/headless_screen.h"
#include "tui/keyboard.h"
#include "tui/screen.h"
#include "tui/window.h"

// The screen as it was each time the program asked for a key.
struct Snapshot {
  std::vector<std::string> text;  // rows 1..N
  std::vector<std::string> attr;  // attribute bytes of rows 1..N
};
inline std::vector<Snapshot> g_snaps;

// An IdleHook that records the whole screen.
inline void TakeSnapshot() {
  Snapshot s;
  for (int y = 1; y <= ScreenRows(); ++y) {
    s.text.push_back(HeadlessText(y));
    std::string a;
    for (int x = 1; x <= ScreenCols(); ++x) a += static_cast<char>(HeadlessAttr(x, y));
    s.attr.push_back(a);
  }
  g_snaps.push_back(s);
}

class ScreenDialogTest : public ::testing::Test {
 protected:
  // A fresh directory made from tmpl (a mkdtemp pattern) becomes the current directory.
  void EnterScratchDir(const char* tmpl) {
    old_dir_ = std::filesystem::current_path();
    std::string name = tmpl;
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    dir_ = name;
    std::filesystem::current_path(dir_);
  }
  void LeaveScratchDir() {
    std::filesystem::current_path(old_dir_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // Full screen on the backend in use, an empty store, distinct colours, no snapshots yet.
  static void EnterScreen() {
    EnterFullScreen();
    ResetPacketStore(TestSession().store);
    // Distinct colours per role, so that every attribute tells its role.
    for (int i = 0; i < kColorRoleCount; ++i)
      TestSession().colors.attr[i] = static_cast<uint8_t>(0x21 + i);
    g_snaps.clear();
  }
  // The scratch directory and the screen on a headless terminal of 80 x rows.
  void StartScreen(const char* tmpl, int rows) {
    EnterScratchDir(tmpl);
    HeadlessInit(80, rows);
    EnterScreen();
  }
  static void StopScreen() {
    SetIdleHook(nullptr);
    ResetPacketStore(TestSession().store);
    LeaveFullScreen();
  }
  void TearDown() override {
    StopScreen();
    LeaveScratchDir();
  }

  // Something to be restored under the windows: every row full of 'm'.
  static void FillBackground() {
    for (int y = 1; y <= ScreenRows(); ++y) PutText(1, y, std::string(80, 'm').c_str(), 0x07, 1);
  }
  static void ExpectBackground() {
    EXPECT_EQ(WindowDepth(), 0);
    for (int y = 1; y <= ScreenRows(); ++y) EXPECT_EQ(HeadlessText(y), std::string(80, 'm')) << y;
  }

  // Writes the packet's area list and opens it as the store's area file.
  static void SetAreaList(const std::vector<AreaInfoRecord>& areas) {
    FILE* f = std::fopen("T.are", "wb");
    ASSERT_NE(f, nullptr);
    for (const AreaInfoRecord& r : areas) {
      uint8_t b[kAreaInfoRecordSize];
      EncodeAreaInfo(r, b);
      std::fwrite(b, 1, sizeof b, f);
    }
    std::fclose(f);
    TestSession().store.areas = std::fopen("T.are", "rb");
    ASSERT_NE(TestSession().store.areas, nullptr);
  }
  static AreaInfoRecord Area(const std::string& name, uint16_t flags = 0) {
    AreaInfoRecord r{};
    r.name = name.c_str();
    r.flags = flags;
    return r;
  }
  // Areas "Area 1" to "Area n" without flags.
  static std::vector<AreaInfoRecord> Numbered(int n) {
    std::vector<AreaInfoRecord> v;
    for (int i = 1; i <= n; ++i) v.push_back(Area("Area " + std::to_string(i)));
    return v;
  }

  std::filesystem::path old_dir_;
  std::string dir_;
};
