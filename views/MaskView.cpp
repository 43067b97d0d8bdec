#include "MaskView.h"

#include "MidLinePixmapItem.h"

#include <QGraphicsEllipseItem>
#include <QPixmap>

MaskView::MaskView()
{
    m_pixmapItem = addPictureItem();
    m_aoiEllipse = addAOIEllipse(m_aoiHalfWidth, m_aoiHeight);
}

MaskView::~MaskView() = default;

void MaskView::setImage(const QImage& image)
{
    m_hasImage = true;
    m_image = image;
    m_originalImage = image;
    m_pixmapItem->setPixmap(QPixmap::fromImage(m_image));
}

void MaskView::scaleImage(double factor)
{
    if (!m_hasImage)
        return;
    m_image = scaledImage(m_originalImage, factor, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_pixmapItem->setPixmap(QPixmap::fromImage(m_image));
}

const QImage& MaskView::image() const
{
    return m_image;
}

void MaskView::setAOIVisible(bool visible)
{
    m_aoiEllipse->setVisible(visible);
}

void MaskView::setMidLineVisible(bool visible)
{
    m_pixmapItem->setMidLineVisible(visible);
}

void MaskView::setAOIPos(const QPointF& pos)
{
    m_aoiX = pos.x();
    m_aoiY = pos.y();
    m_aoiEllipse->setPos(m_aoiX, m_aoiY);
}

void MaskView::setAOIHalfWidth(double halfWidth)
{
    m_aoiHalfWidth = halfWidth;
    m_aoiEllipse->setRect(0, 0, 2 * m_aoiHalfWidth, m_aoiHeight);
}

void MaskView::setAOIHeight(double height)
{
    m_aoiHeight = height;
    m_aoiEllipse->setRect(0, 0, 2 * m_aoiHalfWidth, m_aoiHeight);
}

double MaskView::aoiX() const
{
    return m_aoiX;
}

double MaskView::aoiY() const
{
    return m_aoiY;
}

void MaskView::save2DImage()
{
    saveImageWithDialog(m_pixmapItem->toImage());
}
