// Shared set-up of the packet store tests: a fresh scratch directory as the current
// directory, a headless screen in full-screen mode, an empty store and a known user name.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config/config.h"
#include "packet/limit.h"
#include "packet/store.h"
#include "packet/tags.h"
#include "platform/files.h"
#include "session_fixture.h"
#include "tui/console.h"
#include "tui/headless_screen.h"
#include "tui/screen.h"

class PacketDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_dir_ = std::filesystem::current_path();
    char tmpl[] = "/tmp/nobrak_packet_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    std::filesystem::current_path(dir_);
    HeadlessInit(80, 25);
    ClrScr();  // the screen buffer may still hold an earlier test's text
    ResetPacketStore(TestSession().store);
    // Twit rules, tags, a limit and a pipe command of an earlier test hold for no packet here.
    TestSession().twitRules.clear();
    ClearTags(TestSession().tags);
    ClearLimit(TestSession().limit);
    TestSession().keptTags.clear();
    TestSession().pipeCommand.clear();
    TestSession().config.userName = "Bob Tester";
  }
  void TearDown() override {
    ResetPacketStore(TestSession().store);
    LeaveFullScreen();
    std::filesystem::current_path(old_dir_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  static void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream f(name, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  static std::string ReadFile(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  static bool Exists(const std::string& name) {
    struct stat st;
    return ::stat(name.c_str(), &st) == 0;
  }
  // Replaces every "\n" by "\r\n".
  static std::string CrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
      if (c == '\n') out += '\r';
      out += c;
    }
    return out;
  }

  std::filesystem::path old_dir_;
  std::string dir_;
};

// Little-endian fields of expected file images, written at their offsets.
inline void Put16At(std::string& s, size_t off, uint16_t v) {
  s[off] = static_cast<char>(v & 0xFF);
  s[off + 1] = static_cast<char>(v >> 8);
}
inline void Put32At(std::string& s, size_t off, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) s[off + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
}
inline void PutStrAt(std::string& s, size_t off, const char* text) {
  std::memcpy(&s[off], text, std::strlen(text));
}
inline uint16_t Get16At(const std::string& s, size_t off) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[off]) | (static_cast<uint8_t>(s[off + 1]) << 8));
}
inline int32_t Get32At(const std::string& s, size_t off) {
  uint32_t u = 0;
  for (int i = 3; i >= 0; --i) u = (u << 8) | static_cast<uint8_t>(s[off + i]);
  return static_cast<int32_t>(u);
}

// Words of nine characters and a blank each, "a00000000 a00000001 ...": a long line of them
// breaks at a blank every tenth column.
inline std::string Words(char letter, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) {
    char w[16];
    std::snprintf(w, sizeof w, "%c%08d ", letter, i);
    s += w;
  }
  return s;
}

// The rows of the headless screen from 1 to last, right-trimmed, joined with "\n".
inline std::string ScreenRowsText(int last) {
  std::string out;
  for (int y = 1; y <= last; ++y) {
    std::string row = HeadlessText(y);
    while (!row.empty() && row.back() == ' ') row.pop_back();
    out += row;
    out += '\n';
  }
  return out;
}
