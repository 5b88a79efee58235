#include "packet/editor_leftovers.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"

namespace {

void Split(const std::string& path, std::string* dir, std::string* name) {
  const size_t slash = path.rfind('/');
  *dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  *name = slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsLeftoverEntry(const std::string& path) {
  struct stat st;
  // A lock link points at nothing (user@host.pid): the entry itself counts.
  return ::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace

std::vector<std::string> EditorLeftoverNames(const std::string& name) {
  if (name.empty()) return {};
  return {name + "~",         "." + name + ".swp", "." + name + ".swo", "." + name + ".swn",
          ".#" + name,        "#" + name + "#",    name + ".bak"};
}

std::vector<std::string> ExistingEditorLeftovers(const std::string& path) {
  std::string dir, name;
  Split(path, &dir, &name);
  std::vector<std::string> out;
  for (const std::string& n : EditorLeftoverNames(name))
    if (IsLeftoverEntry(dir + n)) out.push_back(dir + n);
  return out;
}

void RemoveEditorLeftovers(const std::string& path) {
  // The names as the editor made them from the name it was given: no case-blind search.
  for (const std::string& p : ExistingEditorLeftovers(path)) ::unlink(p.c_str());
}

int RemoveMessageText(const std::string& path) {
  const int rc = RemovePath(path.c_str());
  RemoveEditorLeftovers(path);
  return rc;
}
