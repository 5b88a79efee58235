// Framed windows on a stack: opening saves what they cover and the console state.
#pragma once

#include <cstdint>

// Opens a window bordered along (x1, y1)-(x2, y2); the console window becomes its interior,
// cleared in text_attr with the cursor at its top-left. An empty or null title draws none.
void OpenWindow(int x1, int y1, int x2, int y2, int style, uint8_t frame_attr, uint8_t text_attr,
                const char* title);
// Closes the most recently opened window and restores cells, console window, attribute, cursor.
void CloseWindow();
// Number of open windows.
int WindowDepth();
// Drops every saved window without restoring (tests).
void WindowStackReset();
