#pragma once

#include "AbstractView.h"

#include <QImage>
#include <QPointF>

class MidLinePixmapItem;
class QGraphicsEllipseItem;

// One DWI or ADC picture with an area-of-interest outline; it can save its
// picture. Also the never-shown DWI and ADC image holders.
class MaskView : public AbstractView
{
    Q_OBJECT

public:
    MaskView();
    ~MaskView() override;

    void setImage(const QImage& image);
    // Smooth and aspect-keeping, unlike the T2 view.
    void scaleImage(double factor);
    const QImage& image() const;

    void setAOIVisible(bool visible);
    void setMidLineVisible(bool visible);
    void setAOIPos(const QPointF& pos);
    void setAOIHalfWidth(double halfWidth);
    void setAOIHeight(double height);

    double aoiX() const;
    double aoiY() const;

public slots:
    void save2DImage() override;

private:
    QImage m_image;
    QImage m_originalImage;
    MidLinePixmapItem* m_pixmapItem = nullptr;
    QGraphicsEllipseItem* m_aoiEllipse = nullptr;
    bool m_hasImage = false;
    double m_aoiX = 0;
    double m_aoiY = 0;
    double m_aoiHalfWidth = 50;
    double m_aoiHeight = 50;
};
