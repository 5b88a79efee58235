// The command line's options and the directory the program works in.
#pragma once

#include <string>

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kBadOption };
  Action action = Action::kRun;
  // The first argument that is no option (a packet name, "/C", "/?" or "?"), or nullptr.
  const char* argument = nullptr;
  // -d DIR or --dir DIR (the last one given), else empty.
  std::string dir;
  // Why the command line was refused (kBadOption): one line without its end.
  std::string error;
};

// Options come before the argument; "--" ends them, so that a packet name may start with "-".
// Options and arguments after the argument are ignored, as further arguments always were.
CommandLine ParseCommandLine(int argc, char** argv);

// Where the program works and why.
struct WorkDir {
  enum class Source { kCurrent, kOption, kEnvironment, kDataHome };
  Source source = Source::kCurrent;
  std::string dir;  // empty for kCurrent
};

// In this order: the directory of -d/--dir; else $NOBRAK2_DIR when it is not empty; else, when
// the current directory has no Nobrak2.cfg but the data directory ($XDG_DATA_HOME/nobrak2, or
// ~/.local/share/nobrak2 when that is unset, empty or not absolute) has one, the data
// directory; else the current directory.
WorkDir ChooseWorkDir(const CommandLine& line);

// Why the settings of dir (a directory named by -d, NOBRAK2_DIR or the data directory) are not
// to be taken by the user self: the directory or its Nobrak2.cfg (the link itself, and what it
// names) is owned by another user, or can be written by every user, so that another user could
// choose the commands the program runs. One line such as "/x/Nobrak2.cfg is owned by another
// user (uid 0)"; empty when they may be taken (or there is no Nobrak2.cfg yet).
std::string SettingsRefusal(const std::string& dir, unsigned self);

// The argument fit for one line of a message: control characters become "?".
std::string PrintableArgument(const char* arg);
