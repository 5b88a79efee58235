// The nine bookmarks of the open packet: the test for any set, and the clearing dialog.
#pragma once

struct ReaderSession;

// True when at least one of the nine slots holds a message.
bool AnyBookmarkSet(ReaderSession& s);
// The "Clear bookmark" window: lists the set slots and clears the one chosen by its digit.
void ClearBookmark(ReaderSession& s);
