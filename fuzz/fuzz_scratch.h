// A private scratch directory for the fuzz targets: the packet store works on files in the
// current directory. Also sets up a headless screen whose key reads never block.
#pragma once

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "config/config.h"
#include "tui/headless_screen.h"

namespace fuzz_scratch {

inline std::string& Dir() {
  static std::string dir;
  return dir;
}

// Removes every file of the scratch directory (the store leaves no directories).
inline void Clear() {
  DIR* d = opendir(".");
  if (!d) return;
  while (dirent* e = readdir(d))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) unlink(e->d_name);
  closedir(d);
}

inline void Enter(Config& config) {
  char tmpl[] = "/tmp/nobrak_fuzz_XXXXXX";
  if (!mkdtemp(tmpl) || chdir(tmpl) != 0) {
    std::perror("scratch directory");
    std::abort();
  }
  Dir() = tmpl;
  std::atexit([] {
    Clear();
    if (chdir("/") == 0) rmdir(Dir().c_str());
  });
  HeadlessInit(80, 25);
  HeadlessEscOnEmpty(true);
  config.userName = "Bob Tester";
}

inline void WriteFile(const char* name, const void* data, size_t len) {
  FILE* f = std::fopen(name, "wb");
  if (!f) std::abort();
  if (len) std::fwrite(data, 1, len, f);
  std::fclose(f);
}

}  // namespace fuzz_scratch
