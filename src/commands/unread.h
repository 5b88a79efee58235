// The reader's moves by read marks: Tab goes to the next unread message, C catches up on the
// current area after asking.
#pragma once

struct ReaderSession;

// Shows the next unread message: in this area run, then in the runs that follow (round to the
// first); "No unread messages." when every other message is read.
void GoToNextUnread(ReaderSession& s);
// Asks, then marks every message of the current area read (in every run of its name), and
// goes on as Tab does. An area with nothing unread is not asked about.
void CatchUpArea(ReaderSession& s);
