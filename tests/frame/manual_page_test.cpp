// The manual page lists the reader's keys as its F1 help window does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "frame/reader.h"
#include "frame/reader_fixture.h"
#include "packet/store.h"
#include "tui/keyboard.h"
#include "viewer/session.h"
#include "viewer/viewer_fixture.h"

namespace {

// Key and description pairs of the help window: columns are set apart by two or more blanks.
std::vector<std::pair<std::string, std::string>> HelpPairs(const std::vector<std::string>& rows) {
  // The page names the arrow keys the help draws.
  const std::map<char, std::string> arrows = {
      {'\x19', "Down/"}, {'\x18', "Up"}, {'\x1a', "Right/"}, {'\x1b', "Left"}};
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const std::string& row : rows) {
    std::vector<std::string> fields;
    std::string field;
    for (size_t i = 0; i <= row.size(); ++i) {
      bool gap = i == row.size() || (row[i] == ' ' && i + 1 < row.size() && row[i + 1] == ' ');
      if (!gap) {
        auto a = arrows.find(row[i]);
        field += a != arrows.end() ? a->second : std::string(1, row[i]);
        continue;
      }
      size_t first = field.find_first_not_of(' ');
      if (first != std::string::npos) fields.push_back(field.substr(first, field.find_last_not_of(' ') - first + 1));
      field.clear();
    }
    EXPECT_EQ(fields.size() % 2, 0u) << row;
    for (size_t i = 0; i + 1 < fields.size(); i += 2) pairs.emplace_back(fields[i], fields[i + 1]);
  }
  return pairs;
}

// The ".TP / .B key / description" entries of the KEYS section.
std::map<std::string, std::string> PageKeys(const std::string& page) {
  std::map<std::string, std::string> keys;
  std::istringstream in(page);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  bool in_keys = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind(".SH", 0) == 0) in_keys = lines[i] == ".SH KEYS";
    if (!in_keys || lines[i] != ".TP" || i + 2 >= lines.size()) continue;
    EXPECT_EQ(lines[i + 1].rfind(".B ", 0), 0u) << lines[i + 1];
    EXPECT_TRUE(keys.emplace(lines[i + 1].substr(3), lines[i + 2]).second) << lines[i + 1];
  }
  return keys;
}

// The single keys a help or page name stands for: "Ctrl-Home/End" is Ctrl-Home and Ctrl-End,
// "><" is > and <; a range such as "Alt-1..9" is one name.
std::vector<std::string> KeyNames(const std::string& name) {
  if (name.size() == 2 && !std::isalnum(static_cast<unsigned char>(name[0])) &&
      !std::isalnum(static_cast<unsigned char>(name[1])))
    return {name.substr(0, 1), name.substr(1)};
  std::vector<std::string> names;
  std::string prefix;
  size_t start = 0;
  for (;;) {
    size_t slash = name.find('/', start);
    std::string part = name.substr(start, slash == std::string::npos ? slash : slash - start);
    if (names.empty()) {
      size_t dash = part.find('-');
      if (dash != std::string::npos) prefix = part.substr(0, dash + 1);
    } else if (part.find('-') == std::string::npos) {
      part = prefix + part;
    }
    names.push_back(part);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return names;
}

std::string ReadManualPage() {
  std::ifstream f(std::string(NOBRAK_SOURCE_DIR) + "/docs/nobrak2.1");
  std::stringstream page;
  page << f.rdbuf();
  return page.str();
}

// The names of the reader's key table.
std::set<std::string> TableNames() {
  std::set<std::string> names;
  for (const ReaderKey& k : ReaderKeys()) EXPECT_TRUE(names.insert(k.name).second) << k.name;
  return names;
}

using ManualPageTest = ReaderRunTest;

TEST_F(ManualPageTest, KeysAreTheHelpWindowsKeys) {
  WriteFile("P.td", PacketText({TestMsg{}}));
  // The screen is recorded before every key read: the reader, the help, the reader again.
  // The second page follows PgDn: the help, its second page, the reader again.
  HeadlessPushKeys({kKeyF1, kKeyPgDn, ' ', 'Q'});
  SetIdleHook(RecordSnapshot);
  RunReader(TestSession());
  SetIdleHook(nullptr);
  ASSERT_GE(Snapshots().size(), 3u);
  const WaitSnapshot& help = Snapshots()[1];
  ASSERT_NE(help.Row(3).find("Help for Nobrak/2"), std::string::npos);
  std::vector<std::string> rows;
  for (int y = 4; y <= 22; ++y) rows.push_back(help.Text(y, 4, 77));
  auto pairs = HelpPairs(rows);
  ASSERT_EQ(pairs.size(), 36u);  // a help key lost in parsing would pass unchecked
  std::vector<std::string> second;
  for (int y = 4; y <= 22; ++y) second.push_back(Snapshots()[2].Text(y, 4, 77));
  auto more = HelpPairs(second);
  ASSERT_EQ(more.size(), 18u);
  EXPECT_EQ(more[0], (std::pair<std::string, std::string>{"Tab", "Next unread msg"}));
  for (const auto& p : more)
    if (std::find(pairs.begin(), pairs.end(), p) == pairs.end()) pairs.push_back(p);
  ASSERT_EQ(pairs.size(), 36u + 15u);  // Tab, C and T are on both pages

  std::ifstream f(std::string(NOBRAK_SOURCE_DIR) + "/docs/nobrak2.1");
  std::stringstream page;
  page << f.rdbuf();
  std::map<std::string, std::string> keys = PageKeys(page.str());
  for (const auto& [key, what] : pairs) {
    auto it = keys.find(key);
    ASSERT_NE(it, keys.end()) << "the manual page lacks the key " << key;
    // The page may say more, after the help's own words.
    EXPECT_EQ(it->second.rfind(what, 0), 0u) << key << ": " << it->second;
    keys.erase(it);
  }
  // Beyond the help's keys the page lists F1 itself.
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys.begin()->first, "F1");
}

TEST_F(ManualPageTest, EveryKeyOfTheHelpWindowIsInTheKeyTable) {
  WriteFile("P.td", PacketText({TestMsg{}}));
  HeadlessPushKeys({kKeyF1, ' ', 'Q'});
  SetIdleHook(RecordSnapshot);
  RunReader(TestSession());
  SetIdleHook(nullptr);
  ASSERT_GE(Snapshots().size(), 2u);
  std::vector<std::string> rows;
  for (int y = 4; y <= 22; ++y) rows.push_back(Snapshots()[1].Text(y, 4, 77));
  const std::set<std::string> table = TableNames();
  size_t seen = 0;
  for (const auto& [key, what] : HelpPairs(rows)) {
    for (const std::string& name : KeyNames(key)) {
      EXPECT_TRUE(table.count(name)) << "the key table lacks " << name << " (" << what << ")";
      ++seen;
    }
  }
  EXPECT_GE(seen, 44u);  // the grouped names came apart
}

TEST_F(ManualPageTest, TheKeyTableIsThePagesKeyList) {
  const std::string page = ReadManualPage();
  std::set<std::string> listed;
  for (const auto& [key, what] : PageKeys(page))
    for (const std::string& name : KeyNames(key)) listed.insert(name);
  const std::set<std::string> table = TableNames();
  // S is a key of the Go to message list, not of the reader: the page tells of it with them.
  const std::set<std::string> list_keys = {"S"};
  for (const std::string& name : list_keys) {
    EXPECT_TRUE(listed.count(name)) << name;
    EXPECT_FALSE(table.count(name)) << name;
  }
  for (const std::string& name : listed) {
    if (!list_keys.count(name)) {
      EXPECT_TRUE(table.count(name)) << "the page lists " << name << ", the key table does not";
    }
  }
  // A key that the page tells of inside another key's entry (Space with Enter) is named there.
  const std::string keys_section = page.substr(page.find(".SH KEYS"));
  for (const std::string& name : table) {
    if (!listed.count(name)) {
      EXPECT_NE(keys_section.find(name), std::string::npos) << "the page lacks the key " << name;
    }
  }
}

TEST_F(ManualPageTest, TheKeyTableGivesEveryKeyOneEntry) {
  // Ranges and single keys may not overlap: the first entry would hide the other.
  std::set<KeyCode> codes;
  for (const ReaderKey& k : ReaderKeys()) {
    ASSERT_LE(k.key, k.last) << k.name;
    ASSERT_NE(k.run, nullptr) << k.name;
    EXPECT_NE(std::string(k.help), "") << k.name;
    for (int code = k.key; code <= k.last; ++code)
      EXPECT_TRUE(codes.insert(static_cast<KeyCode>(code)).second) << k.name << " " << code;
  }
}

}  // namespace
