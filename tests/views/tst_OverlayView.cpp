/*
 * Checks a view that lays three images and an ellipse around one common origin. Before each test,
 * init() builds a new OverlayView and attaches it to a QGraphicsView, whose scene then gives
 * access to the items. Tests change the view through its setters and look at the result in three
 * ways: through the items' properties, through pixels of a rendered SceneSnapshot, and through the
 * aoiPosIn... methods, which give the top-left corner of the ellipse's box in the pixels of a
 * scaled image.
 */
#include "OverlayView.h"
#include "SceneSnapshot.h"
#include "TransparentPixmapItem.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsView>
#include <QtTest>

#include <algorithm>

namespace {
const QColor red(255, 0, 0);
const QColor green(0, 255, 0);
const QColor blue(0, 0, 255);
const QColor white(255, 255, 255);

QGraphicsEllipseItem* ellipseOf(QGraphicsScene* scene)
{
    for (QGraphicsItem* item : scene->items())
        if (auto* ellipse = qgraphicsitem_cast<QGraphicsEllipseItem*>(item))
            return ellipse;
    // Reached only if the scene holds no ellipse at all.
    return nullptr;
}

// The image items from bottom to top: T2, DWI, ADC.
QList<TransparentPixmapItem*> imageItemsOf(QGraphicsScene* scene)
{
    QList<TransparentPixmapItem*> items;
    for (QGraphicsItem* item : scene->items())
        if (auto* picture = dynamic_cast<TransparentPixmapItem*>(item))
            items.append(picture);
    // QGraphicsScene::items() lists the topmost item first, so the list is sorted the other way
    // round to give each image a fixed index.
    std::sort(items.begin(), items.end(),
              [](const TransparentPixmapItem* a, const TransparentPixmapItem* b) { return a->zValue() < b->zValue(); });
    return items;
}

// A name other than T2 or DWI ends in the ADC branch, here and in aoiPosOf(), so a misspelt row
// name would silently test ADC.
void setImageOf(OverlayView& view, const QString& which, const QImage& image, double scale)
{
    if (which == "T2") {
        view.setT2Image(image);
        view.setT2Scale(scale);
    } else if (which == "DWI") {
        view.setDWIImage(image);
        view.setDWIScale(scale);
    } else {
        view.setADCImage(image);
        view.setADCScale(scale);
    }
}

QPointF aoiPosOf(const OverlayView& view, const QString& which)
{
    if (which == "T2")
        return view.aoiPosInT2();
    if (which == "DWI")
        return view.aoiPosInDWI();
    return view.aoiPosInADC();
}
}

class tst_OverlayView : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before and cleanup() after every test and every data row, so no setting
    // carries over from one row to the next.
    void init();
    void cleanup();

    void freshViewPlacesBoxAroundOrigin();
    void stackingAndOutline();
    void aoiPosInImage_data();
    void aoiPosInImage();
    void visibilityAndOpacityDoNotMovePosition();
    void opacityIsPercent_data();
    void opacityIsPercent();
    void ellipseRectAroundCentre();
    void imagesBlendInStackingOrder();
    void scaledImageCentredOnOrigin();
    void hiddenImageIsNotDrawn();
    void ellipseDrawnAroundCentre();
    void tinyImageIsNotDrawnButCounts();

private:
    OverlayView* m_overlay = nullptr;
    QGraphicsView* m_graphicsView = nullptr;
};

void tst_OverlayView::init()
{
    m_overlay = new OverlayView;
    m_graphicsView = new QGraphicsView;
    m_overlay->setView(m_graphicsView, nullptr);
}

void tst_OverlayView::cleanup()
{
    // Taken down in the reverse order of creation.
    delete m_graphicsView;
    delete m_overlay;
}

void tst_OverlayView::freshViewPlacesBoxAroundOrigin()
{
    // Without a picture the size counts as 0 x 0, which leaves only half of the default 100 x 50
    // box: 0 - 50 and 0 - 25.
    QCOMPARE(m_overlay->aoiPosInT2(), QPointF(-50, -25));
    QCOMPARE(m_overlay->aoiPosInDWI(), QPointF(-50, -25));
    QCOMPARE(m_overlay->aoiPosInADC(), QPointF(-50, -25));
    const QGraphicsEllipseItem* ellipse = ellipseOf(m_graphicsView->scene());
    QCOMPARE(ellipse->rect(), QRectF(-50, -25, 100, 50));
    // The rectangle is centred on the item's own origin, and the item's position carries the
    // centre of the box.
    QCOMPARE(ellipse->pos(), QPointF(0, 0));
}

void tst_OverlayView::stackingAndOutline()
{
    const QList<TransparentPixmapItem*> images = imageItemsOf(m_graphicsView->scene());
    QCOMPARE(images.size(), 3);
    QCOMPARE(images.at(0)->zValue(), 0.0);
    QCOMPARE(images.at(1)->zValue(), 1.0);
    QCOMPARE(images.at(2)->zValue(), 2.0);
    for (const TransparentPixmapItem* image : images) {
        QCOMPARE(image->paintOpacity(), 1.0);
        QCOMPARE(image->scale(), 1.0);
    }
    const QGraphicsEllipseItem* ellipse = ellipseOf(m_graphicsView->scene());
    // One above the topmost image, so no image can cover the outline.
    QCOMPARE(ellipse->zValue(), 3.0);
    QCOMPARE(ellipse->pen().color(), green);
    QCOMPARE(ellipse->pen().widthF(), 1.0);
    QCOMPARE(ellipse->brush().style(), Qt::NoBrush);
}

void tst_OverlayView::aoiPosInImage_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QPointF>("centre");
    QTest::addColumn<QSizeF>("box");
    QTest::addColumn<QPointF>("pos");
    // The position is scaled size / 2 + centre - box / 2: 512 / 2 + 0 - 50 = 206 and 512 / 2 + 0 -
    // 25 = 231.
    QTest::newRow("T2 512 at scale 1") << "T2" << QSize(512, 512) << 1.0 << QPointF(0, 0) << QSizeF(100, 50)
                                       << QPointF(206, 231);
    // The result counts pixels of the scaled image: 1024 / 2 - 50 = 462, not 206 as in the
    // original.
    QTest::newRow("T2 512 at scale 2") << "T2" << QSize(512, 512) << 2.0 << QPointF(0, 0) << QSizeF(100, 50)
                                       << QPointF(462, 487);
    // 511 / 2 must stay 255.5; an integer division would give 205 and 230.
    QTest::newRow("odd size uses exact halves") << "T2" << QSize(511, 511) << 1.0 << QPointF(0, 0)
                                                << QSizeF(100, 50) << QPointF(205.5, 230.5);
    // 256 x 1.5 / 2 = 192, so x = 192 + 30 - 60 = 162 and y = 192 - 40 - 30 = 122.
    QTest::newRow("DWI 256 at 1.5, moved centre") << "DWI" << QSize(256, 256) << 1.5 << QPointF(30, -40)
                                                  << QSizeF(120, 60) << QPointF(162, 122);
    // The scaled picture is 150 x 100, so x = 75 - 10 - 20 = 45 and y = 50 + 5 - 10 = 45.
    QTest::newRow("ADC 300x200 at 0.5") << "ADC" << QSize(300, 200) << 0.5 << QPointF(-10, 5) << QSizeF(40, 20)
                                        << QPointF(45, 45);
}

void tst_OverlayView::aoiPosInImage()
{
    QFETCH(QString, which);
    QFETCH(QSize, size);
    QFETCH(double, scale);
    QFETCH(QPointF, centre);
    QFETCH(QSizeF, box);
    QFETCH(QPointF, pos);
    setImageOf(*m_overlay, which, filledImage(size.width(), size.height(), red), scale);
    m_overlay->setAOICenterX(centre.x());
    m_overlay->setAOICenterY(centre.y());
    // The setters differ: the width is given as its half, the height in full.
    m_overlay->setAOIHalfWidth(box.width() / 2);
    m_overlay->setAOIHeight(box.height());

    QCOMPARE(aoiPosOf(*m_overlay, which), pos);
    // The other images were never loaded: their position uses a 0 x 0 picture.
    for (const QString& other : {QStringLiteral("T2"), QStringLiteral("DWI"), QStringLiteral("ADC")})
        if (other != which)
            QCOMPARE(aoiPosOf(*m_overlay, other),
                     QPointF(centre.x() - box.width() / 2, centre.y() - box.height() / 2));
}

void tst_OverlayView::visibilityAndOpacityDoNotMovePosition()
{
    m_overlay->setT2Image(filledImage(512, 512, red));
    m_overlay->setT2Visible(false);
    m_overlay->setT2Opacity(0);
    // Hidden and fully transparent, yet the same 256 - 50 and 256 - 25 as for a visible image: the
    // position depends on sizes, scale and box alone.
    QCOMPARE(m_overlay->aoiPosInT2(), QPointF(206, 231));

    m_overlay->setDWIImage(filledImage(512, 512, red));
    m_overlay->setDWIVisible(false);
    QCOMPARE(m_overlay->aoiPosInDWI(), QPointF(206, 231));

    m_overlay->setADCImage(filledImage(512, 512, red));
    m_overlay->setADCOpacity(0);
    QCOMPARE(m_overlay->aoiPosInADC(), QPointF(206, 231));
}

void tst_OverlayView::opacityIsPercent_data()
{
    QTest::addColumn<double>("percent");
    QTest::addColumn<double>("opacity");
    QTest::newRow("100 percent is opaque") << 100.0 << 1.0;
    QTest::newRow("0 percent is transparent") << 0.0 << 0.0;
    QTest::newRow("35 percent") << 35.0 << 0.35;
}

void tst_OverlayView::opacityIsPercent()
{
    QFETCH(double, percent);
    QFETCH(double, opacity);
    m_overlay->setT2Opacity(percent);
    m_overlay->setDWIOpacity(percent);
    m_overlay->setADCOpacity(percent);

    for (const TransparentPixmapItem* image : imageItemsOf(m_graphicsView->scene()))
        QCOMPARE(image->paintOpacity(), opacity);
}

void tst_OverlayView::ellipseRectAroundCentre()
{
    m_overlay->setAOICenterX(30);
    m_overlay->setAOICenterY(-40);
    m_overlay->setAOIHalfWidth(25);
    m_overlay->setAOIHeight(80);

    const QGraphicsEllipseItem* ellipse = ellipseOf(m_graphicsView->scene());
    // Half width 25 gives the width 50, and height 80 reaches from -40 to 40. The centre (30, -40)
    // shows up only in the item's position.
    QCOMPARE(ellipse->rect(), QRectF(-25, -40, 50, 80));
    QCOMPARE(ellipse->pos(), QPointF(30, -40));
}

void tst_OverlayView::imagesBlendInStackingOrder()
{
    // The outline would otherwise cross the area in which pixels are sampled.
    m_overlay->setAOIVisible(false);
    // Centred on the origin, the images reach to 50, 30 and 10 on each side, so each sampled point
    // below lies under a different number of them.
    m_overlay->setT2Image(filledImage(100, 100, red));
    m_overlay->setDWIImage(filledImage(60, 60, blue));
    m_overlay->setDWIOpacity(50);
    m_overlay->setADCImage(filledImage(20, 20, green));

    const SceneSnapshot shot(m_graphicsView->scene(), QRectF(-60, -60, 120, 120));

    // ADC on top, opaque.
    QCOMPARE(shot.at(0, 0), green);
    // Half blue over red.
    const QColor blend = shot.at(20, 20);
    // Half of 255 is 127.5, so both red and blue may be rounded up or down.
    QVERIFY2(qAbs(blend.red() - 128) <= 1 && blend.green() == 0 && qAbs(blend.blue() - 128) <= 1,
             qPrintable(blend.name()));
    // T2 alone.
    QCOMPARE(shot.at(40, 40), red);
    QCOMPARE(shot.at(55, 0), white);
}

void tst_OverlayView::scaledImageCentredOnOrigin()
{
    m_overlay->setAOIVisible(false);
    m_overlay->setT2Image(filledImage(20, 20, red));
    m_overlay->setT2Scale(2.0);

    const SceneSnapshot shot(m_graphicsView->scene(), QRectF(-30, -30, 60, 60));

    // 20 pixels at scale 2 cover -20 .. 20.
    QCOMPARE(shot.at(-19, -19), red);
    QCOMPARE(shot.at(18, 18), red);
    // This point and the next lie two pixels outside the edge, clear of any softening there.
    QCOMPARE(shot.at(-22, 0), white);
    QCOMPARE(shot.at(22, 0), white);
}

void tst_OverlayView::hiddenImageIsNotDrawn()
{
    m_overlay->setAOIVisible(false);
    m_overlay->setT2Image(filledImage(40, 40, red));
    m_overlay->setT2Visible(false);

    QVERIFY(SceneSnapshot(m_graphicsView->scene(), QRectF(-30, -30, 60, 60)).isUntouched());
}

void tst_OverlayView::ellipseDrawnAroundCentre()
{
    m_overlay->setAOICenterX(10);
    m_overlay->setAOICenterY(-5);
    m_overlay->setAOIHalfWidth(30);
    m_overlay->setAOIHeight(40);

    const SceneSnapshot shot(m_graphicsView->scene(), QRectF(-50, -50, 100, 100));

    // The box spans x -20 .. 40 and y -25 .. 15.
    QVERIFY(shot.hasNear(-20, -5, green));
    QVERIFY(shot.hasNear(40, -5, green));
    QVERIFY(shot.hasNear(10, -25, green));
    QVERIFY(shot.hasNear(10, 15, green));
    // The ellipse has no brush, so its middle shows the background.
    QCOMPARE(shot.at(10, -5), white);

    m_overlay->setAOIVisible(false);
    QVERIFY(SceneSnapshot(m_graphicsView->scene(), QRectF(-50, -50, 100, 100)).isUntouched());
}

void tst_OverlayView::tinyImageIsNotDrawnButCounts()
{
    m_overlay->setAOIVisible(false);
    m_overlay->setT2Image(filledImage(9, 9, red));

    QVERIFY(SceneSnapshot(m_graphicsView->scene(), QRectF(-20, -20, 40, 40)).isUntouched());
    // Too small to be drawn, but its size still enters the sum: 9 / 2 - 50 = -45.5 and 9 / 2 - 25
    // = -20.5.
    QCOMPARE(m_overlay->aoiPosInT2(), QPointF(-45.5, -20.5));
}

QTEST_MAIN(tst_OverlayView)
#include "tst_OverlayView.moc"
