// The reader of one packet: opening it, the key loop and leaving it.
#pragma once

#include <span>

// Runs the reader on the packet named by g_app.packetName until the user quits, or until the
// user declines to create a missing packet file.
void RunReader();

// The help rows of the writing keys (Alt-W forward, Alt-G save a tagline) that the help
// window has no room for; the manual page lists them too.
std::span<const char* const> WritingHelpLines();
