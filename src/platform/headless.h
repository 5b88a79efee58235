// Headless terminal for tests: fixed size, records shown cells, bells and cursor,
// takes keys from a queue and runs a clock that advances only when the program waits.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// Installs a fresh headless terminal of cols x rows as the backend (HeadlessInit in
// tui/headless_screen also resets the screen and keyboard on it).
void HeadlessInstall(int cols, int rows);
// Queues key codes (characters 1-255 or 256 + scan code).
void HeadlessPushKeys(std::initializer_list<int> keys);
void HeadlessPushKey(int key);
// Queues a key code that arrives when the test clock reaches at_ms.
void HeadlessPushKeyAt(int64_t at_ms, int key);
// Queues every byte of a code page 437 text as a character key.
void HeadlessPushText(const char* text);
// Queues raw terminal bytes for the key decoder.
void HeadlessPushBytes(const std::string& bytes);
// Queues raw bytes that become readable only when the test clock reaches at_ms.
void HeadlessPushBytesAt(int64_t at_ms, const std::string& bytes);
// Keys and bytes still queued in the terminal (HeadlessPendingKeys adds the keyboard's).
int HeadlessQueuedInput();
// A blocking read with an empty queue ends the test process with a message, unless this is set:
// then Esc (27) is returned instead.
void HeadlessEscOnEmpty(bool on);
// With this set, a discard of the type-ahead drops the keys and bytes that are due by the
// test clock, as a terminal drops what was typed before; keys queued for later stay. Unset
// (the start), queued keys count as typed after every question, and nothing is dropped.
void HeadlessDiscardsTypeAhead(bool on);
// How often the program asked to drop the type-ahead since HeadlessInit.
int HeadlessDiscardCount();
// The input modes as last asked for: bracketed paste, mouse reports.
bool HeadlessPasteMode();
bool HeadlessMouseMode();
// What the terminal shows (only cells that were shown): character and attribute of (x, y), 1-based.
uint8_t HeadlessChar(int x, int y);
uint8_t HeadlessAttr(int x, int y);
// Characters of row y from column x1 to x2 (inclusive; default the whole row) as shown.
std::string HeadlessText(int y, int x1 = 1, int x2 = 0);
// Bells rung so far, each as (frequency, duration) given to Beep.
const std::vector<std::pair<int, int>>& HeadlessBeeps();
void HeadlessClearBeeps();
int HeadlessCursorShape();
// Cursor position as last set (absolute, 1-based).
std::pair<int, int> HeadlessCursor();
// The test clock (ms); waits with a deadline and no key advance it to the deadline.
int64_t HeadlessNow();
void HeadlessAdvance(int64_t ms);
// Sets the local wall-clock time (ms since 1970-01-01 00:00 local) as it is now; it then moves
// with the test clock. It starts at 0 (midnight).
void HeadlessSetLocalTime(int64_t local_ms);
// Changes the headless terminal's size as a resize would (takes effect at the next ScreenInit).
void HeadlessResize(int cols, int rows);
// The same when the test clock reaches at_ms; a key wait then ends early, as on SIGWINCH.
void HeadlessResizeAt(int64_t at_ms, int cols, int rows);
// The erase character that headless terminals made from now on report (127 unless set).
void HeadlessSetEraseChar(int erase);
// How often the program stopped itself (Ctrl-Z) since HeadlessInit.
int HeadlessSuspendCount();
// Runs hook each time the program blocks with nothing due, before the clock moves on: the
// screen then is what the user sees while the program waits. nullptr stops it.
void HeadlessOnWait(void (*hook)());
// Runs hook each time the program pushes what it drew to the terminal: the screen then is
// what the user sees while long work goes on without waiting. nullptr stops it.
void HeadlessOnFlush(void (*hook)());
