#pragma once

#include <QColor>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QRectF>

// Renders a piece of a scene, one pixel per scene unit, onto white with a plain
// painter (no antialiasing), so pixels can be sampled at scene coordinates.
class SceneSnapshot
{
public:
    SceneSnapshot(QGraphicsScene* scene, const QRectF& source)
        : m_origin(source.topLeft())
        , m_image(source.size().toSize(), QImage::Format_ARGB32)
    {
        m_image.fill(Qt::white);
        QPainter painter(&m_image);
        scene->render(&painter, QRectF(QPointF(0, 0), source.size()), source, Qt::IgnoreAspectRatio);
    }

    QColor at(int sceneX, int sceneY) const
    {
        return QColor::fromRgba(m_image.pixel(sceneX - int(m_origin.x()), sceneY - int(m_origin.y())));
    }

    // Whether any pixel within one of the scene point has this colour; aliased
    // outlines may fall on either neighbour of the exact coordinate.
    bool hasNear(int sceneX, int sceneY, const QColor& colour) const
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (at(sceneX + dx, sceneY + dy) == colour)
                    return true;
        return false;
    }

    bool isUntouched() const
    {
        for (int y = 0; y < m_image.height(); ++y)
            for (int x = 0; x < m_image.width(); ++x)
                if (m_image.pixel(x, y) != qRgb(255, 255, 255))
                    return false;
        return true;
    }

private:
    QPointF m_origin;
    QImage m_image;
};

inline QImage filledImage(int width, int height, const QColor& colour,
                          QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, format);
    image.fill(colour);
    return image;
}

// Left half black, right half white: smoothing shows up as greys at the edge.
inline QImage blackWhiteImage(int width, int height)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.scanLine(y)[x] = x < width / 2 ? 0 : 255;
    return image;
}
