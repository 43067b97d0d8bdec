#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QTransform>

// An image scaled by a factor exactly as QImage::scaled scales it (sizes
// (int)(side × factor), then the aspect mode), kept whole while it is small.
// A larger one is never built: area() computes the pixels of any rectangle of it
// on demand, the same pixels the whole scaled image holds there, so memory stays
// bounded at every factor. Outside the scaled image an area is black.
class ScaledImage
{
public:
    // Whole images up to this many pixels are kept (16 MB for a grey image).
    static constexpr qint64 DefaultPixelBudget = qint64(16) << 20;

    ScaledImage() = default;
    // The image as it is, whole.
    explicit ScaledImage(const QImage& image);
    ScaledImage(const QImage& original, double factor, Qt::AspectRatioMode aspect, Qt::TransformationMode mode,
                qint64 pixelBudget = DefaultPixelBudget);

    // The size of the scaled image, also when it is not kept whole.
    QSize size() const { return m_size; }
    // The whole scaled image while it fits the budget; null above it.
    const QImage& whole() const { return m_whole; }
    bool isWhole() const { return !m_whole.isNull() || m_size.isEmpty(); }
    // The whole image was due but could not be allocated, and no area of it can be
    // computed either (areas of grey images always can).
    bool failed() const { return m_whole.isNull() && !m_size.isEmpty() && !m_byArea; }

    // The pixels of rect (in scaled pixels), black outside the scaled image; null
    // only when memory for it could not be had.
    QImage area(const QRect& rect) const;

private:
    enum class Route { Painter, SmoothScale };

    QImage paintedArea(const QRect& rect) const;
    QImage smoothScaledArea(const QRect& rect) const;

    QImage m_original;
    QImage m_whole;
    QSize m_size;
    // The matrix QImage::transformed paints with.
    QTransform m_transform;
    Route m_route = Route::Painter;
    Qt::TransformationMode m_mode = Qt::FastTransformation;
    // Areas can be computed without the whole image.
    bool m_byArea = false;
};
