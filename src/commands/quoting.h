// The echomail ways of quoting a reply, beside the quote character alone: the sender's
// initials before it (" JS> "), an attribution line from a template, and quoted paragraphs
// wrapped again to a width. Pure functions of their settings, tested by tables.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct Options;

struct QuoteSettings {
  bool initials = false;    // " JS> Hello" instead of "> Hello"
  std::string attribution;  // the reply's first line; empty: the "(Orig. message ...)" header
  int rewrapWidth = 0;      // quoted paragraphs wrapped to it; 0: left as they are
};
// The settings of the options; a rewrap width of 1 to 39 counts as 40, one above 79 as 79.
QuoteSettings QuoteSettingsOf(const Options& options);

// The first letters of the name's first and last words, upper case ("John Smith" JS, "Mary Ann
// Van Dyke" MD, "Sysop" S); empty for a name without letters to take.
std::string NameInitials(std::string_view name);

// Lines that carry mail software's data, not the writer's text: a Ctrl-A kludge, SEEN-BY:.
bool IsKludgeLine(std::string_view line);
// A tear line ("---" alone or before a blank) and an origin line (" * Origin: "), as the
// message has them.
bool IsTearLine(std::string_view line);
bool IsOriginLine(std::string_view line);

// One line quoted in the initials style, or nothing (false) for a kludge line, which is not
// quoted. Tear and origin lines are defused as the quote character style does; trailing
// blanks go; an empty line stays empty. A line already quoted (blanks, up to three letters,
// a run of indicators) keeps its prefix and gets one more quote character after it: "AK> x"
// gives " AK>> x", "> x" gives " >> x". Any other line gets " <initials><quote char> ".
bool QuoteLineInitials(const std::string& line, const std::string& initials, char quote_char,
                       const char* indicators, std::string* out);

// The values an attribution template names.
struct AttributionFields {
  std::string from, to, date, area, subject;
};
// The template with %f, %t, %d, %a and %s replaced by the fields and %% by "%"; any other "%"
// stays as it is.
std::string ExpandAttribution(std::string_view tmpl, const AttributionFields& fields);

// The length of a quoted line's prefix (blanks, up to three letters, indicators, one blank), or
// 0 when the line is not quoted.
size_t QuotePrefixLength(std::string_view line, const char* indicators);
// Quoted paragraphs wrapped again to width: consecutive quoted lines with the same prefix, no
// empty line between, none a kludge, tear or origin line and none holding a tab, are joined
// where the writer's line break was a soft one (the next word would not have fitted in width)
// and wrapped under that prefix; a line longer than width is wrapped the same way, and a word
// longer than the room is cut at it. Other lines stay as they are.
std::vector<std::string> RewrapQuoted(const std::vector<std::string>& lines, int width,
                                      const char* indicators);
