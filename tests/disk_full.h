// A stand-in for a full disk in a death test's child: a file-size limit, with SIGXFSZ ignored
// as the program does, so that writes past it fail with EFBIG.
#pragma once

#include <sys/resource.h>

#include <csignal>

inline void LimitFileSize(rlim_t bytes) {
  std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit lim;
  lim.rlim_cur = bytes;
  lim.rlim_max = bytes;
  setrlimit(RLIMIT_FSIZE, &lim);
}
