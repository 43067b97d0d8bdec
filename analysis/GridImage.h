#pragma once

#include <QImage>

#include <algorithm>

// Sets every pixel (x, y) of a 32-bit image to colour(x, y). A grid holds a column
// per x and the image a line per y, and neither order suits both: the picture is
// written in tiles, small enough to stay in the first-level cache, that read a run
// of cells down each of their columns and write a run of pixels along each line.
template <typename Colour>
void setPixelsByColumns(QImage& image, Colour colour)
{
    constexpr int TileWidth = 64;
    constexpr int TileHeight = 64;
    const int width = image.width();
    const int height = image.height();
    uchar* const bits = image.bits();
    const qsizetype bytesPerLine = image.bytesPerLine();
    for (int top = 0; top < height; top += TileHeight) {
        const int bottom = std::min(top + TileHeight, height);
        for (int left = 0; left < width; left += TileWidth) {
            const int right = std::min(left + TileWidth, width);
            for (int x = left; x < right; ++x)
                for (int y = top; y < bottom; ++y)
                    reinterpret_cast<QRgb*>(bits + y * bytesPerLine)[x] = colour(x, y);
        }
    }
}

// An opaque RGB32 grey picture of a grid: pixel (x, y) shows cell [x][y] as
// grey (int)(value × factor) & 255, so values above the range wrap around.
QImage greyImageFromGrid(const double* const* grid, int width, int height, double factor);

// The same picture with value × factor limited to 0 … 255 before it is truncated:
// values beyond the range show black or white, NaN black.
QImage clampedGreyImageFromGrid(const double* const* grid, int width, int height, double factor);
