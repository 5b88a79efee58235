/*
 * Lets the user recolour the screens while a miniature shows the result. The editor works on a
 * copy of the scheme: each arrow key passes the selected role's attribute through ChangeColor and
 * then redraws the whole preview from the copy. The session's own colours stay in use for the
 * dialog itself and are replaced only on leaving with X, just before the file is written. The
 * message screen is redrawn last, so it picks up whichever scheme is in force.
 */
#include "setup/color_editor.h"

#include <cerrno>
#include <cstring>

#include "tui/fatal.h"
#include "tui/keyboard.h"
#include "tui/list.h"
#include "tui/screen.h"
#include "tui/text.h"
#include "tui/window.h"
#include "viewer/message_screen.h"

namespace {

// Fills the rectangle with character 0 in attr.
void FillRect(int x1, int y1, int x2, int y2, uint8_t attr) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) PutCell(x, y, 0, attr, 0);
  // The cells are first put without being shown, then each row is sent in one go. A cell takes two
  // bytes, so on 80 columns a rectangle starting at column 26, row 3 has offset (2 * 80 + 25) * 2
  // = 370.
  for (int y = y1; y <= y2; ++y) {
    const int from = ((y - 1) * ScreenCols() + (x1 - 1)) * 2;
    ShowRange(from, (x2 - x1 + 1) * 2);
  }
}

// A sample origin line that fills the 37 columns of the sample text.
constexpr char kSampleOrigin[] = " * Origin: Nobrak Test BBS (2:222/6) ";
// A sample of another length would leave part of the row uncovered or run past column 74.
static_assert(sizeof kSampleOrigin - 1 == 37);

}  // namespace

// The low four bits are the foreground and the high four the background; each wraps within its own
// half and leaves the other alone. Right turns 0x1F into 0x10, and Ctrl-Right turns 0xF1 into
// 0x01.
uint8_t ChangeColor(uint8_t attr, int key) {
  const int fg = attr & 0x0F, bg = attr & 0xF0;
  switch (key) {
    case kKeyRight: return static_cast<uint8_t>(bg | ((fg + 1) & 0x0F));
    case kKeyLeft: return static_cast<uint8_t>(bg | ((fg - 1) & 0x0F));
    case kKeyCtrlRight: return static_cast<uint8_t>(((bg + 0x10) & 0xF0) | fg);
    case kKeyCtrlLeft: return static_cast<uint8_t>(((bg - 0x10) & 0xF0) | fg);
    default: return attr;
  }
}

void ColorPreview(const ColorScheme& work) {
  auto c = [&work](ColorRole role) { return work.attr[role]; };
  FillRect(26, 3, 76, 21, 0);
  FillRect(38, 4, 74, 20, c(kNormalMsg));

  PutText(38, 4, "           Upper status bar          ", c(kUpperStatusBar), 1);
  PutText(38, 5, "        msg#     entered at ...      ", c(kNormalHeader), 1);
  // Drawn over the full-width row just written, so the base row must come first; the other header
  // rows are built the same way.
  PutText(38, 5, "Testing", c(kHighlitHeader), 1);
  PutText(51, 5, "123", c(kHighlitHeader), 1);
  PutText(38, 6, "              =>                     ", c(kNormalHeader), 1);
  PutText(38, 6, "Nobrak Reader", c(kHighlitHeader), 1);
  PutText(55, 6, "YOU", c(kSpecialHeader), 1);
  PutText(38, 7, "Subject:                             ", c(kNormalHeader), 1);
  PutText(47, 7, "Testing colors", c(kHighlitHeader), 1);
  PutText(68, 7, "<Mark1>", c(kBookmarks), 1);
  PutText(38, 8, "> This is quoted text!", c(kQuotedMsg), 1);
  PutText(38, 10, "       Normal message text.", c(kNormalMsg), 1);
  PutText(38, 18, "--- Tavroreader", c(kOriginLines), 1);
  PutText(38, 19, kSampleOrigin, c(kOriginLines), 1);
  PutText(38, 20, "           Lower status bar          ", c(kLowerStatusBar), 1);

  PutText(27, 7, " FILE1.TD ", c(kFileScreen), 1);
  PutText(27, 8, " FILE2.TD ", c(kFileScreen), 1);
  PutText(27, 9, " FILE3.TD ", c(kFileSelectBar), 1);
  PutText(27, 10, " FILE4.TD ", c(kFileScreen), 1);

  PutText(28, 13, "\xda\xc4\xc4\xc4\xc4\xc4\xc4\xbf", c(kInfoMessages), 1);
  PutText(28, 14, "\xb3 Info \xb3", c(kInfoMessages), 1);
  PutText(28, 15, "\xc0\xc4\xc4\xc4\xc4\xc4\xc4\xd9", c(kInfoMessages), 1);

  DrawFrame(42, 12, 54, 16, c(kWindowFrames), 0);
  PutText(44, 12, " Window ", c(kWindowFrames), 1);
  PutText(43, 13, " Normal    ", c(kWindowTexts), 1);
  PutText(43, 14, " Select    ", c(kSelectionBars), 1);
  PutText(43, 15, " Highlight ", c(kWindowHightexts), 1);

  DrawFrame(58, 12, 70, 16, c(kWindow2Frames), 0);
  PutText(60, 12, " Window2 ", c(kWindow2Frames), 1);
  PutText(59, 13, " Normal    ", c(kWindow2Texts), 1);
  PutText(59, 14, " Select    ", c(kSelectionBars), 1);
  PutText(59, 15, " Highlight ", c(kWindow2Hightexts), 1);
}

void ColorEditor(ReaderSession& s) {
  OpenWindow(3, 2, 78, 24, 0, s.Color(kWindowFrames), s.Color(kWindowTexts), "Edit screen colors");
  ListClass list(6, 3, 24, 21, s.Color(kWindowHightexts), s.Color(kSelectionBars));
  for (const char* label : kColorRoleLabels) list.AddItem(label);
  PutText(6, 22, "Q - quit, X - exit and save", s.Color(kWindowTexts), 1);
  PutText(6, 23, "Left/Right - foreground color, Ctrl-Left/Right - background color",
          s.Color(kWindowTexts), 1);
  ColorScheme work = s.colors;
  list.DrawList();
  ColorPreview(work);

  bool save = false;
  for (bool done = false; !done;) {
    KeyCode key = list.MouseKey(ReadKey());
    // Only character codes are upper-cased; the cast would cut a key code of 256 or more down to
    // some unrelated character.
    if (key < 256) key = ToUpper437(static_cast<unsigned char>(key));
    switch (key) {
      case kKeyEsc:
      case 'Q': done = true; break;
      case 'X': done = save = true; break;
      case kKeyUp: list.ListUp(); break;
      case kKeyDown: list.ListDown(); break;
      case kKeyHome: list.ListHome(); break;
      case kKeyEnd: list.ListEnd(); break;
      case kKeyRight:
      case kKeyLeft:
      case kKeyCtrlRight:
      case kKeyCtrlLeft: {
        // The labels were added in role order, so the bar's absolute position is the index into
        // the scheme. The check keeps a position outside the list from touching memory beyond it.
        const int role = list.top + list.row;
        if (role < 0 || role >= kColorRoleCount) break;
        work.attr[role] = ChangeColor(work.attr[role], key);
        ColorPreview(work);
        break;
      }
      default: break;
    }
  }

  list.ClearItems();
  CloseWindow();
  if (save) {
    // The session takes the new colours before the save, so the redraw below already uses them.
    s.colors = work;
    if (!SaveColorFile(kColorFile, s.colors)) Fatal(kColorFile, " create error", 1, errno);
  }
  ShowMessage(s, s.pos.top);
}
