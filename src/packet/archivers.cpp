#include "packet/archivers.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "config/config.h"
#include "packet/format.h"
#include "packet/indexer.h"
#include "packet/store.h"
#include "platform/charset.h"
#include "platform/files.h"
#include "platform/process.h"
#include "tui/clock.h"
#include "tui/console.h"
#include "tui/fatal.h"
#include "tui/keyboard.h"
#include "tui/leave.h"
#include "tui/text.h"

namespace {

constexpr size_t kCopyBlock = 10240;
const char kPressAnyKey[] = "Press any key to continue...";

// The user reads the error before the program goes on; the clock would draw over it.
void WaitAfterError() {
  Cputs(kPressAnyKey);
  ClockOff();
  WaitKey();
  Cputs("\r\n");
}

// PackerType of a type name, or -1.
int ArchiverIndex(const char* type) {
  if (!type) return -1;
  for (int t = 0; t < 3; ++t)
    if (CompareNoCase(type, kPackerNames[t]) == 0) return t;
  return -1;
}

// A name the program puts into a command line: quoted for the shell, and never read as a
// switch by the archiver.
std::string CommandWord(const std::string& path) {
  return ShellQuote(!path.empty() && path[0] == '-' ? "./" + path : path);
}

// Runs an archiver and reports what went wrong; true on exit code 0. With a directory, the
// archiver runs there and the current directory is back before anything is reported.
bool RunArchiver(bool found, const std::string& program, const std::string& args,
                 const std::string& run_in = std::string()) {
  if (!found) {
    Cputs("\r\nError: unknown archive format specified!\r\n");
    WaitAfterError();
    return false;
  }
  std::string home;
  if (!run_in.empty()) {
    home = CurrentDirectory();
    if (home.empty() || ChangeDirectory(run_in.c_str()) != 0) {
      int err = errno;
      Cprintf("\r\nError %d (%s)\r\n", err, std::strerror(err));
      Cprintf("while trying to execute %s!\r\n", program.c_str());
      WaitAfterError();
      return false;
    }
  }
  // Keys typed ahead of the archiver (or into it) would otherwise answer what it reports.
  DiscardTypeAhead();
  int rc = RunProgram(program.c_str(), args.c_str());
  int err = errno;
  DiscardTypeAhead();
  // Every file of the program is named relative to its own directory.
  if (!home.empty() && ChangeDirectory(home.c_str()) != 0) Fatal(home.c_str(), " open error", 1, errno);
  if (rc == -1) {
    Cprintf("\r\nError %d (%s)\r\n", err, std::strerror(err));
    Cprintf("while trying to execute %s!\r\n", program.c_str());
    WaitAfterError();
    return false;
  }
  if (rc > 0) {
    Cprintf("\r\nProgram %s returned error code %d!\r\n", program.c_str(), rc);
    WaitAfterError();
    return false;
  }
  return true;
}

// True when an archiver or a shell can read nothing in the name as a pattern or a switch.
bool IsPlainName(const std::string& name) {
  bool plain = !name.empty() && name[0] != '-' && name[0] != '.';
  for (char c : name)
    plain = plain && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '-' || c == '.');
  return plain;
}

// The name under which the unpacker sees the archive: its own when it is plain, else
// "packet" with its extension.
std::string PlainArchiveName(const std::string& archive) {
  size_t slash = archive.rfind('/');
  std::string base = slash == std::string::npos ? archive : archive.substr(slash + 1);
  if (IsPlainName(base)) return base;
  size_t point = base.rfind('.');
  return "packet" + (point == std::string::npos ? std::string() : base.substr(point));
}

// Moves <packet>.td (any case, a regular file only) from the staging directory into the
// current one; false when the archive held none.
bool TakePacketFile(const std::string& stage, const char* packet) {
  std::string found = ResolveName((stage + "/" + packet + ".td").c_str());
  struct stat st;
  if (::lstat(found.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return std::rename(found.c_str(), found.substr(stage.size() + 1).c_str()) == 0;
}

// A new staging directory here for the archiver; empty, reported, when it cannot be made.
std::string MakeStage(const std::string& program) {
  std::string stage = MakeTempDirectory(kStagingPrefix);
  if (stage.empty()) {
    int err = errno;
    Cprintf("\r\nError %d (%s)\r\n", err, std::strerror(err));
    Cprintf("while trying to create a directory for %s!\r\n", program.c_str());
    // In the working directory: that is where the user has to look.
    CputsData(PathReason(kStagingPrefix + std::string("XXXXXX"), err).c_str());
    Cputs("\r\n");
    WaitAfterError();
  }
  return stage;
}

std::string Generation(const std::string& base, const char* suffix) { return base + suffix; }

// The line under a copy error: which file, and why.
void SayCopyError(const CopyError& why) {
  if (why.path.empty()) return;
  CputsData(PathReason(why.path, why.err).c_str());
  Cputs("\r\n");
}

}  // namespace

std::vector<PacketPattern> PacketPatterns(const char* download_dir) {
  std::vector<PacketPattern> patterns = {{"", "td", true}};
  for (const char* type : kPackerNames) patterns.push_back({download_dir, type, false});
  return patterns;
}

std::string NoPacketLine(const std::vector<PacketPattern>& patterns, const std::string& stem) {
  // One group per directory as the user knows it, in the order first met: a download
  // directory that is this one ("", "./", its own path) is said once.
  std::vector<std::pair<std::string, std::string>> groups;
  for (const PacketPattern& p : patterns) {
    const std::string where = ShownPath(p.dir);
    std::string ext = p.ext;
    for (char& c : ext) c = static_cast<char>(ToLower437(static_cast<unsigned char>(c)));
    auto g = std::find_if(groups.begin(), groups.end(),
                          [&where](const auto& e) { return e.first == where; });
    if (g == groups.end()) {
      groups.push_back({where, std::string()});
      g = groups.end() - 1;
    }
    g->second += (g->second.empty() ? "" : ", ") + stem + "." + ext;
  }
  std::string line;
  for (const auto& [where, names] : groups)
    line += (line.empty() ? "No packet (" : ", nor (") + names + ") in " + where;
  // Directory and packet names are the locale's; the screen and the terminal take code page 437.
  return LocaleToCp437(line + ".").text;
}

std::string PacketBaseName(const char* path) {
  std::string name(path ? path : "");
  size_t slash = name.rfind('/');
  if (slash != std::string::npos) name.erase(0, slash + 1);
  size_t point = name.rfind('.');
  if (point != std::string::npos) name.erase(point);
  return name;
}

bool UnpackCommand(const Config& config, const char* archive_path_without_ext, const char* type,
                   std::string* program, std::string* args, const char* in_dir) {
  program->clear();
  args->clear();
  int t = ArchiverIndex(type);
  if (t < 0) return false;
  *program = PackerString(config, t, kUnpacker);
  // The archiver gets the file as it is on disk: POSIX archivers do not all add the
  // extension, and the case of the name matters.
  std::string archive = std::string(archive_path_without_ext) + "." + type;
  std::string dir = in_dir ? std::string(in_dir) + "/" : std::string();
  archive = ResolveName((dir + archive).c_str()).substr(dir.size());
  *args = std::string(PackerString(config, t, kUnpackerParams)) + " " + CommandWord(archive);
  return !program->empty();
}

bool PackCommand(const Config& config, const char* reply_archive, const char* packet,
                 const char* type, std::string* program, std::string* args) {
  program->clear();
  args->clear();
  int t = ArchiverIndex(type);
  if (t < 0) return false;
  *program = PackerString(config, t, kPacker);
  *args = std::string(PackerString(config, t, kPackerParams)) + " " + CommandWord(reply_archive) +
          " " + CommandWord(std::string(packet) + ".tr");
  return !program->empty();
}

bool UnpackPacket(const Config& config, const char* archive_path_without_ext, const char* type,
                  const char* packet) {
  std::string program, args;
  if (!UnpackCommand(config, archive_path_without_ext, type, &program, &args))
    return RunArchiver(false, program, args);
  // The archive comes from outside: it is unpacked in a directory of its own, where whatever
  // it holds besides the packet file (settings, other packets, links, paths) reaches nothing
  // of the user's and goes away with the directory.
  const std::string stage = MakeStage(program);
  if (stage.empty()) return false;
  LeaveGuard remove_stage([&stage] { RemoveTree(stage.c_str()); });
  // A copy, not a link: an archive that writes over its own name must not reach the download.
  std::string archive = ResolveName((std::string(archive_path_without_ext) + "." + type).c_str());
  std::string copy = PlainArchiveName(archive);
  CopyError why;
  bool ok = CopyFile(archive.c_str(), (stage + "/" + copy).c_str(), &why);
  if (!ok) {
    Cprintf("\r\nError while trying to copy messages from %s\r\n", archive.c_str());
    Cprintf("to %s/%s!\r\n", stage.c_str(), copy.c_str());
    SayCopyError(why);
    RemoveTree(stage.c_str());
    WaitAfterError();
    return false;
  }
  copy.erase(copy.size() - std::strlen(type) - 1);
  UnpackCommand(config, copy.c_str(), type, &program, &args, stage.c_str());
  ok = RunArchiver(true, program, args, stage);
  // After a failure nothing is taken, not even a packet file: it may be cut short.
  if (ok) TakePacketFile(stage, packet);
  RemoveTree(stage.c_str());
  return ok;
}

namespace {

// Packers expand *, ? and [...] in the names of the files to pack themselves (arj does, quoted
// or not): for a packet named like a pattern they would take other packets' reply files along
// and, moving them, take them away. The reply packet goes alone into a directory of its own,
// where the pattern finds nothing else, and comes back if the packer leaves it.
bool PackAlone(const Config& config, const char* reply_archive, const char* packet,
               const char* type) {
  std::string program, args;
  PackCommand(config, reply_archive, packet, type, &program, &args);
  const std::string stage = MakeStage(program);
  if (stage.empty()) return false;
  const std::string tr = ResolveName((std::string(packet) + ".tr").c_str());
  const std::string staged = stage + "/" + packet + ".tr";
  auto put_back = [&] {
    struct stat st;
    // A reply that cannot be put back stays where it is rather than go with the directory.
    if (::lstat(staged.c_str(), &st) == 0 && std::rename(staged.c_str(), tr.c_str()) != 0) return;
    RemoveTree(stage.c_str());
  };
  LeaveGuard keep_reply(put_back);
  if (std::rename(tr.c_str(), staged.c_str()) != 0) {
    int err = errno;
    RemoveTree(stage.c_str());
    Cprintf("\r\nError %d (%s)\r\nwhile trying to move %s!\r\n", err, std::strerror(err),
            tr.c_str());
    WaitAfterError();
    return false;
  }
  // The staging directory is one level below the current one.
  const std::string archive =
      reply_archive[0] == '/' ? std::string(reply_archive) : "../" + std::string(reply_archive);
  PackCommand(config, archive.c_str(), packet, type, &program, &args);
  bool ok = RunArchiver(true, program, args, stage);
  put_back();
  return ok;
}

}  // namespace

bool PackReply(const Config& config, const char* reply_archive, const char* packet,
               const char* type) {
  std::string program, args;
  bool found = PackCommand(config, reply_archive, packet, type, &program, &args);
  if (found && !IsPlainName(std::string(packet) + ".tr")) {
    if (!PackAlone(config, reply_archive, packet, type)) return false;
  } else if (!RunArchiver(found, program, args)) {
    return false;
  }
  // Some packers end with 0 even when they could not create the archive (jlha does): the
  // reply would then seem to be on its way while it is not.
  if (!FileExists(reply_archive)) {
    Cprintf("\r\nProgram %s did not create %s!\r\n", program.c_str(), reply_archive);
    WaitAfterError();
    return false;
  }
  return true;
}

void PreparePacket(PacketStore& store, const Config& config, std::string* packet) {
  // The archiver type belongs to this packet: one left from the previous packet of the run
  // would pack this one's reply with the wrong archiver.
  store.state.archiverType[0] = '\0';
  *packet = PacketBaseName(packet->c_str());
  if (packet->empty()) return;
  const char* packet_name = packet->c_str();

  std::string td = std::string(packet_name) + ".td";
  if (FileExists(td.c_str())) return;

  const char* type = nullptr;
  std::string without_ext = std::string(config.downloadDir) + packet_name;
  std::string archive;
  for (const char* t : kPackerNames) {
    archive = without_ext + "." + t;
    if (FileExists(archive.c_str())) {
      type = t;
      break;
    }
  }
  if (!type) return;

  CopyField(store.state.archiverType, type, sizeof store.state.archiverType);
  if (!UnpackPacket(config, without_ext.c_str(), type, packet_name)) return;
  // An unpacker may end with 0 and still leave no packet (a different file inside, a damaged
  // archive): then the download is all the user has, and it stays.
  if (!FileExists(td.c_str())) {
    Cprintf("\r\nNo message file %s was unpacked from %s!\r\n", td.c_str(),
            ResolveName(archive.c_str()).c_str());
    WaitAfterError();
    return;
  }
  SaveOldPacket(config, packet_name, type);
  RemovePath(archive.c_str());
}

void SaveOldPacket(const Config& config, const char* packet, const char* type) {
  int keep = config.savedOldPackets;
  if (keep == 0) return;
  Cputs("Copying...");
  std::string from = std::string(config.downloadDir) + packet + "." + type;
  std::string base = std::string(kOldMsgsDir) + packet + ".";
  std::string copy = Generation(base, "$$$");
  CopyError why;
  if (!CopyFile(from.c_str(), copy.c_str(), &why)) {
    Cprintf("\r\nError while trying to copy messages from %s%s.%s\r\n", config.downloadDir, packet,
            type);
    Cprintf("to %s%s.$$$!\r\n", kOldMsgsDir, packet);
    SayCopyError(why);
    // A half copy is no generation.
    RemovePath(copy.c_str());
    WaitAfterError();
    return;
  }
  Cputs("\r          \r");
  // Missing generations simply fail to move; the rest still rotates.
  RemovePath(Generation(base, std::to_string(keep).c_str()).c_str());
  for (int k = keep - 1; k >= 1; --k)
    RenamePath(Generation(base, std::to_string(k).c_str()).c_str(),
               Generation(base, std::to_string(k + 1).c_str()).c_str());
  RenamePath(copy.c_str(), Generation(base, "1").c_str());
}

bool CopyFile(const char* from, const char* to, CopyError* error) {
  CopyError failed;
  FILE* in = OpenLocked(from, "rb");
  if (!in) failed = {from, errno};
  FILE* out = in ? OpenLocked(to, "wb") : nullptr;
  if (in && !out) {
    failed = {to, errno};
    std::fclose(in);
  }
  bool ok = in && out;
  if (ok) {
    static char block[kCopyBlock];
    size_t n;
    errno = 0;
    while ((n = std::fread(block, 1, sizeof block, in)) > 0) std::fwrite(block, 1, n, out);
    // A full disk may show only when the buffer goes out: flush before comparing positions.
    if (std::ferror(in)) failed = {from, errno ? errno : EIO};
    ok = !std::ferror(in) && std::fflush(out) == 0 && std::ftell(in) == std::ftell(out);
    if (!ok && failed.path.empty()) failed = {to, errno ? errno : EIO};
    std::fclose(in);
    if (std::fclose(out) != 0 && ok) {
      ok = false;
      failed = {to, errno ? errno : EIO};
    }
  }
  if (!ok && error) *error = failed;
  return ok;
}

void CreateEmptyMessageFile(const Config& config, const char* packet) {
  std::string name = std::string(packet) + ".td";
  FILE* f = OpenLocked(name.c_str(), "wb");
  if (!f) Fatal(name.c_str(), " create error", 1, errno);
  char date[15];
  PacketDateNow(date);
  std::string text = ToCrLf(EmptyMessageFileText(config.userName, packet, date));
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if (std::fclose(f) != 0) ok = false;
  if (!ok) Fatal(name.c_str(), " create error", 1);
}

bool FileExists(const char* path) { return PathExists(path); }
