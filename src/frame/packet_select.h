// The packet selection screen: unpacked packets here and packed ones in the download
// directory, in two sorted groups, picked with a bar.
#pragma once

struct ReaderSession;

#include <cstdint>
#include <ctime>
#include <string>

// Shows the screen; on return packet_name holds the chosen base name (at most 83 characters),
// or is empty when the user left or no file was found.
void SelectPacket(ReaderSession& s, std::string* packet_name);
// True when the last SelectPacket returned because no file was found; s.app.noFilesLine then
// says where it looked and for which names (code page 437).
bool NoPacketsFound();
// One 78-character list line: name cut to 20, size, day-month-year, time, description.
std::string PacketListLine(const char* file_name, int64_t size, time_t mtime, bool unpacked);
// The packet that choosing a file names: its whole name up to the first point.
std::string ChosenPacketName(const char* file_name);
