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
const char* const kDefaultPackers[12] = {
    "jlha", "m",  "lhasa", "eif",   // LZH: jlha packs, lhasa unpacks
    "zip",  "-m", "unzip", "-o",    // ZIP
    "arj",  "m",  "arj",   "e -y",  // ARJ
};

constexpr size_t kPackerWidth = 81;

// Calls f(offset, field address, width, is_string) for every field in record order.
template <typename C, typename F>
void ForEachField(C& c, F f) {
  using namespace config_offset;
  f(kUserName, c.userName, sizeof c.userName, true);
  f(kDefaultSignature, c.defaultSignature, sizeof c.defaultSignature, true);
  f(kEditorCommand, c.editorCommand, sizeof c.editorCommand, true);
  f(kDownloadDir, c.downloadDir, sizeof c.downloadDir, true);
  f(kUploadDir, c.uploadDir, sizeof c.uploadDir, true);
  f(kQuoteChar, &c.quoteChar, 1, false);
  f(kQuoteIndicators, c.quoteIndicators, sizeof c.quoteIndicators, true);
  f(kScreenSaverMinutes, &c.screenSaverMinutes, 1, false);
  f(kDefaultNameExt, &c.defaultNameExt, 1, false);
  f(kNameCaseConvert, &c.nameCaseConvert, 1, false);
  f(kSavedOldPackets, &c.savedOldPackets, 1, false);
  for (size_t i = 0; i < 12; ++i) f(kPackers + i * kPackerWidth, c.packers[i], kPackerWidth, true);
}

static_assert(sizeof(Config) == kConfigSize, "Config must have no padding");

}  // namespace

char* PackerString(Config& config, int type, int kind) {
  static char empty[kPackerWidth];
  if (type < 0 || type > 2 || kind < 0 || kind > 3) {
    empty[0] = '\0';
    return empty;
  }
  return config.packers[4 * type + kind];
}

const char* PackerString(const Config& config, int type, int kind) {
  return PackerString(const_cast<Config&>(config), type, kind);
}

const char* DefaultEditorCommand() {
  // Debian's way to the user's chosen editor, which also knows VISUAL and EDITOR.
  if (IsExecutableFile("sensible-editor")) return "sensible-editor";
  for (const char* name : {"VISUAL", "EDITOR"}) {
    const char* value = std::getenv(name);
    if (value && *value && std::strlen(value) < sizeof(Config::editorCommand)) return value;
  }
  return "vi";
}

const char* EditorCommand(const Config& config) {
  for (const char* p = config.editorCommand; *p; ++p)
    if (*p != ' ' && *p != '\t') return config.editorCommand;
  // An empty command would start the command processor alone: a shell, not an editor.
  return DefaultEditorCommand();
}

void SetDefaultConfig(Config* config) {
  std::memset(config, 0, sizeof *config);
  std::strcpy(config->userName, "Nobrak User");
  std::strcpy(config->defaultSignature, "(Using ~!)");
  std::strcpy(config->editorCommand, DefaultEditorCommand());
  config->quoteChar = '>';
  config->quoteIndicators[0] = '>';
  config->quoteIndicators[1] = static_cast<char>(0xAF);  // the guillemet of code page 437
  config->screenSaverMinutes = 4;
  config->defaultNameExt = kPackerLZH;
  config->nameCaseConvert = 1;
  config->savedOldPackets = 5;
  for (int i = 0; i < 12; ++i) std::strcpy(config->packers[i], kDefaultPackers[i]);
}

void EncodeConfig(const Config& config, uint8_t out[kConfigSize]) {
  std::memset(out, 0, kConfigSize);
  ForEachField(config, [out](size_t offset, const void* field, size_t width, bool) {
    std::memcpy(out + offset, field, width);
  });
}

size_t WholeFieldsLength(size_t len) {
  Config probe{};
  size_t whole = 0;
  ForEachField(probe, [len, &whole](size_t offset, void*, size_t width, bool) {
    if (offset + width <= len) whole = std::max(whole, offset + width);
  });
  return whole;
}

void DecodeConfig(const uint8_t* in, size_t len, Config* config) {
  if (len > static_cast<size_t>(kConfigSize)) len = kConfigSize;
  ForEachField(*config, [in, len](size_t offset, void* field, size_t width, bool is_string) {
    if (offset < len) std::memcpy(field, in + offset, len - offset < width ? len - offset : width);
    // A string without its terminator is cut to the field, so that no reader runs past it.
    if (is_string) static_cast<char*>(field)[width - 1] = '\0';
  });
  // The packer type indexes the name table; an unknown one falls back to LZH.
  if (config->defaultNameExt > kPackerARJ) config->defaultNameExt = kPackerLZH;
}
