// The area picker: a full-height pick list of the packet's area list with the flags of
// every area, headed by a row for typing a name instead; and what the jump lists and the
// area list share with it: the busy spinner while rows are added, the counter, the key loop.
#pragma once

struct ReaderSession;

#include <functional>
#include <string>
#include <unordered_map>

#include "tui/keyboard.h"

class ListClass;

// Width of an area row: the 24-column name and the twelve flag columns.
constexpr int kAreaRowWidth = 74;

// Lets the user pick an area: -2 when the packet has no area list (nothing shown), -1 when
// cancelled, 0 for " <manual select>", else the area number (1 to AreaInfoCount).
// The current area (may be empty) is marked "*" and starts under the bar.
int PickArea(ReaderSession& s, const char* title, const char* current_area);
// The next character of the process-wide busy spinner: \ | / - and round again.
char NextSpinnerChar();
// Unread messages of this packet's area runs by area name, upper-cased (names of the area list
// are found case-blind).
using UnreadByName = std::unordered_map<std::string, int>;
UnreadByName UnreadByAreaName(ReaderSession& s);
// The unread messages of this packet in area number n of the area list.
int UnreadOfAreaInfo(ReaderSession& s, int n, const UnreadByName& unread);
// Row of area number n of the area list: name cut to 23 (a leading "*" when current), flags.
// With unread given, an area that has unread messages in this packet has "+" in the first
// column where it is not the current one.
void BuildAreaRow(ReaderSession& s, int n, bool current, char out[kAreaRowWidth + 1],
                  const UnreadByName* unread = nullptr);
// The window of the area picker and the area list: columns 3-78, row 3 to two rows above the
// bottom. Their list sits inside it at columns 4-77, row 4 to three rows above the bottom.
void OpenAreaWindow(ReaderSession& s, const char* title);
// Adds row_of(i) for i = first..last (while the list has room, when it has a limit). Meanwhile the busy spinner turns
// in a three-cell gap of the top frame (row 3) from column gap_left, after every i that is a
// multiple of ten; the frame is closed again afterwards.
void AddRowsWithSpinner(ReaderSession& s, ListClass& list, int gap_left, int first, int last,
                        const std::function<const char*(int)>& row_of);
// Shows "<dashes> number/total " on the bottom frame so that it ends in column end_col.
void DrawListCounter(ReaderSession& s, int end_col, const char* dashes, int number, int total);
// The same with " Unread: n " just left of it (none for 0), the frame redrawn from left_col.
void DrawListCounterAndUnread(ReaderSession& s, int left_col, int end_col, const char* dashes, int number,
                              int total, int unread);
// Runs the keys of a shown list until Enter, Esc or Q and returns that key (letters upper-cased);
// the bar keys move the bar, others go to other_key when set (else they are ignored), which
// ends the list, returning its key, when it returns true.
// before_key, when set, runs before each key is read. The list's items are freed (its top and
// row stay) and the window is closed.
KeyCode RunListKeys(ListClass& list, const std::function<void()>& before_key,
                    const std::function<bool(KeyCode)>& other_key = nullptr);
