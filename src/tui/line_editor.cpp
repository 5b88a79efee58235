#include "tui/line_editor.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "tui/console.h"
#include "tui/keyboard.h"
#include "tui/screen.h"
#include "tui/text.h"

namespace {

constexpr int kMaxText = 255;

struct Field {
  int x, y;   // absolute screen cell of the field's first character
  int width;  // cells it may use: the maximum length and the blank after it, inside the window
  uint8_t attr;
};

// The field is written straight into the cells, so that typed control characters show as
// glyphs instead of moving the console cursor. Writes count cells (at most the field's
// width): the text from view on, then blanks.
void Paint(const Field& f, const std::string& text, size_t view, size_t count) {
  count = std::min(count, static_cast<size_t>(f.width));
  if (count == 0) return;
  std::string cells(count, ' ');
  for (size_t i = 0; i < count && view + i < text.size(); ++i) cells[i] = text[view + i];
  PutTextN(f.x, f.y, cells.data(), static_cast<int>(count), f.attr, 1);
}

// The text from view on and one blank, which wipes the cell freed by a deletion.
void Reprint(const Field& f, const std::string& text, size_t view) {
  Paint(f, text, view, text.size() - view + 1);
}

bool StartsWord(char c) { return c == ' ' || c == '.' || c == ',' || c == '-'; }

std::optional<std::string> RunField(std::string_view start, int max_len, int col, int row,
                                    uint8_t attr, bool name_field, bool convert_case) {
  TextInfo info;
  GetTextInfo(&info);
  const uint8_t saved_attr = info.attr;
  // A value longer than the field (a hand-made file, a damaged setting) is shown cut at the
  // field's end, or the window's, and scrolls with the cursor; it is kept whole.
  const int x = info.winLeft + col - 1;
  const int width = std::max(1, std::min(max_len + 1, info.winRight - x + 1));
  const Field f{x, info.winTop + row - 1, width, attr};
  SetTextAttr(attr);
  SetCursorShape(1);

  // Up to a NUL, as a field of a record holds it.
  std::string text(start.substr(0, std::min(start.find('\0'), static_cast<size_t>(kMaxText))));
  size_t view = 0;  // the first character shown
  Paint(f, text, view, text.size());

  // What is pasted while the field is open is typed into it as text, never taken as keys.
  const bool paste_before = SetBracketedPaste(true);
  bool pasting = false;
  bool insert = true;
  bool first_key = true;
  bool name_case = name_field && convert_case;
  size_t cur = 0;
  KeyCode key;
  for (;;) {
    size_t want_view = std::min(view, cur);
    if (cur - want_view >= static_cast<size_t>(width)) want_view = cur - width + 1;
    if (want_view != view) {
      view = want_view;
      Paint(f, text, view, width);
    }
    GotoXY(col + static_cast<int>(cur - view), row);
    key = ReadKey();
    if (key == kKeyMouse) continue;  // the mouse has nothing to do in a field
    if (key == kKeyPasteBegin || key == kKeyPasteEnd) {
      pasting = key == kKeyPasteBegin;
      continue;  // a paste as the first thing replaces the proposed value, as typing does
    }
    const bool was_first = first_key;
    first_key = false;
    if (pasting && (key >= 256 || key == kKeyEnter || key == kKeyEsc)) continue;
    if (key == kKeyEnter || key == kKeyEsc) break;
    switch (key) {
      case kKeyBackspace:
        if (cur > 0) {
          text.erase(--cur, 1);
          Reprint(f, text, view);
        }
        continue;
      case kKeyCtrlBackspace:
        Paint(f, std::string(), 0, text.size() - view);
        text.clear();
        cur = view = 0;
        continue;
      case kKeyHome: cur = 0; continue;
      case kKeyLeft:
        if (cur > 0) --cur;
        continue;
      case kKeyRight:
        if (cur < text.size()) ++cur;
        continue;
      case kKeyEnd: cur = text.size(); continue;
      case kKeyIns:
        insert = !insert;
        SetCursorShape(insert ? 1 : 2);
        continue;
      case kKeyDel:
        if (cur < text.size()) {
          text.erase(cur, 1);
          Reprint(f, text, view);
        }
        continue;
      default: break;
    }
    if (key == kKeyTab && name_field && !pasting) {
      name_case = !name_case;
      continue;
    }
    if (key >= 256) {
      Beep(200, 30);
      continue;
    }
    // A typed character. The full-field test looks at the proposed value, even when this
    // first key is about to replace it.
    const size_t n = text.size(), m = static_cast<size_t>(max_len);
    if (n > m || (insert && n >= m) || (!insert && cur >= m) ||
        ((insert || cur >= n) && n >= kMaxText)) {
      if (!pasting) Beep(100, 30);  // a paste is cut at the field's length without a sound
      continue;
    }
    if (was_first) {
      Paint(f, std::string(), 0, text.size());
      text.clear();
      cur = 0;
    }
    unsigned char c = static_cast<unsigned char>(key);
    if (name_case && !pasting) {
      char before = cur > 0 ? text[cur - 1] : ' ';
      c = StartsWord(before) ? ToUpper437(ToLower437(c)) : ToLower437(c);
    }
    if (insert || cur >= text.size())
      text.insert(cur, 1, static_cast<char>(c));
    else
      text[cur] = static_cast<char>(c);
    Reprint(f, text, view);
    ++cur;
  }

  SetBracketedPaste(paste_before);
  SetCursorShape(0);
  SetTextAttr(saved_attr);
  if (key == kKeyEsc) return std::nullopt;
  return text;
}

}  // namespace

std::optional<std::string> EditLine(std::string_view text, int max_len, int col, int row,
                                    uint8_t attr) {
  return RunField(text, max_len, col, row, attr, false, false);
}

std::optional<std::string> EditName(std::string_view text, int max_len, int col, int row,
                                    uint8_t attr, bool convert_case) {
  return RunField(text, max_len, col, row, attr, true, convert_case);
}
