// The single-key yes/no question of the "(y/N)?" dialogs.
#pragma once

// Reads keys until Y, N, Enter or Esc (letters in either case); only Y means yes, every other
// key is ignored.
bool AskYesNo();
