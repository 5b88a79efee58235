// Shared set-up of the message screen and reader tests: a scratch directory with small
// packets, a headless screen, default settings and one distinct attribute per colour role.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "config/colors.h"
#include "config/config.h"
#include "config/options.h"
#include "packet/indexer.h"
#include "packet/packet_fixture.h"
#include "packet/store.h"
#include "platform/headless.h"
#include "session_fixture.h"
#include "tui/keyboard.h"
#include "tui/leave.h"
#include "tui/screen.h"
#include "tui/window.h"
#include "viewer/app_state.h"
#include "viewer/message_screen.h"

// One message item of a test packet.
struct TestMsg {
  std::string area = "GENERAL";
  int number = 1;
  std::string from = "Alice Smith";
  std::string to = "All";
  std::string subject = "Hello";
  std::vector<std::string> lines;
  std::string extra;  // further header lines, each ended by "\n"
  bool has_area = true;
};

// The packet text of the messages, with an INFO item naming the system first.
inline std::string PacketText(const std::vector<TestMsg>& msgs, const std::string& system = "Test BBS") {
  std::string out = "Command: Info\nSystem: " + system + "\nLines: 0\n";
  for (const TestMsg& m : msgs) {
    out += "Command: Message\n";
    if (m.has_area) out += "Area: " + m.area + "\n";
    out += "Number: " + std::to_string(m.number) + "\n";
    out += "From: " + m.from + "\nTo: " + m.to + "\nSubject: " + m.subject + "\n";
    out += "Date: 19950705140300\n" + m.extra;
    out += "Lines: " + std::to_string(m.lines.size()) + "\n";
    for (const std::string& l : m.lines) out += l + "\n";
  }
  return out;
}

// Lines "line 0", "line 1", ... of a message.
inline std::vector<std::string> NumberedLines(int n) {
  std::vector<std::string> lines;
  for (int i = 0; i < n; ++i) lines.push_back("line " + std::to_string(i));
  return lines;
}

// What the screen and the reader's position were at one key wait.
struct WaitSnapshot {
  std::vector<std::string> rows;  // every row of the terminal, as shown
  int screenRows;                 // the rows of the screen buffer
  std::vector<std::vector<uint8_t>> attrs;
  uint16_t current;
  uint16_t top;
  int textRows;
  int64_t now;  // the headless clock
  int beeps;    // bells rung so far
  int cursorShape;
  int windows;  // windows open
  uint8_t Attr(int x, int y) const {
    return attrs.at(static_cast<size_t>(y - 1)).at(static_cast<size_t>(x - 1));
  }
  const std::string& Row(int y) const { return rows.at(static_cast<size_t>(y - 1)); }
  // Row y from column x1 to x2 (inclusive).
  std::string Text(int y, int x1, int x2) const {
    return Row(y).substr(static_cast<size_t>(x1 - 1), static_cast<size_t>(x2 - x1 + 1));
  }
};

inline std::vector<WaitSnapshot>& Snapshots() {
  static std::vector<WaitSnapshot> snaps;
  return snaps;
}

// An IdleHook that records the screen each time the program is about to wait for a key.
inline void RecordSnapshot() {
  WaitSnapshot s;
  s.screenRows = ScreenRows();
  for (int y = 1; y <= TerminalRows(); ++y) {
    s.rows.push_back(HeadlessText(y));
    std::vector<uint8_t> row;
    for (int x = 1; x <= TerminalCols(); ++x) row.push_back(HeadlessAttr(x, y));
    s.attrs.push_back(std::move(row));
  }
  s.current = TestSession().pos.current;
  s.top = TestSession().pos.top;
  s.textRows = TestSession().app.textRows;
  s.now = HeadlessNow();
  s.beeps = static_cast<int>(HeadlessBeeps().size());
  s.cursorShape = HeadlessCursorShape();
  s.windows = WindowDepth();
  Snapshots().push_back(std::move(s));
}

// A step of a key script that types no key but ends the program as a hangup does.
constexpr int kHangUpHere = -1;

// The keys a test types, one at each key wait.
inline std::deque<int>& KeyScript() {
  static std::deque<int> keys;
  return keys;
}

// An IdleHook that records the screen of the wait, then types the script's next key.
inline void TypeScriptedKey() {
  RecordSnapshot();
  if (KeyScript().empty()) return;
  const int key = KeyScript().front();
  KeyScript().pop_front();
  if (key == kHangUpHere)
    RequestLeave(129);
  else
    HeadlessPushKey(key);
}

class ViewerTest : public PacketDirTest {
 protected:
  void SetUp() override {
    PacketDirTest::SetUp();
    SetDefaultConfig(&TestSession().config);
    TestSession().config.userName = "Bob Tester";
    for (int i = 0; i < kColorRoleCount; ++i)
      TestSession().colors.attr[i] = static_cast<uint8_t>(0x10 + i);
    BuildSf7Table(TestSession().app.sf7Table);
    TestSession().app.sf7 = false;
    TestSession().app.rot13Message = 0;
    TestSession().options = Options();
    UpdateScreenLayout(TestSession().app);
    TestSession().app.startupMode = GetTextMode();
    TestSession().pos = ReaderPosition();
    saved_hook_ = IdleHook();
    SetIdleHook(nullptr);
    Snapshots().clear();
  }
  void TearDown() override {
    SetIdleHook(saved_hook_);
    TestSession().app.sf7 = false;
    TestSession().app.rot13Message = 0;
    TestSession().options = Options();
    PacketDirTest::TearDown();
  }

  // Writes P.td and builds its index (the store is left open on it).
  void OpenPacket(const std::vector<TestMsg>& msgs, const std::string& system = "Test BBS") {
    WriteFile("P.td", PacketText(msgs, system));
    ASSERT_TRUE(BuildIndex(TestSession().store, TestSession().config, "P"));
  }
  // Shows record n from line top.
  static void Show(int n, int top = 0) {
    TestSession().pos.current = static_cast<uint16_t>(n);
    ShowMessage(TestSession(), top);
  }
  // Row y of the screen from x1 to x2, right-trimmed.
  static std::string Row(int y, int x1 = 1, int x2 = 0) {
    std::string s = HeadlessText(y, x1, x2);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }

  KeyHook saved_hook_;
};
