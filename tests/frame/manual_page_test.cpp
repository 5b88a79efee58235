// The manual page lists the reader's keys as its F1 help window does.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "frame/alarm_state.h"
#include "frame/reader.h"
#include "frame/reader_fixture.h"
#include "frame/work_keys.h"
#include "packet/store.h"
#include "tui/keyboard.h"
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

using ManualPageTest = ReaderRunTest;

TEST_F(ManualPageTest, KeysAreTheHelpWindowsKeys) {
  WriteFile("P.td", PacketText({TestMsg{}}));
  // The screen is recorded before every key read: the reader, the help, the reader again.
  HeadlessPushKeys({kKeyF1, ' ', 'Q'});
  IdleHook = RecordSnapshot;
  RunReader();
  IdleHook = nullptr;
  ASSERT_GE(Snapshots().size(), 2u);
  const WaitSnapshot& help = Snapshots()[1];
  ASSERT_NE(help.Row(3).find("Help for Nobrak/2"), std::string::npos);
  std::vector<std::string> rows;
  for (int y = 4; y <= 22; ++y) rows.push_back(help.Text(y, 4, 77));
  auto pairs = HelpPairs(rows);
  ASSERT_EQ(pairs.size(), 36u);  // a help key lost in parsing would pass unchecked
  // The keys of the help's second page.
  const auto work = HelpPairs(std::vector<std::string>(std::begin(kWorkKeyHelpLines),
                                                       std::end(kWorkKeyHelpLines)));
  ASSERT_EQ(work.size(), 7u);
  pairs.insert(pairs.end(), work.begin(), work.end());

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

}  // namespace
