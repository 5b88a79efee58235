// Builds <packet>.idx, .are and .dat from <packet>.td in one pass.
#pragma once

#include <string>

struct Config;
struct PacketStore;

// True when the index was built; false when <packet>.td cannot be opened.
bool BuildIndex(PacketStore& store, const Config& config, const char* packet);
// The current local time as 14 packet digits.
std::string PacketDateNow();
// The 18-character display form "05-Jul-1995, 14:03" of a 14-digit date (buffer of 19); a
// month it cannot read leaves the three month bytes of out as they were.
void PacketDateToDisplay(char* out, const char* date);
