// The echomail ways of quoting: initials, the quoting of lines already quoted in both
// styles, the attribution template and the rewrapping of quoted paragraphs.
#include "commands/quoting.h"

#include <gtest/gtest.h>

#include "config/options.h"

namespace {

// The set of bytes taken as quote marks, not a string to match: the greater-than sign, or 0xAF,
// the right guillemet of code page 437. A line may use either one and is recognised as quoted.
const char kIndicators[] = ">\xaf";

TEST(QuotingTest, InitialsOfNames) {
  struct Case {
    const char* name;
    const char* initials;
  } cases[] = {
      {"John Smith", "JS"},
      {"Sysop", "S"},
      {"mary ann van dyke", "MD"},          // four words: first and last
      {"  Anna   Korhonen  ", "AK"},        // blanks anywhere
      {"\x84ke \x94stlund", "\x8e\x99"},    // code page 437 letters upper-cased
      {"", ""},
      {"   ", ""},
      {"John 2nd", "J"},                    // a word that starts with no letter is passed over
  };
  for (const Case& c : cases) EXPECT_EQ(NameInitials(c.name), c.initials) << c.name;
}

TEST(QuotingTest, InitialsStyleQuotesEachKindOfLine) {
  // A line that already carries initials keeps them and gains one mark, so " AK>" becomes " AK>>"
  // and JS is not added. The new mark is the quote character passed in, even behind a guillemet.
  struct Case {
    const char* line;
    const char* quoted;  // nullptr: not quoted at all
  } cases[] = {
      {"Hello", " JS> Hello"},
      {"   Hello  ", " JS> Hello"},
      {"", ""},
      {"    ", ""},
      {"> Hello", " >> Hello"},                    // the quote character style, quoted again
      {">>    Hello", " >>> Hello"},
      {" AK> Is there a way?", " AK>> Is there a way?"},  // the initials style, quoted again
      {"AK>> deep", " AK>>> deep"},
      {"MK\xaf guillemet", " MK\xaf> guillemet"},
      {"AK>", " AK>>"},                            // a quoted empty line
      {"Hello> there", " JS> Hello> there"},       // more letters than initials have
      {"--- Tavro 2.1", " JS> -+- Tavro 2.1"},
      {"---", " JS> -+-"},
      {"----", " JS> ----"},
      {" * Origin: Home (1:23/45)", " JS> + Origin: Home (1:23/45)"},
      {"\x01MSGID: 1:23/45 1234abcd", nullptr},    // kludges are not quoted
      {"SEEN-BY: 222/101", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string out;
    // The return value tells an empty line from a dropped one: "" returns true and gives an empty
    // line, while a kludge returns false and its output is not looked at.
    EXPECT_EQ(QuoteLineInitials(c.line, "JS", '>', kIndicators, &out), c.quoted != nullptr);
    if (c.quoted) {
      EXPECT_EQ(out, c.quoted);
    }
  }
  // One word in the name gives one letter.
  std::string out;
  QuoteLineInitials("Hi", NameInitials("Sysop"), '>', kIndicators, &out);
  EXPECT_EQ(out, " S> Hi");
}

// The template is expanded in one pass. "%%f" has to end as "%f"; a second pass over the result
// would put the sender's name there.
TEST(QuotingTest, AttributionTemplate) {
  // The fields are filled by position: sender, receiver, date, area, subject. Reordering the
  // struct would swap strings here without a compile error.
  const AttributionFields f{"John Smith", "All", "28-Jun-1995, 09:15", "LOCAL.CHAT", "Hi"};
  struct Case {
    const char* tmpl;
    const char* line;
  } cases[] = {
      {"-=> %f wrote to %t <=-", "-=> John Smith wrote to All <=-"},
      {"On %d %f wrote in %a about %s:", "On 28-Jun-1995, 09:15 John Smith wrote in LOCAL.CHAT about Hi:"},
      {"100%% %f", "100% John Smith"},
      {"%x %", "%x %"},  // unknown and lone percent signs stay
      {"%%f", "%f"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandAttribution(c.tmpl, f), c.line) << c.tmpl;
}

// The length includes the blank after the marks: " JS> x" gives 5 for blank, J, S, mark and blank.
// Four letters before the mark are too many for initials, so "ABCD> x" gives 0.
TEST(QuotingTest, PrefixOfQuotedLines) {
  struct Case {
    const char* line;
    size_t length;
  } cases[] = {
      {"> x", 2}, {">> x", 3}, {" JS> x", 5}, {" AK>> x", 6}, {"x > y", 0},
      {"Hello", 0}, {"ABCD> x", 0}, {">", 1}, {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(QuotePrefixLength(c.line, kIndicators), c.length) << c.line;
}

TEST(QuotingTest, RewrapJoinsSoftBreaksAndKeepsTheRest) {
  using Lines = std::vector<std::string>;
  struct Case {
    const char* name;
    // The width counts the whole row, prefix included, and 0 turns rewrapping off. At 40, "> one
    // two three four five six seven" takes 35 columns and " eight" would make 41, so eight opens
    // the next row and the following input line is joined to it.
    int width;
    // A row of exactly 40 columns, such as the one ending in ddddd, is kept whole. A wrapped rest
    // repeats its own prefix: iiiiii gets ">> " and is not merged with the "> " line below it.
    Lines in, out;
  } cases[] = {
      {"a paragraph wrapped long, now narrower",
       40,
       {"> one two three four five six seven eight nine ten",
        "> eleven twelve"},
       {"> one two three four five six seven", "> eight nine ten eleven twelve"}},
      {"a paragraph wrapped narrow is joined and wrapped wider",
       40,
       {" JS> aaaa bbbb cccc dddd eeee ffff", " JS> gggg hhhh iiii", " JS> jjjj"},
       {" JS> aaaa bbbb cccc dddd eeee ffff", " JS> gggg hhhh iiii", " JS> jjjj"}},
      {"short lines that the writer ended stay",
       60,
       {"> Greetings from the sysop,", "> Pekka"},
       {"> Greetings from the sysop,", "> Pekka"}},
      {"an empty line ends the paragraph, another prefix too",
       40,
       {"> aaaaaaaaaa bbbbbbbbbb cccccccccc ddddd", "", "> eeee",
        ">> ffffffffff gggggggggg hhhhhhhhhh iiiiii", "> jjjj"},
       {"> aaaaaaaaaa bbbbbbbbbb cccccccccc ddddd", "", "> eeee",
        ">> ffffffffff gggggggggg hhhhhhhhhh", ">> iiiiii", "> jjjj"}},
      {"tear, origin and kludge lines are never joined",
       40,
       {"> aaaaaaaaaa bbbbbbbbbb cccccccccc ddddd", "> -+- Tavro Mail 2.1 and some more text here",
        "> + Origin: Northern Lights BBS, Oulu (2:222/101)"},
       {"> aaaaaaaaaa bbbbbbbbbb cccccccccc ddddd", "> -+- Tavro Mail 2.1 and some more text here",
        "> + Origin: Northern Lights BBS, Oulu (2:222/101)"}},
      {"a word longer than the width is cut at it",
       40,
       {"> see http://example.org/a/very/long/path/that/goes/on/and/on ok"},
       {"> see", "> http://example.org/a/very/long/path/th", "> at/goes/on/and/on ok"}},
      {"unquoted lines and lines with tabs stay",
       40,
       {"(Orig. message was to Carl Third, who wrote quite a lot)", "> \tEnter\tnext page, or the next message at the end"},
       {"(Orig. message was to Carl Third, who wrote quite a lot)", "> \tEnter\tnext page, or the next message at the end"}},
      {"off", 0, {"> one two three four five six seven eight nine ten eleven"},
       {"> one two three four five six seven eight nine ten eleven"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Lines got = RewrapQuoted(c.in, c.width, kIndicators);
    EXPECT_EQ(got, c.out);
    for (const std::string& l : got) {
      // The width check passes over the kinds of line that are kept as they came: tabs, origin and
      // tear lines, and the unquoted note. It goes by their text, so a new case with the word
      // Origin in it is not checked either. On an empty line l[0] reads the terminating NUL, which
      // is allowed.
      if (c.width > 0 && l.find('\t') == std::string::npos && l.find("Origin") == std::string::npos &&
          l.find("-+-") == std::string::npos && l[0] != '(') {
        EXPECT_LE(l.size(), static_cast<size_t>(c.width)) << l;
      }
    }
  }
}

TEST(QuotingTest, SettingsOfTheOptions) {
  Options o;
  EXPECT_FALSE(QuoteSettingsOf(o).initials);
  EXPECT_EQ(QuoteSettingsOf(o).rewrapWidth, 0);
  EXPECT_EQ(QuoteSettingsOf(o).attribution, "");
  o.quoteStyle = 1;
  o.attribution = "%f:";
  // Pairs of the width set and the width used. Zero and below mean off, and anything else is
  // brought into 40 to 79: 1 and 39 give 40, 99 gives 79, -5 gives 0.
  const int widths[][2] = {{0, 0}, {1, 40}, {39, 40}, {40, 40}, {72, 72}, {79, 79}, {99, 79}, {-5, 0}};
  for (const auto& w : widths) {
    o.rewrapWidth = w[0];
    EXPECT_EQ(QuoteSettingsOf(o).rewrapWidth, w[1]) << w[0];
  }
  EXPECT_TRUE(QuoteSettingsOf(o).initials);
  EXPECT_EQ(QuoteSettingsOf(o).attribution, "%f:");
}

}  // namespace
