// Alt-Q typed in one burst with the answers to its questions: the keys typed before a
// question showed answer nothing, so neither quitting nor deleting the old reply archive
// happens unseen. The headless terminal here drops what is due when the program drops the
// type-ahead; keys queued for later are typed after the question showed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

#include "config/config.h"
#include "frame/reader.h"
#include "frame/reader_fixture.h"
#include "platform/headless.h"
#include "scoped_env.h"
#include "session_fixture.h"

namespace {

class QuitTypeAheadTest : public ReaderRunTest {
 protected:
  void SetUp() override {
    ReaderRunTest::SetUp();
    TestSession().config.uploadDir = "up/";
    ::mkdir("up", 0755);
    ::mkdir("MSGS", 0755);
    WriteFile("P.td", PacketText({TestMsg()}));
    WriteFile("up/P.tra", "the old archive");
    HeadlessDiscardsTypeAhead(true);
  }
  ScopedEnv comspec_{"COMSPEC", "/bin/sh"};
};

TEST_F(QuitTypeAheadTest, ABurstAnswersNeitherTheQuitNorTheOldArchiveQuestion) {
  struct Case {
    const char* name;
    int later[3];  // typed once the questions show; 0 ends
  } cases[] = {
      {"declined when seen", {'n', 'q', 0}},
      {"the old archive kept when seen", {'y', 'n', 'q'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessPushKeys({kKeyAltQ, 'y', 'y', 'y'});
    int64_t at = HeadlessNow();
    for (int k : c.later)
      if (k) HeadlessPushKeyAt(at += 1000, k);
    RunReaderWith({});
    EXPECT_EQ(ReadFile("up/P.tra"), "the old archive");
    EXPECT_TRUE(Exists("P.td"));
    EXPECT_EQ(HeadlessQueuedInput(), 0);
  }
}

}  // namespace
