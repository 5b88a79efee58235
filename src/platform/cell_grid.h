// The backends' grids of shown cells: two bytes a cell (character, attribute), row by row.
// Header only: the two backends share these few inline copies, which have no state.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// Copies cells first..first+count-1 of buffer, a screen buffer cols cells wide, to the same
// places of grid (grid_cols x grid_rows). Cells the grid has no room for are left out: the
// screen buffer can still be the old size for a moment after a resize.
inline void CopyCellsToGrid(const uint8_t* buffer, int cols, int first, int count, uint8_t* grid,
                            int grid_cols, int grid_rows) {
  // A row's part at a time: progress output shows a few cells very often.
  for (int i = first, end = first + count; i < end;) {
    const int x = i % cols, y = i / cols;
    const int run = std::min(end - i, cols - x);
    if (y < grid_rows && x < grid_cols)
      std::memcpy(grid + (static_cast<size_t>(y) * grid_cols + x) * 2,
                  buffer + static_cast<size_t>(i) * 2,
                  static_cast<size_t>(std::min(run, grid_cols - x)) * 2);
    i += run;
  }
}

// A grid of cols x rows blank cells (white on black) holding what fits of old (old_cols wide,
// old_rows high) at its top left: a resize keeps what was shown where it still fits.
inline std::vector<uint8_t> ResizedGrid(const std::vector<uint8_t>& old, int old_cols,
                                        int old_rows, int cols, int rows) {
  std::vector<uint8_t> cells(static_cast<size_t>(cols) * rows * 2);
  for (size_t i = 0; i < cells.size(); i += 2) {
    cells[i] = ' ';
    cells[i + 1] = 0x07;
  }
  for (int y = 0; y < std::min(rows, old_rows); ++y)
    std::memcpy(&cells[static_cast<size_t>(y) * cols * 2], &old[static_cast<size_t>(y) * old_cols * 2],
                static_cast<size_t>(std::min(cols, old_cols)) * 2);
  return cells;
}
