/*
 * Keeps one picture and its area-of-interest outline in a scene and rescales the picture on
 * demand. setImage stores the unscaled original, and scaleImage derives each scale from that
 * original, so losses do not build up over repeated calls. Size and area queries go to the
 * ScaledImage rather than to the shown pixmap. The setters that move or resize an item also widen
 * the scene rectangle.
 */
#include "SingleImageView.h"

#include "MidLinePixmapItem.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsScene>
#include <QPixmap>

SingleImageView::SingleImageView(Qt::AspectRatioMode scaleAspect, Qt::TransformationMode scaleMode)
    : m_scaleAspect(scaleAspect)
    , m_scaleMode(scaleMode)
{
    m_pixmapItem = addPictureItem();
    m_aoiEllipse = addAOIEllipse(m_aoiHalfWidth, m_aoiHeight);
    // Once a rectangle is set, the scene stops sizing itself to its items, and growSceneRect has a
    // start to widen from.
    m_scene->setSceneRect(m_aoiEllipse->sceneBoundingRect());
}

SingleImageView::~SingleImageView() = default;

// An earlier scale factor is not reapplied. A null image counts as set too, so scaleImage then
// goes on to scale it.
void SingleImageView::setImage(const QImage& image)
{
    m_hasImage = true;
    m_image = image;
    m_originalImage = image;
    m_scaled = ScaledImage(image);
    m_pixmapItem->setPixmap(QPixmap::fromImage(m_image));
    growSceneRect(m_pixmapItem->mapRectToScene(m_pixmapItem->pictureRect()));
}

bool SingleImageView::scaleImage(double factor)
{
    if (!m_hasImage)
        return true;
    // The old picture goes first, so that it is not held beside the new one.
    m_image = QImage();
    m_pixmapItem->setPixmap(QPixmap());
    // Emptied separately, since the next line builds its new value before the old one is released.
    m_scaled = ScaledImage();
    m_scaled = ScaledImage(m_originalImage, factor, m_scaleAspect, m_scaleMode, m_pixelBudget);
    m_image = m_scaled.whole();
    m_pixmapItem->setPixmap(QPixmap::fromImage(m_image));
    growSceneRect(m_pixmapItem->mapRectToScene(m_pixmapItem->pictureRect()));
    return !m_scaled.failed();
}

const QImage& SingleImageView::image() const
{
    return m_image;
}

QSize SingleImageView::imageSize() const
{
    return m_scaled.size();
}

QImage SingleImageView::imageArea(const QRect& rect) const
{
    return m_scaled.area(rect);
}

// Takes effect at the next scaleImage; the present picture stays as it is.
void SingleImageView::setPixelBudget(qint64 pixels)
{
    m_pixelBudget = pixels;
}

void SingleImageView::setAOIVisible(bool visible)
{
    m_aoiEllipse->setVisible(visible);
}

void SingleImageView::setMidLineVisible(bool visible)
{
    m_pixmapItem->setMidLineVisible(visible);
}

void SingleImageView::setAOIPos(const QPointF& pos)
{
    m_aoiX = pos.x();
    m_aoiY = pos.y();
    m_aoiEllipse->setPos(m_aoiX, m_aoiY);
    growSceneRect(m_aoiEllipse->sceneBoundingRect());
}

// The box keeps its left edge, so its centre moves: at x 10, going from 50 to 60 shifts the centre
// from 60 to 70.
void SingleImageView::setAOIHalfWidth(double halfWidth)
{
    m_aoiHalfWidth = halfWidth;
    m_aoiEllipse->setRect(0, 0, 2 * m_aoiHalfWidth, m_aoiHeight);
    growSceneRect(m_aoiEllipse->sceneBoundingRect());
}

void SingleImageView::setAOIHeight(double height)
{
    m_aoiHeight = height;
    m_aoiEllipse->setRect(0, 0, 2 * m_aoiHalfWidth, m_aoiHeight);
    growSceneRect(m_aoiEllipse->sceneBoundingRect());
}

// Left to itself the scene would grow to every item's bounding rectangle, the mid
// line's 200000 pixels included, and the graphics view would scroll along the
// line instead of centring the picture. It grows the same way without the line.
void SingleImageView::growSceneRect(const QRectF& sceneArea)
{
    m_scene->setSceneRect(m_scene->sceneRect().united(sceneArea));
}

double SingleImageView::aoiX() const
{
    return m_aoiX;
}

double SingleImageView::aoiY() const
{
    return m_aoiY;
}

double SingleImageView::aoiHalfWidth() const
{
    return m_aoiHalfWidth;
}

double SingleImageView::aoiHeight() const
{
    return m_aoiHeight;
}
