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
    m_midLineVisible = visible;
}

void MidLinePixmapItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    Q_UNUSED(option);
    Q_UNUSED(widget);
    const int w = pixmap().width();
    const int h = pixmap().height();
    if (w < minimumDrawnSide || h < minimumDrawnSide)
        return;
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
