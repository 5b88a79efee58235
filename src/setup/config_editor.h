// The on-screen editor of the settings, with its submenu for the archivers.
#pragma once

struct ReaderSession;

// Runs the configuration menu; on return s.config holds the saved new settings or exactly
// the settings it had on entry. The cursor is hidden on return.
void ConfigEditor(ReaderSession& s);
