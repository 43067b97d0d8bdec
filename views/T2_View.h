#pragma once

#include "AbstractView.h"

#include <QImage>
#include <QPointF>

class MidLinePixmapItem;
class QGraphicsEllipseItem;

// One picture with an area-of-interest outline placed by its box's top-left
// corner, in pixels of the shown picture. Also the never-shown T2 image holder.
class T2_View : public AbstractView
{
    Q_OBJECT

public:
    T2_View();
    ~T2_View() override;

    void setImage(const QImage& image);
    // Fast and aspect-ignoring, so the holder's pixels line up with the overlay scale exactly.
    void scaleImage(double factor);
    const QImage& image() const;

    void setAOIVisible(bool visible);
    void setMidLineVisible(bool visible);
    void setAOIPos(const QPointF& pos);
    void setAOIHalfWidth(double halfWidth);
    void setAOIHeight(double height);

    double aoiX() const;
    double aoiY() const;
    double aoiHalfWidth() const;
    double aoiHeight() const;

protected:
    QImage m_image;
    QImage m_originalImage;
    MidLinePixmapItem* m_pixmapItem = nullptr;
    QGraphicsEllipseItem* m_aoiEllipse = nullptr;
    double m_aoiX = 0;
    double m_aoiY = 0;
    double m_aoiHalfWidth = 50;
    double m_aoiHeight = 50;
    bool m_hasImage = false;
};
