// Code page 437 text for stdout and stderr, and the restore on a signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "platform/cp437.h"
#include "tui/screen.h"

TEST(WriteCp437, ConvertsToTheLocalesCharacterSet) {
  char* data = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&data, &size);
  ASSERT_NE(f, nullptr);
  WriteCp437(f, "K\x84se\r\n");
  std::fclose(f);
  std::string out(data, size);
  free(data);
  if (LocaleIsUtf8())
    EXPECT_EQ(out, "K\xc3\xa4se\r\n");
  else
    EXPECT_EQ(out, "K?se\r\n");
}

TEST(TerminalRestoreDeathTest, EndSignalsKillTheProcessByTheSignal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    EXPECT_EXIT(
        {
          InstallTerminalRestore();
          ::raise(sig);
          ::_exit(0);
        },
        ::testing::KilledBySignal(sig), "")
        << sig;
  }
}
