#include "GridImage.h"

#include "SafeConversion.h"

QImage greyImageFromGrid(const double* const* grid, int width, int height, double factor)
{
    if (!grid || width <= 0 || height <= 0)
        return QImage();
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int g = safeInt(grid[x][y] * factor) & 0xff;
            line[x] = qRgb(g, g, g);
        }
    }
    return image;
}
