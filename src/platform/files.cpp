#include "platform/files.h"

#include "platform/charset.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/cp437.h"

namespace {

// Case folding for names: ASCII and the national letters of code page 437.
unsigned char FoldName(unsigned char c) { return kCp437Case.up[c]; }

bool EqualNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    if (FoldName(static_cast<unsigned char>(*a)) != FoldName(static_cast<unsigned char>(*b)))
      return false;
    if (*a == '\0') return true;
  }
}

// The slash stays with dir, so dir + base is the path again: "a/b/c" gives "a/b/" and "c", while
// "c" gives "" and "c".
void SplitPath(const std::string& path, std::string* dir, std::string* base) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    dir->clear();
    *base = path;
  } else {
    *dir = path.substr(0, slash + 1);
    *base = path.substr(slash + 1);
  }
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

// The directory part of a path (ending in "/", or empty), resolved as names are: it may
// differ in case as well.
static std::string ResolveDir(const std::string& dir) {
  if (dir.empty() || dir == "/" || Exists(dir)) return dir;
  // Without its slash the directory is an ordinary name that ResolveName can look up in its
  // parent. The two functions call each other with a shorter path each time, until a directory
  // exists or nothing is left.
  std::string d = dir.substr(0, dir.size() - 1);
  return ResolveName(d.c_str()) + "/";
}

std::string ResolveName(const char* path) {
  std::string p(path ? path : "");
  if (p.empty() || Exists(p)) return p;
  std::string dir, base;
  SplitPath(p, &dir, &base);
  if (base.empty()) return p;
  std::string real_dir = ResolveDir(dir);
  DIR* d = ::opendir(real_dir.empty() ? "." : real_dir.c_str());
  if (!d) return p;
  std::string found;
  while (struct dirent* e = ::readdir(d)) {
    // The first match in directory order wins when several entries differ in case alone.
    if (EqualNoCase(e->d_name, base.c_str())) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(d);
  // With no match the resolved directory is still used, so a new file "DATA/new.txt" lands in an
  // existing "data/".
  return found.empty() ? real_dir + base : real_dir + found;
}

bool PathExists(const char* path) { return Exists(ResolveName(path)); }

namespace {

FILE* OpenWithShareMode(const char* path, const char* mode, bool regular_only) {
  char m[8];
  size_t n = 0;
  for (const char* p = mode; *p && n < sizeof m - 1; ++p)
    if (*p != 't' && *p != 'b') m[n++] = *p;
  m[n] = '\0';
  bool plus = std::strchr(m, '+') != nullptr;
  int flags = 0;
  switch (m[0]) {
    case 'r': flags = plus ? O_RDWR : O_RDONLY; break;
    case 'w': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT; break;
    case 'a': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
    default: errno = EINVAL; return nullptr;
  }
  std::string real = ResolveName(path);
  // A planted link must not turn a write of ours into a write somewhere else.
  if (flags != O_RDONLY || regular_only) flags |= O_NOFOLLOW;
  if (regular_only) {
    // Looked at first, so that a device or FIFO is not even opened.
    struct stat st;
    if (::lstat(real.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      errno = S_ISLNK(st.st_mode) ? ELOOP : S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
      return nullptr;
    }
    flags |= O_NONBLOCK;
  }
  int fd = ::open(real.c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  if (regular_only) {
    // What the name held when it was opened is what counts.
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      const int e = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
      ::close(fd);
      errno = e;
      return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  }
  bool shared = m[0] == 'r' && !plus;
  if (::flock(fd, (shared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
    ::close(fd);
    errno = EACCES;
    return nullptr;
  }
  // An empty file is left as it is: on ext4 a truncation to nothing, even of a new file,
  // makes the close start writing back everything written since, in the writer's time.
  struct stat now;
  if (m[0] == 'w' && (::fstat(fd, &now) != 0 || now.st_size != 0) && ::ftruncate(fd, 0) != 0) {
    int e = errno;
    ::close(fd);
    errno = e;
    return nullptr;
  }
  FILE* f = ::fdopen(fd, mode[0] == 'r' && !plus ? "r" : m);
  if (!f) {
    int e = errno;
    ::close(fd);
    errno = e;
  }
  return f;
}

bool ReadAll(FILE* f, std::string* out) {
  // Room for the whole file at once: a packet-sized file is not copied again as it grows.
  struct stat st;
  if (::fstat(::fileno(f), &st) == 0 && st.st_size > 0) out->reserve(static_cast<size_t>(st.st_size));
  char block[65536];
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, f)) > 0) out->append(block, got);
  const int err = std::ferror(f) ? errno : 0;
  std::fclose(f);
  errno = err;
  return err == 0;
}

}  // namespace

FILE* OpenLocked(const char* path, const char* mode) {
  return OpenWithShareMode(path, mode, false);
}

FILE* OpenRegularLocked(const char* path, const char* mode) {
  return OpenWithShareMode(path, mode, true);
}

bool ReadWholeFile(const char* path, std::string* out) {
  out->clear();
  FILE* f = OpenLocked(path, "rb");
  return f && ReadAll(f, out);
}

bool ReadRegularFile(const char* path, std::string* out) {
  out->clear();
  FILE* f = OpenRegularLocked(path, "rb");
  return f && ReadAll(f, out);
}

bool RegularOrMissing(const char* path) {
  struct stat st;
  return ::lstat(ResolveName(path).c_str(), &st) != 0 || S_ISREG(st.st_mode);
}

int TakeLockFile(const char* path, long* holder) {
  *holder = -1;
  // A file removed by the holder as it leaves may be locked by us after it is gone: the lock
  // counts only on the file that still bears the name.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int fd = ::open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    struct flock lock;
    std::memset(&lock, 0, sizeof lock);
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_SETLK, &lock) != 0) {
      const int e = errno;
      std::memset(&lock, 0, sizeof lock);
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      long pid = 0;
      if ((e == EACCES || e == EAGAIN) && ::fcntl(fd, F_GETLK, &lock) == 0 &&
          lock.l_type != F_UNLCK)
        pid = lock.l_pid;
      ::close(fd);
      if (e != EACCES && e != EAGAIN) {
        errno = e;
        return -1;
      }
      // Released between the two calls: asked again.
      if (pid == 0 && attempt + 1 < 100) continue;
      *holder = pid;
      return -1;
    }
    struct stat held, named;
    if (::fstat(fd, &held) == 0 && ::lstat(path, &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino)
      return fd;
    ::close(fd);
  }
  errno = EAGAIN;
  *holder = 0;
  return -1;
}

void ReleaseLockFile(const char* path, int fd) {
  if (fd < 0) return;
  // Removed while still held: whoever opens the name next makes a new file.
  ::unlink(path);
  ::close(fd);
}

bool MarkInUse(FILE* file) {
  if (!file) return false;
  struct flock lock;
  std::memset(&lock, 0, sizeof lock);
  // Several processes can hold a read lock at once, but fcntl grants it only on a descriptor that
  // is open for reading.
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;  // start 0, length 0: the whole file, however it grows
  return ::fcntl(::fileno(file), F_SETLK, &lock) == 0;
}

long InUseBy(const char* path) {
  // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer.
  int fd = ::open(ResolveName(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return 0;
  struct flock lock;
  std::memset(&lock, 0, sizeof lock);
  lock.l_type = F_WRLCK;  // any lock of another process stands in its way
  lock.l_whence = SEEK_SET;
  long pid = 0;
  if (::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK) pid = lock.l_pid;
  ::close(fd);
  return pid > 0 ? pid : 0;
}

int RemovePath(const char* path) { return ::unlink(ResolveName(path).c_str()); }

int RenamePath(const char* from, const char* to) {
  std::string src = ResolveName(from);
  if (!Exists(src)) {
    errno = ENOENT;
    return -1;
  }
  return ::rename(src.c_str(), ResolveName(to).c_str());
}

int MakeDirectory(const char* path) { return ::mkdir(path, 0755); }

namespace {

// A new file of a unique name beside path: "<dir>.<base>.<unique>~". O_EXCL never follows a
// link and never opens what is there already. The descriptor, or -1 with errno set.
int CreateTempFd(const std::string& path, std::string* temp_name) {
  std::string dir, base;
  SplitPath(path, &dir, &base);
  static unsigned serial = 0;
  // Only a name that is already taken is retried, with a new serial and clock reading; another
  // error ends the loop at once.
  for (int attempt = 0; attempt < 100; ++attempt) {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    unsigned long mix = static_cast<unsigned long>(ts.tv_nsec) ^
                        (static_cast<unsigned long>(::getpid()) << 16) ^ (++serial * 2654435761u);
    char unique[16];
    // The low 24 bits give six hex digits: 0xA1B2 for "data/x.dat" makes "data/.x.dat.00a1b2~".
    // Staying in the same directory keeps a later rename on one file system.
    std::snprintf(unique, sizeof unique, "%06lx", mix & 0xFFFFFF);
    std::string name = dir + "." + base + "." + unique + "~";
    int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
      *temp_name = name;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

FILE* CreateTempFile(const char* path, std::string* temp_name) {
  std::string name;
  int fd = CreateTempFd(ResolveName(path), &name);
  if (fd < 0) return nullptr;
  FILE* f = nullptr;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) f = ::fdopen(fd, "w+");
  if (!f) {
    int e = errno;
    ::close(fd);
    ::unlink(name.c_str());
    errno = e;
    return nullptr;
  }
  *temp_name = name;
  return f;
}

std::string MakeTempDirectory(const char* prefix) {
  std::string name = std::string(prefix) + "XXXXXX";
  if (!::mkdtemp(name.data())) return std::string();
  return name;
}

namespace {

// Deletes the entry name of the directory dir_fd; a directory with all it holds. Links are
// entries like any other: unlinkat removes the link itself.
bool RemoveEntryAt(int dir_fd, const char* name) {
  if (::unlinkat(dir_fd, name, 0) == 0 || errno == ENOENT) return true;
  // Unlinking a directory without AT_REMOVEDIR gives EISDIR on Linux and EPERM under POSIX, so
  // other errors are final and these two lead on to opening it as a directory.
  if (errno != EISDIR && errno != EPERM) return false;
  int fd = ::openat(dir_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && errno == EACCES) {
    // An archive may make a directory of its own unreadable; it is still ours to empty.
    if (::fchmodat(dir_fd, name, 0700, 0) == 0)
      fd = ::openat(dir_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  }
  if (fd < 0) return false;
  struct stat st;
  // Its entries can be deleted only with both write and search access.
  if (::fstat(fd, &st) == 0 && (st.st_mode & S_IRWXU) != S_IRWXU)
    ::fchmod(fd, st.st_mode | S_IRWXU);
  // The names are read first and the listing closed, so that a deep tree holds one
  // descriptor per level only.
  std::vector<std::string> names;
  // fdopendir takes over the descriptor it is given and closedir closes it, so it gets a copy; fd
  // stays open for the calls on the children.
  int list_fd = ::dup(fd);
  DIR* d = list_fd >= 0 ? ::fdopendir(list_fd) : nullptr;
  if (!d) {
    if (list_fd >= 0) ::close(list_fd);
    ::close(fd);
    return false;
  }
  while (struct dirent* e = ::readdir(d))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
      names.push_back(e->d_name);
  ::closedir(d);
  bool ok = true;
  // The call stands before "&& ok" so that one failure does not stop the remaining entries from
  // being deleted.
  for (const std::string& n : names) ok = RemoveEntryAt(fd, n.c_str()) && ok;
  ::close(fd);
  return ::unlinkat(dir_fd, name, AT_REMOVEDIR) == 0 && ok;
}

}  // namespace

bool RemoveTree(const char* path) { return RemoveEntryAt(AT_FDCWD, path); }

bool WriteFileAtomic(const char* path, const void* data, size_t len, bool sync) {
  std::string target = ResolveName(path);
  std::string tmp;
  int fd = CreateTempFd(target, &tmp);
  if (fd < 0) return false;
  const char* p = static_cast<const char*>(data);
  size_t left = len;
  // write may take fewer bytes than asked: 4096 of 5000 leave 904 for the next round. A len of 0
  // skips the loop and makes an empty file.
  while (left > 0) {
    ssize_t w = ::write(fd, p, left);
    if (w < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      ::close(fd);
      ::unlink(tmp.c_str());
      errno = e;
      return false;
    }
    p += w;
    left -= static_cast<size_t>(w);
  }
  if (sync && ::fsync(fd) != 0) {
    int e = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    errno = e;
    return false;
  }
  // close can still report a write error, and then the || skips the rename and leaves the old file
  // in place.
  if (::close(fd) != 0 || ::rename(tmp.c_str(), target.c_str()) != 0) {
    int e = errno;
    ::unlink(tmp.c_str());
    errno = e;
    return false;
  }
  return true;
}

int FputsCrLf(const char* text, FILE* file) {
  for (const char* p = text; *p; ++p) {
    if (*p == '\n' && std::fputc('\r', file) == EOF) return EOF;
    if (std::fputc(static_cast<unsigned char>(*p), file) == EOF) return EOF;
  }
  return 0;
}

bool WildcardMatch(const char* pattern, const char* name) {
  if (*pattern == '\0') return *name == '\0';
  if (*pattern == '*') {
    // The star first covers nothing, then one character more each time until the rest fits: for
    // "*.t?t" and "ab.TXT" it settles on "ab". A pattern "*.*" needs a dot in the name.
    for (const char* n = name;; ++n) {
      if (WildcardMatch(pattern + 1, n)) return true;
      if (*n == '\0') return false;
    }
  }
  if (*name == '\0') return false;
  if (*pattern == '?' ||
      FoldName(static_cast<unsigned char>(*pattern)) == FoldName(static_cast<unsigned char>(*name)))
    return WildcardMatch(pattern + 1, name + 1);
  return false;
}

std::vector<FoundFile> FindFiles(const char* pattern) {
  std::vector<FoundFile> out;
  std::string dir, base;
  SplitPath(pattern, &dir, &base);
  std::string real_dir = ResolveDir(dir);
  DIR* d = ::opendir(real_dir.empty() ? "." : real_dir.c_str());
  if (!d) return out;
  while (struct dirent* e = ::readdir(d)) {
    if (!WildcardMatch(base.c_str(), e->d_name)) continue;
    std::string path = dir + e->d_name;
    struct stat st;
    if (::stat((real_dir + e->d_name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    out.push_back({e->d_name, path, static_cast<int64_t>(st.st_size), st.st_mtime});
  }
  ::closedir(d);
  // Order is by byte value, so "B.txt" comes before "a.txt".
  std::sort(out.begin(), out.end(),
            [](const FoundFile& a, const FoundFile& b) { return a.name < b.name; });
  return out;
}

std::vector<std::string> ListDirectory(const char* dir) {
  std::vector<std::string> out;
  DIR* d = ::opendir(ResolveName(dir).c_str());
  if (!d) return out;
  while (struct dirent* e = ::readdir(d))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
      out.push_back(e->d_name);
  ::closedir(d);
  return out;
}

std::string CurrentDirectory() {
  char buf[PATH_MAX];
  if (!::getcwd(buf, sizeof buf)) return std::string();
  return buf;
}

int ChangeDirectory(const char* path) { return ::chdir(path); }

std::string ShownPath(const std::string& path) {
  std::string full = path;
  if (full.empty() || full[0] != '/') {
    const std::string here = CurrentDirectory();
    if (!here.empty()) full = here + (full.empty() ? "" : "/" + full);
  }
  // Lexical only: the path may not exist, which is often what the message is about.
  std::string shown;
  size_t start = 0;
  while (start <= full.size()) {
    size_t end = full.find('/', start);
    if (end == std::string::npos) end = full.size();
    const std::string part = full.substr(start, end - start);
    if (!part.empty() && part != ".") shown += "/" + part;
    start = end + 1;
  }
  if (shown.empty()) shown = full.empty() || full[0] != '/' ? full : "/";
  const char* home = std::getenv("HOME");
  std::string h = home ? home : "";
  while (h.size() > 1 && h.back() == '/') h.pop_back();
  if (h.size() > 1 && shown.compare(0, h.size(), h) == 0 &&
      (shown.size() == h.size() || shown[h.size()] == '/'))
    shown.replace(0, h.size(), 1, '~');
  return shown;
}

std::string PathReason(const std::string& path, int err) {
  return LocaleToCp437(ShownPath(path) + ": " + std::strerror(err)).text;
}
