// Shared set-up of the tests that run the reader's commands on the packet P: the viewer's
// set-up with no alarm and a fresh packet state, keys typed one at a time as the reader waits
// for them, the info boxes it showed and the reading state it saved.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "frame/reader.h"
#include "packet/read_marks.h"
#include "packet/store.h"
#include "session_fixture.h"
#include "tui/headless_screen.h"
#include "tui/keyboard.h"
#include "viewer/app_state.h"
#include "viewer/session.h"
#include "viewer/viewer_fixture.h"

class ReaderRunTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    TestSession().alarm = AlarmTime();
    TestSession().app.packetName = "P";
    TestSession().store.state = PacketState();
    InfoBoxes().clear();
  }
  void TearDown() override {
    SetIdleHook(nullptr);
    HeadlessOnWait(nullptr);
    TestSession().alarm = AlarmTime();
    ViewerTest::TearDown();
  }

  // Runs the reader on P, typing the keys, then the text, then the further keys, each when the
  // reader waits for a key (keys typed ahead of a search would be read by it, to act after
  // it). The screen is recorded at every key wait; every key must be used up.
  static void RunReaderWith(std::initializer_list<int> keys, const char* text = nullptr,
                            std::initializer_list<int> after = {}) {
    Snapshots().clear();
    InfoBoxes().clear();
    KeyScript().assign(keys.begin(), keys.end());
    for (const char* p = text; p && *p; ++p) KeyScript().push_back(static_cast<unsigned char>(*p));
    KeyScript().insert(KeyScript().end(), after.begin(), after.end());
    SetIdleHook(TypeScriptedKey);
    RunReader(TestSession());
    SetIdleHook(nullptr);
    EXPECT_TRUE(KeyScript().empty());
    EXPECT_EQ(HeadlessPendingKeys(), 0);
  }

  // Runs the reader with the keys and Q, each typed as the reader waits; the notices shown
  // are kept.
  static void RunKeysThenQuit(std::vector<int> keys) {
    keys.push_back('Q');
    Snapshots().clear();
    InfoBoxes().clear();
    KeyScript().assign(keys.begin(), keys.end());
    SetIdleHook(TypeScriptedKey);
    HeadlessOnWait(RecordInfoBox);
    RunReader(TestSession());
    SetIdleHook(nullptr);
    HeadlessOnWait(nullptr);
    EXPECT_TRUE(KeyScript().empty());
  }

  // The current message at each key wait.
  static std::vector<int> Trail() {
    std::vector<int> out;
    for (const WaitSnapshot& s : Snapshots()) out.push_back(s.current);
    return out;
  }
  // The records read, as P's mark file holds them after the reader left: r read, - unread.
  static std::string MarkFile(int count) {
    std::string body = ReadFile("P.mrk").substr(kReadMarksHeaderSize);
    std::string out;
    for (int i = 0; i < count; ++i)
      out += i < static_cast<int>(body.size()) && body[i] == 1 ? 'r' : '-';
    return out;
  }

  // With HeadlessOnWait(RecordInfoBox), the screen each time the program waits with no key
  // queued, as while an info box shows.
  static std::vector<WaitSnapshot>& InfoBoxes() {
    static std::vector<WaitSnapshot> boxes;
    return boxes;
  }
  static void RecordInfoBox() {
    RecordSnapshot();
    InfoBoxes().push_back(std::move(Snapshots().back()));
    Snapshots().pop_back();
  }
  // The texts of the info boxes recorded, in order.
  static std::vector<std::string> InfoTexts() {
    std::vector<std::string> out;
    for (const WaitSnapshot& s : InfoBoxes()) {
      const std::string& row = s.Row(21);
      size_t a = row.find("\xB3 "), b = row.rfind(" \xB3");
      if (a != std::string::npos && b != std::string::npos && b > a)
        out.push_back(row.substr(a + 2, b - a - 2));
    }
    return out;
  }

  // Reopens the saved state of P (after the reader has closed it).
  static PacketState SavedState() {
    EXPECT_TRUE(OpenIndex(TestSession().store, "P"));
    PacketState s = TestSession().store.state;
    ClosePacket(TestSession().store, "P", false);
    FreeAreaTable(TestSession().store);
    return s;
  }
};
