#pragma once

#include <QImage>

// Reads the grey values that greyOrZero gives, a column of cells at a time. For
// Grayscale8, RGB32 and ARGB32 they come straight from the scan lines: through
// QImage::pixel a Grayscale8 pixel costs tens of nanoseconds, as it goes through
// Qt's generic format conversion. Other formats keep QImage::pixel.
class GreyColumnReader
{
public:
    // The image must outlive the reader and stay unchanged while it is used.
    explicit GreyColumnReader(const QImage& image);

    // out[k] = greyOrZero(image, x, y + k) for k below count; positions outside the
    // image, and beyond the range of int, read 0.
    void read(long long x, long long y, int count, double* out) const;

private:
    enum class Layout { Bytes, Words, Pixels };

    const QImage& m_image;
    Layout m_layout;
    const uchar* m_bits;
    qsizetype m_bytesPerLine;
    long long m_width;
    long long m_height;
};
