// X, V, D and Z run through the reader's key loop on the headless screen: control lines
// hidden and shown, ANSI colour, rot13 and marking a message unread again.
#include "commands/display_modes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "commands/print.h"
#include "config/options.h"
#include "frame/reader_fixture.h"
#include "packet/read_marks.h"
#include "viewer/ansi.h"

namespace {

class DisplayModesTest : public ReaderRunTest {
 protected:
  static void Run(std::vector<int> keys) { RunKeysThenQuit(std::move(keys)); }
  static std::string Trimmed(const WaitSnapshot& s, int y, int x1 = 1, int x2 = 80) {
    std::string r = s.Text(y, x1, x2);
    while (!r.empty() && r.back() == ' ') r.pop_back();
    return r;
  }
};

TEST_F(DisplayModesTest, XHidesAndShowsControlLines) {
  TestMsg m;
  m.lines = {"\x01MSGID: 1:2/3 abcd", "Hello", "--- tear", " * Origin: here (1:2/3)",
             "SEEN-BY: 1/2 3/4", "\x01PATH: 1/2"};
  WriteFile("P.td", PacketText({m}));
  Run({'X', 'x'});
  ASSERT_EQ(Snapshots().size(), 3u);
  const WaitSnapshot& shown = Snapshots()[0];
  EXPECT_EQ(Trimmed(shown, 5), "\x01MSGID: 1:2/3 abcd");
  EXPECT_EQ(Trimmed(shown, 1, 76), "6");
  // Hidden, they take no rows, and the origin line is among the last two lines shown.
  const WaitSnapshot& hidden = Snapshots()[1];
  EXPECT_EQ(Trimmed(hidden, 5), "Hello");
  EXPECT_EQ(Trimmed(hidden, 7), " * Origin: here (1:2/3)");
  EXPECT_EQ(hidden.Attr(1, 7), TestSession().Color(kOriginLines));
  EXPECT_EQ(hidden.Attr(1, 6), TestSession().Color(kOriginLines));
  EXPECT_EQ(Trimmed(hidden, 8), "");
  EXPECT_EQ(Trimmed(hidden, 1, 76), "3");
  EXPECT_EQ(Trimmed(Snapshots()[2], 9), "SEEN-BY: 1/2 3/4");
  EXPECT_EQ(InfoTexts(), (std::vector<std::string>{"Control lines hidden.", "Control lines shown."}));
  // Remembered in the options file at once.
  EXPECT_EQ(ReadFile(kOptionsFile),
            "HideControlLines=off\r\nAnsiColour=off\r\nQuoteStyle=char\r\nAttribution=\r\nRewrapWidth=0\r\n"
            "Taglines=off\r\nTaglinesFile=\r\nMouse=off\r\n");
  EXPECT_FALSE(TestSession().options.hideControlLines);
}

TEST_F(DisplayModesTest, AltOChangesTheOptionsAndTheMessageFollows) {
  TestMsg m;
  m.lines = {"\x01MSGID: 1:2/3 abcd", "Hello"};
  WriteFile("P.td", PacketText({m}));
  // Alt-O, Enter on "Hide control lines", X saves: the message is laid out without them.
  Run({kKeyAltO, kKeyEnter, 'X'});
  ASSERT_EQ(Snapshots().size(), 4u);
  EXPECT_NE(Snapshots()[1].Row(3).find(" Nobrak options "), std::string::npos);
  EXPECT_EQ(Trimmed(Snapshots()[3], 5), "Hello");
  EXPECT_TRUE(TestSession().options.hideControlLines);
  EXPECT_EQ(ReadFile(kOptionsFile),
            "HideControlLines=on\r\nAnsiColour=off\r\nQuoteStyle=char\r\nAttribution=\r\nRewrapWidth=0\r\n"
            "Taglines=off\r\nTaglinesFile=\r\nMouse=off\r\n");
}

TEST_F(DisplayModesTest, HiddenControlLinesStayOutOfThePrintout) {
  TestMsg m;
  m.lines = {"\x01MSGID: 1:2/3 abcd", "Hello", "SEEN-BY: 1/2"};
  OpenPacket({m});
  TestSession().options.hideControlLines = true;
  Show(1);
  const std::string out = MessagePrintout(TestSession());
  EXPECT_NE(out.find("(1 lines in message)"), std::string::npos) << out;
  EXPECT_NE(out.find("Subject: Hello\r\n\r\nHello\r\n\r\n"), std::string::npos) << out;
  TestSession().options.hideControlLines = false;
  EXPECT_NE(MessagePrintout(TestSession()).find("(3 lines in message)"), std::string::npos);
}

TEST_F(DisplayModesTest, VRendersAnsiColourAndRemovesOtherSequences) {
  TestMsg m;
  m.lines = {"\x1b[1;31mRed\x1b[0m plain\x1b[10;40H moved\x1b[2J", "\x1b[44mblue ground"};
  WriteFile("P.td", PacketText({m}));
  Run({'V', 'v'});
  ASSERT_EQ(Snapshots().size(), 3u);
  const uint8_t normal = TestSession().Color(kNormalMsg);
  // Off: the bytes show as glyphs, as without the option.
  EXPECT_EQ(Snapshots()[0].Text(5, 1, 8), "\x1b[1;31mR");
  const WaitSnapshot& on = Snapshots()[1];
  EXPECT_EQ(Trimmed(on, 5), "Red plain moved");
  EXPECT_EQ(on.Attr(1, 5), static_cast<uint8_t>((normal & 0xF0) | 0x0C));  // light red
  EXPECT_EQ(on.Attr(3, 5), static_cast<uint8_t>((normal & 0xF0) | 0x0C));
  EXPECT_EQ(on.Attr(4, 5), normal);
  EXPECT_EQ(on.Attr(11, 5), normal);
  EXPECT_EQ(Trimmed(on, 10), "");  // the cursor move moved nothing
  EXPECT_EQ(Trimmed(on, 6), "blue ground");
  EXPECT_EQ(on.Attr(1, 6), static_cast<uint8_t>(0x10 | (normal & 0x0F)));
  EXPECT_EQ(on.Attr(12, 6), normal);  // the rest of the row is the text area's
  EXPECT_EQ(InfoTexts(), (std::vector<std::string>{"ANSI colour on.", "ANSI colour off."}));
  EXPECT_EQ(Snapshots()[2].Text(5, 1, 8), "\x1b[1;31mR");
}

TEST_F(DisplayModesTest, DDecodesRot13UntilTheNextMessage) {
  TestMsg a, b;
  a.lines = {"Uryyb, Jbeyq!"};
  b.lines = {"other"};
  b.number = 2;
  WriteFile("P.td", PacketText({a, b}));
  Run({'D', kKeyRight, kKeyLeft, 'd', 'D'});
  ASSERT_EQ(Snapshots().size(), 6u);
  EXPECT_EQ(Trimmed(Snapshots()[0], 5), "Uryyb, Jbeyq!");
  EXPECT_EQ(Trimmed(Snapshots()[1], 5), "Hello, World!");
  EXPECT_EQ(Trimmed(Snapshots()[3], 5), "Uryyb, Jbeyq!");  // back: as it is again
  EXPECT_EQ(Trimmed(Snapshots()[4], 5), "Hello, World!");
  EXPECT_EQ(Trimmed(Snapshots()[5], 5), "Uryyb, Jbeyq!");
  EXPECT_EQ(Trimmed(Snapshots()[4], 4), "Subject: Hello");  // the header stays as it is
}

TEST_F(DisplayModesTest, ZMarksTheMessageUnreadForTab) {
  std::vector<TestMsg> msgs(3);
  for (int i = 0; i < 3; ++i) msgs[static_cast<size_t>(i)].number = i + 1;
  WriteFile("P.td", PacketText(msgs));
  // All three read, 2 marked unread again: a redraw keeps it so, and Tab from 1 finds it.
  Run({kKeyRight, kKeyRight, kKeyLeft, 'z', kKeyAltR, kKeyAltR, kKeyLeft, kKeyTab});
  std::vector<int> trail;
  for (const WaitSnapshot& s : Snapshots()) trail.push_back(s.current);
  EXPECT_EQ(trail, (std::vector<int>{1, 2, 3, 2, 2, 2, 2, 1, 2}));
  EXPECT_EQ(InfoTexts(), std::vector<std::string>{"Marked as unread."});
  // Left alone after Z, it is unread in the marks file.
  std::remove("P.idx");
  std::remove("P.mrk");
  Run({kKeyRight, kKeyRight, kKeyLeft, 'Z', kKeyAltR});
  const std::string marks = ReadFile("P.mrk").substr(kReadMarksHeaderSize);
  EXPECT_EQ(marks, std::string("\x01\x00\x01", 3));
}

}  // namespace
