#pragma once

#include <QImage>

// Pixel reads that stay inside the image: QImage::pixel returns an unrelated value
// (and warns) outside it, and a null image has no pixels at all. Outside reads as black.
inline QRgb pixelOrBlack(const QImage& image, int x, int y)
{
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
        return qRgb(0, 0, 0);
    return image.pixel(x, y);
}

// The grey value of a grey image: the low 8 bits of the pixel, 0 outside the image.
inline int greyOrZero(const QImage& image, int x, int y)
{
    return static_cast<int>(pixelOrBlack(image, x, y) & 0xff);
}
