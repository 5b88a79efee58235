#include "commands/address_book.h"

#include <cstdio>
#include <cstring>

#include "commands/area_picker.h"
#include "config/colors.h"
#include "packet/format.h"
#include "packet/message_text.h"
#include "packet/store.h"
#include "platform/files.h"
#include "tui/console.h"
#include "tui/fatal.h"
#include "tui/keyboard.h"
#include "tui/list.h"
#include "tui/screen.h"
#include "tui/text.h"
#include "tui/window.h"
#include "tui/yes_no.h"
#include "viewer/message_screen.h"
#include "viewer/session.h"

namespace {

constexpr char kBookFile[] = "addrbook.net";
constexpr size_t kBookLineMax = 79;
// The list's rows are 58 columns wide: a blank and 57 characters of the line.
constexpr int kRowText = 57;

void TrimRightString(std::string* s) {
  while (!s->empty() && IsWhite437(static_cast<unsigned char>(s->back()))) s->pop_back();
}

std::string UpperCopy(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = static_cast<char>(ToUpper437(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::string WithoutDomain(const std::string& address) { return address.substr(0, address.find('@')); }

bool FitAddress(std::string* address, size_t width) {
  if (address->size() > width) *address = WithoutDomain(*address);
  if (address->size() <= width) return true;
  address->clear();
  return false;
}

std::vector<std::string> ReadBookLines(FILE* file) {
  std::vector<std::string> lines;
  std::string line;
  int c;
  while ((c = std::fgetc(file)) != EOF) {
    if (c == '\r') continue;
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
      continue;
    }
    if (line.size() == kBookLineMax) {
      lines.push_back(line);
      line.clear();
    }
    line += static_cast<char>(c);
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

void SplitBookLine(const std::string& line, std::string* address, std::string* name) {
  *address = line.substr(0, kBookAddressWidth);
  TrimRightString(address);
  *name = line.size() > static_cast<size_t>(kBookAddressWidth) ? line.substr(kBookAddressWidth)
                                                               : std::string();
}

bool PickAddress(ReaderSession& s, std::string* name, std::string* address) {
  name->clear();
  address->clear();
  FILE* f = OpenLocked(kBookFile, "r");
  if (!f) return false;
  const std::vector<std::string> lines = ReadBookLines(f);
  std::fclose(f);

  const int rows = ScreenRows();
  OpenWindow(11, 3, 70, rows - 2, 0, s.Color(kWindowFrames), s.Color(kWindowTexts), "Address book");
  ListClass list(12, 4, 69, rows - 3, s.Color(kWindowHightexts), s.Color(kSelectionBars));
  list.limit = 0;  // every entry of the book can be reached, however many there are
  char row[kRowText + 2];
  for (const std::string& line : lines) {
    // The whole line stays in lines; the row shows what fits the list.
    std::snprintf(row, sizeof row, " %-*.*s", kRowText, kRowText, line.c_str());
    if (!list.AddItem(row)) break;
  }
  const int count = list.count;
  list.DrawList();
  // No entries: said in the list, where a counter of 0/0 would leave the user guessing.
  if (count == 0) PutText(13, 4, "The address book is empty.", s.Color(kWindowTexts), 1);
  const KeyCode key = RunListKeys(list, [&] {
    if (count > 0) DrawListCounter(s, 68, "\xc4\xc4\xc4", list.top + list.row + 1, count);
  });
  // Enter on an empty book chooses nothing, as Esc does.
  const int chosen = list.top + list.row;
  if (key != kKeyEnter || chosen < 0 || chosen >= count) return false;
  std::string line = lines[static_cast<size_t>(chosen)];
  TrimRightString(&line);
  SplitBookLine(line, address, name);
  return true;
}

void SaveNameAndAddress(ReaderSession& s) {
  std::string address = OriginAddress(s.store);
  if (address.empty()) {
    ShowInfo(s, "No address.");
    return;
  }
  // The book keeps addresses for routing, which needs no domain. A longer address would push
  // the name out of its column, and a cut one would be another node's: it is not stored.
  address = WithoutDomain(address);
  if (address.size() > static_cast<size_t>(kBookAddressWidth)) {
    const bool whole = address.size() <= 25;
    ShowInfo(s, StringPrintf("Address %s%s is longer than %d characters: not added.",
                             address.substr(0, whole ? address.size() : 22).c_str(),
                             whole ? "" : "...", kBookAddressWidth)
                    .c_str());
    return;
  }
  // The book is a text file for people and the source of receivers: a hostile sender's
  // escapes and backspaces are left out, as they are from the headers of a reply.
  const std::string sender = WithoutControls(s.store.header.from).substr(0, kNameMax);
  const std::string search = UpperCopy(sender);

  // The last entry whose name column starts with the sender's name is the one compared.
  std::string found;
  bool have = false;
  if (FILE* f = OpenLocked(kBookFile, "r")) {
    for (const std::string& line : ReadBookLines(f)) {
      if (UpperCopy(line).find(search) == static_cast<size_t>(kBookAddressWidth)) {
        found = line;
        have = true;
      }
    }
    std::fclose(f);
  }
  if (have) {
    std::string book_address, book_name;
    SplitBookLine(found, &book_address, &book_name);
    if (book_address == address) {
      ShowInfo(s, "Already exists.");
      return;
    }
    const uint8_t hi = s.Color(kWindowHightexts), lo = s.Color(kWindowTexts);
    OpenWindow(11, 11, 70, 16, 0, s.Color(kWindowFrames), hi, "Already found");
    Cputs("\r\n ");
    CputsData(book_name.c_str());
    SetTextAttr(lo);
    Cputs(" at address ");
    SetTextAttr(hi);
    CputsData(book_address.c_str());
    SetTextAttr(lo);
    Cputs(" already exists.\r\n Add it anyway with address ");
    SetTextAttr(hi);
    CputsData(address.c_str());
    SetTextAttr(lo);
    Cputs(" (Y/n)?");
    const KeyCode key = ReadAnswerKey("\x1b\rYN");
    CloseWindow();
    if (key == kKeyEsc || key == 'N') return;
  }

  std::string name = sender;
  NameCase(name.data());
  // The address in its column, the name after it.
  const std::string entry =
      StringPrintf("%-*s%s\n", kBookAddressWidth, address.c_str(), name.c_str());
  FILE* out = OpenLocked(kBookFile, "a+b");
  bool ok = out != nullptr;
  if (ok) {
    // A hand-edited book may lack its last line end; the new entry must not join that line.
    const bool open_line = std::fseek(out, -1, SEEK_END) == 0 && std::fgetc(out) != '\n';
    ok = std::fseek(out, 0, SEEK_END) == 0 && (!open_line || FputsCrLf("\n", out) == 0) &&
         FputsCrLf(entry.c_str(), out) == 0 && std::fflush(out) == 0;
    if (std::fclose(out) != 0) ok = false;
  }
  if (!ok) Fatal(kBookFile, " append/create error", 1);

  ShowInfo(s, StringPrintf("%s %s added.", name.c_str(), address.c_str()).c_str());
}
