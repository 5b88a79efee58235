// A Latin-1 locale for the tests of single-byte character sets: made once per test process
// with localedef in a directory of its own, removed when the process ends (use it with
// LOCPATH and LC_ALL=kLatin1LocaleName); "" when this system cannot make one.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

constexpr char kLatin1LocaleName[] = "C.ISO-8859-1";

inline const std::string& Latin1LocaleDir() {
  struct Made {
    std::string dir;
    Made() {
      char templ[] = "/tmp/nobrak-locale-XXXXXX";
      if (!::mkdtemp(templ)) return;
      dir = templ;
      const std::string cmd = "localedef -i C -f ISO-8859-1 " + dir + "/" + kLatin1LocaleName +
                              " >/dev/null 2>&1";
      if (std::system(cmd.c_str()) != 0) Remove();
    }
    ~Made() { Remove(); }
    void Remove() {
      std::error_code ec;
      if (!dir.empty()) std::filesystem::remove_all(dir, ec);
      dir.clear();
    }
  };
  static Made made;
  return made.dir;
}
