#include "MidLinePixmapItem.h"

#include <QPainter>
#include <QPen>

namespace {
// Pictures this small are placeholders, not images worth showing.
constexpr int minimumDrawnSide = 10;
// Far beyond any picture, so the line spans the whole view at every zoom.
constexpr int midLineReach = 100000;
}

MidLinePixmapItem::MidLinePixmapItem()
    : QObject(nullptr)
    , QGraphicsPixmapItem(nullptr)
{
}

MidLinePixmapItem::~MidLinePixmapItem() = default;

void MidLinePixmapItem::setMidLineVisible(bool visible)
{
    if (visible == m_midLineVisible)
        return;
    prepareGeometryChange();
    m_midLineVisible = visible;
}

bool MidLinePixmapItem::isDrawn() const
{
    return pixmap().width() >= minimumDrawnSide && pixmap().height() >= minimumDrawnSide;
}

QRectF MidLinePixmapItem::boundingRect() const
{
    const QRectF picture = pictureRect();
    if (!m_midLineVisible || !isDrawn())
        return picture;
    // The one-pixel pen with square caps reaches half a pixel beyond the line on every side.
    const int x = pixmap().width() / 2;
    return picture.united(QRectF(x - 0.5, -midLineReach - 0.5, 1.0, 2.0 * midLineReach + 1.0));
}

QRectF MidLinePixmapItem::pictureRect() const
{
    return QGraphicsPixmapItem::boundingRect();
}

void MidLinePixmapItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    Q_UNUSED(option);
    Q_UNUSED(widget);
    if (!isDrawn())
        return;
    const int w = pixmap().width();
    painter->drawPixmap(0, 0, pixmap());
    if (m_midLineVisible) {
        painter->setPen(QPen(QBrush(Qt::blue, Qt::SolidPattern), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->drawLine(w / 2, -midLineReach, w / 2, midLineReach);
    }
}

QImage MidLinePixmapItem::toImage()
{
    QImage image(pixmap().width(), pixmap().height(), QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    // A pixmap with transparent parts must not let uninitialised memory into the file.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.drawPixmap(0, 0, pixmap());
    painter.end();
    return image;
}
