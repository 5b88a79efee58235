// Nobrak2.cfg as the archive tests use it: downloads in dl/, replies to up/, three old
// generations, the default archivers unless the ZIP unpacker is given.
#pragma once

#include <cstring>
#include <string>

#include "config/config.h"
#include "e2e/e2e_fixture.h"

inline std::string ArchiveConfigFile(const char* zip_unpacker = nullptr) {
  Config c;
  SetDefaultConfig(&c);
  std::strcpy(c.userName, "Bob Tester");
  std::strcpy(c.downloadDir, "dl/");
  std::strcpy(c.uploadDir, "up/");
  c.savedOldPackets = 3;
  if (zip_unpacker) std::strcpy(c.packers[4 * kPackerZIP + kUnpacker], zip_unpacker);
  return e2e::ConfigFileBytes(c);
}
