// The reader of one packet: opening it, the key loop and leaving it.
#pragma once

// Runs the reader on the packet named by g_app.packetName until the user quits, or until the
// user declines to create a missing packet file.
void RunReader();
// Takes the packet for this process alone (the lock file <packet>.lck), unpacks it when only
// its archive is there and runs the reader; a packet that another reader holds is refused with
// the process id of that reader.
void ReadPacket();
