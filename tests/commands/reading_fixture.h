// The reader run on a packet of a few areas and senders, keys typed as it waits: what the
// twit list, the tags and the limit tests share.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "frame/reader_fixture.h"
#include "packet/read_marks.h"
#include "tui/keyboard.h"

class ReadingTest : public ReaderRunTest {
 protected:
  struct Msg {
    const char* area;
    const char* from;
    const char* subject;
    std::vector<std::string> lines = {};
  };
  // The messages, numbered from 1, as P.td.
  static void Write(const std::vector<Msg>& msgs) {
    std::vector<TestMsg> out;
    int n = 1;
    for (const Msg& m : msgs) {
      TestMsg t;
      t.area = m.area;
      t.from = m.from;
      t.subject = m.subject;
      t.number = n++;
      t.lines = m.lines;
      out.push_back(t);
    }
    WriteFile("P.td", PacketText(out));
  }
  // Runs the reader with the keys and Q, each typed as the reader waits; the notices are kept.
  static void Run(std::vector<int> keys) { RunKeysThenQuit(std::move(keys)); }
  // Row y at the last key wait, right-trimmed.
  static std::string LastRow(int y) {
    std::string s = Snapshots().back().Row(y);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
};
