/*
 * Holds ParseHeaderLine, which returns a key kind and a pointer to the value, to the results of
 * SplitHeaderLine, which copies both into buffers. ExpectSameSplit runs one line through the two
 * and compares them. The tests feed it hand-picked lines first and then random ones, so a change
 * to either function that shifts the grammar shows up as a disagreement.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "packet/format.h"

namespace {

// The kind SplitHeaderLine's upper-cased key names.
HeaderKey KindOf(const char* key) {
  static const struct {
    const char* name;
    HeaderKey kind;
  } kNames[] = {{kKeyCommand, kHeaderCommand}, {kKeyArea, kHeaderArea},     {kKeyNumber, kHeaderNumber},
                {kKeyReply, kHeaderReply},     {kKeyNext, kHeaderNext},     {kKeyNReply, kHeaderNReply},
                {kKeySubject, kHeaderSubject}, {kKeyDate, kHeaderDate},     {kKeyFrom, kHeaderFrom},
                {kKeyTo, kHeaderTo},           {kKeyStatus, kHeaderStatus}, {kKeyAccess, kHeaderAccess},
                {kKeySystem, kHeaderSystem},   {kKeyLines, kHeaderLines}};
  for (const auto& n : kNames)
    if (std::strcmp(key, n.name) == 0) return n.kind;
  // Any other key ends here, "AREA " with its blank included, as the names must match exactly.
  return kHeaderOther;
}

// The in-place split must agree with SplitHeaderLine on every line.
void ExpectSameSplit(const std::string& line) {
  char key[kMaxHeaderLine + 1], value[kMaxHeaderLine + 1];
  bool has_colon = SplitHeaderLine(line.c_str(), line.size(), key, value);
  const char* v = nullptr;
  HeaderKey kind = ParseHeaderLine(line.c_str(), line.size(), &v);
  // Without a colon there is no key or value to compare, so the buffers are not read.
  if (!has_colon) {
    EXPECT_EQ(kind, kHeaderNoColon) << line;
    return;
  }
  EXPECT_EQ(kind, KindOf(key)) << line;
  EXPECT_STREQ(v, value) << line;
}

TEST(PacketHeaderParseTest, AgreesWithTheGrammar) {
  const char* const lines[] = {
      "Command: Message", "command:message", "COMMAND:   Info", "Area: General", "area:",
      "Area : x",         " Area: x",        "Subject:    a: b  ", "SUBJECT:\tTabbed",
      "To: Bob",          "TO:",             "tO: x",            "Lines: 3", "LiNeS:abc",
      "Number: 5",        "NReply: 7",       "Next: 1",          "Reply: 2", "Status: Private",
      "Access: Read",     "System: BBS",     "Date: 19950705140312", "From: Ann",
      "Areas: x",         "Are: x",          "Commands: x",      "X: y", ":", ": value", "",
      "no colon here",    "Line",            "Sub\x81ject: x",   ("\x8e" "rea: x"),
  };
  for (const char* l : lines) ExpectSameSplit(l);
  // A NUL inside the key ends it, as a C string.
  ExpectSameSplit(std::string("Area\0xx: value", 14));
  // The explicit lengths, 14 above and 10 here, carry the NUL into the string; without them it
  // would end there.
  ExpectSameSplit(std::string("To\0: value", 10));
}

TEST(PacketHeaderParseTest, AgreesOnRandomLines) {
  // The fixed seed gives the same 5000 lines on every run, so a failure can be repeated.
  std::mt19937 rng(11);
  const char* const keys[] = {"command", "AREA", "Lines", "to", "nreply", "SyStEm", "x", ""};
  const char alphabet[] = "aAzZ: \t\r\x81\x9a:-0";
  for (int i = 0; i < 5000; ++i) {
    std::string line = keys[rng() % 8];
    int extra = static_cast<int>(rng() % 12);
    // The size less one leaves out the NUL that ends the alphabet.
    for (int k = 0; k < extra; ++k) line += alphabet[rng() % (sizeof alphabet - 1)];
    ExpectSameSplit(line);
  }
}

}  // namespace
