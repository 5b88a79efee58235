// The quit commands of the reader.
#pragma once

// Key Q: sets *quit, unless the user withdraws at the reminder of bookmarks or an alarm.
void QuitCommand(bool* quit);
