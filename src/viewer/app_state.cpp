#include "viewer/app_state.h"

#include "tui/screen.h"

void BuildSf7Table(uint8_t table[256]) {
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i);
  // The six Scandinavian letters swap both ways with their 7-bit codes.
  static const uint8_t kPairs[6][2] = {{0x5B, 0x8E}, {0x5C, 0x99}, {0x5D, 0x8F},
                                       {0x7B, 0x84}, {0x7C, 0x94}, {0x7D, 0x86}};
  for (const auto& p : kPairs) {
    table[p[0]] = p[1];
    table[p[1]] = p[0];
  }
  // These four only go one way: their 7-bit codes keep their own meaning.
  table[0x82] = 0x60;
  table[0x90] = 0x40;
  table[0x81] = 0x7E;
  table[0x9A] = 0x5E;
}

void UpdateScreenLayout(AppState& app) {
  ScreenInit();
  app.textRows = ScreenRows() - 5;
  app.fiftyRows = GetTextMode() == kTextMode50;
}
