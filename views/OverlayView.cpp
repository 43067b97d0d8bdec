/*
 * Stacks three pictures and an ellipse in the inherited scene and works out where the ellipse's
 * box falls on each picture. The image, scale, opacity and visibility setters act directly on one
 * item, while the ellipse's centre and size are kept in members and pushed to the item on change.
 * The position getters combine those members with a picture's current pixmap and scale, so a later
 * image or scale change alters their result.
 */
#include "OverlayView.h"

#include "TransparentPixmapItem.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsScene>
#include <QPixmap>

namespace {
TransparentPixmapItem* addImageItem(QGraphicsScene* scene, double z)
{
    auto* item = new TransparentPixmapItem;
    item->setZValue(z);
    scene->addItem(item);
    return item;
}
}

OverlayView::OverlayView()
{
    m_t2Item = addImageItem(m_scene, 0);
    m_dwiItem = addImageItem(m_scene, 1);
    m_adcItem = addImageItem(m_scene, 2);

    m_aoiEllipse = new QGraphicsEllipseItem(nullptr);
    m_aoiEllipse->setZValue(3);
    updateAOIEllipse();
    m_aoiEllipse->setPen(aoiPen());
    m_aoiEllipse->setPos(m_aoiCenterX, m_aoiCenterY);
    m_aoiEllipse->setVisible(true);
    m_scene->addItem(m_aoiEllipse);
}

// The items belong to the scene, which the base destructor deletes, so nothing is freed here.
OverlayView::~OverlayView() = default;

void OverlayView::setT2Image(QImage image)
{
    m_t2Item->setPixmap(QPixmap::fromImage(image));
}

void OverlayView::setT2Scale(double scale)
{
    m_t2Item->setScale(scale);
}

void OverlayView::setT2Opacity(double percent)
{
    m_t2Item->setPaintOpacity(percent / 100);
}

void OverlayView::setT2Visible(bool visible)
{
    m_t2Item->setVisible(visible);
}

QPointF OverlayView::aoiPosInT2() const
{
    return aoiPosIn(m_t2Item);
}

void OverlayView::setDWIImage(QImage image)
{
    m_dwiItem->setPixmap(QPixmap::fromImage(image));
}

void OverlayView::setDWIScale(double scale)
{
    m_dwiItem->setScale(scale);
}

void OverlayView::setDWIOpacity(double percent)
{
    m_dwiItem->setPaintOpacity(percent / 100);
}

void OverlayView::setDWIVisible(bool visible)
{
    m_dwiItem->setVisible(visible);
}

QPointF OverlayView::aoiPosInDWI() const
{
    return aoiPosIn(m_dwiItem);
}

void OverlayView::setADCImage(QImage image)
{
    m_adcItem->setPixmap(QPixmap::fromImage(image));
}

void OverlayView::setADCScale(double scale)
{
    m_adcItem->setScale(scale);
}

void OverlayView::setADCOpacity(double percent)
{
    m_adcItem->setPaintOpacity(percent / 100);
}

void OverlayView::setADCVisible(bool visible)
{
    m_adcItem->setVisible(visible);
}

QPointF OverlayView::aoiPosInADC() const
{
    return aoiPosIn(m_adcItem);
}

void OverlayView::setAOICenterX(double x)
{
    m_aoiCenterX = x;
    m_aoiEllipse->setPos(m_aoiCenterX, m_aoiCenterY);
}

void OverlayView::setAOICenterY(double y)
{
    m_aoiCenterY = y;
    m_aoiEllipse->setPos(m_aoiCenterX, m_aoiCenterY);
}

void OverlayView::setAOIHalfWidth(double halfWidth)
{
    // The width arrives halved but the height whole: 30 is stored as 60 and the ellipse spans -30
    // to 30.
    m_aoiWidth = 2 * halfWidth;
    updateAOIEllipse();
}

void OverlayView::setAOIHeight(double height)
{
    m_aoiHeight = height;
    updateAOIEllipse();
}

void OverlayView::setAOIVisible(bool visible)
{
    m_aoiEllipse->setVisible(visible);
}

// The box's top-left corner relative to the top-left of the scaled image, which
// is centred on the scene origin. Exact halves here, although the item draws an
// odd-sized pixmap from integer halves: the holders follow this position.
QPointF OverlayView::aoiPosIn(const TransparentPixmapItem* item) const
{
    // The result is in scene units, not image pixels: for a 100 × 80 pixmap at scale 2 and a 100 ×
    // 50 box centred on (10, 0), x is -40 + 100 = 60 and y is -25 + 80 = 55.
    const double s = item->scale();
    const double w = item->pixmap().width();
    const double h = item->pixmap().height();
    const double x = (-m_aoiWidth * 0.5 + m_aoiCenterX) - (-w) * 0.5 * s;
    const double y = (-m_aoiHeight * 0.5 + m_aoiCenterY) - (-h) * 0.5 * s;
    return QPointF(x, y);
}

void OverlayView::updateAOIEllipse()
{
    // Centred on the item's own origin, so setPos places the ellipse's middle and a resize leaves
    // it there.
    m_aoiEllipse->setRect(-m_aoiWidth * 0.5, -m_aoiHeight * 0.5, m_aoiWidth, m_aoiHeight);
}
