#include "AbstractView.h"

#include "DialogProvider.h"
#include "MidLinePixmapItem.h"
#include "SafeConversion.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTransform>

AbstractView::AbstractView()
    : QObject(nullptr)
    , m_scene(new QGraphicsScene(nullptr))
{
}

AbstractView::~AbstractView()
{
    delete m_scene;
}

void AbstractView::setView(QGraphicsView* view, QPushButton* saveButton)
{
    m_view = view;
    if (m_view) {
        m_view->setScene(m_scene);
        m_view->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    }
    if (saveButton)
        connect(saveButton, &QPushButton::clicked, this, &AbstractView::save2DImage);
}

void AbstractView::setZoom(double percent)
{
    // The image holders are never attached to a graphics view.
    if (!m_view)
        return;
    const double scale = percent / 100;
    m_view->setTransform(QTransform(scale, 0, 0, scale, 0, 0), false);
}

void AbstractView::save2DImage()
{
}

QPen AbstractView::aoiPen()
{
    return QPen(QBrush(Qt::green, Qt::SolidPattern), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

void AbstractView::saveImageWithDialog(const QImage& image)
{
    const QString name = DialogProvider::instance()->getSaveFileName(nullptr, QStringLiteral("Save image"),
                                                                     QStringLiteral("."),
                                                                     QStringLiteral("PNG files (*.png)"));
    if (name.isEmpty())
        return;
    // A full or read-only folder, or a suffix that names no image format.
    if (!image.save(name))
        DialogProvider::instance()->information(nullptr, QStringLiteral("Save image"),
                                                QStringLiteral("Cannot save %1").arg(name));
}

MidLinePixmapItem* AbstractView::addPictureItem()
{
    auto* item = new MidLinePixmapItem;
    item->setZValue(0);
    m_scene->addItem(item);
    return item;
}

QGraphicsEllipseItem* AbstractView::addAOIEllipse(double halfWidth, double height)
{
    auto* ellipse = new QGraphicsEllipseItem(nullptr);
    ellipse->setRect(0, 0, 2 * halfWidth, height);
    ellipse->setZValue(2);
    ellipse->setPen(aoiPen());
    ellipse->setPos(0, 0);
    ellipse->setVisible(true);
    m_scene->addItem(ellipse);
    return ellipse;
}
