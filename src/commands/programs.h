// Programs started from the reader: the message editor and the OS shell (Alt-D).
#pragma once

// Runs editorCommand on the file with screen, text colour and directory saved and restored,
// the keys typed ahead dropped before and after; false after the "Error" window when the
// command processor could not be started or it found no editor to run (exit code 127 or 126).
bool RunEditor(const char* file);
// Alt-D: an interactive command processor; afterwards the directory and the reader's screen
// are restored.
void OsShell();
