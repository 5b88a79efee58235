// The links of a message: found in its lines, listed by W, opened in a stand-in browser.
#include "commands/links.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "frame/reader_fixture.h"
#include "platform/files.h"
#include "scoped_env.h"
#include "tui/keyboard.h"
#include "tui/window.h"

namespace {

using Links = std::vector<std::string>;

TEST(FindLinksTest, RunsOfNonBlanksWithoutTheirTrailingPunctuation) {
  const struct {
    std::vector<std::string> lines;
    Links links;
  } cases[] = {
      {{"See http://example.org/a"}, {"http://example.org/a"}},
      {{"Mirrors: ftp://ftp.x.org/pub, gopher://g.x.org/1."}, {"ftp://ftp.x.org/pub", "gopher://g.x.org/1"}},
      {{"Call telnet://bbs.x.org:23!"}, {"telnet://bbs.x.org:23"}},
      {{"Write to mailto:sysop@x.org?"}, {"mailto:sysop@x.org"}},
      {{"Go to www.x.org; now"}, {"www.x.org"}},
      {{"HTTPS://X.ORG/Up and Www.Y.org"}, {"HTTPS://X.ORG/Up", "Www.Y.org"}},
      // In quotes and brackets that the link did not open.
      {{"\"http://x.org/q\" and (http://y.org/p) <https://z.org/>"},
       {"http://x.org/q", "http://y.org/p", "https://z.org/"}},
      // Brackets the link opened stay with it.
      {{"(see http://en.x.org/wiki/A_(b))."}, {"http://en.x.org/wiki/A_(b)"}},
      {{"'https://x.org/it's'"}, {"https://x.org/it's"}},
      // Each link once, in the order of its first place, across lines.
      {{"http://a.org", "x http://b.org", "again http://a.org."}, {"http://a.org", "http://b.org"}},
      // A prefix alone, or inside a word, is no link.
      {{"http:// and www. and xhttp://no.org and shttp://no.org"}, {}},
      {{"nothing here", ""}, {}},
      // A link at the end of a long line that wraps on the screen is still one link.
      {{std::string(75, 'x') + " http://example.org/" + std::string(30, 'p') + "/end."},
       {"http://example.org/" + std::string(30, 'p') + "/end"}},
      // Control bytes end a link: an escape never reaches the browser.
      {{"http://x.org/\x1b]0;t\x07"}, {"http://x.org/"}},
      // Shell characters are part of the run: the browser gets them as they stand.
      {{"http://x.org/?a=1;touch${IFS}pwned&b=`id`"}, {"http://x.org/?a=1;touch${IFS}pwned&b=`id`"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines[0]);
    EXPECT_EQ(FindLinks(c.lines), c.links);
  }
}

class LinksTest : public ReaderRunTest {
 protected:
  void SetUp() override {
    ReaderRunTest::SetUp();
    ::mkdir("bin", 0755);
    // The stand-in browser writes its arguments one a line.
    WriteFile("bin/sensible-browser",
              "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$OPENED\"\n");
    ::chmod("bin/sensible-browser", 0755);
  }
  void ShowLines(std::vector<std::string> lines) {
    TestMsg m;
    m.lines = std::move(lines);
    OpenPacket({m});
    Show(1);
  }
  ScopedEnv opened_{"OPENED", nullptr};
  ScopedEnv browser_{"BROWSER", nullptr};
};

TEST_F(LinksTest, EnterOpensTheLinkUnderTheBarAsOneArgument) {
  ScopedEnv path("PATH", (dir_ + "/bin:/usr/bin:/bin").c_str());
  ScopedEnv opened("OPENED", (dir_ + "/opened").c_str());
  ShowLines({"First http://a.org/x.", "Then https://b.org/?q=1;touch${IFS}pwned&r=$(id) too"});
  SetIdleHook(RecordSnapshot);
  Snapshots().clear();
  HeadlessPushKeys({kKeyDown, kKeyEnter});
  ShowLinks(TestSession());
  SetIdleHook(nullptr);
  EXPECT_EQ(WindowDepth(), 0);
  EXPECT_EQ(HeadlessPendingKeys(), 0);
  ASSERT_GE(Snapshots().size(), 1u);
  const WaitSnapshot& list = Snapshots()[0];
  EXPECT_NE(list.Row(3).find("Links"), std::string::npos);
  EXPECT_EQ(list.Text(4, 3, 16), " http://a.org/");
  EXPECT_EQ(list.Attr(3, 4), TestSession().Color(kSelectionBars));
  EXPECT_EQ(list.Text(23, 69, 77), "\xc4\xc4\xc4\xc4 1/2 ");
  EXPECT_EQ(list.Row(5).find(" https://b.org/?q=1;touch${IFS}pwned&r=$(id) "), 2u);
  EXPECT_EQ(ReadFile("opened"), "https://b.org/?q=1;touch${IFS}pwned&r=$(id)\n");
  EXPECT_FALSE(PathExists("pwned"));
  // The message is on screen again.
  EXPECT_EQ(Row(5), "First http://a.org/x.");
}

TEST_F(LinksTest, EscLeavesTheListWithoutABrowser) {
  ScopedEnv path("PATH", (dir_ + "/bin:/usr/bin:/bin").c_str());
  ScopedEnv opened("OPENED", (dir_ + "/opened").c_str());
  ShowLines({"http://a.org"});
  HeadlessPushKeys({kKeyEsc});
  ShowLinks(TestSession());
  EXPECT_EQ(WindowDepth(), 0);
  EXPECT_FALSE(PathExists("opened"));
}

TEST_F(LinksTest, WithoutSensibleBrowserTheBrowserVariableThenXdgOpen) {
  ScopedEnv path("PATH", "/nonexistent");
  EXPECT_EQ(BrowserProgram(), "xdg-open");
  ScopedEnv browser("BROWSER", "/opt/b/mybrowser");
  EXPECT_EQ(BrowserProgram(), "/opt/b/mybrowser");
  ScopedEnv path2("PATH", (dir_ + "/bin").c_str());
  EXPECT_EQ(BrowserProgram(), "sensible-browser");
}

TEST_F(LinksTest, NoLinksIsSaidAndAMissingBrowserToo) {
  HeadlessOnWait(RecordInfoBox);
  ShowLines({"just text, www. alone"});
  ShowLinks(TestSession());
  EXPECT_EQ(InfoTexts(), std::vector<std::string>{"No links in this message."});

  ScopedEnv path("PATH", "/nonexistent");
  ShowLines({"http://a.org"});
  InfoBoxes().clear();
  HeadlessPushKeys({kKeyEnter});
  ShowLinks(TestSession());
  ASSERT_EQ(InfoTexts().size(), 1u);
  EXPECT_EQ(InfoTexts()[0].rfind("Cannot start xdg-open", 0), 0u) << InfoTexts()[0];
}

TEST_F(LinksTest, WIsTheReadersKeyInEitherCase) {
  ScopedEnv path("PATH", (dir_ + "/bin:/usr/bin:/bin").c_str());
  ScopedEnv opened("OPENED", (dir_ + "/opened").c_str());
  TestMsg m;
  m.lines = {"www.x.org"};
  WriteFile("P.td", PacketText({m}));
  RunReaderWith({'w', kKeyEnter, 'Q'});
  EXPECT_EQ(ReadFile("opened"), "www.x.org\n");
}

}  // namespace
