// The reader of one packet: opening it, the key loop and leaving it.
#pragma once

#include <string>

// Runs the reader on the packet named by g_app.packetName until the user quits, or until the
// user declines to create a missing packet file.
void RunReader();
// The packet name when the last RunReader found no packet file and the user declined to
// create one; else empty.
const std::string& MissingPacketName();
