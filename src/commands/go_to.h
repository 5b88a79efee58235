// The jump lists of the reader: go to an area run of the packet, go to any message.
#pragma once

struct ReaderSession;

// Lists the area runs with their message counts; Enter shows the chosen run's first message.
void GoToArea(ReaderSession& s);
// Lists every record (area, sender, addressee, subject); Enter shows the chosen one.
void GoToMessage(ReaderSession& s);
