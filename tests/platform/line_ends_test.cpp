// Line ends at the editor's border: LF for the editor, CR LF for the stored text, whatever
// mix comes back.
#include "platform/line_ends.h"

#include <gtest/gtest.h>

namespace {

TEST(LineEndsTest, EveryKindOfLineEndBecomesTheOneAsked) {
  struct Case {
    const char* in;
    const char* lf;
    const char* crlf;
  } cases[] = {
      {"a\r\nb\r\n", "a\nb\n", "a\r\nb\r\n"},
      {"a\nb\n", "a\nb\n", "a\r\nb\r\n"},
      {"a\r\nb\nc\rd", "a\nb\nc\nd", "a\r\nb\r\nc\r\nd"},  // mixed, the last line unended
      {"\r\n\r\n\n\r", "\n\n\n\n", "\r\n\r\n\r\n\r\n"},      // empty lines only
      {"a\r\r\nb", "a\n\nb", "a\r\n\r\nb"},                  // a lone CR before CR LF
      {"", "", ""},
      {"no end", "no end", "no end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.in)));
    EXPECT_EQ(LfLineEnds(c.in), c.lf);
    EXPECT_EQ(CrLfLineEnds(c.in), c.crlf);
    // There and back gives the stored form.
    EXPECT_EQ(CrLfLineEnds(LfLineEnds(c.in)), c.crlf);
  }
}

}  // namespace
