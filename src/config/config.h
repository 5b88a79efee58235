// The settings record and its file Nobrak2.cfg (version byte 3 + 1297 bytes).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kConfigSize = 1297;
constexpr int kConfigFileSize = 1298;
constexpr uint8_t kConfigVersion = 3;

enum PackerType : int { kPackerLZH = 0, kPackerZIP = 1, kPackerARJ = 2 };
// "LZH", "ZIP", "ARJ": archive extensions and menu labels, indexed by PackerType.
extern const char* const kPackerNames[3];
// Kinds of the four strings of a packer type.
enum PackerKind : int { kPacker = 0, kPackerParams = 1, kUnpacker = 2, kUnpackerParams = 3 };

// Field offsets in the record (and, plus one, in the file).
namespace config_offset {
constexpr size_t kUserName = 0, kDefaultSignature = 36, kEditorCommand = 67, kDownloadDir = 148,
                 kUploadDir = 229, kQuoteChar = 310, kQuoteIndicators = 311,
                 kScreenSaverMinutes = 321, kDefaultNameExt = 322, kNameCaseConvert = 323,
                 kSavedOldPackets = 324, kPackers = 325;
}

struct Config {
  char userName[36];
  char defaultSignature[31];
  char editorCommand[81];
  char downloadDir[81];
  char uploadDir[81];
  uint8_t quoteChar;
  char quoteIndicators[10];
  uint8_t screenSaverMinutes;
  uint8_t defaultNameExt;
  uint8_t nameCaseConvert;
  uint8_t savedOldPackets;
  char packers[12][81];
};

// The packer string of a type and kind.
char* PackerString(Config& config, int type, int kind);
const char* PackerString(const Config& config, int type, int kind);
// The editor of a first run: sensible-editor where it is on the PATH, else $VISUAL, else
// $EDITOR, else vi (a value too long for the field is passed over, since cut it would name
// another command).
const char* DefaultEditorCommand();
// The editor to run: the configured command, or the default one when that is empty or blank.
const char* EditorCommand(const Config& config);
// Clears the record and fills in the defaults.
void SetDefaultConfig(Config* config);
// Field-by-field encoding of the 1297-byte record.
void EncodeConfig(const Config& config, uint8_t out[kConfigSize]);
// Decodes the first len bytes (len <= 1297); fields beyond keep their values.
void DecodeConfig(const uint8_t* in, size_t len, Config* config);
// How many of the first len bytes of a record hold whole fields: a file cut short within a
// field gives that field nothing, so that it keeps its default instead of half a value.
size_t WholeFieldsLength(size_t len);
