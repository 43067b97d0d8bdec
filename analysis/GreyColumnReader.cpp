/*
 * Chooses how to address pixels once, from the image format, then serves each read by clipping the
 * column run to the image, writing 0 outside it and stepping down the rest by the line stride.
 */
#include "GreyColumnReader.h"

#include "ImagePixels.h"

#include <algorithm>

// Pointer and stride are cached here, so modifying the image later could leave them stale.
GreyColumnReader::GreyColumnReader(const QImage& image)
    : m_image(image),
      m_layout(Layout::Pixels),
      m_bits(image.constBits()),
      m_bytesPerLine(image.bytesPerLine()),
      m_width(image.width()),
      m_height(image.height())
{
    switch (image.format()) {
    case QImage::Format_Grayscale8:
        m_layout = Layout::Bytes;
        break;
    // QImage::pixel gives these words as they are stored (RGB32 with the alpha
    // byte set), so their low byte is the blue that greyOrZero keeps.
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        m_layout = Layout::Words;
        break;
    default:
        break;
    }
}

void GreyColumnReader::read(long long x, long long y, int count, double* out) const
{
    if (count <= 0)
        return;
    // A null image has width 0, so every x ends here and m_bits is not dereferenced.
    if (x < 0 || x >= m_width) {
        std::fill(out, out + count, 0.0);
        return;
    }
    // Cells k from first to last - 1 lie on the image.
    const int first = static_cast<int>(std::clamp(-y, 0LL, static_cast<long long>(count)));
    // With height 10 and count 5, y = 8 gives first 0 and last 2, and y = -2 gives 2 and 5. For y
    // = 12 the difference is -2; the lower bound first raises it to 0, leaving an empty run.
    const int last = static_cast<int>(std::clamp(m_height - y, static_cast<long long>(first),
                                                 static_cast<long long>(count)));
    std::fill(out, out + first, 0.0);
    std::fill(out + last, out + count, 0.0);
    if (first == last)
        return;
    const int column = static_cast<int>(x);
    // A non-empty run makes this a valid row: for negative y, first equals -y and top is 0.
    const int top = static_cast<int>(y + first);
    switch (m_layout) {
    case Layout::Bytes: {
        const uchar* p = m_bits + static_cast<qsizetype>(top) * m_bytesPerLine + column;
        for (int k = first; k < last; ++k, p += m_bytesPerLine)
            out[k] = *p;
        break;
    }
    case Layout::Words: {
        const uchar* p = m_bits + static_cast<qsizetype>(top) * m_bytesPerLine
            + static_cast<qsizetype>(column) * 4;
        for (int k = first; k < last; ++k, p += m_bytesPerLine)
            out[k] = *reinterpret_cast<const QRgb*>(p) & 0xff;
        break;
    }
    case Layout::Pixels:
        for (int k = first; k < last; ++k)
            out[k] = greyOrZero(m_image, column, top + (k - first));
        break;
    }
}
