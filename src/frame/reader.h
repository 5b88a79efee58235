// The reader of one packet: opening it, the key loop and leaving it.
#pragma once

#include <span>

#include "tui/keyboard.h"

struct ReaderSession;

// Runs the reader on the packet named by s.app.packetName until the user quits, or until the
// user declines to create a missing packet file (its name is then s.app.missingPacket).
void RunReader(ReaderSession& s);
// Takes the packet s.app.packetName for this process alone (the lock file <packet>.lck),
// unpacks it when only its archive is there and runs the reader; a packet that another reader
// holds is refused with the process id of that reader.
void ReadPacket(ReaderSession& s);

// One key of the reader (or a range of keys, key to last): its name and what it does as the
// help and the manual page list them, whether it opens a window (on a terminal smaller than
// the layout such keys wait until it fits), and its action, which is given the key.
struct ReaderKey {
  KeyCode key;
  KeyCode last;
  const char* name;
  const char* help;
  bool opensWindow;
  void (*run)(ReaderSession& s, KeyCode key);
};
// Every key of the reader, in the order of the key list.
std::span<const ReaderKey> ReaderKeys();
