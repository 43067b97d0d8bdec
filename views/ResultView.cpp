#include "ResultView.h"

#include "MidLinePixmapItem.h"
#include "TransparentPixmapItem.h"

#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QPixmap>

ResultView::ResultView()
{
    m_overlayItem = new TransparentPixmapItem;
    m_scene->addItem(m_overlayItem);
    m_overlayItem->setZValue(2);
    m_overlayItem->setPaintOpacity(0.5);
    // At scene point (0, 0), so the overlay's top-left meets the picture's.
    m_overlayItem->setCentered(false);
}

ResultView::~ResultView() = default;

void ResultView::setOverlayImage(const QImage& image)
{
    m_overlayItem->setPixmap(QPixmap::fromImage(image));
    growSceneRect(m_overlayItem->sceneBoundingRect());
}

void ResultView::save2DImage()
{
    QImage image = m_pixmapItem->toImage();
    // Painting on an image without pixels would only warn; the picture's size
    // cuts an overlay that is larger.
    if (!image.isNull()) {
        QPainter painter(&image);
        painter.setOpacity(m_overlayItem->paintOpacity());
        painter.drawPixmap(0, 0, m_overlayItem->pixmap());
    }
    saveImageWithDialog(image);
}
