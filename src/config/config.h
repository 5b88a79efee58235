// The settings and their file Nobrak2.cfg (version byte 3 + the 1297-byte record).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

constexpr int kConfigSize = 1297;
constexpr int kConfigFileSize = 1298;
constexpr uint8_t kConfigVersion = 3;

enum PackerType : int { kPackerLZH = 0, kPackerZIP = 1, kPackerARJ = 2 };
// "LZH", "ZIP", "ARJ": archive extensions and menu labels, indexed by PackerType.
extern const char* const kPackerNames[3];
// Kinds of the four strings of a packer type.
enum PackerKind : int { kPacker = 0, kPackerParams = 1, kUnpacker = 2, kUnpackerParams = 3 };
constexpr int kPackerStrings = 12;

// Field offsets in the record (and, plus one, in the file).
namespace config_offset {
constexpr size_t kUserName = 0, kDefaultSignature = 36, kEditorCommand = 67, kDownloadDir = 148,
                 kUploadDir = 229, kQuoteChar = 310, kQuoteIndicators = 311,
                 kScreenSaverMinutes = 321, kDefaultNameExt = 322, kNameCaseConvert = 323,
                 kSavedOldPackets = 324, kPackers = 325;
}

// The longest text the record keeps of a directory (its field less the terminator): the
// configuration editor's slash must fit in it.
constexpr size_t kConfigDirectoryMax = 80;

struct Config {
  std::string userName;
  std::string defaultSignature;
  std::string editorCommand;
  std::string downloadDir;
  std::string uploadDir;
  uint8_t quoteChar = 0;
  std::string quoteIndicators;
  uint8_t screenSaverMinutes = 0;
  uint8_t defaultNameExt = 0;
  uint8_t nameCaseConvert = 0;
  uint8_t savedOldPackets = 0;
  std::array<std::string, kPackerStrings> packers;
  // The record as it was last read, defaulted or settled: its bytes after a value's terminator
  // go back into the file as they were (a shorter value leaves the end of the longer one
  // there, as the fixed fields always did, and other programs' files may hold data there).
  std::array<uint8_t, kConfigSize> record{};

  bool operator==(const Config&) const = default;
};

// The packer string of a type and kind (an unknown one gives an empty string).
std::string& PackerString(Config& config, int type, int kind);
const std::string& PackerString(const Config& config, int type, int kind);
// The editor of a first run: sensible-editor where it is on the PATH, else $VISUAL, else
// $EDITOR, else vi (a value too long for the record is passed over, since cut it would name
// another command).
const char* DefaultEditorCommand();
// The editor to run: the configured command, or the default one when that is empty or blank.
const char* EditorCommand(const Config& config);
// Clears the settings and their record and fills in the defaults.
void SetDefaultConfig(Config* config);
// Field-by-field encoding of the 1297-byte record. A string field holds at most its width less
// one byte, then the terminator; a longer value is cut there.
void EncodeConfig(const Config& config, uint8_t out[kConfigSize]);
// Decodes the first len bytes (len <= 1297); fields beyond keep their values. A string field is
// taken up to its terminator, and at most its width less one byte.
void DecodeConfig(const uint8_t* in, size_t len, Config* config);
// Takes the values into config->record, as storing them into the fixed fields did: a shorter
// value set after this leaves the bytes after its terminator as these values left them.
void SettleConfigRecord(Config* config);
// How many of the first len bytes of a record hold whole fields: a file cut short within a
// field gives that field nothing, so that it keeps its default instead of half a value.
size_t WholeFieldsLength(size_t len);
