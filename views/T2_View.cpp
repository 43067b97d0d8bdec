#include "T2_View.h"

#include "MidLinePixmapItem.h"

#include <QGraphicsEllipseItem>
#include <QPixmap>

T2_View::T2_View()
{
    m_pixmapItem = addPictureItem();
    m_aoiEllipse = addAOIEllipse(m_aoiHalfWidth, m_aoiHeight);
}

T2_View::~T2_View() = default;

void T2_View::setImage(const QImage& image)
{
    m_hasImage = true;
    m_image = image;
    m_originalImage = image;
    m_pixmapItem->setPixmap(QPixmap::fromImage(m_image));
}

void T2_View::scaleImage(double factor)
{
    if (!m_hasImage)
        return;
    m_image = scaledImage(m_originalImage, factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    m_pixmapItem->setPixmap(QPixmap::fromImage(m_image));
}

const QImage& T2_View::image() const
{
    return m_image;
}

void T2_View::setAOIVisible(bool visible)
{
    m_aoiEllipse->setVisible(visible);
}

void T2_View::setMidLineVisible(bool visible)
{
    m_pixmapItem->setMidLineVisible(visible);
}

void T2_View::setAOIPos(const QPointF& pos)
{
    m_aoiX = pos.x();
    m_aoiY = pos.y();
    m_aoiEllipse->setPos(m_aoiX, m_aoiY);
}

void T2_View::setAOIHalfWidth(double halfWidth)
{
    m_aoiHalfWidth = halfWidth;
    m_aoiEllipse->setRect(0, 0, 2 * m_aoiHalfWidth, m_aoiHeight);
}

void T2_View::setAOIHeight(double height)
{
    m_aoiHeight = height;
    m_aoiEllipse->setRect(0, 0, 2 * m_aoiHalfWidth, m_aoiHeight);
}

double T2_View::aoiX() const
{
    return m_aoiX;
}

double T2_View::aoiY() const
{
    return m_aoiY;
}

double T2_View::aoiHalfWidth() const
{
    return m_aoiHalfWidth;
}

double T2_View::aoiHeight() const
{
    return m_aoiHeight;
}
