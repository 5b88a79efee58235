// The keys that work through a big packet, in a real terminal: the twit list across a
// restart, the limit on the status bar, tagged messages printed into one file, a link opened
// in a stand-in browser and the message piped to commands.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e/e2e_fixture.h"
#include "e2e/tmux_harness.h"

namespace {

struct Msg {
  const char* area;
  const char* from;
  const char* subject;
  std::vector<std::string> lines;
};

// The packet WORK: six messages in two areas, numbered 1 to 6.
const std::vector<Msg>& Messages() {
  static const std::vector<Msg> msgs = {
      {"GENERAL", "Alice Smith", "Hello",
       {"See https://example.org/wiki/A_(b). Or \"www.test.org\",",
        "or http://x.org/?a=1;touch${IFS}pwned&b=`id` at the end"}},
      {"GENERAL", "John Doe", "Linux news", {"linux rocks"}},
      {"GENERAL", "Ann Lee", "Re: For sale", {"a bike"}},
      {"OTHER", "John Doe", "Weekend", {"nothing"}},
      {"OTHER", "Carl Berg", "LINUX again", {"hmm"}},
      // Code page 437: J\x81rgen is Jürgen, K\x94ln is Köln, \xc9\xcd\xbb a box's top.
      {"OTHER", "J\x81rgen Wolf", "Misc", {"a line about Linux", "K\x94ln \xc9\xcd\xbb"}},
  };
  return msgs;
}

std::string PacketText() {
  std::string out = "Command: Info\nSystem: Work BBS\nLines: 0\n";
  int n = 1;
  for (const Msg& m : Messages()) {
    out += "Command: Message\nArea: " + std::string(m.area) + "\nNumber: " + std::to_string(n++) +
           "\nFrom: " + m.from + "\nTo: All\nSubject: " + m.subject +
           "\nDate: 19950705140300\nLines: " + std::to_string(m.lines.size()) + "\n";
    for (const std::string& l : m.lines) out += l + "\n";
  }
  return out;
}

class PacketWorkE2E : public e2e::ScratchDirTest {
 protected:
  PacketWorkE2E() : ScratchDirTest("nobrak-work-e2e") {}
  void SetUp() override {
    ScratchDirTest::SetUp();
    if (HasFatalFailure()) return;
    Config c;
    SetDefaultConfig(&c);
    c.userName = "Bob Tester";
    e2e::WriteConfigFile(dir_ + "/Nobrak2.cfg", c);
    e2e::WriteFile(dir_ + "/WORK.td", PacketText());
  }
  // The reader on WORK, on its first message (or where the last run left it: want).
  bool Start(e2e::TmuxSession& s, const std::string& want = "msg# 1,",
             std::vector<std::pair<std::string, std::string>> env = {}) {
    e2e::Options o;
    o.dir = dir_;
    o.args = {"WORK"};
    o.env = std::move(env);
    return s.Start(o) && s.WaitFor(want);
  }
  static void Quit(e2e::TmuxSession& s) {
    s.SendKey("q");
    EXPECT_EQ(s.WaitExit(), 0) << s.Capture();
  }
  // Waits for message n; the header's second row then.
  static std::string WaitMessage(e2e::TmuxSession& s, int n) {
    const std::string area = Messages()[static_cast<size_t>(n - 1)].area;
    EXPECT_TRUE(s.WaitFor(area + " msg# " + std::to_string(n) + ",")) << n << "\n" << s.Capture();
    return s.Row(2);
  }
};

TEST_F(PacketWorkE2E, ATwitsMessagesAreReadAfterARestartAndTabPassesThem) {
  {
    e2e::TmuxSession s;
    ASSERT_TRUE(Start(s)) << s.Capture();
    s.SendKey("Right");
    WaitMessage(s, 2);
    s.SendKey("k");
    ASSERT_TRUE(s.WaitFor("Twit by (F)rom, (S)ubject or (B)oth?")) << s.Capture();
    s.SendKey("f");
    ASSERT_TRUE(s.WaitFor("In (T)his area or (A)ll areas?")) << s.Capture();
    s.SendKey("a");
    // John Doe wrote 2 and 4.
    ASSERT_TRUE(s.WaitFor("2 messages from twits marked as read.")) << s.Capture();
    EXPECT_NE(s.Row(2).find("(twit)"), std::string::npos) << s.Capture();
    Quit(s);
  }
  EXPECT_EQ(e2e::ReadFile(dir_ + "/Nobrak.twt"), "F\tJohn Doe\t*\r\n");

  e2e::TmuxSession s;
  ASSERT_TRUE(Start(s, "msg# 2,")) << s.Capture();
  EXPECT_TRUE(s.WaitFor("2 messages from twits marked as read.")) << s.Capture();
  EXPECT_NE(s.Row(2).find("(read,twit)"), std::string::npos) << s.Capture();
  // Tab from 2: 3, then 5 past the twit's 4, then 6.
  for (int n : {3, 5, 6}) {
    s.SendKey("Tab");
    EXPECT_EQ(WaitMessage(s, n).find("twit"), std::string::npos) << s.Capture();
  }
  s.SendKey("Tab");
  EXPECT_TRUE(s.WaitFor("No unread messages.")) << s.Capture();
  // Right and Left still show the twit's messages.
  s.SendKey("Left");
  WaitMessage(s, 5);
  s.SendKey("Left");
  EXPECT_NE(WaitMessage(s, 4).find("(read,twit)"), std::string::npos) << s.Capture();
  Quit(s);
}

TEST_F(PacketWorkE2E, ALimitShowsOnTheStatusBarAndRightPassesWhatDoesNotMatch) {
  const struct {
    const char* scope;
    std::vector<int> shown;  // from message 1: where the limit goes, then Right each time
  } cases[] = {
      {"h", {2, 5}},     // Linux news, LINUX again
      {"t", {2, 6}},     // linux rocks, a line about Linux
      {"b", {2, 5, 6}},  // either
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scope);
    for (const char* f : {"WORK.idx", "WORK.dat", "WORK.are", "WORK.mrk"})
      std::remove((dir_ + "/" + f).c_str());
    e2e::TmuxSession s;
    ASSERT_TRUE(Start(s)) << s.Capture();
    EXPECT_EQ(s.Row(25).find("  Work BBS"), 0u) << s.Capture();
    s.SendKey("|");
    ASSERT_TRUE(s.WaitFor("(h/t/B)?")) << s.Capture();
    s.SendKey(c.scope);
    ASSERT_TRUE(s.WaitFor("Enter text to limit to")) << s.Capture();
    s.SendText("linux");
    s.SendKey("Enter");
    WaitMessage(s, c.shown[0]);
    EXPECT_EQ(s.Row(25).find("  Limit: linux "), 0u) << s.Capture();
    // The counters go on as before.
    EXPECT_NE(s.Row(25).find("Area: 2/3   Total: 2/6"), std::string::npos) << s.Capture();
    for (size_t i = 1; i < c.shown.size(); ++i) {
      s.SendKey("Right");
      WaitMessage(s, c.shown[i]);
    }
    // Nothing after the last match: Right stays.
    s.SendKey("Right");
    s.SendKey("Left");
    WaitMessage(s, c.shown[c.shown.size() - 2]);
    // | with an empty text ends the limit; Right goes to the next message again.
    s.SendKey("|");
    ASSERT_TRUE(s.WaitFor("(h/t/B)?")) << s.Capture();
    s.SendKey("Enter");
    ASSERT_TRUE(s.WaitFor("Enter text to limit to")) << s.Capture();
    s.SendKey("Enter");
    ASSERT_TRUE(s.WaitFor("  Work BBS")) << s.Capture();
    s.SendKey("Right");
    WaitMessage(s, c.shown[c.shown.size() - 2] + 1);
    Quit(s);
  }
}

TEST_F(PacketWorkE2E, TaggedMessagesAreMarkedInMAndPrintedIntoOneFileInPacketOrder) {
  e2e::TmuxSession s;
  ASSERT_TRUE(Start(s)) << s.Capture();
  // 3 tagged first, then 1; printed from 2.
  s.SendText("M");
  ASSERT_TRUE(s.WaitFor("Go to message")) << s.Capture();
  s.SendKey("Down");
  s.SendKey("Down");
  s.SendKey("Enter");
  WaitMessage(s, 3);
  s.SendText("*");
  ASSERT_TRUE(s.WaitFor("(tagged)")) << s.Capture();
  s.SendKey("C-Home");
  WaitMessage(s, 1);
  s.SendText("*");
  ASSERT_TRUE(s.WaitFor("(read,tagged)")) << s.Capture();
  s.SendKey("Right");
  WaitMessage(s, 2);
  // In M a tagged row has the small square where it would be blank or "+"; 2 keeps "*".
  s.SendText("m");
  ASSERT_TRUE(s.WaitFor("Go to message")) << s.Capture();
  const char* const rows[] = {"\u2502\u25a0(GENERAL) Alice Smith", "\u2502*(GENERAL) John Doe",
                              "\u2502\u25a0(GENERAL) Ann Lee", "\u2502+(OTHER) John Doe"};
  for (int i = 0; i < 4; ++i)
    EXPECT_NE(s.Row(4 + i).find(rows[i]), std::string::npos) << i << "\n" << s.Capture();
  s.SendKey("Escape");
  ASSERT_TRUE(s.WaitGone("Go to message")) << s.Capture();

  s.SendText("p");
  ASSERT_TRUE(s.WaitFor("(O)ne message or (A)ll 2 tagged ones?")) << s.Capture();
  s.SendText("a");
  ASSERT_TRUE(s.WaitFor("Give filename")) << s.Capture();
  s.SendText("out.txt");
  s.SendKey("Enter");
  ASSERT_TRUE(s.WaitGone("Give filename")) << s.Capture();
  Quit(s);
  const std::string out = e2e::ReadFile(dir_ + "/out.txt");
  // Each with its banner and header; 1 before 3, and 2 not at all.
  const size_t one = out.find("Subject: Hello\r\n"), three = out.find("Subject: Re: For sale\r\n");
  ASSERT_NE(one, std::string::npos) << out;
  ASSERT_NE(three, std::string::npos) << out;
  EXPECT_LT(one, three);
  EXPECT_EQ(out.find("Linux news"), std::string::npos) << out;
  EXPECT_EQ(out.rfind("-----------------------\r\n Clipped from WORK\r\n", 0), 0u) << out;
  EXPECT_NE(out.find(" Clipped from WORK", one), std::string::npos) << out;
  EXPECT_NE(out.find("GENERAL msg# 1, dated "), std::string::npos) << out;
  EXPECT_NE(out.find("GENERAL msg# 3, dated "), std::string::npos) << out;
}

TEST_F(PacketWorkE2E, WOpensTheChosenLinkInTheBrowserAsOneArgument) {
  // The stand-in browser writes how many arguments it had, then each on a line.
  ::mkdir((dir_ + "/bin").c_str(), 0755);
  e2e::WriteFile(dir_ + "/bin/sensible-browser",
                 "#!/bin/sh\n{ echo $#; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } "
                 ">> \"$HOME/opened\"\n");
  ::chmod((dir_ + "/bin/sensible-browser").c_str(), 0755);
  const char* path = std::getenv("PATH");
  const std::string on_path = dir_ + "/bin:" + (path ? path : "/usr/bin:/bin");
  const struct {
    int downs;
    const char* link;
  } cases[] = {
      {0, "https://example.org/wiki/A_(b)"},
      {1, "www.test.org"},
      {2, "http://x.org/?a=1;touch${IFS}pwned&b=`id`"},
  };
  e2e::TmuxSession s;
  ASSERT_TRUE(Start(s, "msg# 1,", {{"PATH", on_path}})) << s.Capture();
  std::string expected;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    s.SendText("w");
    ASSERT_TRUE(s.WaitFor("\u2500 1/3 ")) << s.Capture();
    EXPECT_NE(s.Row(3).find(" Links "), std::string::npos) << s.Capture();
    for (int i = 0; i < c.downs; ++i) s.SendKey("Down");
    ASSERT_TRUE(s.WaitFor("\u2500 " + std::to_string(c.downs + 1) + "/3 ")) << s.Capture();
    s.SendKey("Enter");
    expected += std::string("1\n") + c.link + "\n";
    // Back on the message once the browser has ended.
    ASSERT_TRUE(s.WaitGone(" Links ")) << s.Capture();
    ASSERT_TRUE(s.WaitFor("Subject: Hello")) << s.Capture();
    for (int i = 0; i < 100 && e2e::ReadFile(dir_ + "/opened") != expected; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(e2e::ReadFile(dir_ + "/opened"), expected);
  }
  EXPECT_FALSE(e2e::Exists(dir_ + "/pwned"));
  // A message without links says so.
  s.SendKey("Right");
  WaitMessage(s, 2);
  s.SendText("W");
  EXPECT_TRUE(s.WaitFor("No links in this message.")) << s.Capture();
  Quit(s);
}

TEST_F(PacketWorkE2E, PipeHandsTheMessageToACommandAndWaitsForAKey) {
  e2e::TmuxSession s;
  ASSERT_TRUE(Start(s)) << s.Capture();
  s.SendKey("C-End");
  WaitMessage(s, 6);
  const struct {
    const char* command;  // empty: the one remembered from the last time
    const char* said;     // on the terminal before the key
  } cases[] = {
      {"wc -l; echo done piping", "done piping"},
      {"cat >/dev/null; echo failing; exit 3", "Exit code 3."},
      {"", "Exit code 3."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    s.SendText("!");
    ASSERT_TRUE(s.WaitFor("Command to read the message on its standard input:")) << s.Capture();
    if (*c.command) s.SendText(c.command);
    s.SendKey("Enter");
    ASSERT_TRUE(s.WaitFor("Press any key to continue...")) << s.Capture();
    const std::string screen = s.Capture();
    EXPECT_NE(screen.find(c.said), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Exit code") != std::string::npos, std::strcmp(c.said, "Exit code 3.") == 0)
        << screen;
    // The command had the terminal's own screen: the message is not on it.
    EXPECT_EQ(screen.find("Subject: Misc"), std::string::npos) << screen;
    s.SendText("x");
    ASSERT_TRUE(s.WaitFor("Subject: Misc")) << s.Capture();
  }
  Quit(s);
}

TEST_F(PacketWorkE2E, ThePipedMessageIsTheHeaderAndTextInTheLocalesSetWithLineFeeds) {
  e2e::TmuxSession s;
  ASSERT_TRUE(Start(s)) << s.Capture();
  s.SendKey("C-End");
  WaitMessage(s, 6);
  s.SendText("!");
  ASSERT_TRUE(s.WaitFor("Command to read the message on its standard input:")) << s.Capture();
  s.SendText("cat > got.txt");
  s.SendKey("Enter");
  ASSERT_TRUE(s.WaitFor("Press any key to continue...")) << s.Capture();
  EXPECT_EQ(s.Capture().find("Exit code"), std::string::npos) << s.Capture();
  s.SendKey("Enter");
  ASSERT_TRUE(s.WaitFor("Subject: Misc")) << s.Capture();
  Quit(s);
  const std::string got = e2e::ReadFile(dir_ + "/got.txt");
  ASSERT_EQ(got.rfind("OTHER msg# 6, dated ", 0), 0u) << got;
  EXPECT_EQ(got.substr(got.find('\n') + 1),
            "J\xc3\xbcrgen Wolf => All\nSubject: Misc\n\na line about Linux\n"
            "K\xc3\xb6ln \xe2\x95\x94\xe2\x95\x90\xe2\x95\x97\n\n");
}

}  // namespace
