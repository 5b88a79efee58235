#include "packet/archivers.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "config/config.h"
#include "packet/format.h"
#include "packet/indexer.h"
#include "packet/qwk.h"
#include "packet/reply_packet.h"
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
  if (std::rename(found.c_str(), found.substr(stage.size() + 1).c_str()) != 0) return false;
  // A packet of the text format answers with a reply packet, whatever came before it.
  RemovePath(QwkInfoPath(packet).c_str());
  return true;
}

// A regular file of the staging directory (any case), by its real name; empty when there is
// none.
std::string StagedFile(const std::string& stage, const char* name) {
  std::string found = ResolveName((stage + "/" + name).c_str());
  struct stat st;
  if (::lstat(found.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::string();
  return found;
}

// A QWK packet in the staging directory becomes <packet>.td, with <packet>.qwi beside it
// written first (the packet file is what says the packet is unpacked). False when there is
// none, or it is refused (told on the console).
bool TakeQwkPacket(const std::string& stage, const char* packet, const std::string& archive,
                   bool* refused) {
  *refused = false;
  const std::string control = StagedFile(stage, "CONTROL.DAT");
  const std::string messages = StagedFile(stage, "MESSAGES.DAT");
  if (control.empty() || messages.empty()) return false;
  QwkConversion c;
  if (!ConvertQwkFiles(control.c_str(), messages.c_str(), packet, &c)) {
    *refused = true;
    Cputs("\r\nThe QWK packet ");
    CputsData(archive.c_str());
    Cprintf(" is refused: %s.\r\n", c.error.c_str());
    WaitAfterError();
    return false;
  }
  if (c.damaged > 0) {
    Cprintf("\r\n%s\r\n", QwkDamageNotice(c.damaged).c_str());
    WaitAfterError();
  }
  return true;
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
  for (const ArchiveKind& kind : kArchiveKinds) patterns.push_back({download_dir, kind.ext, false});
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
                   std::string* program, std::string* args, const char* in_dir, const char* ext) {
  program->clear();
  args->clear();
  int t = ArchiverIndex(type);
  if (t < 0) return false;
  *program = PackerString(config, t, kUnpacker);
  // The archiver gets the file as it is on disk: POSIX archivers do not all add the
  // extension, and the case of the name matters.
  std::string archive = std::string(archive_path_without_ext) + "." + (ext ? ext : type);
  std::string dir = in_dir ? std::string(in_dir) + "/" : std::string();
  archive = ResolveName((dir + archive).c_str()).substr(dir.size());
  *args = PackerString(config, t, kUnpackerParams) + " " + CommandWord(archive);
  return !program->empty();
}

namespace {

bool PackFileCommand(const Config& config, const char* reply_archive, const std::string& file,
                     const char* type, std::string* program, std::string* args) {
  program->clear();
  args->clear();
  int t = ArchiverIndex(type);
  if (t < 0) return false;
  *program = PackerString(config, t, kPacker);
  *args = PackerString(config, t, kPackerParams) + " " + CommandWord(reply_archive) +
          " " + CommandWord(file);
  return !program->empty();
}

}  // namespace

bool PackCommand(const Config& config, const char* reply_archive, const char* packet,
                 const char* type, std::string* program, std::string* args) {
  return PackFileCommand(config, reply_archive, std::string(packet) + ".tr", type, program, args);
}

bool UnpackPacket(const Config& config, const char* archive_path_without_ext, const char* type,
                  const char* packet, const char* ext) {
  if (!ext) ext = type;
  std::string program, args;
  if (!UnpackCommand(config, archive_path_without_ext, type, &program, &args, nullptr, ext))
    return RunArchiver(false, program, args);
  // The archive comes from outside: it is unpacked in a directory of its own, where whatever
  // it holds besides the packet file (settings, other packets, links, paths) reaches nothing
  // of the user's and goes away with the directory.
  const std::string stage = MakeStage(program);
  if (stage.empty()) return false;
  LeaveGuard remove_stage([&stage] { RemoveTree(stage.c_str()); });
  // A copy, not a link: an archive that writes over its own name must not reach the download.
  std::string archive = ResolveName((std::string(archive_path_without_ext) + "." + ext).c_str());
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
  copy.erase(copy.size() - std::strlen(ext) - 1);
  UnpackCommand(config, copy.c_str(), type, &program, &args, stage.c_str(), ext);
  ok = RunArchiver(true, program, args, stage);
  // After a failure nothing is taken, not even a packet file: it may be cut short.
  bool refused = false;
  if (ok && !TakePacketFile(stage, packet)) TakeQwkPacket(stage, packet, archive, &refused);
  if (refused) ok = false;
  RemoveTree(stage.c_str());
  return ok;
}

namespace {

// Packers expand *, ? and [...] in the names of the files to pack themselves (arj does, quoted
// or not): for a packet named like a pattern they would take other packets' reply files along
// and, moving them, take them away. The reply packet goes alone into a directory of its own,
// where the pattern finds nothing else, and comes back if the packer leaves it.
bool PackAlone(const Config& config, const char* reply_archive, const std::string& file,
               const char* type) {
  std::string program, args;
  PackFileCommand(config, reply_archive, file, type, &program, &args);
  const std::string stage = MakeStage(program);
  if (stage.empty()) return false;
  const std::string tr = ResolveName(file.c_str());
  const std::string staged = stage + "/" + file;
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
  PackFileCommand(config, archive.c_str(), file, type, &program, &args);
  bool ok = RunArchiver(true, program, args, stage);
  put_back();
  return ok;
}

}  // namespace

bool PackReply(const Config& config, const char* reply_archive, const char* packet,
               const char* type) {
  return PackReplyFile(config, reply_archive, (std::string(packet) + ".tr").c_str(), type);
}

bool PackReplyFile(const Config& config, const char* reply_archive, const char* file,
                   const char* type) {
  std::string program, args;
  bool found = PackFileCommand(config, reply_archive, file, type, &program, &args);
  if (found && !IsPlainName(file)) {
    if (!PackAlone(config, reply_archive, file, type)) return false;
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
  store.state.archiverType.clear();
  *packet = PacketBaseName(packet->c_str());
  if (packet->empty()) return;
  const char* packet_name = packet->c_str();

  std::string td = std::string(packet_name) + ".td";
  if (FileExists(td.c_str())) return;
  // QWK information without its packet file was left by a stop as the packet was removed.
  RemovePath(QwkInfoPath(packet_name).c_str());

  const char* type = nullptr;
  const char* ext = nullptr;
  std::string without_ext = config.downloadDir + packet_name;
  std::string archive;
  for (const ArchiveKind& k : kArchiveKinds) {
    archive = without_ext + "." + k.ext;
    if (FileExists(archive.c_str())) {
      type = k.type;
      ext = k.ext;
      break;
    }
  }
  if (!type) return;

  store.state.archiverType = type;
  if (!UnpackPacket(config, without_ext.c_str(), type, packet_name, ext)) return;
  // An unpacker may end with 0 and still leave no packet (a different file inside, a damaged
  // archive): then the download is all the user has, and it stays.
  if (!FileExists(td.c_str())) {
    Cprintf("\r\nNo message file %s was unpacked from %s!\r\n", td.c_str(),
            ResolveName(archive.c_str()).c_str());
    WaitAfterError();
    return;
  }
  SaveOldPacket(config, packet_name, type, ext);
  RemovePath(archive.c_str());
}

void SaveOldPacket(const Config& config, const char* packet, const char* type, const char* ext) {
  if (!ext) ext = type;
  int keep = config.savedOldPackets;
  if (keep == 0) return;
  Cputs("Copying...");
  std::string from = config.downloadDir + packet + "." + ext;
  std::string base = std::string(kOldMsgsDir) + packet + ".";
  std::string copy = Generation(base, "$$$");
  CopyError why;
  if (!CopyFile(from.c_str(), copy.c_str(), &why)) {
    Cprintf("\r\nError while trying to copy messages from %s%s.%s\r\n",
            config.downloadDir.c_str(), packet, ext);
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
  std::string text =
      ToCrLf(EmptyMessageFileText(config.userName.c_str(), packet, PacketDateNow().c_str()));
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if (std::fclose(f) != 0) ok = false;
  if (!ok) Fatal(name.c_str(), " create error", 1);
  // The new file is no converted QWK packet.
  RemovePath(QwkInfoPath(packet).c_str());
}

namespace {

// A file mapped for reading, whole; empty for an empty file or one that cannot be mapped.
// Its pages come in ahead of the reader and go behind it a step at a time, so that a packet
// of any size keeps only a few steps resident.
class MappedFile {
 public:
  MappedFile(const char* path, size_t step) {
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    step_ = std::max(page, (step + page - 1) / page * page);
    const int fd = ::open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
      void* p = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
      if (p != MAP_FAILED) {
        data_ = static_cast<const char*>(p);
        size_ = static_cast<size_t>(st.st_size);
        ReadAhead(0);
      } else {
        ok_ = false;
      }
    } else if (st.st_size < 0) {
      ok_ = false;
    }
    ::close(fd);
    opened_ = true;
  }
  ~MappedFile() {
    if (data_) ::munmap(const_cast<char*>(data_), size_);
  }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  bool ok() const { return opened_ && ok_; }
  std::string_view view() const { return std::string_view(data_ ? data_ : "", size_); }
  // Nothing below offset is read again.
  void Done(size_t offset) {
    if (!data_) return;
    ReadAhead(offset);
    const size_t upto = std::min(offset, size_) / step_ * step_;
    if (upto > released_) {
      // The pages are the file's: read again, they would come back from it unchanged.
      ::madvise(const_cast<char*>(data_) + released_, upto - released_, MADV_DONTNEED);
      released_ = upto;
    }
  }

 private:
  // Faulted in a step at a time in one call, as MAP_POPULATE did for the whole file; a kernel
  // without MADV_POPULATE_READ faults the pages one by one instead.
  void ReadAhead(size_t offset) {
    while (populated_ < size_ && populated_ < offset + step_) {
      const size_t len = std::min(step_, size_ - populated_);
      ::madvise(const_cast<char*>(data_) + populated_, len, MADV_POPULATE_READ);
      populated_ += len;
    }
  }

  const char* data_ = nullptr;
  size_t size_ = 0;
  size_t step_ = 0, released_ = 0, populated_ = 0;
  bool opened_ = false, ok_ = true;
};

// The file ends where its text does, however much room was asked for beyond it.
bool CutAtEnd(FILE* file) {
  const off_t end = ::ftello(file);
  return end >= 0 && ::ftruncate(::fileno(file), end) == 0;
}

}  // namespace

bool ConvertQwkFiles(const char* control_path, const char* messages_path, const char* packet,
                     QwkConversion* result, size_t release_step) {
  *result = QwkConversion();
  std::string control;
  MappedFile messages(messages_path, release_step);
  if (!ReadWholeFile(control_path, &control) || !messages.ok()) {
    result->error = "its CONTROL.DAT or MESSAGES.DAT cannot be read";
    return false;
  }
  // The packet text goes out as it is made, under a temporary name until it is complete.
  const std::string td = std::string(packet) + ".td", temp = td + ".qwk~";
  ::unlink(temp.c_str());
  FILE* out = nullptr;
  bool write_failed = false;
  auto write = [&](std::string_view piece) {
    if (!out) {
      if (!(out = OpenLocked(temp.c_str(), "wb"))) return !(write_failed = true);
      // The room for the text (about MESSAGES.DAT's size) is asked for at once: the file
      // system then maps each page as it is written instead of reserving it, a tenth of
      // the conversion's time. Where none is given the file grows as it is written.
      ::fallocate(::fileno(out), FALLOC_FL_KEEP_SIZE, 0,
                  static_cast<off_t>(messages.view().size()));
    }
    write_failed = std::fwrite(piece.data(), 1, piece.size(), out) != piece.size();
    return !write_failed;
  };
  *result = ConvertQwk(control, messages.view(), write,
                       [&](size_t offset) { messages.Done(offset); });
  // What was asked for beyond the text goes back; the text is all written when it is cut.
  bool written = false;
  if (out) {
    written = std::fflush(out) == 0 && CutAtEnd(out);
    written = std::fclose(out) == 0 && written;
  }
  if (write_failed) {
    ::unlink(temp.c_str());
    Fatal(td.c_str(), " create error", 1);
  }
  if (!result->ok) {
    ::unlink(temp.c_str());
    return false;
  }
  if (!written) {
    ::unlink(temp.c_str());
    Fatal(td.c_str(), " create error", 1);
  }
  // Not synced, as an unpacked packet file is not: the download stays until both are there.
  const std::string info = EncodeQwkInfo(result->info), qwi = QwkInfoPath(packet);
  if (!WriteFileAtomic(qwi.c_str(), info.data(), info.size(), false)) {
    ::unlink(temp.c_str());
    Fatal(qwi.c_str(), " create error", 1);
  }
  if (std::rename(temp.c_str(), td.c_str()) != 0) {
    ::unlink(temp.c_str());
    Fatal(td.c_str(), " create error", 1);
  }
  return true;
}

bool LoadQwkInfo(const char* packet, QwkInfo* info) {
  std::string text;
  return ReadWholeFile(QwkInfoPath(packet).c_str(), &text) && DecodeQwkInfo(text, info);
}

bool PackRep(const Config& config, const char* reply_archive, const char* packet,
             const char* type) {
  QwkInfo info;
  if (!LoadQwkInfo(packet, &info)) {
    Cputs("\r\nThe QWK information ");
    CputsData(QwkInfoPath(packet).c_str());
    Cputs(" is damaged: no REP can be built.\r\n");
    WaitAfterError();
    return false;
  }
  std::string tr;
  if (!ReadWholeFile(ReplyPacketPath(packet).c_str(), &tr))
    Fatal(ReplyPacketPath(packet).c_str(), " read error", 1);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const RepBuild rep = BuildRepMessages(tr, info, config.userName.c_str(), local);
  if (!rep.ok) {
    Cputs("\r\n");
    CputsData(rep.error.c_str());
    Cputs("\r\n");
    WaitAfterError();
    return false;
  }
  // Made again from <packet>.tr at every try: one left by a stop is simply overwritten.
  const std::string msg = RepMessagesName(info);
  if (!WriteFileAtomic(msg.c_str(), rep.msg.data(), rep.msg.size())) Fatal(msg.c_str(), " create error", 1);
  const bool ok = PackReplyFile(config, reply_archive, msg.c_str(), type);
  RemovePath(msg.c_str());
  return ok;
}

bool FileExists(const char* path) { return PathExists(path); }
