#include "commands/links.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "commands/area_picker.h"
#include "config/colors.h"
#include "config/options.h"
#include "packet/store.h"
#include "platform/charset.h"
#include "platform/files.h"
#include "platform/process.h"
#include "tui/keyboard.h"
#include "tui/list.h"
#include "tui/screen.h"
#include "tui/text.h"
#include "tui/window.h"
#include "viewer/message_screen.h"
#include "viewer/session.h"
#include "viewer/text_rows.h"

namespace {

const char* const kPrefixes[] = {"http://",   "https://", "ftp://", "gopher://",
                                 "telnet://", "mailto:",  "www."};

bool IsBlankOrControl(unsigned char c) { return c <= ' ' || c == 0x7F; }

bool IsAlnum(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The length of the prefix that starts at p (case-blind), 0 for none.
size_t PrefixAt(const std::string& line, size_t p) {
  for (const char* prefix : kPrefixes) {
    const size_t n = std::strlen(prefix);
    if (p + n > line.size()) continue;
    bool same = true;
    for (size_t i = 0; i < n && same; ++i) {
      unsigned char c = static_cast<unsigned char>(line[p + i]);
      if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
      same = c == static_cast<unsigned char>(prefix[i]);
    }
    if (same) return n;
  }
  return 0;
}

// Drops what ends a sentence or closes a bracket that the link did not open.
void TrimEnd(std::string* link) {
  static const char kClosers[] = ")]}>";
  static const char kOpeners[] = "([{<";
  for (;;) {
    if (link->empty()) return;
    const char last = link->back();
    if (std::strchr(".,;:!?'\"", last)) {
      link->pop_back();
      continue;
    }
    const char* closer = std::strchr(kClosers, last);
    if (closer) {
      const char opener = kOpeners[closer - kClosers];
      const auto opened = std::count(link->begin(), link->end(), opener);
      const auto closed = std::count(link->begin(), link->end(), last);
      if (closed > opened) {
        link->pop_back();
        continue;
      }
    }
    return;
  }
}

}  // namespace

std::vector<std::string> FindLinks(const std::vector<std::string>& lines) {
  std::vector<std::string> links;
  for (const std::string& line : lines) {
    size_t p = 0;
    while (p < line.size()) {
      const unsigned char c = static_cast<unsigned char>(line[p]);
      // A link starts a word or follows a quote or a bracket: "xhttp://" is none.
      const bool starts = p == 0 || !IsAlnum(static_cast<unsigned char>(line[p - 1]));
      const size_t prefix = starts && !IsBlankOrControl(c) ? PrefixAt(line, p) : 0;
      if (prefix == 0) {
        ++p;
        continue;
      }
      size_t end = p;
      while (end < line.size() && !IsBlankOrControl(static_cast<unsigned char>(line[end]))) ++end;
      std::string link = line.substr(p, end - p);
      TrimEnd(&link);
      if (link.size() > prefix && std::find(links.begin(), links.end(), link) == links.end())
        links.push_back(link);
      p = end;
    }
  }
  return links;
}

std::string BrowserProgram() {
  if (IsExecutableFile("sensible-browser")) return "sensible-browser";
  const char* browser = std::getenv("BROWSER");
  if (browser && *browser) return browser;
  return "xdg-open";
}

void ShowLinks(ReaderSession& s) {
  // The lines as the screen shows them: hidden control lines hold no link of the message.
  std::vector<std::string> shown;
  for (const std::string& line : s.store.text.lines)
    if (!s.options.hideControlLines || !IsControlLine(line)) shown.push_back(line);
  const std::vector<std::string> links = FindLinks(shown);
  if (links.empty()) {
    ShowInfo(s, "No links in this message.");
    return;
  }
  const int rows = ScreenRows();
  OpenWindow(2, 3, 79, rows - 2, 0, s.Color(kWindowFrames), s.Color(kWindowTexts), "Links");
  ListClass list(3, 4, 78, rows - 3, s.Color(kWindowHightexts), s.Color(kSelectionBars));
  for (const std::string& link : links) {
    std::string row = " ";
    row.append(link, 0, 74);
    list.AddItem(row.c_str());
  }
  list.DrawList();
  const KeyCode key = RunListKeys(list, [&] {
    DrawListCounter(s, 77, "\xc4\xc4\xc4\xc4", list.top + list.row + 1, static_cast<int>(links.size()));
  });
  if (key != kKeyEnter) return;
  const std::string& chosen = links[static_cast<size_t>(list.top + list.row)];
  const std::string browser = BrowserProgram();
  // The browser gets the link as the user's other programs spell it, as one argument.
  const std::string arg = Cp437ToLocale(chosen, true);
  // The terminal goes to the browser as it goes to the editor: screen, cursor and directory
  // come back afterwards, and keys typed meanwhile belong to neither.
  FreeMessageText(s.store);
  SetCursorShape(1);
  const std::string dir = CurrentDirectory();
  DiscardTypeAhead();
  const int rc = RunArgv({browser, arg});
  const int err = errno;
  DiscardTypeAhead();
  ChangeDirectory(dir.c_str());
  SetCursorShape(0);
  ShowMessage(s, s.pos.top);
  if (rc == -1 || rc == 127) {
    ShowInfo(s, StringPrintf("Cannot start %.40s (%.30s).", browser.c_str(),
                             std::strerror(rc == -1 ? err : ENOENT))
                    .c_str());
  }
}
