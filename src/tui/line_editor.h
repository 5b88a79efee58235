// The single-line input field.
#pragma once

#include <cstdint>

// True when the last field was left with Esc.
extern bool InputCancelled;

// Edits text in place (buffer of at least max_len + 1, at most 255) at (col, row) of the
// current console window; Enter keeps the result, Esc empties it.
void EditLine(char* text, int max_len, int col, int row, uint8_t attr);
// The same with the name-case mode (initially convert_case, the nameCaseConvert setting; Tab
// toggles it).
void EditName(char* text, int max_len, int col, int row, uint8_t attr, bool convert_case);
