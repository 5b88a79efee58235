#include "config/config.h"

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "platform/process.h"

const char* const kPackerNames[3] = {"LZH", "ZIP", "ARJ"};

namespace {

// Default archivers: the Debian tools. Packing moves <packet>.tr into the reply archive;
// unpacking extracts into the current directory without asking before it overwrites, since
// the archiver runs with the terminal handed over and a prompt would stall the reader.
const char* const kDefaultPackers[kPackerStrings] = {
    "jlha", "m",  "lhasa", "eif",   // LZH: jlha packs, lhasa unpacks
    "zip",  "-m", "unzip", "-o",    // ZIP
    "arj",  "m",  "arj",   "e -y",  // ARJ
};

// Widths of the string fields in the record, terminator included.
constexpr size_t kUserNameWidth = 36, kSignatureWidth = 31, kEditorWidth = 81,
                 kDirectoryWidth = 81, kQuoteIndicatorsWidth = 10, kPackerWidth = 81;
static_assert(kConfigDirectoryMax == kDirectoryWidth - 1);
static_assert(config_offset::kPackers + kPackerStrings * kPackerWidth == kConfigSize);

// Calls text(offset, width, string) for every string field and byte(offset, number) for every
// one-byte field, in record order.
template <typename C, typename Text, typename Byte>
void ForEachField(C& c, Text text, Byte byte) {
  using namespace config_offset;
  text(kUserName, kUserNameWidth, c.userName);
  text(kDefaultSignature, kSignatureWidth, c.defaultSignature);
  text(kEditorCommand, kEditorWidth, c.editorCommand);
  text(kDownloadDir, kDirectoryWidth, c.downloadDir);
  text(kUploadDir, kDirectoryWidth, c.uploadDir);
  byte(kQuoteChar, c.quoteChar);
  text(kQuoteIndicators, kQuoteIndicatorsWidth, c.quoteIndicators);
  byte(kScreenSaverMinutes, c.screenSaverMinutes);
  byte(kDefaultNameExt, c.defaultNameExt);
  byte(kNameCaseConvert, c.nameCaseConvert);
  byte(kSavedOldPackets, c.savedOldPackets);
  for (size_t i = 0; i < kPackerStrings; ++i)
    text(kPackers + i * kPackerWidth, kPackerWidth, c.packers[i]);
}

}  // namespace

std::string& PackerString(Config& config, int type, int kind) {
  static std::string empty;
  if (type < 0 || type > 2 || kind < 0 || kind > 3) {
    empty.clear();
    return empty;
  }
  return config.packers[static_cast<size_t>(4 * type + kind)];
}

const std::string& PackerString(const Config& config, int type, int kind) {
  return PackerString(const_cast<Config&>(config), type, kind);
}

const char* DefaultEditorCommand() {
  // Debian's way to the user's chosen editor, which also knows VISUAL and EDITOR.
  if (IsExecutableFile("sensible-editor")) return "sensible-editor";
  for (const char* name : {"VISUAL", "EDITOR"}) {
    const char* value = std::getenv(name);
    if (value && *value && std::strlen(value) < kEditorWidth) return value;
  }
  return "vi";
}

const char* EditorCommand(const Config& config) {
  for (char c : config.editorCommand)
    if (c != ' ' && c != '\t') return config.editorCommand.c_str();
  // An empty command would start the command processor alone: a shell, not an editor.
  return DefaultEditorCommand();
}

void SetDefaultConfig(Config* config) {
  *config = Config();
  config->userName = "Nobrak User";
  config->defaultSignature = "(Using ~!)";
  config->editorCommand = DefaultEditorCommand();
  config->quoteChar = '>';
  config->quoteIndicators = ">\xaf";  // the guillemet of code page 437
  config->screenSaverMinutes = 4;
  config->defaultNameExt = kPackerLZH;
  config->nameCaseConvert = 1;
  config->savedOldPackets = 5;
  for (size_t i = 0; i < kPackerStrings; ++i) config->packers[i] = kDefaultPackers[i];
  SettleConfigRecord(config);
}

void EncodeConfig(const Config& config, uint8_t out[kConfigSize]) {
  std::memcpy(out, config.record.data(), kConfigSize);
  ForEachField(
      config,
      [out](size_t offset, size_t width, const std::string& value) {
        // The value and its terminator over the field; what lies after them stays.
        const size_t n = std::min(value.size(), width - 1);
        std::memcpy(out + offset, value.data(), n);
        out[offset + n] = 0;
        out[offset + width - 1] = 0;
      },
      [out](size_t offset, uint8_t value) { out[offset] = value; });
}

void SettleConfigRecord(Config* config) { EncodeConfig(*config, config->record.data()); }

size_t WholeFieldsLength(size_t len) {
  Config probe;
  size_t whole = 0;
  auto take = [len, &whole](size_t offset, size_t width) {
    if (offset + width <= len) whole = std::max(whole, offset + width);
  };
  ForEachField(
      probe, [&take](size_t offset, size_t width, std::string&) { take(offset, width); },
      [&take](size_t offset, uint8_t&) { take(offset, 1); });
  return whole;
}

void DecodeConfig(const uint8_t* in, size_t len, Config* config) {
  if (len > static_cast<size_t>(kConfigSize)) len = kConfigSize;
  // The fields beyond len keep their values, and their bytes as those values left them.
  SettleConfigRecord(config);
  uint8_t* record = config->record.data();
  ForEachField(
      *config,
      [in, len, record](size_t offset, size_t width, std::string& value) {
        if (offset < len) std::memcpy(record + offset, in + offset, std::min(len - offset, width));
        // A string without its terminator is cut to the field, so that no reader runs past it.
        record[offset + width - 1] = 0;
        const char* field = reinterpret_cast<const char*>(record + offset);
        value.assign(field, strnlen(field, width - 1));
      },
      [in, len, record](size_t offset, uint8_t& value) {
        if (offset < len) value = record[offset] = in[offset];
      });
  // The packer type indexes the name table; an unknown one falls back to LZH.
  if (config->defaultNameExt > kPackerARJ) config->defaultNameExt = kPackerLZH;
}
