#include "AOIExtractor.h"

#include <algorithm>
#include <limits>

#include "AOIEllipse.h"
#include "AOIGrid.h"
#include "ImagePixels.h"

namespace {

// Source positions are summed in 64 bits: a box far off the image must read as
// black, not wrap around onto it.
QRgb sourcePixel(const QImage& image, long long x, long long y)
{
    constexpr long long lowest = std::numeric_limits<int>::min();
    constexpr long long highest = std::numeric_limits<int>::max();
    if (x < lowest || x > highest || y < lowest || y > highest)
        return qRgb(0, 0, 0);
    return pixelOrBlack(image, static_cast<int>(x), static_cast<int>(y));
}

QImage blackImage()
{
    QImage image(AOI_GRID_SIZE, AOI_GRID_SIZE, QImage::Format_Grayscale8);
    image.fill(Qt::black);
    return image;
}

} // namespace

AOIExtractor::AOIExtractor()
    : m_changed(true)
{
}

QRect AOIExtractor::sourceArea(int x, int y, int width, int height)
{
    if (width < 1 || height < 1)
        return QRect();
    const AOIEllipse ellipse(width, height);
    // Grid cell centre + d takes source pixel corner + d - first, first the box's
    // first offset; the grid keeps the offsets from -centre to size - 1 - centre.
    const int firstDx = std::max(ellipse.firstDx(), -AOI_GRID_CENTER);
    const int lastDx = std::min(ellipse.lastDx(), AOI_GRID_SIZE - 1 - AOI_GRID_CENTER);
    const int firstDy = std::max(ellipse.firstDy(), -AOI_GRID_CENTER);
    const int lastDy = std::min(ellipse.lastDy(), AOI_GRID_SIZE - 1 - AOI_GRID_CENTER);
    const long long left = x + static_cast<long long>(firstDx - ellipse.firstDx());
    const long long right = x + static_cast<long long>(lastDx - ellipse.firstDx());
    const long long top = y + static_cast<long long>(firstDy - ellipse.firstDy());
    const long long bottom = y + static_cast<long long>(lastDy - ellipse.firstDy());
    constexpr long long highest = std::numeric_limits<int>::max();
    if (right > highest || bottom > highest)
        return QRect();
    return QRect(QPoint(static_cast<int>(left), static_cast<int>(top)),
                 QPoint(static_cast<int>(right), static_cast<int>(bottom)));
}

void AOIExtractor::extract(QImage t2, QImage dwi, QImage adc, int t2X, int t2Y, int dwiX,
                           int dwiY, int adcX, int adcY, int width, int height)
{
    if (!m_changed)
        return;
    m_t2Image = blackImage();
    m_dwiImage = blackImage();
    m_adcImage = blackImage();
    m_changed = false;
    if (width < 1 || height < 1)
        return;

    const AOIEllipse ellipse(width, height);
    // Box cell (originX + i, originY + j) takes source pixel (corner + i, corner + j).
    const int originX = ellipse.gridOriginX();
    const int originY = ellipse.gridOriginY();
    const QImage* sources[] = { &t2, &dwi, &adc };
    QImage* targets[] = { &m_t2Image, &m_dwiImage, &m_adcImage };
    const long long cornersX[] = { t2X, dwiX, adcX };
    const long long cornersY[] = { t2Y, dwiY, adcY };

    // A box wider or higher than the image is cut off at the image's edges.
    const int firstDx = std::max(ellipse.firstDx(), -AOI_GRID_CENTER);
    const int lastDx = std::min(ellipse.lastDx(), AOI_GRID_SIZE - 1 - AOI_GRID_CENTER);
    const int firstDy = std::max(ellipse.firstDy(), -AOI_GRID_CENTER);
    const int lastDy = std::min(ellipse.lastDy(), AOI_GRID_SIZE - 1 - AOI_GRID_CENTER);
    for (int dx = firstDx; dx <= lastDx; ++dx) {
        for (int dy = firstDy; dy <= lastDy; ++dy) {
            // Outside the ellipse the images stay black from the fill.
            if (!ellipse.contains(dx, dy))
                continue;
            const int x = AOI_GRID_CENTER + dx;
            const int y = AOI_GRID_CENTER + dy;
            for (int k = 0; k < 3; ++k) {
                const QRgb pixel = sourcePixel(*sources[k], cornersX[k] + (x - originX),
                                               cornersY[k] + (y - originY));
                targets[k]->setPixel(x, y, pixel);
            }
        }
    }
}
