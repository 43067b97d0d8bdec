#pragma once

#include <QGraphicsPixmapItem>
#include <QObject>

// A picture drawn with its own opacity, centred on its origin or from it.
class TransparentPixmapItem : public QObject, public QGraphicsPixmapItem
{
    Q_OBJECT

public:
    TransparentPixmapItem();
    ~TransparentPixmapItem() override;

    // The setters request no repaint: whoever changes a shown item repaints the viewport.
    void setPaintOpacity(double opacity);
    double paintOpacity() const;
    void setCentered(bool centered);

    QRectF boundingRect() const override;
    // Where the picture is drawn, so item queries agree with what is seen.
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QPoint pixmapOrigin() const;

    double m_paintOpacity = 1.0;
    bool m_centered = true;
};
