#pragma once

#include <QImage>

// An opaque RGB32 grey picture of a grid: pixel (x, y) shows cell [x][y] as
// grey (int)(value × factor) & 255, so values above the range wrap around.
QImage greyImageFromGrid(const double* const* grid, int width, int height, double factor);

// The same picture with value × factor limited to 0 … 255 before it is truncated:
// values beyond the range show black or white, NaN black.
QImage clampedGreyImageFromGrid(const double* const* grid, int width, int height, double factor);
