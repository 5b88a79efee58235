#include "tui/line_editor.h"

#include <cstring>
#include <string>

#include "config/config.h"
#include "tui/console.h"
#include "tui/keyboard.h"
#include "tui/screen.h"
#include "tui/text.h"

bool InputCancelled = false;

namespace {

constexpr int kMaxText = 255;

struct Field {
  int x, y;  // absolute screen cell of the field's first character
  uint8_t attr;
};

// The field is written straight into the cells, so that typed control characters show as
// glyphs instead of moving the console cursor.
void ShowAt(const Field& f, const std::string& text) {
  if (!text.empty()) PutTextN(f.x, f.y, text.data(), static_cast<int>(text.size()), f.attr, 1);
}

void Reprint(const Field& f, const std::string& text) { ShowAt(f, text + ' '); }

void Blank(const Field& f, size_t n) { ShowAt(f, std::string(n, ' ')); }

bool StartsWord(char c) { return c == ' ' || c == '.' || c == ',' || c == '-'; }

void RunField(char* buffer, int max_len, int col, int row, uint8_t attr, bool name_field) {
  TextInfo info;
  GetTextInfo(&info);
  const uint8_t saved_attr = info.attr;
  const Field f{info.winLeft + col - 1, info.winTop + row - 1, attr};
  SetTextAttr(attr);
  SetCursorShape(1);

  std::string text(buffer, strnlen(buffer, kMaxText));
  ShowAt(f, text);

  bool insert = true;
  bool first_key = true;
  bool name_case = name_field && g_config.nameCaseConvert != 0;
  size_t cur = 0;
  KeyCode key;
  for (;;) {
    GotoXY(col + static_cast<int>(cur), row);
    key = ReadKey();
    const bool was_first = first_key;
    first_key = false;
    if (key == kKeyEnter || key == kKeyEsc) break;
    switch (key) {
      case kKeyBackspace:
        if (cur > 0) {
          text.erase(--cur, 1);
          Reprint(f, text);
        }
        continue;
      case kKeyCtrlBackspace:
        Blank(f, text.size());
        text.clear();
        cur = 0;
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
          Reprint(f, text);
        }
        continue;
      default: break;
    }
    if (key == kKeyTab && name_field) {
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
      Beep(100, 30);
      continue;
    }
    if (was_first) {
      Blank(f, text.size());
      text.clear();
      cur = 0;
    }
    unsigned char c = static_cast<unsigned char>(key);
    if (name_case) {
      char before = cur > 0 ? text[cur - 1] : ' ';
      c = StartsWord(before) ? ToUpper437(ToLower437(c)) : ToLower437(c);
    }
    if (insert || cur >= text.size())
      text.insert(cur, 1, static_cast<char>(c));
    else
      text[cur] = static_cast<char>(c);
    Reprint(f, text);
    ++cur;
  }

  SetCursorShape(0);
  SetTextAttr(saved_attr);
  InputCancelled = key == kKeyEsc;
  if (InputCancelled) text.clear();
  std::memcpy(buffer, text.c_str(), text.size() + 1);
}

}  // namespace

void EditLine(char* text, int max_len, int col, int row, uint8_t attr) {
  RunField(text, max_len, col, row, attr, false);
}

void EditName(char* text, int max_len, int col, int row, uint8_t attr) {
  RunField(text, max_len, col, row, attr, true);
}
