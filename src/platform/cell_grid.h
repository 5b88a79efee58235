// The backends' grids of shown cells: two bytes a cell (character, attribute), row by row.
#pragma once

#include <cstddef>
#include <cstdint>

// Copies cells first..first+count-1 of buffer, a screen buffer cols cells wide, to the same
// places of grid (grid_cols x grid_rows). Cells the grid has no room for are left out: the
// screen buffer can still be the old size for a moment after a resize.
inline void CopyCellsToGrid(const uint8_t* buffer, int cols, int first, int count, uint8_t* grid,
                            int grid_cols, int grid_rows) {
  for (int i = first; i < first + count; ++i) {
    int x = i % cols, y = i / cols;
    if (x >= grid_cols || y >= grid_rows) continue;
    size_t off = (static_cast<size_t>(y) * grid_cols + x) * 2;
    grid[off] = buffer[static_cast<size_t>(i) * 2];
    grid[off + 1] = buffer[static_cast<size_t>(i) * 2 + 1];
  }
}
