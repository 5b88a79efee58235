// |: limits the reading to the messages whose header or text holds a text, and the moves of
// the reader inside the limit.
#pragma once

struct ReaderSession;

// Asks for the scope (h/t/B, as F does) and the text; an empty text ends the limit. "No
// message matches." when none does, and the reading stays as it was. The current message
// moves to the first match from it on (round to the first) when it is not in the limit.
void LimitReading(ReaderSession& s);

// The reader's moves while a limit holds; each does nothing where there is nowhere to go.
void NextMessageInLimit(ReaderSession& s);
void PreviousMessageInLimit(ReaderSession& s);
void NextAreaInLimit(ReaderSession& s);
void PreviousAreaInLimit(ReaderSession& s);
// The next message from or to the user inside the limit, after current (round to it); -1.
int FindNextPersonalInLimit(ReaderSession& s, int current);
