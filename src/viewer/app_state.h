// The state of one run (held by the session): the packet name, screen layout, text mode and SF7
// display.
#pragma once

#include <cstdint>
#include <string>

inline constexpr char kVersionText[] = "1.45";
inline constexpr char kDateText[] = "02-Jul-1995";
constexpr int kPacketNameMax = 83;

struct AppState {
  std::string packetName;  // at most kPacketNameMax characters
  int textRows = 20;       // message text rows: screen rows - 5
  int startupMode = 25;    // text mode found at start
  bool fiftyRows = false;  // 50-row mode on
  bool sf7 = false;        // 7-bit Scandinavian display translation on
  int rot13Message = 0;    // the message shown rot13-decoded (D), 0 for none
  uint8_t sf7Table[256] = {};
  // What the last console lines of the full screen said, for after it: where the packet
  // selection looked when it found no file, and the packet whose file was missing when the
  // user declined to create it (empty when the last reader opened its packet).
  std::string noFilesLine;
  std::string missingPacket;
  // A quit and save of this run sent texts that could not be deleted afterwards: the program
  // then ends with exit status 3.
  bool textsLeft = false;
};

// Builds the 256-byte display translation for 7-bit Scandinavian text.
void BuildSf7Table(uint8_t table[256]);
// Reads the screen geometry again and sets text rows and the 50-row flag from it.
void UpdateScreenLayout(AppState& app);
