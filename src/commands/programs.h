// Programs started from the reader: the message editor and the OS shell (Alt-D).
#pragma once

#include <string>

#include "platform/cp437.h"

// Runs editorCommand on the file with screen, text colour and directory saved and restored,
// the keys typed ahead dropped before and after; false after the "Error" window when the
// command processor could not be started or it found no editor to run (exit code 127 or 126).
bool RunEditor(const char* file);

// What came back from the editor that the user must hear of.
struct EditorText {
  std::string charset;   // the locale's character set the file was handed over in
  Replacements replaced; // letters that code page 437 lacks, written as look-alikes
  bool notValid = false; // not valid in that set: taken byte for byte as code page 437
  int status = 0;        // how the editor ended: its exit status, or 128 + a signal
};
// RunEditor on a message text file: the code page 437 file is handed to the editor in the
// locale's character set with LF line ends, and is code page 437 with CR LF again when this
// returns, replaced whole. A
// note beside it (packet/drafts CharsetNotePath) lets RecoverEditorTexts finish that after a
// stop.
bool RunEditorOnText(const char* file, EditorText* result);
// After a stop while the editor had a message text of the packet in the locale's character
// set (a kill, a crash): each such text back in code page 437, as if the editor had ended.
void RecoverEditorTexts(const char* packet);
// A window that says which letters had no form in the packet, or that the file was taken
// byte for byte; nothing when all went through.
void TellEditorText(const EditorText& text);
// Alt-D: an interactive command processor; afterwards the directory and the reader's screen
// are restored.
void OsShell();
