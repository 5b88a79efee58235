// Shared set-up of the writing tests (new message, reply, address book): a packet P with an
// area list in a scratch directory with MSGS, programs run through /bin/sh, a scripted editor
// ./ed.sh, and keys typed one at each key wait so that every wait's screen can be looked at.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "config/config.h"
#include "packet/operations.h"
#include "packet/packet_fixture.h"
#include "packet/store.h"
#include "scoped_env.h"
#include "session_fixture.h"
#include "tui/keyboard.h"
#include "tui/window.h"
#include "viewer/app_state.h"
#include "viewer/viewer_fixture.h"

// One area of the packet's area list, with its Status and Access words.
struct TestArea {
  std::string name;
  std::string status;
  std::string access = "Member Read Write";
};

// The packet: an Info item with the area list, then the messages.
inline std::string PacketWithAreas(const std::vector<TestArea>& areas,
                                   const std::vector<TestMsg>& msgs) {
  std::string info = "Command: Info\nSystem: Test BBS\n";
  for (const TestArea& a : areas) {
    info += "Area: " + a.name + "\n";
    if (!a.status.empty()) info += "Status: " + a.status + "\n";
    info += "Access: " + a.access + "\n";
  }
  info += "Lines: 0\n";
  // PacketText starts with an Info item of its own: only its messages are taken.
  const std::string plain = PacketText(msgs);
  const std::string own_info = PacketText({});
  return info + plain.substr(own_info.size());
}

// The 192 bytes of an operation, put together at the offsets of the file format.
inline std::string OperationBytes(const char* kind, const char* area, uint16_t reply,
                                  const char* subject, const char* receiver) {
  std::string r(192, '\0');
  PutStrAt(r, 0, kind);
  PutStrAt(r, 21, area);
  Put16At(r, 83, reply);
  PutStrAt(r, 85, subject);
  PutStrAt(r, 156, receiver);
  return r;
}

class WritingTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    TestSession().app.packetName = "P";
    ::mkdir("MSGS", 0755);
    TestSession().config.editorCommand = "./ed.sh";
    // The editor appends two lines and, as some editors do, leaves a backup behind.
    WriteEditor("printf 'Line one\\nLine two\\n' >> \"$1\"; echo old > MSGS/P.bak\n");
  }
  void TearDown() override {
    SetIdleHook(nullptr);
    WindowStackReset();
    ViewerTest::TearDown();
  }

  static void WriteEditor(const std::string& body) {
    WriteFile("ed.sh", "#!/bin/sh\n" + body);
    ::chmod("ed.sh", 0755);
  }
  // Writes P.td, builds the index and shows message n.
  static void OpenAreaPacket(const std::vector<TestArea>& areas, const std::vector<TestMsg>& msgs,
                             int n = 1) {
    WriteFile("P.td", PacketWithAreas(areas, msgs));
    ASSERT_TRUE(BuildIndex(TestSession().store, TestSession().config, "P"));
    Show(n);
  }

  // Runs the command with the keys, each typed when the program waits for a key; every key
  // must be used up.
  static void Run(void (*command)(ReaderSession&), std::initializer_list<int> keys) {
    RunKeys(command, std::vector<int>(keys));
  }
  static void RunKeys(void (*command)(ReaderSession&), const std::vector<int>& keys) {
    Snapshots().clear();
    KeyScript().assign(keys.begin(), keys.end());
    SetIdleHook(TypeScriptedKey);
    command(TestSession());
    SetIdleHook(nullptr);
    EXPECT_TRUE(KeyScript().empty()) << KeyScript().size() << " keys left";
    EXPECT_EQ(HeadlessPendingKeys(), 0);
    EXPECT_EQ(WindowDepth(), 0);
  }
  // Keys of a typed text.
  static std::vector<int> Text(const std::string& s) {
    return std::vector<int>(s.begin(), s.end());
  }
  static std::vector<int> Keys(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  }
  // The keys that choose an area by typing its name in the area picker's manual row.
  static std::vector<int> TypedArea(const std::string& name) {
    return Keys({{kKeyHome, kKeyEnter}, Text(name), {kKeyEnter}});
  }
  // The first key wait whose screen holds the text, or nullptr.
  static const WaitSnapshot* ShotWith(const std::string& text) {
    for (const WaitSnapshot& s : Snapshots())
      for (const std::string& row : s.rows)
        if (row.find(text) != std::string::npos) return &s;
    return nullptr;
  }
  // Row y of a snapshot from x1 to x2, right-trimmed.
  static std::string Trimmed(const WaitSnapshot& s, int y, int x1 = 1, int x2 = 80) {
    std::string t = s.Text(y, x1, x2);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
  }

  static std::string Nob() { return ReadFile("MSGS/P.nob"); }

  ScopedEnv comspec_{"COMSPEC", "/bin/sh"};
};
