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

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // The picture alone, without the mid line, for saving.
    QImage toImage();

private:
    bool m_midLineVisible = false;
};
