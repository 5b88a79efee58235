// Long work pushes its progress to the terminal while it runs, not only at the next key wait:
// the quick searches' window and the text search's record numbers, seen at each push.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "commands/text_search.h"
#include "frame/reader_fixture.h"
#include "platform/current_backend.h"
#include "platform/forwarding_backend.h"
#include "session_fixture.h"
#include "tui/headless_screen.h"
#include "tui/keyboard.h"

namespace {

// The headless terminal with a clock that moves on a millisecond each time it is read, as if
// the work between two readings took that long; every push (Flush) records the screen.
class PushRecorder : public ForwardingBackend {
 public:
  using ForwardingBackend::ForwardingBackend;
  void Flush() override {
    Push p;
    p.at = now_;
    for (int y = 1; y <= 25; ++y) p.rows.push_back(HeadlessText(y));
    pushes.push_back(std::move(p));
  }
  bool WaitInput(int64_t deadline_ms) override {
    if (HeadlessPendingKeys() > 0 || deadline_ms < 0) return inner_->WaitInput(deadline_ms);
    now_ = std::max(now_, deadline_ms);
    return false;
  }
  int64_t NowMs() override { return ++now_; }
  void SleepUntil(int64_t deadline_ms) override { now_ = std::max(now_, deadline_ms); }

  struct Push {
    int64_t at;
    std::vector<std::string> rows;
    std::string Text(int y, int x1, int x2) const {
      return rows.at(static_cast<size_t>(y - 1)).substr(static_cast<size_t>(x1 - 1),
                                                        static_cast<size_t>(x2 - x1 + 1));
    }
  };
  std::vector<Push> pushes;

 private:
  int64_t now_ = 0;
};

class ProgressFlushTest : public ReaderRunTest {
 protected:
  void SetUp() override {
    ReaderRunTest::SetUp();
    TestSession().search.LastSearchText.clear();
    recorder_ = std::make_unique<PushRecorder>(&CurrentBackend());
    SetBackend(recorder_.get());
  }
  void TearDown() override {
    HeadlessInit(80, 25);  // the recorder goes out of use before it is freed
    TestSession().search.LastSearchText.clear();
    ReaderRunTest::TearDown();
  }
  std::unique_ptr<PushRecorder> recorder_;
};

const std::string kSearchingTop = "\xDA\xC4 Searching \xC4\xBF";

TEST_F(ProgressFlushTest, SearchWindowsArePushedWhileTheyWork) {
  // Nothing in the packet is from or to the user, and the searched text is nowhere.
  WriteFile("P.td", PacketText(std::vector<TestMsg>(3000)));
  RunReaderWith({'N', 'F', 't'}, "absent", {kKeyEnter, 'Q'});

  int quick = 0;
  std::vector<int64_t> text_times;
  std::set<std::string> numbers;
  for (const PushRecorder::Push& p : recorder_->pushes) {
    if (p.Text(13, 34, 48) == kSearchingTop) {
      EXPECT_EQ(p.Text(14, 34, 48), "\xB3    Wait     \xB3");
      ++quick;
    }
    if (p.Text(11, 34, 48) == kSearchingTop) {
      text_times.push_back(p.at);
      for (int y = 12; y <= 14; ++y) {
        std::string inner = p.Text(y, 35, 47);
        if (inner.find_first_not_of(' ') != std::string::npos) numbers.insert(inner);
      }
    }
  }
  // The quick search's box as soon as it opens (it does not change while the records are read,
  // so there is nothing more to push for it).
  EXPECT_GE(quick, 1);
  // The text search's record numbers move on, pushed at least every 100 ms of the clock.
  ASSERT_GE(text_times.size(), 3u);
  EXPECT_GE(numbers.size(), 3u);
  for (size_t i = 1; i < text_times.size(); ++i)
    EXPECT_LE(text_times[i] - text_times[i - 1], 110) << i;
}

}  // namespace
