// The packet's area list with the flags of every area, as a scrolling view.
#pragma once

struct ReaderSession;

// Shows the area list (or a notice when the packet brought none) until Enter, Esc or Q.
void ShowAreaList(ReaderSession& s);
