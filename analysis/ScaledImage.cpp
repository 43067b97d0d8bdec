#include "ScaledImage.h"

#include "SafeConversion.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <array>
#include <vector>

#include <sys/mman.h>

namespace {

// Qt's painter fetches the source of each span in chunks of at most this many
// pixels and restarts its fixed-point source position at every chunk; clipping on a
// multiple of it keeps every chunk where the whole scaled image has it.
constexpr int PainterChunkAlignment = 2048;
// Room around an area so that the clip's own edges lie away from it.
constexpr int ClipMargin = 16;

// The smooth scaler works on an RGB32 copy of a grey image and converts its result
// back; both conversions are Qt's, taken here as per-value tables.
struct GreyConversions
{
    std::array<int, 256> toRgb{};
    std::array<uchar, 256> fromRgb{};
    bool channelsEqual = true;
};

const GreyConversions& greyConversions()
{
    static const GreyConversions tables = [] {
        GreyConversions t;
        QImage grey(256, 1, QImage::Format_Grayscale8);
        QImage rgb(256, 1, QImage::Format_RGB32);
        for (int v = 0; v < 256; ++v) {
            grey.scanLine(0)[v] = static_cast<uchar>(v);
            reinterpret_cast<QRgb*>(rgb.scanLine(0))[v] = qRgb(v, v, v);
        }
        const QImage asRgb = grey.convertToFormat(QImage::Format_RGB32);
        const QImage asGrey = rgb.convertToFormat(QImage::Format_Grayscale8);
        for (int v = 0; v < 256; ++v) {
            const QRgb pixel = reinterpret_cast<const QRgb*>(asRgb.constScanLine(0))[v];
            t.toRgb[v] = qRed(pixel);
            t.channelsEqual = t.channelsEqual && qRed(pixel) == qGreen(pixel) && qRed(pixel) == qBlue(pixel);
            t.fromRgb[v] = asGrey.constScanLine(0)[v];
        }
        return t;
    }();
    return tables;
}

// Source index and 8-bit weight of the next index for one scaled index when
// scaling up, as qSmoothScaleImage's point and weight tables hold them; each entry
// depends on its index alone, so a window needs no whole table.
struct UpPoint
{
    int index;
    int weight;
};

UpPoint upPoint(int sourceSize, int scaledSize, int i)
{
    const qint64 start = 0x8000 * sourceSize / scaledSize - 0x8000;
    const qint64 step = (qint64(sourceSize) << 16) / scaledSize;
    const qint64 val = start + qint64(i) * step;
    const qint64 pos = val >> 16;
    UpPoint point;
    point.index = static_cast<int>(std::max<qint64>(0, pos));
    point.weight = (pos < 0 || pos >= sourceSize - 1) ? 0 : static_cast<int>((val >> 8) & 0xff);
    return point;
}

// The 8.8 blend of the smooth scaler, on one channel.
inline int blend256(int a, int b, int weightOfB)
{
    return (a * (256 - weightOfB) + b * weightOfB) >> 8;
}

// Anonymous memory reserved for a whole scaled image but never committed: only
// the pages the painter touches become resident.
class SparseCanvas
{
public:
    SparseCanvas(int width, int height, QImage::Format format)
    {
        const qsizetype depth = QImage::toPixelFormat(format).bitsPerPixel();
        m_bytesPerLine = ((qsizetype(width) * depth + 31) / 32) * 4;
        m_bytes = static_cast<size_t>(m_bytesPerLine) * static_cast<size_t>(height);
        void* memory = mmap(nullptr, m_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (memory == MAP_FAILED)
            return;
        m_memory = memory;
        m_image = QImage(static_cast<uchar*>(m_memory), width, height, m_bytesPerLine, format);
    }
    ~SparseCanvas()
    {
        m_image = QImage();
        if (m_memory)
            munmap(m_memory, m_bytes);
    }
    SparseCanvas(const SparseCanvas&) = delete;
    SparseCanvas& operator=(const SparseCanvas&) = delete;

    QImage& image() { return m_image; }

private:
    void* m_memory = nullptr;
    size_t m_bytes = 0;
    qsizetype m_bytesPerLine = 0;
    QImage m_image;
};

QImage blackImage(const QSize& size)
{
    QImage image(size, QImage::Format_Grayscale8);
    if (!image.isNull())
        image.fill(0);
    return image;
}

} // namespace

ScaledImage::ScaledImage(const QImage& image)
    : m_original(image)
    , m_whole(image)
    , m_size(image.size())
{
}

ScaledImage::ScaledImage(const QImage& original, double factor, Qt::AspectRatioMode aspect,
                         Qt::TransformationMode mode, qint64 pixelBudget)
    : m_original(original)
    , m_mode(mode)
{
    if (original.isNull())
        return;
    const QSize requested(safeInt(original.width() * factor), safeInt(original.height() * factor));
    if (requested.isEmpty())
        return;
    // What QImage::scaled and QImage::transformed make of the request.
    QSize size = original.size().scaled(requested, aspect);
    size = QSize(std::max(size.width(), 1), std::max(size.height(), 1));
    if (size == original.size()) {
        m_whole = original;
        m_size = size;
        return;
    }
    m_transform = QImage::trueMatrix(
        QTransform::fromScale(qreal(size.width()) / original.width(), qreal(size.height()) / original.height()),
        original.width(), original.height());
    m_size = QSize(qRound(qAbs(m_transform.m11()) * original.width()),
                   qRound(qAbs(m_transform.m22()) * original.height()));

    const int ws = original.width();
    const int hs = original.height();
    const int wd = m_size.width();
    const int hd = m_size.height();
    // A grey image is scaled smoothly by the table scaler when it shrinks more than
    // twofold or is large, and by the painter otherwise (and always when fast).
    m_route = (mode == Qt::SmoothTransformation && (hd * 2 < hs || wd * 2 < ws || qint64(ws) * hs >= (1 << 20)))
                  ? Route::SmoothScale
                  : Route::Painter;
    // Only a growing image can outgrow its source; a table-scaled shrink stays whole.
    m_byArea = original.format() == QImage::Format_Grayscale8
               && (m_route == Route::Painter || (wd >= ws && hd >= hs && greyConversions().channelsEqual));
    if (m_byArea && qint64(wd) * hd > pixelBudget)
        return;
    // A failed allocation gives a null image; areas are then computed as above it.
    m_whole = original.scaled(requested, aspect, mode);
}

QImage ScaledImage::area(const QRect& rect) const
{
    if (rect.isEmpty())
        return QImage();
    if (m_size.isEmpty())
        return blackImage(rect.size());
    // QImage::copy fills the part outside the image with 0, black in grey.
    if (!m_whole.isNull())
        return m_whole.copy(rect);
    if (!m_byArea)
        return QImage();
    return m_route == Route::Painter ? paintedArea(rect) : smoothScaledArea(rect);
}

// QImage::transformed paints a grey image scaled into a cleared image of the
// whole size; the same painting, clipped to the area, touches only its pages.
QImage ScaledImage::paintedArea(const QRect& rect) const
{
    const QRect inside = rect & QRect(QPoint(0, 0), m_size);
    if (inside.isEmpty())
        return blackImage(rect.size());
    SparseCanvas canvas(m_size.width(), m_size.height(), m_original.format());
    if (canvas.image().isNull())
        return QImage();
    // The smooth painter blends four pixels at a time and the rest of a chunk one
    // by one, with other rounding: the clip ends where a chunk ends, or at the
    // image's edge, as the whole painting's spans do. Its last column also depends
    // on where the spans begin, so an area that reaches it is painted from column 0.
    const bool lastColumn = m_mode == Qt::SmoothTransformation && inside.right() == m_size.width() - 1;
    const int left = lastColumn ? 0
                                : std::max(0, inside.left() - ClipMargin) / PainterChunkAlignment * PainterChunkAlignment;
    const qint64 right = (qint64(inside.right()) + ClipMargin + PainterChunkAlignment) / PainterChunkAlignment
                         * PainterChunkAlignment;
    const QRect clip = QRect(QPoint(left, inside.top() - ClipMargin),
                             QPoint(static_cast<int>(std::min<qint64>(right, m_size.width())) - 1,
                                    inside.bottom() + ClipMargin))
                       & QRect(QPoint(0, 0), m_size);
    {
        QPainter painter(&canvas.image());
        if (m_mode == Qt::SmoothTransformation) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
        }
        painter.setClipRect(clip);
        painter.setTransform(m_transform);
        painter.drawImage(QPoint(0, 0), m_original);
    }
    return canvas.image().copy(rect);
}

// qSmoothScaleImage scaling up in both directions, on the grey channel of the RGB32
// copy it works on: every channel is computed alike, so a grey copy stays grey.
QImage ScaledImage::smoothScaledArea(const QRect& rect) const
{
    QImage result = blackImage(rect.size());
    if (result.isNull())
        return result;
    const QRect inside = rect & QRect(QPoint(0, 0), m_size);
    if (inside.isEmpty())
        return result;
    const GreyConversions& grey = greyConversions();
    const int ws = m_original.width();
    const int hs = m_original.height();
    const int wd = m_size.width();
    const int hd = m_size.height();
    std::vector<UpPoint> columns(inside.width());
    for (int x = inside.left(); x <= inside.right(); ++x)
        columns[x - inside.left()] = upPoint(ws, wd, x);
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const UpPoint row = upPoint(hs, hd, y);
        const uchar* top = m_original.constScanLine(row.index);
        const uchar* bottom = row.weight > 0 ? m_original.constScanLine(row.index + 1) : top;
        uchar* out = result.scanLine(y - rect.top()) + (inside.left() - rect.left());
        for (const UpPoint& column : columns) {
            const int i = column.index;
            int value;
            if (row.weight > 0) {
                if (column.weight > 0) {
                    // Qt's x86 build blends each column pair first, then across.
                    const int left = blend256(grey.toRgb[top[i]], grey.toRgb[bottom[i]], row.weight);
                    const int right = blend256(grey.toRgb[top[i + 1]], grey.toRgb[bottom[i + 1]], row.weight);
                    value = blend256(left, right, column.weight);
                } else {
                    value = blend256(grey.toRgb[top[i]], grey.toRgb[bottom[i]], row.weight);
                }
            } else if (column.weight > 0) {
                value = blend256(grey.toRgb[top[i]], grey.toRgb[top[i + 1]], column.weight);
            } else {
                value = grey.toRgb[top[i]];
            }
            *out++ = grey.fromRgb[value];
        }
    }
    return result;
}
