#pragma once

#include <cstddef>

// The analysis grids: AOI_GRID_SIZE × AOI_GRID_SIZE cells indexed [x][y], x being
// the image column, with the area of interest centred on (AOI_GRID_CENTER, AOI_GRID_CENTER).
using AOIGrid = double**;

constexpr int AOI_GRID_SIZE = 512;
constexpr int AOI_GRID_CENTER = 256;

// Grids are one contiguous block behind a row-pointer array, so grid[x][y] works
// as with separately allocated rows while a pass over the grid stays cache-friendly.
// The block's address is kept in a hidden slot before the first row pointer, so a
// grid can be freed without knowing its size (also a grid of width 0).
template <typename T>
T** allocateGrid(int width, int height, T fill = T())
{
    const int w = width > 0 ? width : 0;
    const int h = height > 0 ? height : 0;
    T** table = new T*[static_cast<size_t>(w) + 1];
    T* block = new T[static_cast<size_t>(w) * static_cast<size_t>(h) + 1];
    for (size_t i = 0; i < static_cast<size_t>(w) * static_cast<size_t>(h) + 1; ++i)
        block[i] = fill;
    table[0] = block;
    for (int x = 0; x < w; ++x)
        table[x + 1] = block + static_cast<size_t>(x) * static_cast<size_t>(h);
    return table + 1;
}

template <typename T>
void freeGrid(T**& grid)
{
    if (!grid)
        return;
    T** table = grid - 1;
    delete[] table[0];
    delete[] table;
    grid = nullptr;
}

inline AOIGrid allocateAOIGrid(double fill = 0.0)
{
    return allocateGrid<double>(AOI_GRID_SIZE, AOI_GRID_SIZE, fill);
}
