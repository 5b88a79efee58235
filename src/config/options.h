// The program's own settings beyond Nobrak2.cfg, kept in the text file Nobrak2.opt, and the table
// that describes them: the file, the load and save, and the Alt-O window all work from that table,
// so that a new option is a field here and one entry in options.cpp.
#pragma once

#include <span>
#include <string>
#include <vector>

// The file in the working directory.
constexpr char kOptionsFile[] = "Nobrak2.opt";

// Every field's default gives the behaviour without an options file.
struct Options {
  bool hideControlLines = false;  // X: kludge, SEEN-BY: and PATH: lines left out
  bool ansiColour = false;        // V: ANSI colour sequences rendered
  int quoteStyle = 0;             // replies quote with: 0 the quote character, 1 the initials
  std::string attribution;        // a reply's first line (%f %t %d %a %s %%); empty: the header
  int rewrapWidth = 0;            // quoted paragraphs wrapped to it; 0 off, else 40-79
  bool taglines = false;          // a tagline is picked after the editor
  std::string taglinesFile;       // one tagline a line; empty: taglines.txt
  bool mouse = false;             // mouse reports: the wheel and clicks in lists
};

enum class OptionKind { kOnOff, kNumber, kChoice, kText };

// One option: its line in the file, its row in the window, and where its value lives.
struct OptionDescriptor {
  const char* name;   // before the "=" in the file
  const char* label;  // in the window, padded to 19 columns
  const char* help;   // the window's help line for it
  OptionKind kind;
  bool Options::*onOff = nullptr;        // kOnOff
  int Options::*number = nullptr;        // kNumber (min..max) and kChoice (index)
  int min = 0, max = 0;                  // kNumber's range
  const char* const* choices = nullptr;  // kChoice: the texts, choiceCount of them
  int choiceCount = 0;
  std::string Options::*text = nullptr;  // kText, at most maxLength bytes
  int maxLength = 0;
};

constexpr OptionDescriptor OnOffOption(const char* name, const char* label, const char* help,
                                       bool Options::*field) {
  return {name, label, help, OptionKind::kOnOff, field};
}
constexpr OptionDescriptor NumberOption(const char* name, const char* label, const char* help,
                                        int Options::*field, int min, int max) {
  return {name, label, help, OptionKind::kNumber, nullptr, field, min, max};
}
constexpr OptionDescriptor ChoiceOption(const char* name, const char* label, const char* help,
                                        int Options::*field, const char* const* choices,
                                        int count) {
  return {name, label, help, OptionKind::kChoice, nullptr, field, 0, count - 1, choices, count};
}
constexpr OptionDescriptor TextOption(const char* name, const char* label, const char* help,
                                      std::string Options::*field, int max_length) {
  return {name,    label, help,  OptionKind::kText, nullptr, nullptr, 0, 0,
          nullptr, 0,     field, max_length};
}

// Every option, in the window's order.
std::span<const OptionDescriptor> OptionTable();
// The descriptor of a name in the file (case ignored), or nullptr.
const OptionDescriptor* FindOption(const std::string& name);

// An option's value as the file writes it: "on"/"off", the number, the choice's text, the text.
std::string FormatOptionValue(const OptionDescriptor& option, const Options& options);
// Sets the option from a value of the file; false (the option unchanged) when the value is not one
// it can have.
bool ParseOptionValue(const OptionDescriptor& option, const std::string& value, Options* options);

struct OptionsLoad {
  bool found = false;             // the file was there
  bool unreadable = false;        // there, but it could not be read
  std::vector<int> damagedLines;  // 1-based lines whose option kept its default
};
// The options of a file's text: the defaults, then every line "name=value" (CR LF or LF) of a known
// name. Unknown names, blank lines and lines starting with ";" are passed over.
OptionsLoad DecodeOptions(const std::string& file, Options* options);
// Reads the file; a missing file gives the defaults and found false.
OptionsLoad LoadOptions(const char* path, Options* options);
// The text to write: the old file's lines kept in their order (unknown names and comments included,
// so that nothing written there by hand or by another version is lost), each known option's line
// with the new value, and the options it lacked added at the end; CR LF.
std::string EncodeOptions(const Options& options, const std::string& old_file);
// Writes the file atomically over the old one; false (errno set) on failure.
bool SaveOptions(const char* path, const Options& options);
// The notice for a load that found damage ("" when there is none).
std::string OptionsLoadNotice(const OptionsLoad& load);
