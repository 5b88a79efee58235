// QWK packets built by the tests: CONTROL.DAT lines and MESSAGES.DAT blocks, field by field.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace qwk_fixture {

// CONTROL.DAT with the BBS name, BBSID and conferences (number, name), CR LF lines.
inline std::string ControlDat(const std::string& bbs, const std::string& bbs_id,
                              const std::vector<std::pair<int, std::string>>& conferences) {
  std::string s = bbs + "\r\nTown\r\n555-0100\r\nSam Sysop\r\n12345," + bbs_id +
                  "\r\n01-03-2027,10:00:00\r\nBOB TESTER\r\nMENU\r\n0\r\n9\r\n" +
                  std::to_string(static_cast<int>(conferences.size()) - 1) + "\r\n";
  for (const auto& [n, name] : conferences) s += std::to_string(n) + "\r\n" + name + "\r\n";
  return s + "HELLO\r\nNEWS\r\nGOODBYE\r\n";
}

struct Header {
  char status = ' ';
  std::string number = "1";
  std::string date = "07-05-95", time = "14:03";
  std::string to = "ALL", from = "ALICE SMITH", subject = "Hello";
  std::string reference;
  std::string blocks;  // empty: the real count
  unsigned char active = 0xE1;
  int conference = 0;
};

inline void Put(std::string* b, size_t at, size_t width, const std::string& v) {
  b->replace(at, width, (v + std::string(width, ' ')).substr(0, width));
}

// One message: its header block and its text in whole blocks (blank-padded).
inline std::string Message(const Header& h, const std::string& text) {
  const size_t text_blocks = (text.size() + 127) / 128;
  std::string b(128, ' ');
  b[0] = h.status;
  Put(&b, 1, 7, h.number);
  Put(&b, 8, 8, h.date);
  Put(&b, 16, 5, h.time);
  Put(&b, 21, 25, h.to);
  Put(&b, 46, 25, h.from);
  Put(&b, 71, 25, h.subject);
  Put(&b, 108, 8, h.reference);
  Put(&b, 116, 6, h.blocks.empty() ? std::to_string(1 + text_blocks) : h.blocks);
  b[122] = static_cast<char>(h.active);
  b[123] = static_cast<char>(h.conference & 0xFF);
  b[124] = static_cast<char>(h.conference >> 8);
  b[125] = b[126] = '\0';
  std::string t = text;
  t.resize(text_blocks * 128, ' ');
  return b + t;
}

// MESSAGES.DAT: the producer's block, then the messages.
inline std::string MessagesDat(const std::vector<std::string>& messages) {
  std::string s = "Produced by the tests";
  s.resize(128, ' ');
  for (const std::string& m : messages) s += m;
  return s;
}

// E3h, the QWK line end.
inline const std::string kE3 = "\xE3";

}  // namespace qwk_fixture
