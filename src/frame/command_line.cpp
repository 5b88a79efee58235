#include "frame/command_line.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "platform/files.h"

namespace {

bool IsDirOption(const char* arg) {
  return std::strcmp(arg, "-d") == 0 || std::strcmp(arg, "--dir") == 0;
}

CommandLine Refused(std::string error) {
  CommandLine line;
  line.action = CommandLine::Action::kBadOption;
  line.error = std::move(error);
  return line;
}

// The environment variable when it is set and not empty.
const char* EnvValue(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

}  // namespace

std::string PrintableArgument(const char* arg) {
  std::string text;
  for (const char* p = arg; *p; ++p) {
    // Unsigned, so that bytes from 0x80 up, as in UTF-8 letters, do not compare as negative and
    // turn into "?".
    unsigned char c = static_cast<unsigned char>(*p);
    text += c < 0x20 || c == 0x7f ? '?' : *p;
  }
  return text;
}

CommandLine ParseCommandLine(int argc, char** argv) {
  CommandLine line;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // "/?", "?", "/C" and packet names: the first one counts.
    if (arg[0] != '-') {
      // Points into argv, which must outlive the result. An empty argument also ends up here,
      // since its first character is not "-".
      line.argument = arg;
      return line;
    }
    if (std::strcmp(arg, "--") == 0) {
      // Taken whatever it starts with; a "--" at the very end leaves the argument at nullptr.
      if (i + 1 < argc) line.argument = argv[i + 1];
      return line;
    }
    if (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0) {
      line.action = CommandLine::Action::kHelp;
      return line;
    }
    if (std::strcmp(arg, "--version") == 0) {
      line.action = CommandLine::Action::kVersion;
      return line;
    }
    const char* dir = nullptr;
    if (IsDirOption(arg)) {
      if (i + 1 >= argc) return Refused(std::string("option ") + arg + " needs a directory");
      // The next argument is the directory even if it looks like an option: "-d --help" names
      // "--help". Advancing i keeps the loop from reading it again.
      dir = argv[++i];
    } else if (std::strncmp(arg, "--dir=", 6) == 0) {
      dir = arg + 6;
    } else {
      return Refused("unknown option " + PrintableArgument(arg));
    }
    // An empty name would leave the program where it is, unlike what was asked.
    if (!*dir) return Refused("option -d/--dir needs a directory");
    line.dir = dir;
  }
  return line;
}

WorkDir ChooseWorkDir(const CommandLine& line) {
  WorkDir choice;
  if (!line.dir.empty()) {
    choice.source = WorkDir::Source::kOption;
    choice.dir = line.dir;
    return choice;
  }
  if (const char* dir = EnvValue("NOBRAK2_DIR")) {
    choice.source = WorkDir::Source::kEnvironment;
    choice.dir = dir;
    return choice;
  }
  // Still the defaults here: kCurrent with an empty dir, as in the later returns that find nothing
  // better.
  if (PathExists("Nobrak2.cfg")) return choice;
  // A relative XDG_DATA_HOME is to be ignored: it would depend on where the program starts.
  std::string data;
  const char* xdg = EnvValue("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') {
    data = xdg;
  } else if (const char* home = EnvValue("HOME")) {
    data = std::string(home) + "/.local/share";
  } else {
    return choice;
  }
  data += "/nobrak2";
  // The data directory must already hold the settings file to be chosen.
  if (PathExists((data + "/Nobrak2.cfg").c_str())) {
    choice.source = WorkDir::Source::kDataHome;
    choice.dir = data;
  }
  return choice;
}

namespace {

// Empty when the entry is the user's own and not writable by all; else why not.
std::string ForeignOwner(const std::string& name, const struct stat& st, unsigned self) {
  if (st.st_uid != self)
    return PrintableArgument(name.c_str()) + " is owned by another user (uid " +
           std::to_string(st.st_uid) + ")";
  if (!S_ISLNK(st.st_mode) && (st.st_mode & S_IWOTH) != 0)
    return PrintableArgument(name.c_str()) + " is writable by every user";
  return std::string();
}

}  // namespace

std::string SettingsRefusal(const std::string& dir, unsigned self) {
  struct stat st;
  // The directory as it is reached (a link to one's own directory is fine).
  if (::stat(dir.c_str(), &st) != 0) return std::string();  // told when it is entered
  std::string why = ForeignOwner(dir, st, self);
  if (!why.empty()) return why;
  const std::string cfg = ResolveName((dir + "/Nobrak2.cfg").c_str());
  if (::lstat(cfg.c_str(), &st) != 0) return std::string();
  why = ForeignOwner(cfg, st, self);
  if (!why.empty() || !S_ISLNK(st.st_mode)) return why;
  // Through a link, the file it names counts as well.
  if (::stat(cfg.c_str(), &st) != 0) return std::string();
  return ForeignOwner(cfg + " (what the link names)", st, self);
}
