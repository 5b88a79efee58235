// The benchmarks print their results on standard output; what the code under test prints there
// (the indexer's progress) would mix with them, so it goes to /dev/null instead.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

// Sends file descriptor 1 to /dev/null; returns a stream on the original standard output.
inline FILE* ResultsStream() {
  const int saved = dup(1);
  const int null_fd = open("/dev/null", O_WRONLY);
  dup2(null_fd, 1);
  close(null_fd);
  return fdopen(saved, "w");
}
