#pragma once

#include <QImage>

// An opaque RGB32 grey picture of a grid: pixel (x, y) shows cell [x][y] as
// grey (int)(value × factor) & 255, so values above the range wrap around.
QImage greyImageFromGrid(const double* const* grid, int width, int height, double factor);
