#pragma once

#include <QGraphicsPixmapItem>
#include <QImage>
#include <QObject>

// The picture of a single-image view, with an optional vertical mid line that
// marks the mirror axis of the symmetry comparison.
class MidLinePixmapItem : public QObject, public QGraphicsPixmapItem
{
    Q_OBJECT

public:
    MidLinePixmapItem();
    ~MidLinePixmapItem() override;

    // Takes effect at the item's next repaint.
    void setMidLineVisible(bool visible);

    // The picture and, while it is drawn, the whole length of the mid line, so a
    // repaint of any part of the line repaints the item.
    QRectF boundingRect() const override;
    // The picture alone: the area the scene should show.
    QRectF pictureRect() const;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // The picture alone, without the mid line, for saving.
    QImage toImage();

private:
    bool isDrawn() const;

    bool m_midLineVisible = false;
};
