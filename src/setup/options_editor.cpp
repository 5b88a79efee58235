#include "setup/options_editor.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "config/colors.h"
#include "config/options.h"
#include "tui/console.h"
#include "tui/keyboard.h"
#include "tui/line_editor.h"
#include "tui/list.h"
#include "tui/screen.h"
#include "tui/text.h"
#include "tui/window.h"
#include "viewer/session.h"

namespace {

// The window and its list sit where the configuration editor has them.
constexpr int kListLeft = 5, kListTop = 5, kListRight = 25, kListRowsMax = 12;
constexpr int kValueX = 26;    // screen column of the values
constexpr int kValueCol = 23;  // the same in the interior's coordinates
constexpr int kInsideRight = 77;

void InteriorWindow(uint8_t attr) {
  SetWindow(4, 4, 77, 22);
  SetTextAttr(attr);
}

int ListRows() { return std::min(static_cast<int>(OptionTable().size()), kListRowsMax); }

void ShowValues(const ReaderSession& s, ListClass& list) {
  InteriorWindow(s.Color(kWindowTexts));
  ClrScr();
  const auto table = OptionTable();
  const uint8_t hi = s.Color(kWindowHightexts);
  for (int r = 0; r < ListRows() && list.top + r < static_cast<int>(table.size()); ++r) {
    // A value can be longer than the room beside its label: it is cut at the frame.
    std::string v = FormatOptionValue(table[list.top + r], s.options);
    PutTextN(kValueX, kListTop + r, v.c_str(),
             std::min(static_cast<int>(v.size()), kInsideRight - kValueX + 1), hi, 1);
  }
  const int current = list.top + list.row;
  if (current >= 0 && current < static_cast<int>(table.size())) {
    const char* help = table[current].help;
    const int len = std::min(static_cast<int>(std::strlen(help)), 72);
    PutTextN((80 - len) / 2, 22, help, len, hi, 1);
  }
  PutText(6, 18, "Q - quit (no save)", s.Color(kWindowTexts), 1);
  PutText(6, 19, "X - exit and save", s.Color(kWindowTexts), 1);
  list.DrawList();
}

// Asks for a new number or text on the option's row; an entry the option cannot take beeps and
// leaves it as it was.
void EditValue(ReaderSession& s, const OptionDescriptor& o, int row) {
  const int max_len = o.kind == OptionKind::kText ? std::clamp(o.maxLength, 1, 255) : 11;
  std::string text = FormatOptionValue(o, s.options);
  if (static_cast<int>(text.size()) > max_len) text.resize(max_len);
  InteriorWindow(s.Color(kWindowHightexts));
  GotoXY(kValueCol, row);
  ClrEol();
  const std::optional<std::string> typed =
      EditLine(text, max_len, kValueCol, row, s.Color(kWindowHightexts));
  if (!typed) return;
  if (!ParseOptionValue(o, *typed, &s.options)) Beep(500, 50);
}

void Change(ReaderSession& s, const OptionDescriptor& o, int row) {
  switch (o.kind) {
    case OptionKind::kOnOff: s.options.*o.onOff = !(s.options.*o.onOff); break;
    case OptionKind::kChoice: {
      int& i = s.options.*o.number;
      i = i + 1 >= o.choiceCount || i < 0 ? 0 : i + 1;
      break;
    }
    case OptionKind::kNumber:
    case OptionKind::kText: EditValue(s, o, row); break;
  }
}

bool Same(const Options& a, const Options& b) {
  for (const OptionDescriptor& o : OptionTable())
    if (FormatOptionValue(o, a) != FormatOptionValue(o, b)) return false;
  return true;
}

// The question on the interior's row 18; true for Y in either case.
bool Ask(const ReaderSession& s, const char* question) {
  InteriorWindow(s.Color(kWindowTexts));
  GotoXY(1, 18);
  Cputs(question);
  KeyCode answer = ReadKey();
  Cputs("\r\n");
  return answer == 'Y' || answer == 'y';
}

}  // namespace

bool OptionsEditor(ReaderSession& s) {
  const Options entry = s.options;
  OpenWindow(3, 3, 78, 23, 0, s.Color(kWindowFrames), s.Color(kWindowTexts), "Nobrak options");
  ListClass list(kListLeft, kListTop, kListRight, kListTop + ListRows() - 1,
                 s.Color(kWindowTexts), s.Color(kSelectionBars));
  list.limit = 0;
  for (const OptionDescriptor& o : OptionTable()) list.AddItem(o.label);
  ShowValues(s, list);
  for (;;) {
    SetCursorShape(0);
    KeyCode key = list.MouseKey(ReadKey());
    if (key < 256) key = ToUpper437(static_cast<unsigned char>(key));
    SetCursorShape(1);
    const int current = list.top + list.row;
    if (key == kKeyEnter && current < static_cast<int>(OptionTable().size())) {
      Change(s, OptionTable()[current], kListTop - 3 + list.row);
    } else if (key == kKeyEsc || key == 'Q') {
      if (Same(s.options, entry)) break;
      ShowValues(s, list);
      if (Ask(s, " You have made changes, press Y to really quit: ")) {
        s.options = entry;
        break;
      }
      continue;  // the question stays until the next key
    } else if (key == 'X') {
      if (SaveOptions(kOptionsFile, s.options)) break;
      // The options stay in force and in the window: nothing typed is lost to a full disk.
      std::string failure =
          std::string(" NOBRAK2.OPT create error (") + std::strerror(errno) + "), press any key ";
      failure.resize(std::min<size_t>(failure.size(), 72));
      ShowValues(s, list);
      InteriorWindow(s.Color(kWindowTexts));
      GotoXY(1, 18);
      Cputs(failure.c_str());
      WaitKey();
    } else if (key == kKeyUp) {
      list.ListUp();
    } else if (key == kKeyDown) {
      list.ListDown();
    } else if (key == kKeyHome) {
      list.ListHome();
    } else if (key == kKeyEnd) {
      list.ListEnd();
    }
    ShowValues(s, list);
  }
  list.ClearItems();
  CloseWindow();
  SetCursorShape(0);
  return !Same(s.options, entry);
}
