// Twit rules: their lines, their matching, the file that keeps them.
#include "packet/twits.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "packet/packet_fixture.h"

namespace {

// Checks twit rules at three levels: a single text line parsed and formatted, a rule matched
// against a message header, and a whole file loaded, appended to and saved. The small builders
// make the expected rules and the headers for the tables. An empty area in a rule means all areas
// and stands as "*" in the line. The file test edits the loaded lines, not the parsed rules, and
// compares the file byte for byte.
TwitRule Rule(TwitField field, std::string from, std::string subject, std::string area = "") {
  TwitRule r;
  r.field = field;
  r.from = std::move(from);
  r.subject = std::move(subject);
  r.area = std::move(area);
  return r;
}

MessageHeader Header(const char* area, const char* from, const char* subject) {
  MessageHeader h{};
  h.area = area;
  h.from = from;
  h.subject = subject;
  return h;
}

// F and S lines have three tab-separated columns and B lines four, the area last. An empty area
// column is damage, not "all areas", and so is a subject with nothing left once "Re: " is gone.
TEST(TwitRuleTest, LinesReadAndWrittenBack) {
  const struct {
    const char* line;
    std::optional<TwitRule> rule;
  } cases[] = {
      {"F\tJohn Doe\t*", Rule(TwitField::kFrom, "John Doe", "")},
      {"S\tFor sale\tGENERAL", Rule(TwitField::kSubject, "", "For sale", "GENERAL")},
      {"B\tJ\x81rgen\tWarp 4\tOS2 NEWS", Rule(TwitField::kBoth, "J\x81rgen", "Warp 4", "OS2 NEWS")},
      // A subject is kept without its "Re: ".
      {"S\tRe: RE:For sale\t*", Rule(TwitField::kSubject, "", "For sale")},
      // Damaged lines: no rule.
      {"", std::nullopt},
      {"X\t*\tJohn", std::nullopt},
      {"F\t*", std::nullopt},
      {"F\tJohn\t", std::nullopt},
      {"F\t\t*", std::nullopt},
      {"F\tJohn\textra\t*", std::nullopt},
      {"B\tJohn\t*", std::nullopt},
      {"S\tRe: \t*", std::nullopt},
      {"From\tJohn\t*", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const std::optional<TwitRule> rule = ParseTwitRule(c.line);
    ASSERT_EQ(rule.has_value(), c.rule.has_value());
    if (!rule) continue;
    EXPECT_EQ(*rule, *c.rule);
    // Compares rules, not text: "S\tRe: RE:For sale\t*" is written back without its prefixes, yet
    // parses to the same rule.
    EXPECT_EQ(ParseTwitRule(FormatTwitRule(*rule)), rule);
  }
  // Control bytes of a header never split the line.
  EXPECT_EQ(FormatTwitRule(Rule(TwitField::kBoth, "A\tB", "x\r\ny", "G\n")), "B\tA B\tx  y\tG ");
}

// Names and subjects must be equal as a whole, ignoring case. Repeated "Re:" prefixes and the
// blanks after them go first, so "RE: Re:  For Sale" matches "For sale", while "For sale: bike"
// does not.
TEST(TwitRuleTest, SenderByTheWholeNameSubjectWithoutReInOneAreaOrAll) {
  const TwitRule from_all = Rule(TwitField::kFrom, "John Doe", "");
  const TwitRule from_here = Rule(TwitField::kFrom, "john doe", "", "GENERAL");
  const TwitRule subject = Rule(TwitField::kSubject, "", "For sale");
  // Needs sender and subject together: John Doe with "Hi" is not matched.
  const TwitRule both = Rule(TwitField::kBoth, "John Doe", "for SALE");
  const struct {
    MessageHeader h;
    bool from_all, from_here, subject, both;
  } cases[] = {
      {Header("GENERAL", "John Doe", "Hi"), true, true, false, false},
      {Header("OTHER", "JOHN DOE", "Hi"), true, false, false, false},
      {Header("GENERAL", "John Doe Jr", "Hi"), false, false, false, false},
      {Header("GENERAL", "John", "Hi"), false, false, false, false},
      {Header("OTHER", "Ann", "Re: for sale"), false, false, true, false},
      {Header("OTHER", "Ann", "RE: Re:  For Sale"), false, false, true, false},
      {Header("OTHER", "Ann", "For sale: bike"), false, false, false, false},
      {Header("OTHER", "John Doe", "Re: For sale"), true, false, true, true},
      // The area name is compared as it stands.
      {Header("general", "John Doe", "x"), true, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.h.area) + "/" + c.h.from + "/" + c.h.subject);
    EXPECT_EQ(TwitMatches(from_all, c.h), c.from_all);
    EXPECT_EQ(TwitMatches(from_here, c.h), c.from_here);
    EXPECT_EQ(TwitMatches(subject, c.h), c.subject);
    EXPECT_EQ(TwitMatches(both, c.h), c.both);
  }
}

using TwitFileTest = PacketDirTest;

TEST_F(TwitFileTest, DamagedLinesAreKeptWhenTheFileIsWrittenBack) {
  TwitList list;
  ASSERT_TRUE(LoadTwitList("Nobrak.twt", &list));  // missing: no rules
  EXPECT_TRUE(list.lines.empty());

  WriteFile("Nobrak.twt", "F\tJohn Doe\t*\r\ngarbage \x01 here\r\n\r\nS\tFor sale\t*\nF\t*");
  ASSERT_TRUE(LoadTwitList("Nobrak.twt", &list));
  // Of the five lines, the garbage and the short "F\t*" count as damaged; the blank one is neither
  // damaged nor a rule.
  EXPECT_EQ(list.Damaged(), 2);
  ASSERT_EQ(list.Rules().size(), 2u);
  EXPECT_EQ(list.Rules()[1], Rule(TwitField::kSubject, "", "For sale"));

  // A rule appended after a last line without its end starts a line of its own.
  ASSERT_TRUE(AppendTwitRule("Nobrak.twt", Rule(TwitField::kFrom, "Ann", "", "G")));
  // Appending leaves the bare "\n" after the subject rule as it was.
  EXPECT_EQ(ReadFile("Nobrak.twt"),
            "F\tJohn Doe\t*\r\ngarbage \x01 here\r\n\r\nS\tFor sale\t*\nF\t*\r\nF\tAnn\tG\r\n");
  // The append went to the file alone, so the list must be loaded again to hold Ann's rule.
  ASSERT_TRUE(LoadTwitList("Nobrak.twt", &list));
  list.lines.erase(list.lines.begin());  // the first rule deleted
  ASSERT_TRUE(SaveTwitList("Nobrak.twt", list));
  // Saving ends each line with "\r\n", also the one that had a bare "\n".
  EXPECT_EQ(ReadFile("Nobrak.twt"), "garbage \x01 here\r\n\r\nS\tFor sale\t*\r\nF\t*\r\nF\tAnn\tG\r\n");
}

}  // namespace
