// The screen saver: the whole terminal goes black with one moving notice until a key comes.
#pragma once

struct ReaderSession;

inline constexpr char kScreenSaverNotice[] = "\xfe ScreenSaver - Press any key \xfe";

// Blanks the terminal until a key is pressed, swallows that key and gives the screen back
// (redrawn by the screen's own ResizeHook when the terminal was resized meanwhile).
void ScreenSaver(ReaderSession& s);
