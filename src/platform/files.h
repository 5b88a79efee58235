// Files as on a case-insensitive, case-preserving file system, with share modes as
// advisory locks taken without waiting.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

// The name as written when it exists; else the one entry of its directory whose name
// matches ignoring case; else the name as written (so new files get it).
std::string ResolveName(const char* path);
// True when the path (resolved) names an existing file or directory.
bool PathExists(const char* path);
// fopen with a share mode: "r"/"rb" take a shared lock (others may read, not write),
// every other mode an exclusive one. A "w" mode empties the file only once the lock is held.
// Fails (nullptr, errno EACCES) when the lock cannot be had. "t" in the mode is ignored.
// The modes that write ("w", "a", any "+") never follow a symbolic link: a name that is one
// fails with ELOOP and its target is left alone. Reading follows links.
FILE* OpenLocked(const char* path, const char* mode);
// The whole file, read under a shared lock into out; false (errno set) when it cannot be opened
// or read, out then holding what was read.
[[nodiscard]] bool ReadWholeFile(const char* path, std::string* out);
// Marks the open file as used by this process with a POSIX read lock over all of it (the
// share-mode locks above do not tell who holds them). False when the mark cannot be set.
bool MarkInUse(FILE* file);
// The process that holds a POSIX lock on the file (a MarkInUse of another process): its id,
// or 0 when there is none or it cannot be told. Must not be asked of a file this process has
// open, since closing the probe would drop this process's own locks on it.
long InUseBy(const char* path);
// Takes the lock file at path for this process alone: a POSIX write lock over all of it, set
// in one step, so that of any number of processes asking at once exactly one gets it. The lock
// ends with the process, so a reader that was killed leaves no lock behind (only the file,
// which the next one takes over). The descriptor to keep while the lock is needed, or -1:
// then *holder is the id of the process that holds it (0 when it cannot be told), or -1 with
// errno set when the file cannot be opened (a link in its place is never followed).
int TakeLockFile(const char* path, long* holder);
// Removes the lock file and drops the lock.
void ReleaseLockFile(const char* path, int fd);
// OpenLocked for files that must be plain files: the name is opened without following a
// symbolic link and without waiting (a FIFO never blocks), and anything but a regular file
// fails without being read or written (errno ELOOP for a link, EISDIR for a directory,
// ENODEV for a FIFO, socket or device).
FILE* OpenRegularLocked(const char* path, const char* mode);
// ReadWholeFile through OpenRegularLocked.
bool ReadRegularFile(const char* path, std::string* out);
// False for a name that exists and is not a regular file (a link, FIFO, device, directory);
// true for a regular file and for a name that does not exist.
bool RegularOrMissing(const char* path);
// Creates a new file under a unique name in the directory of path, opened "w+b" with an
// exclusive lock; it never follows, empties or replaces an existing entry. The name goes to
// *temp_name. nullptr with errno set on failure.
FILE* CreateTempFile(const char* path, std::string* temp_name);
// Makes a new private directory (mode 0700) named prefix + 6 unique characters; its name,
// or empty with errno set.
std::string MakeTempDirectory(const char* prefix);
// Deletes a directory and everything in it, or a single file; symbolic links met on the way
// are deleted, never followed. True when nothing of it is left.
bool RemoveTree(const char* path);
// Deletes, renames (both names resolved) and makes a directory; 0 on success as remove().
int RemovePath(const char* path);
int RenamePath(const char* from, const char* to);
int MakeDirectory(const char* path);
// Writes the bytes under a new unique temporary name in the same directory (never through a
// link), syncs and closes it with every error checked, and renames it into place: the old
// file stays whole until the new one is complete, and a symbolic link of that name is
// replaced, not written through. False (the old file untouched) on any failure. Without
// sync the data is not forced to the disk first (for files that can be made again).
[[nodiscard]] bool WriteFileAtomic(const char* path, const void* data, size_t len,
                                   bool sync = true);
// Writes text with every "\n" as "\r\n".
int FputsCrLf(const char* text, FILE* file);

struct FoundFile {
  std::string name;  // the entry's own name
  std::string path;  // directory part of the pattern + name
  int64_t size;
  time_t mtime;
};
// Regular files matching a pattern whose last component may hold * and ? (ignoring case),
// sorted by name. A directory that cannot be read gives no files.
std::vector<FoundFile> FindFiles(const char* pattern);
// The names of every entry of the directory but "." and "..", of any kind, unsorted; empty
// when it cannot be read.
std::vector<std::string> ListDirectory(const char* dir);
// True when name matches the wildcard pattern ignoring case (code page 437 rules).
bool WildcardMatch(const char* pattern, const char* name);
// Current directory; and changing it (0 on success).
std::string CurrentDirectory();
int ChangeDirectory(const char* path);
// The path as a person reads it in a message: absolute (from the current directory), without
// "." parts or a trailing "/", and with the home directory ($HOME) shown as ~.
std::string ShownPath(const std::string& path);
// "path: reason" in code page 437, for a file or directory that could not be made or opened:
// ShownPath and the system's text for err.
std::string PathReason(const std::string& path, int err);
