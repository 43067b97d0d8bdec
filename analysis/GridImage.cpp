/*
 * Both pictures come from one template that returns a null image for a missing or empty grid and
 * otherwise differ only in how a scaled cell becomes a grey.
 */
#include "GridImage.h"

#include "SafeConversion.h"

#include <algorithm>

namespace {

template <typename Grey>
QImage greyImage(const double* const* grid, int width, int height, Grey grey)
{
    if (!grid || width <= 0 || height <= 0)
        return QImage();
    QImage image(width, height, QImage::Format_RGB32);
    setPixelsByColumns(image, [&](int x, int y) {
        const int g = grey(grid[x][y]);
        return qRgb(g, g, g);
    });
    return image;
}

} // namespace

QImage greyImageFromGrid(const double* const* grid, int width, int height, double factor)
{
    // 300 wraps to 44 and -1 to 255, but a product outside int gives 0.
    return greyImage(grid, width, height, [factor](double value) { return safeInt(value * factor) & 0xff; });
}

QImage clampedGreyImageFromGrid(const double* const* grid, int width, int height, double factor)
{
    // Saturating first keeps 1e300 white.
    return greyImage(grid, width, height,
                     [factor](double value) { return std::clamp(clampedInt(value * factor), 0, 255); });
}
