#include "AbstractView.h"

#include "DialogProvider.h"
#include "MidLinePixmapItem.h"
#include "SafeConversion.h"
#include "SafeFileWriter.h"

#include <QCoreApplication>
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

namespace {
// Scroll bars that a new transform or scene rectangle calls for are shown or
// hidden from the event loop; until then the viewport keeps its old size and
// every centring works from it.
void layOutScrollBars(QGraphicsView* view)
{
    QCoreApplication::sendPostedEvents(view, QEvent::MetaCall);
}

// The scene point at the exact middle of the viewport.
QPointF viewportCentre(const QGraphicsView* view)
{
    const QSizeF size = view->viewport()->size();
    return view->viewportTransform().inverted().map(QPointF(size.width() / 2, size.height() / 2));
}
}

void AbstractView::setZoom(double percent)
{
    // The image holders are never attached to a graphics view.
    if (!m_view)
        return;
    layOutScrollBars(m_view);
    if (!m_view->isVisible() && m_view->testAttribute(Qt::WA_PendingResizeEvent)) {
        // A view on a page never shown still has its first, tiny size and no middle
        // anybody has seen; it shows the scene centred, as a picture that fits is.
        // The view centres on this point again when it is first shown.
        m_zoomCentre = m_view->sceneRect().center();
    } else {
        const QPointF shownCentre = viewportCentre(m_view);
        // Within rounding of the last zoom's centre the view has not been scrolled
        // since: keep the exact point. Anything further off is a scroll, a resize
        // or a picture that fits and was centred by the view itself.
        const QPointF offset = m_view->transform().map(shownCentre) - m_view->transform().map(m_zoomCentre);
        if (!m_hasZoomCentre || qAbs(offset.x()) > 1.5 || qAbs(offset.y()) > 1.5)
            m_zoomCentre = shownCentre;
    }
    m_hasZoomCentre = true;

    const double scale = percent / 100;
    m_view->setTransform(QTransform(scale, 0, 0, scale, 0, 0), false);
    layOutScrollBars(m_view);
    m_view->centerOn(m_zoomCentre);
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
    writeImage(name, image, QStringLiteral("Save image"));
}

void AbstractView::writeImage(const QString& name, const QImage& image, const QString& caption)
{
    // The dialogs offer PNG, but nothing adds its suffix to a name typed without one.
    const QString file = SafeFileWriter::withDefaultSuffix(name, QStringLiteral("png"));
    QString error;
    if (!SafeFileWriter::writeImage(file, image, error))
        DialogProvider::instance()->information(nullptr, caption, error);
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
