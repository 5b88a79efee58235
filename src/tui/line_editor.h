// The single-line input field.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Edits text (at most 255 characters of it) in a field of max_len characters (at most 255)
// at (col, row) of the current console window: Enter gives the result, which may be empty,
// Esc gives std::nullopt.
std::optional<std::string> EditLine(std::string_view text, int max_len, int col, int row,
                                    uint8_t attr);
// The same with the name-case mode (initially convert_case, the nameCaseConvert setting; Tab
// toggles it).
std::optional<std::string> EditName(std::string_view text, int max_len, int col, int row,
                                    uint8_t attr, bool convert_case);
