// A skipped test fails the run under CI unless NOBRAK_ALLOW_SKIPS is set (tests/test_main.cpp).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

namespace {

// Skips only when asked to, for the test below.
TEST(SkipsUnderCi, Probe) {
  if (std::getenv("NOBRAK_SKIP_PROBE")) GTEST_SKIP() << "asked to skip";
}

TEST(SkipsUnderCi, ASkipFailsTheRunUnderCiUnlessAllowed) {
  struct Case {
    const char* env;
    int code;
  } cases[] = {
      {"CI= NOBRAK_ALLOW_SKIPS=", 0},
      {"CI=true NOBRAK_ALLOW_SKIPS=", 1},
      {"CI=true NOBRAK_ALLOW_SKIPS=1", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env);
    const std::string line = std::string("env NOBRAK_SKIP_PROBE=1 ") + c.env + " '" +
                             NOBRAK_BINARY_DIR + "/nobrak_tests' --gtest_filter=SkipsUnderCi.Probe"
                             " >/dev/null 2>&1";
    const int status = std::system(line.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.code);
  }
  // A test that runs and passes is no skip.
  const std::string line = std::string("env CI=true '") + NOBRAK_BINARY_DIR +
                           "/nobrak_tests' --gtest_filter=SkipsUnderCi.Probe >/dev/null 2>&1";
  EXPECT_EQ(std::system(line.c_str()), 0);
}

}  // namespace
