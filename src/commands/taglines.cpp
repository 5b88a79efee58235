/*
 * Two paths share one taglines file and the same cleaning rules. After the editor, OfferTagline
 * parses the file, lets the user pick a line and writes the message text back with that line at
 * its end. From the message on screen, SaveTagline takes the last tagline found and appends it to
 * the file unless it is known. The text helpers in between work on strings alone, while the two
 * commands do the file access and report failures on screen.
 */
#include "commands/taglines.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "config/colors.h"
#include "config/options.h"
#include "packet/store.h"
#include "platform/files.h"
#include "platform/line_ends.h"
#include "tui/keyboard.h"
#include "tui/list.h"
#include "tui/screen.h"
#include "tui/text.h"
#include "tui/window.h"
#include "viewer/message_screen.h"
#include "viewer/session.h"
#include "commands/programs.h"

namespace {

constexpr char kDefaultFile[] = "taglines.txt";
constexpr char kMark[] = "... ";
constexpr size_t kItemWidth = 74;  // the list's columns 4 to 77

uint32_t NextRandom(const ReaderSession& s) {
  if (s.taglineRandom) return s.taglineRandom();
  return static_cast<uint32_t>(std::rand());
}

// A tagline as it is offered and written: no control bytes, no trailing blanks, cut to fit.
std::string Cleaned(std::string_view line) {
  // The cast keeps code page 437 letters of 0x80 and up, which a signed char would make negative
  // and so drop. A tab counts as a control byte: "a<tab>b" becomes "ab".
  std::string s;
  for (char c : line)
    if (static_cast<unsigned char>(c) >= 0x20) s += c;
  while (!s.empty() && IsWhite437(static_cast<unsigned char>(s.back()))) s.pop_back();
  const size_t start = s.find_first_not_of(' ');
  s.erase(0, start == std::string::npos ? s.size() : start);
  if (s.size() > kMaxTagline) s.resize(kMaxTagline);
  return s;
}

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.push_back(std::move(line));
      // A moved-from string has no specified content, so it is cleared before the next line is
      // gathered.
      line.clear();
    } else {
      line += c;
    }
  }
  // Only an unended last line is added here: "a\nb" and "a\nb\n" both give two lines.
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

// The picker's key loop; the chosen index, or -1 for none.
int PickTagline(ReaderSession& s, const std::vector<std::string>& taglines) {
  const int rows = ScreenRows();
  OpenWindow(3, 3, 78, rows - 2, 0, s.Color(kWindowFrames), s.Color(kWindowTexts), "Tagline");
  PutText(5, rows - 2, " Enter: add it  R: another one  Esc: none ", s.Color(kWindowFrames), 1);
  ListClass list(4, 4, 77, rows - 3, s.Color(kWindowHightexts), s.Color(kSelectionBars), 0);
  for (const std::string& t : taglines) {
    std::string item = " " + t;
    // Padding and cutting concern the display only: a tagline of 76 characters makes an item of 77
    // and loses its last three here, but the caller gets an index and so writes it whole.
    item.resize(kItemWidth, ' ');
    list.AddItem(item.c_str());
  }
  // SelectItem is given the index plus one, whereas the value returned on Enter indexes the vector
  // from zero.
  list.SelectItem(static_cast<int>(RandomTaglineIndex(taglines.size(), [&s] { return NextRandom(s); })) + 1);
  list.DrawList();
  // Keys typed before the list showed must not choose for the user.
  DiscardTypeAhead();
  int chosen = -1;
  for (;;) {
    KeyCode key = ReadKey();
    // Codes from 256 up are not characters and must skip the fold, as the cast would cut them to a
    // byte.
    if (key < 256) key = ToUpper437(static_cast<unsigned char>(key));
    if (key == kKeyEnter) {
      chosen = list.top + list.row;
      break;
    }
    if (key == kKeyEsc) break;
    if (key == 'R') {
      list.SelectItem(static_cast<int>(RandomTaglineIndex(taglines.size(), [&s] { return NextRandom(s); })) + 1);
      list.DrawList();
    } else if (key == kKeyUp) {
      list.ListUp();
    } else if (key == kKeyDown) {
      list.ListDown();
    } else if (key == kKeyPgUp) {
      list.ListPageUp();
    } else if (key == kKeyPgDn) {
      list.ListPageDown();
    } else if (key == kKeyHome) {
      list.ListHome();
    } else if (key == kKeyEnd) {
      list.ListEnd();
    }
  }
  list.ClearItems();
  CloseWindow();
  return chosen;
}

}  // namespace

std::string TaglinesPath(const Options& options) {
  return options.taglinesFile.empty() ? kDefaultFile : options.taglinesFile;
}

std::vector<std::string> ParseTaglines(std::string_view file) {
  std::vector<std::string> out;
  for (const std::string& line : Lines(file)) {
    std::string t = Cleaned(line);
    if (t.empty()) continue;
    out.push_back(std::move(t));
    // Counted after blank lines are dropped, so these do not use up the limit.
    if (out.size() == kMaxTaglines) break;
  }
  return out;
}

size_t RandomTaglineIndex(size_t count, const std::function<uint32_t()>& random) {
  // Also keeps the modulo below from dividing by zero on an empty list.
  if (count <= 1) return 0;
  return static_cast<size_t>(random()) % count;
}

std::string WithTagline(std::string_view text, const std::string& tagline) {
  std::string out(text);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  // An empty text gets no blank line above its tagline; "Hi\n\n" with "Yo" becomes "Hi\n... Yo\n".
  if (!out.empty()) out += '\n';
  return out + kMark + tagline + "\n";
}

bool EndsWithTagline(std::string_view text) {
  const std::vector<std::string> lines = Lines(text);
  for (size_t i = lines.size(); i-- > 0;) {
    if (lines[i].find_first_not_of(" \t") == std::string::npos) continue;
    // A line shorter than the mark compares unequal, so a bare "..." is no tagline.
    return lines[i].compare(0, 4, kMark) == 0;
  }
  return false;
}

std::string FindTagline(const std::vector<std::string>& lines) {
  for (size_t i = lines.size(); i-- > 0;)
    if (lines[i].compare(0, 4, kMark) == 0) {
      std::string t = Cleaned(std::string_view(lines[i]).substr(4));
      // A mark with nothing but blanks after it is passed over, and the search goes on upwards.
      if (!t.empty()) return t;
    }
  return std::string();
}

bool AddTagline(std::string* file, const std::string& tagline) {
  // Known lines are compared in cleaned form, so one stored with trailing blanks still counts as a
  // duplicate. The tagline must come in cleaned already; case matters.
  for (const std::string& known : Lines(*file))
    if (Cleaned(known) == tagline) return false;
  if (!file->empty() && file->back() != '\n' && file->back() != '\r') *file += "\r\n";
  *file += tagline + "\r\n";
  return true;
}

void OfferTagline(ReaderSession& s, const char* path, EditorText* text) {
  // A text that has its tagline already (a draft edited again) gets no second one.
  if (text->file != EditorFile::kRead || EndsWithTagline(text->bytes)) return;
  const std::string& stored = text->bytes;
  const std::string file_path = TaglinesPath(s.options);
  std::string file;
  const std::vector<std::string> taglines =
      ReadWholeFile(file_path.c_str(), &file) ? ParseTaglines(file) : std::vector<std::string>();
  if (taglines.empty()) {
    ShowInfo(s, ("No taglines in " + file_path + ".").c_str());
    return;
  }
  const int chosen = PickTagline(s, taglines);
  if (chosen < 0) return;
  // WithTagline adds bare LFs, so the text is brought to LF first and converted as a whole
  // afterwards; that way the file gets one kind of line end.
  const std::string out = CrLfLineEnds(WithTagline(LfLineEnds(stored), taglines[static_cast<size_t>(chosen)]));
  // Replaced whole: a full disk leaves the text as the editor saved it.
  if (!WriteFileAtomic(path, out.data(), out.size()))
    ShowInfo(s, ("The tagline could not be added: " + std::string(std::strerror(errno)) + ".").c_str());
  else
    text->bytes = out;
}

void SaveTagline(ReaderSession& s) {
  const std::string tagline = FindTagline(s.store.text.lines);
  if (tagline.empty()) {
    ShowInfo(s, "No tagline in this message.");
    return;
  }
  const std::string path = TaglinesPath(s.options);
  std::string file;
  // A file that does not exist yet counts as empty and is created below. Any other read error must
  // stop here, since the write replaces the whole file and would lose the taglines already in it.
  if (!ReadWholeFile(path.c_str(), &file) && errno != ENOENT) {
    ShowInfo(s, ("Cannot read " + path + ": " + std::strerror(errno) + ".").c_str());
    return;
  }
  if (!AddTagline(&file, tagline)) {
    ShowInfo(s, ("The tagline is in " + path + " already.").c_str());
    return;
  }
  if (!WriteFileAtomic(path.c_str(), file.data(), file.size())) {
    ShowInfo(s, ("Cannot write " + path + ": " + std::strerror(errno) + ".").c_str());
    return;
  }
  ShowInfo(s, ("Tagline saved to " + path + ".").c_str());
}
