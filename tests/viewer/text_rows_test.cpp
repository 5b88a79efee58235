#include "viewer/text_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Rows(const std::string& text, int width) {
  std::vector<RowSpan> spans;
  WrapLine(text, width, &spans);
  std::vector<std::string> rows;
  int at = 0;
  for (const RowSpan& s : spans) {
    EXPECT_EQ(s.start, at) << text;  // the spans cover the line end to end
    at = s.start + s.len;
    rows.push_back(text.substr(static_cast<size_t>(s.start), static_cast<size_t>(s.len)));
  }
  EXPECT_EQ(at, static_cast<int>(text.size())) << text;
  return rows;
}

TEST(WrapLine, BreaksAfterTheLastBlankThatFits) {
  struct Case {
    const char* what;
    std::string text;
    int width;
    std::vector<std::string> rows;
  } cases[] = {
      {"empty", "", 10, {""}},
      {"fits exactly", "0123456789", 10, {"0123456789"}},
      {"after the last blank", "aaa bbb ccc", 10, {"aaa bbb ", "ccc"}},
      {"a blank just past a full row hangs there", "aaaa bbbbb cc", 10, {"aaaa bbbbb ", "cc"}},
      {"a word longer than a row",
       "abcdefghijklmnopqrstuvwxy",
       10,
       {"abcdefghij", "klmnopqrst", "uvwxy"}},
      {"a long word after a short one", "ab cdefghijklmnop", 10, {"ab ", "cdefghijkl", "mnop"}},
      {"leading blanks are no word before", "   abcdefghijkl", 10, {"   abcdefg", "hijkl"}},
      {"runs of blanks stay", "aaaa  bbbb  cccc", 10, {"aaaa  bbbb ", " cccc"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Rows(c.text, c.width), c.rows) << c.what;
}

TEST(WrapLine, LongLinesOfWordsKeepEveryWordInOrder) {
  std::string line;
  for (int i = 0; line.size() < 300; ++i) line += "word" + std::to_string(i) + " ";
  const std::vector<std::string> rows = Rows(line, 80);
  std::string joined;
  for (const std::string& r : rows) {
    // A row is at most 80 wide, save one hanging blank.
    EXPECT_LE(r.size(), r.back() == ' ' ? 81u : 80u);
    joined += r;
  }
  EXPECT_EQ(joined, line);
  EXPECT_GE(rows.size(), 4u);
}

TEST(ControlLines, KludgesSeenByAndPath) {
  EXPECT_TRUE(IsControlLine("\x01MSGID: 1:2/3 abcd"));
  EXPECT_TRUE(IsControlLine("\x01"));
  EXPECT_TRUE(IsControlLine("SEEN-BY: 1/2 3/4"));
  EXPECT_TRUE(IsControlLine("PATH: 1/2"));
  EXPECT_FALSE(IsControlLine(""));
  EXPECT_FALSE(IsControlLine(" SEEN-BY: 1/2"));
  EXPECT_FALSE(IsControlLine("The PATH: is long"));
  EXPECT_FALSE(IsControlLine("seen-by: me"));
  EXPECT_FALSE(IsControlLine("Hello \x01"));
}

TEST(Rot13, LettersOnly) {
  std::string s = "Uryyb, Jbeyq! 123 \x84z";
  Rot13(&s);
  EXPECT_EQ(s, "Hello, World! 123 \x84m");
  Rot13(&s);
  EXPECT_EQ(s, "Uryyb, Jbeyq! 123 \x84z");
}

TEST(ExpandTabs, KeepsPerByteDataInStep) {
  std::string s = "a\tb";
  std::vector<int> per = {1, 2, 3};
  ExpandTabsInPlace(&s, &per);
  EXPECT_EQ(s, "a       b");
  EXPECT_EQ(per, (std::vector<int>{1, 2, 2, 2, 2, 2, 2, 2, 3}));
}

}  // namespace
