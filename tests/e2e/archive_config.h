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
  c.userName = "Bob Tester";
  c.downloadDir = "dl/";
  c.uploadDir = "up/";
  c.savedOldPackets = 3;
  if (zip_unpacker) c.packers[4 * kPackerZIP + kUnpacker] = zip_unpacker;
  return e2e::ConfigFileBytes(c);
}
