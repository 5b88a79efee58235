// The tests' main. Under CI (CI set and not empty) a skipped test fails the run: the tests that
// guard the most important promises skip only where a tool they need is missing, and CI
// installs every one of them. NOBRAK_ALLOW_SKIPS=1 lets a machine that cannot have a tool
// (strace, a Latin-1 locale, root) pass with its skips, which are still listed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

bool Set(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  int rc = RUN_ALL_TESTS();
  if (!Set("CI") || Set("NOBRAK_ALLOW_SKIPS")) return rc;
  const ::testing::UnitTest& all = *::testing::UnitTest::GetInstance();
  for (int i = 0; i < all.total_test_suite_count(); ++i) {
    const ::testing::TestSuite& suite = *all.GetTestSuite(i);
    for (int j = 0; j < suite.total_test_count(); ++j) {
      const ::testing::TestInfo& test = *suite.GetTestInfo(j);
      if (!test.should_run() || !test.result()->Skipped()) continue;
      std::fprintf(stderr, "%s.%s was skipped, which fails under CI (NOBRAK_ALLOW_SKIPS=1 allows it)\n",
                   suite.name(), test.name());
      rc = 1;
    }
  }
  return rc;
}
