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
FILE* OpenLocked(const char* path, const char* mode);
// Deletes, renames (both names resolved) and makes a directory; 0 on success as remove().
int RemovePath(const char* path);
int RenamePath(const char* from, const char* to);
int MakeDirectory(const char* path);
// Writes the bytes under a temporary name in the same directory and renames it into place.
bool WriteFileAtomic(const char* path, const void* data, size_t len);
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
// True when name matches the wildcard pattern ignoring case (code page 437 rules).
bool WildcardMatch(const char* pattern, const char* name);
// Current directory; and changing it (0 on success).
std::string CurrentDirectory();
int ChangeDirectory(const char* path);
