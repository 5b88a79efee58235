// What the message screen shows of the read marks: the shown message becomes read, and the
// lower status bar tells how many messages of its area run are still unread.
#pragma once

struct ReaderSession;

#include "packet/records.h"

// Marks record current read; the loaded header says "read" when it was read before it was
// shown (called once it is loaded).
void TakeShownMessage(ReaderSession& s, int current);
// Writes "Unread: n" on the lower status bar so that it ends three columns before column
// counters_col (where the area and total counters begin), or as little as one where that
// keeps it off the system name, which ends in column name_end; nothing when the run holds no
// unread message or the current message belongs to no run (run is nullptr).
void DrawUnreadCounter(ReaderSession& s, const AreaEntry* run, int row, int counters_col,
                       int name_end);
