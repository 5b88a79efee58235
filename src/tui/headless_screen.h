// The headless terminal of the tests with the screen layer on it started afresh.
#pragma once

#include "platform/headless.h"

// Installs a headless terminal of cols x rows as the backend, resets the screen,
// console, window stack and keyboard state, and runs ScreenInit.
void HeadlessInit(int cols = 80, int rows = 25);
// Keys still queued: in the terminal and in the keyboard's buffer.
int HeadlessPendingKeys();
