/*
 * Keeps the twit rules in step between the file kTwitFileName and s.twitRules, the rules in force
 * for the session. Taking up a packet replaces the session's rules with the file's and marks
 * messages by them; what it found is returned, and shown by a separate call. Adding and deleting
 * write the file first and touch s.twitRules only when that worked, so a failed write leaves the
 * session as it was. Deleting a rule does not take back the read marks it set.
 */
#include "commands/twit_list.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commands/area_picker.h"
#include "config/colors.h"
#include "packet/store.h"
#include "packet/twits.h"
#include "tui/console.h"
#include "tui/keyboard.h"
#include "tui/list.h"
#include "tui/screen.h"
#include "tui/text.h"
#include "tui/window.h"
#include "tui/yes_no.h"
#include "viewer/message_screen.h"
#include "viewer/session.h"

namespace {

void TellMarked(ReaderSession& s, int marked) {
  ShowInfo(s, StringPrintf("%d messages from twits marked as read.", marked).c_str());
}

// err is the caller's errno, handed over as a value before anything here can change it; the reason
// is cut to 40 characters.
void TellFileError(ReaderSession& s, const char* what, int err) {
  ShowInfo(s, StringPrintf("%s cannot be %s: %.40s.", kTwitFileName, what, std::strerror(err))
                  .c_str());
}

}  // namespace

// The labels are padded to seven characters and the area is cut or filled to 20, so the text
// starts after 1 + 7 + 2 + 20 + 2 = 32 characters in each row.
std::string TwitRuleRow(const TwitRule& rule) {
  const char* what = rule.field == TwitField::kFrom      ? "From   "
                     : rule.field == TwitField::kSubject ? "Subject"
                                                         : "Both   ";
  std::string text = rule.field == TwitField::kFrom      ? rule.from
                     : rule.field == TwitField::kSubject ? rule.subject
                                                         : rule.from + " / " + rule.subject;
  return StringPrintf(" %s  %-20.20s  %s", what,
                      rule.area.empty() ? "All areas" : rule.area.c_str(), text.c_str());
}

TwitTakeUp TakeUpTwitRules(ReaderSession& s) {
  TwitTakeUp taken;
  TwitList list;
  if (!LoadTwitList(kTwitFileName, &list)) {
    taken.trouble = std::string(kTwitFileName) + " cannot be read: " + std::strerror(errno) + ".";
    // Rules left from an earlier packet must not stay in force when the file can't be read.
    s.twitRules.clear();
    return taken;
  }
  if (const int damaged = list.Damaged()) {
    taken.trouble = StringPrintf("%s: %d damaged line%s passed over.", kTwitFileName, damaged,
                                 damaged == 1 ? "" : "s");
  }
  // Must come before the marking, which works from s.twitRules.
  s.twitRules = list.Rules();
  taken.marked = MarkTwitsRead(s.store, s.twitRules);
  return taken;
}

void TellTwitRules(ReaderSession& s, const TwitTakeUp& taken) {
  if (!taken.trouble.empty()) ShowInfo(s, taken.trouble.c_str());
  if (taken.marked > 0) TellMarked(s, taken.marked);
}

void AddTwitRule(ReaderSession& s) {
  const MessageHeader& h = s.store.header;
  OpenWindow(20, 10, 61, 14, 0, s.Color(kWindowFrames), s.Color(kWindowTexts), "Twit");
  Cputs("\r\n Twit by (F)rom, (S)ubject or (B)oth? ");
  const KeyCode field = ReadAnswerKey("FSB\x1b");
  if (field == kKeyEsc) {
    CloseWindow();
    return;
  }
  Cprintf("%c\r\n In (T)his area or (A)ll areas? ", static_cast<char>(field));
  const KeyCode where = ReadAnswerKey("TA\x1b");
  CloseWindow();
  if (where == kKeyEsc) return;

  TwitRule rule;
  rule.field = field == 'F' ? TwitField::kFrom : field == 'S' ? TwitField::kSubject : TwitField::kBoth;
  rule.from = h.from;
  rule.subject = std::string(SubjectWithoutRe(h.subject));
  // The half that was not chosen is emptied, so that a rule by subject with an empty subject names
  // nothing and is refused below, even if the sender is known.
  if (rule.field == TwitField::kSubject) rule.from.clear();
  if (rule.field == TwitField::kFrom) rule.subject.clear();
  if (where == 'T') {
    rule.area = h.area;
    // The file has no way to say "no area": such a rule would hold in all of them.
    if (rule.area.empty()) {
      ShowInfo(s, "This message is in no area.");
      return;
    }
  }
  // A rule that names nothing (an empty sender or subject) would never be read back.
  if (!ParseTwitRule(FormatTwitRule(rule))) {
    ShowInfo(s, "Nothing to twit by.");
    return;
  }
  if (!AppendTwitRule(kTwitFileName, rule)) {
    TellFileError(s, "written", errno);
    return;
  }
  s.twitRules.push_back(rule);
  // The count is the new rule's: what the others pass over was told of before.
  const int marked = MarkTwitsRead(s.store, {rule});
  // The read marks have just changed, so the header is drawn again before the count is told.
  DrawHeader(s);
  TellMarked(s, marked);
}

void ListTwitRules(ReaderSession& s) {
  TwitList file;
  if (!LoadTwitList(kTwitFileName, &file)) {
    TellFileError(s, "read", errno);
    return;
  }
  // Damaged lines alone do not open the window: rules are counted here, not lines.
  if (file.Rules().empty()) {
    ShowInfo(s, "No twit rules.");
    return;
  }
  const int rows = ScreenRows();
  OpenWindow(3, 3, 78, rows - 2, 0, s.Color(kWindowFrames), s.Color(kWindowTexts), "Twit rules");
  PutText(6, rows - 2, " D deletes ", s.Color(kWindowFrames), 1);
  ListClass list(4, 4, 77, rows - 3, s.Color(kWindowHightexts), s.Color(kSelectionBars));
  // Row i of the list is line lines[i] of the file.
  std::vector<size_t> lines;
  auto fill = [&] {
    list.ClearItems();
    lines.clear();
    for (size_t i = 0; i < file.lines.size(); ++i) {
      if (!file.lines[i].rule) continue;
      list.AddItem(TwitRuleRow(*file.lines[i].rule).substr(0, 74).c_str());
      lines.push_back(i);
    }
  };
  fill();
  list.DrawList();
  RunListKeys(
      list,
      [&] { DrawListCounterAndUnread(s, 18, 76, "\xc4\xc4\xc4\xc4", list.top + list.row + 1, list.count, 0); },
      [&](KeyCode key) {
        if (key != 'D' || list.count == 0) return false;
        OpenWindow(22, 10, 59, 14, 0, s.Color(kWindowFrames), s.Color(kWindowTexts), nullptr);
        Cputs("\r\n Delete this twit rule (y/N)?");
        const bool yes = AskYesNo();
        CloseWindow();
        if (!yes) return false;
        // Counted from 0: the rows scrolled off above plus the bar's row in the window, so top 10
        // and row 3 give 13.
        const int chosen = list.top + list.row;
        // The line is erased from a copy, so that after a failed save the file's rules in memory
        // still match the rows on screen.
        TwitList changed = file;
        changed.lines.erase(changed.lines.begin() + static_cast<long>(lines[static_cast<size_t>(chosen)]));
        if (!SaveTwitList(kTwitFileName, changed)) {
          TellFileError(s, "written", errno);
          return false;
        }
        file = std::move(changed);
        // The rules in force are the file's: a rule added by another reader since counts too.
        s.twitRules = file.Rules();
        fill();
        if (list.count == 0) return true;
        // SelectItem counts from 1, so chosen + 1 keeps the bar in place, on the rule that moved
        // up. Deleting the last of five (chosen 4) gives min(5, 4) = 4, the new last row.
        list.SelectItem(std::min(chosen + 1, list.count));
        list.DrawList();
        return false;
      });
  DrawHeader(s);
}
