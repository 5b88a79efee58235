/*
 * Turns the text of the options file into an Options struct and back, with one table deciding
 * which names are known, how a value is checked and which member it lands in. A load splits the
 * text into lines, finds the option of each and parses its value into the struct, noting the
 * numbers of the lines it refuses. A save rereads the old file and merges the values in force into
 * it; both directions recognise option lines through OptionOfLine, so they agree on what is a
 * setting and what is only carried along. No state is kept between calls.
 */
#include "config/options.h"

#include <cstdlib>

#include "platform/files.h"


namespace {

// A text's position is the number held in Options::quoteStyle, so "initials" is 1. The count in
// the QuoteStyle entry has to follow when a text is added here.
const char* const kQuoteStyles[] = {"char", "initials"};

// Each option is one entry; its field in Options holds the default.
const OptionDescriptor kOptions[] = {
    OnOffOption("HideControlLines", " Hide control lines",
                "Kludge, SEEN-BY: and PATH: lines hidden in messages (key X)",
                &Options::hideControlLines),
    OnOffOption("AnsiColour", " ANSI colour       ",
                "ANSI colour sequences in messages shown as colours (key V)", &Options::ansiColour),
    ChoiceOption("QuoteStyle", " Quote style       ",
                 "Replies quote with the quote character (\"> \") or the initials (\" JS> \")",
                 &Options::quoteStyle, kQuoteStyles, 2),
    TextOption("Attribution", " Attribution line  ",
               "A reply's first line: %f from, %t to, %d date, %a area, %s subject",
               &Options::attribution, 70),
    NumberOption("RewrapWidth", " Rewrap width      ",
                 "Quoted paragraphs wrapped to this width, 40 to 79; 0 = off",
                 &Options::rewrapWidth, 0, 79),
    OnOffOption("Taglines", " Taglines          ",
                "A tagline picked after the editor; Alt-G saves one from a message",
                &Options::taglines),
    TextOption("TaglinesFile", " Taglines file     ",
               "The taglines, one a line; empty: taglines.txt", &Options::taglinesFile, 50),
    OnOffOption("Mouse", " Mouse             ",
                "Wheel scrolls, clicks choose in lists; Shift+mouse selects text",
                &Options::mouse),
};

// Folds only ASCII letters, whatever the locale; bytes from 0x80 up must match exactly.
unsigned char Lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

bool SameNoCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (Lower(static_cast<unsigned char>(a[i])) != Lower(static_cast<unsigned char>(b[i])))
      return false;
  // Both texts must end together: "Mous" against "Mouse" leaves the loop at 4 with an "e" still to
  // come, and is no match.
  return i == a.size() && !b[i];
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  // Text of blanks only ends here, before b could enter the length sum as npos.
  if (b == std::string::npos) return std::string();
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// The lines of a file, without their CR LF or LF.
std::vector<std::string> SplitLines(const std::string& file) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Text that ends in a line feed yields no extra empty line after it ("a\r\nb\r\n" gives two), so
  // repeated saves do not grow the file.
  while (start < file.size()) {
    size_t lf = file.find('\n', start);
    size_t end = lf == std::string::npos ? file.size() : lf;
    std::string line = file.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (lf == std::string::npos) break;
    start = lf + 1;
  }
  return lines;
}

// The option a line sets, with its value; nullptr for a comment, a blank or an unknown name.
const OptionDescriptor* OptionOfLine(const std::string& line, std::string* value) {
  if (Trim(line).empty() || Trim(line)[0] == ';') return nullptr;
  size_t eq = line.find('=');
  if (eq == std::string::npos) return nullptr;
  // Only the first "=" divides the line, so a text value may hold more of them. Blanks round the
  // name are dropped here, while the value is passed on untouched because only its kind decides
  // whether blanks count.
  const OptionDescriptor* option = FindOption(Trim(line.substr(0, eq)));
  if (option && value) *value = line.substr(eq + 1);
  return option;
}

}  // namespace

std::span<const OptionDescriptor> OptionTable() { return kOptions; }

const OptionDescriptor* FindOption(const std::string& name) {
  for (const OptionDescriptor& o : kOptions)
    if (SameNoCase(name, o.name)) return &o;
  return nullptr;
}

std::string FormatOptionValue(const OptionDescriptor& o, const Options& options) {
  switch (o.kind) {
    case OptionKind::kOnOff: return options.*o.onOff ? "on" : "off";
    case OptionKind::kNumber: return std::to_string(options.*o.number);
    case OptionKind::kChoice: {
      int i = options.*o.number;
      // An index outside the list is written as the first choice, so the file still gets a text
      // that ParseOptionValue accepts.
      return i >= 0 && i < o.choiceCount ? o.choices[i] : o.choices[0];
    }
    case OptionKind::kText: return options.*o.text;
  }
  return std::string();
}

bool ParseOptionValue(const OptionDescriptor& o, const std::string& raw, Options* options) {
  // A text is taken as it stands; the other kinds allow blanks round the value.
  const std::string value = o.kind == OptionKind::kText ? raw : Trim(raw);
  switch (o.kind) {
    case OptionKind::kOnOff:
      if (SameNoCase(value, "on") || SameNoCase(value, "yes") || value == "1") {
        options->*o.onOff = true;
        return true;
      }
      if (SameNoCase(value, "off") || SameNoCase(value, "no") || value == "0") {
        options->*o.onOff = false;
        return true;
      }
      return false;
    case OptionKind::kNumber: {
      // At most nine characters, sign included, keeps the number within 999999999, so neither
      // strtol nor the cast to int can overflow.
      if (value.empty() || value.size() > 9) return false;
      size_t i = value[0] == '-' ? 1 : 0;
      // A lone "-" has no digits and would otherwise be read as 0.
      if (i == value.size()) return false;
      for (size_t j = i; j < value.size(); ++j)
        if (value[j] < '0' || value[j] > '9') return false;
      const long n = std::strtol(value.c_str(), nullptr, 10);
      if (n < o.min || n > o.max) return false;
      options->*o.number = static_cast<int>(n);
      return true;
    }
    case OptionKind::kChoice:
      for (int i = 0; i < o.choiceCount; ++i)
        if (SameNoCase(value, o.choices[i])) {
          // The index is stored, not the text, which is what FormatOptionValue looks up again when
          // saving.
          options->*o.number = i;
          return true;
        }
      return false;
    case OptionKind::kText:
      // A text that is too long is refused whole, not cut; the limit counts bytes.
      if (static_cast<int>(value.size()) > o.maxLength) return false;
      for (unsigned char c : value)
        if (c < 0x20 && c != '\t') return false;
      options->*o.text = value;
      return true;
  }
  return false;
}

// Starts from fresh defaults, so an option that is absent keeps its default whatever the struct
// held before. Lines are applied in order, and a later valid line of the same option overrides an
// earlier one.
OptionsLoad DecodeOptions(const std::string& file, Options* options) {
  *options = Options();
  OptionsLoad load;
  load.found = true;
  const std::vector<std::string> lines = SplitLines(file);
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string value;
    const OptionDescriptor* o = OptionOfLine(lines[i], &value);
    if (!o) continue;
    // The index counts from 0 but the notice shows lines as an editor numbers them, hence the one
    // added.
    if (!ParseOptionValue(*o, value, options)) load.damagedLines.push_back(static_cast<int>(i + 1));
  }
  return load;
}

OptionsLoad LoadOptions(const char* path, Options* options) {
  *options = Options();
  OptionsLoad load;
  if (!PathExists(path)) return load;
  std::string file;
  if (!ReadWholeFile(path, &file)) {
    // Sets found as well, which tells this case from a missing file; the options stay at the
    // defaults set above.
    load.found = true;
    load.unreadable = true;
    return load;
  }
  return DecodeOptions(file, options);
}

std::string EncodeOptions(const Options& options, const std::string& old_file) {
  std::string out;
  // Holds addresses of kOptions entries. FindOption returns those same addresses, so comparing
  // pointers is enough to recognise an option.
  std::vector<const OptionDescriptor*> written;
  auto was_written = [&written](const OptionDescriptor* o) {
    for (const OptionDescriptor* w : written)
      if (w == o) return true;
    return false;
  };
  for (const std::string& line : SplitLines(old_file)) {
    const OptionDescriptor* o = OptionOfLine(line, nullptr);
    if (!o) {
      out += line + "\r\n";
    } else if (!was_written(o)) {
      // A known option's line gets the value in force; a second line of it would override the first
      // at the next start, so it goes.
      out += std::string(o->name) + "=" + FormatOptionValue(*o, options) + "\r\n";
      written.push_back(o);
    }
  }
  // Options without a line in the old file follow in table order; with an empty old file this
  // writes the whole table.
  for (const OptionDescriptor& o : kOptions)
    if (!was_written(&o)) out += std::string(o.name) + "=" + FormatOptionValue(o, options) + "\r\n";
  return out;
}

bool SaveOptions(const char* path, const Options& options) {
  std::string old_file;
  // An existing file that cannot be read stops the save, since merging with an empty text would
  // replace it and lose its comments and unknown names.
  if (PathExists(path) && !ReadWholeFile(path, &old_file)) return false;
  const std::string text = EncodeOptions(options, old_file);
  return WriteFileAtomic(path, text.data(), text.size());
}

std::string OptionsLoadNotice(const OptionsLoad& load) {
  if (load.unreadable)
    return "Options file NOBRAK2.OPT cannot be read: the options have their "
           "defaults.";
  if (load.damagedLines.empty()) return std::string();
  std::string lines;
  for (size_t i = 0; i < load.damagedLines.size(); ++i) {
    if (i > 0) lines += ", ";
    if (i == 5) {
      lines += "...";
      break;
    }
    lines += std::to_string(load.damagedLines[i]);
  }
  return std::string(load.damagedLines.size() == 1 ? "Options file NOBRAK2.OPT: line "
                                                   : "Options file NOBRAK2.OPT: lines ") +
         lines + " damaged; " +
         (load.damagedLines.size() == 1 ? "its option keeps" : "their options keep") +
         " the default.";
}
