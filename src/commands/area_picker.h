// The area picker: a full-height pick list of the packet's area list with the flags of
// every area, headed by a row for typing a name instead; and the busy spinner of the lists.
#pragma once

// Width of an area row: the 24-column name and the twelve flag columns.
constexpr int kAreaRowWidth = 74;

// Lets the user pick an area: -2 when the packet has no area list (nothing shown), -1 when
// cancelled, 0 for " <manual select>", else the area number (1 to AreaInfoCount).
// The current area (may be empty) is marked "*" and starts under the bar.
int PickArea(const char* title, const char* current_area);
// The next character of the process-wide busy spinner: \ | / - and round again.
char NextSpinnerChar();
// Row of area number n of the area list: name cut to 23 (a leading "*" when current), flags.
void BuildAreaRow(int n, bool current, char out[kAreaRowWidth + 1]);
