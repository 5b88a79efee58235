// Programs started from the reader: the message editor and the OS shell (Alt-D).
#pragma once

// Runs editorCommand on the file with screen, text colour and directory saved and restored;
// false after the "Error" window when the command processor could not be started.
bool RunEditor(const char* file);
// Alt-D: an interactive command processor; afterwards the directory and the reader's screen
// are restored.
void OsShell();
