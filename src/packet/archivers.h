// The files around a packet: unpacking its archive from the download directory, keeping old
// generations of it in OLDMSGS, packing the reply, copying files and the empty message file.
#pragma once

struct Config;
struct PacketStore;

#include <cstddef>
#include <string>
#include <vector>

#include "packet/qwk.h"

// The old-packet directory, with its separator.
inline constexpr char kOldMsgsDir[] = "OLDMSGS/";
// Names of the unpacking directories in the current directory.
inline constexpr char kStagingPrefix[] = ".nobrak-unpack.";

// Where packets are looked for: a directory ("" for the current one, else ending in "/") and
// the extension of the files there that count.
struct PacketPattern {
  std::string dir;
  std::string ext;
  bool unpacked;  // a packet file rather than an archive
};
// The patterns of the packet selection, in its order: *.td here, then each archiver's
// extension in download_dir.
std::vector<PacketPattern> PacketPatterns(const char* download_dir);
// The line that says what was looked for where, for names of the form stem.ext ("*" for any):
// "No packet (*.td, *.lzh, *.zip, *.arj) in ~/bbs.", or with a download directory elsewhere
// "No packet (*.td) in ~/bbs, nor (*.lzh, *.zip, *.arj) in ~/dl.". In code page 437.
std::string NoPacketLine(const std::vector<PacketPattern>& patterns, const std::string& stem);
// The archives looked for in the download directory, in this order (also by the packet
// selection screen), with the archiver that unpacks each: a QWK packet is a ZIP archive.
struct ArchiveKind {
  const char* ext;
  const char* type;
};
inline constexpr ArchiveKind kArchiveKinds[] = {
    {"LZH", "LZH"}, {"ZIP", "ZIP"}, {"ARJ", "ARJ"}, {"QWK", "ZIP"}};

// Reduces the name in place to its base name; when <packet>.td is not here yet, unpacks the
// first archive found (LZH, ZIP, ARJ, QWK) from the download directory, keeps an old generation of
// it and deletes the download once the packet file exists.
void PreparePacket(PacketStore& store, const Config& config, std::string* packet);
// The base name of a path: no directory, no extension (cut at the last point).
std::string PacketBaseName(const char* path);
// The unpacker and its argument text for <archive_path_without_ext>.<ext> (ext is the type
// unless given; by its real file name, looked up inside in_dir when one is given); false when
// the type is unknown or has no unpacker.
bool UnpackCommand(const Config& config, const char* archive_path_without_ext, const char* type,
                   std::string* program, std::string* args, const char* in_dir = nullptr,
                   const char* ext = nullptr);
// The packer and its argument text that put <packet>.tr into reply_archive; false as above.
bool PackCommand(const Config& config, const char* reply_archive, const char* packet,
                 const char* type, std::string* program, std::string* args);
// Unpacks the archive in a new staging directory (made here, named kStagingPrefix + 6
// characters), where the unpacker runs as configured on a copy of the archive under a plain
// name. Only <packet>.td, found ignoring case and only as a regular file, is moved into the
// current directory, and only when the unpacker ended with exit code 0; everything else goes
// with the staging directory, whose links are never followed. An archive that holds
// CONTROL.DAT and MESSAGES.DAT instead is a QWK packet: it is converted into <packet>.td,
// with what its REP needs in <packet>.qwi. True when the unpacker ended with 0 (and a QWK
// packet was not refused). Failures are reported on the console with a key wait; the archive
// stays.
bool UnpackPacket(const Config& config, const char* archive_path_without_ext, const char* type,
                  const char* packet, const char* ext = nullptr);
// Runs the packer; true when it ended with exit code 0 and the reply archive exists. A packet
// name that a packer could read as a pattern has its <packet>.tr packed alone from a staging
// directory and put back when the packer leaves it. Failures as for UnpackPacket.
bool PackReply(const Config& config, const char* reply_archive, const char* packet,
               const char* type);
// The same for any file of the current directory in place of <packet>.tr.
bool PackReplyFile(const Config& config, const char* reply_archive, const char* file,
                   const char* type);
// How much of MESSAGES.DAT is read ahead of the conversion, and let go behind it, at a time.
inline constexpr size_t kQwkReleaseStep = size_t{2} << 20;
// Converts CONTROL.DAT and MESSAGES.DAT of a QWK packet into <packet>.td, with
// <packet>.qwi beside it; false (result->error says why) when the packet is refused. A file
// that cannot be written ends the program through Fatal. MESSAGES.DAT is mapped, but no more
// than about three release_steps of it (rounded to pages) are resident at a time.
bool ConvertQwkFiles(const char* control_path, const char* messages_path, const char* packet,
                     QwkConversion* result, size_t release_step = kQwkReleaseStep);
// The QWK packet's information kept beside a packet converted from one; false for others.
bool LoadQwkInfo(const char* packet, QwkInfo* info);
// The REP of a QWK packet: <BBSID>.MSG made from <packet>.tr (which stays) and its
// <packet>.qwi, and packed into reply_archive; the .MSG goes afterwards. False, reported, when
// the information is damaged, an item cannot be sent (an area that is no conference) or the
// packer failed.
bool PackRep(const Config& config, const char* reply_archive, const char* packet,
             const char* type);
// Copies <downloadDir><packet>.<ext> (ext is the type unless given) to OLDMSGS/<packet>.1,
// moving older generations up and dropping the one beyond savedOldPackets; nothing when
// savedOldPackets is 0.
void SaveOldPacket(const Config& config, const char* packet, const char* type,
                   const char* ext = nullptr);
// Which file of a copy failed and the system's reason (errno).
struct CopyError {
  std::string path;
  int err = 0;
};
// Binary copy with share modes; true when every byte read was written. On failure *error
// (when given) names the file that failed.
bool CopyFile(const char* from, const char* to, CopyError* error = nullptr);
// Writes <packet>.td with the one empty message; Fatal when it cannot be created.
void CreateEmptyMessageFile(const Config& config, const char* packet);
// True when the path names an existing file or directory (names compared ignoring case).
bool FileExists(const char* path);
