#include "TransparentPixmapItem.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int minimumDrawnSide = 10;
}

TransparentPixmapItem::TransparentPixmapItem()
    : QObject(nullptr)
    , QGraphicsPixmapItem(nullptr)
{
}

TransparentPixmapItem::~TransparentPixmapItem() = default;

void TransparentPixmapItem::setPaintOpacity(double opacity)
{
    m_paintOpacity = opacity;
}

double TransparentPixmapItem::paintOpacity() const
{
    return m_paintOpacity;
}

void TransparentPixmapItem::setCentered(bool centered)
{
    if (centered == m_centered)
        return;
    prepareGeometryChange();
    m_centered = centered;
}

// Integer halves: an odd-sized picture sits half a pixel left of and above the origin.
QPoint TransparentPixmapItem::pixmapOrigin() const
{
    if (!m_centered)
        return QPoint(0, 0);
    return QPoint(-(pixmap().width() / 2), -(pixmap().height() / 2));
}

QRectF TransparentPixmapItem::boundingRect() const
{
    return QRectF(pixmapOrigin(), QSizeF(pixmap().width(), pixmap().height()));
}

// The base's shape (the pixmap's area, or its mask) lies at the base's offset;
// the picture is drawn from pixmapOrigin.
QPainterPath TransparentPixmapItem::shape() const
{
    return QGraphicsPixmapItem::shape().translated(pixmapOrigin() - offset());
}

void TransparentPixmapItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    Q_UNUSED(option);
    Q_UNUSED(widget);
    const int w = pixmap().width();
    const int h = pixmap().height();
    if (w < minimumDrawnSide || h < minimumDrawnSide)
        return;
    painter->setOpacity(m_paintOpacity);
    painter->drawPixmap(pixmapOrigin(), pixmap());
}
