#pragma once

#include "AbstractView.h"

#include <QImage>
#include <QPointF>

class QGraphicsEllipseItem;
class TransparentPixmapItem;

// T2, DWI and ADC on top of each other, each centred on the scene origin with
// its own scale, opacity and visibility, under the area-of-interest ellipse
// placed by its centre. The one place where the area of interest is positioned.
class OverlayView : public AbstractView
{
    Q_OBJECT

public:
    OverlayView();
    ~OverlayView() override;

    void setT2Image(QImage image);
    void setT2Scale(double scale);
    void setT2Opacity(double percent);
    void setT2Visible(bool visible);
    QPointF aoiPosInT2() const;

    void setDWIImage(QImage image);
    void setDWIScale(double scale);
    void setDWIOpacity(double percent);
    void setDWIVisible(bool visible);
    QPointF aoiPosInDWI() const;

    void setADCImage(QImage image);
    void setADCScale(double scale);
    void setADCOpacity(double percent);
    void setADCVisible(bool visible);
    QPointF aoiPosInADC() const;

    void setAOICenterX(double x);
    void setAOICenterY(double y);
    void setAOIHalfWidth(double halfWidth);
    void setAOIHeight(double height);
    void setAOIVisible(bool visible);

private:
    QPointF aoiPosIn(const TransparentPixmapItem* item) const;
    void updateAOIEllipse();

    TransparentPixmapItem* m_t2Item = nullptr;
    TransparentPixmapItem* m_dwiItem = nullptr;
    TransparentPixmapItem* m_adcItem = nullptr;
    QGraphicsEllipseItem* m_aoiEllipse = nullptr;
    double m_aoiCenterX = 0;
    double m_aoiCenterY = 0;
    double m_aoiWidth = 100;
    double m_aoiHeight = 50;
};
