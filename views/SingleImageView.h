#pragma once

#include "AbstractView.h"
#include "ScaledImage.h"

#include <QImage>
#include <QPointF>
#include <QRectF>

class MidLinePixmapItem;
class QGraphicsEllipseItem;

// What T2_View and MaskView share: one picture with an area-of-interest outline
// placed by its box's top-left corner, in pixels of the shown picture, and the
// picture kept at an overlay scale. The two differ only in how they scale.
// A scaled picture above the pixel budget is neither kept nor shown: image() is
// then null, and imageArea() gives any part of it, as the whole would hold it.
class SingleImageView : public AbstractView
{
public:
    ~SingleImageView() override;

    void setImage(const QImage& image);
    // Does nothing while no image was set. False when memory for the scaled picture
    // could not be had and no area of it can be computed instead (only a picture
    // that is not grey, which the holders never get).
    bool scaleImage(double factor);
    const QImage& image() const;
    // The size of the picture at its scale, also when it is not kept whole.
    QSize imageSize() const;
    // The pixels of rect of the picture at its scale, black outside it; null only
    // when memory for them could not be had.
    QImage imageArea(const QRect& rect) const;
    // Scaled pictures of more pixels are computed by area only.
    void setPixelBudget(qint64 pixels);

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
    SingleImageView(Qt::AspectRatioMode scaleAspect, Qt::TransformationMode scaleMode);

    // Widens the area the graphics view shows to hold this rectangle (scene
    // coordinates) as well; it never shrinks.
    void growSceneRect(const QRectF& sceneArea);

    QImage m_image;
    QImage m_originalImage;
    MidLinePixmapItem* m_pixmapItem = nullptr;
    QGraphicsEllipseItem* m_aoiEllipse = nullptr;
    double m_aoiX = 0;
    double m_aoiY = 0;
    double m_aoiHalfWidth = 50;
    double m_aoiHeight = 50;
    bool m_hasImage = false;

private:
    Qt::AspectRatioMode m_scaleAspect;
    Qt::TransformationMode m_scaleMode;
    ScaledImage m_scaled;
    qint64 m_pixelBudget = ScaledImage::DefaultPixelBudget;
};
