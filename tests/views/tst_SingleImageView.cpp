/*
 * Drives a view through its setters and checks the outcome in three places: its getters, the items
 * in its scene, and pixels of the rendered scene. initTestCase_data names the class, init builds
 * it and joins it to a new QGraphicsView with setView, and cleanup deletes both, so tests share no
 * state. The scaling tests cover sizes, which image is the source, and cutting out areas when the
 * whole picture is not kept. The others follow the box into the ellipse, the mid line into the
 * picture, and both into the area the scene claims.
 */
#include "MaskView.h"
#include "MidLinePixmapItem.h"
#include "SceneSnapshot.h"
#include "T2_View.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsView>
#include <QtTest>

#include <memory>

// What T2_View and MaskView do alike, run once for each class (the global data
// rows). Their differences (how they scale, how they save) are in tst_T2_View
// and tst_MaskView.

namespace {
const QColor red(255, 0, 0);
const QColor green(0, 255, 0);
const QColor blue(0, 0, 255);
const QColor white(255, 255, 255);

// The scene lists its items from the topmost down, so this is the uppermost ellipse, or nullptr if
// there is none.
QGraphicsEllipseItem* ellipseOf(QGraphicsScene* scene)
{
    for (QGraphicsItem* item : scene->items())
        if (auto* ellipse = qgraphicsitem_cast<QGraphicsEllipseItem*>(item))
            return ellipse;
    return nullptr;
}

// Builds a test picture from a function of x and y. The result is cut to 8 bits, so callers mask
// with 255 to make the wrap-around plain. Writing through scanLine respects row padding: a row 90
// pixels wide takes 92 bytes.
template <typename Grey>
QImage greyImage(int width, int height, Grey grey)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.scanLine(y)[x] = static_cast<uchar>(grey(x, y));
    return image;
}

// qgraphicsitem_cast compares type numbers, which a subclass may inherit unchanged; dynamic_cast
// asks for the class itself.
MidLinePixmapItem* pictureOf(QGraphicsScene* scene)
{
    for (QGraphicsItem* item : scene->items())
        if (auto* picture = dynamic_cast<MidLinePixmapItem*>(item))
            return picture;
    return nullptr;
}
}

class tst_SingleImageView : public QObject
{
    Q_OBJECT

private slots:
    // These rows are global: Qt Test runs the whole set of tests once for each of them, on top of
    // a test's own rows.
    void initTestCase_data();
    void init();
    void cleanup();

    void startsWithBoxAtOriginAndNoImage();
    void outlineIsGreenOverThePicture();
    void scaledSize_data();
    void scaledSize();
    void scaleBeforeSetImageIsIgnored();
    void setImageAfterScaleShowsNewImageUnscaled();
    void largeScaleKeepsNoWholePicture();
    void areasEqualTheWholeScaledPicture_data();
    void areasEqualTheWholeScaledPicture();
    void boxGeometry_data();
    void boxGeometry();
    void ellipseDrawnInItsBox();
    void hiddenEllipseIsNotDrawn();
    void midLineFollowsSetting_data();
    void midLineFollowsSetting();
    void sceneHoldsPictureAndBoxNotMidLine_data();
    void sceneHoldsPictureAndBoxNotMidLine();

private:
    // Valid only once init has called setView, which is what gives the graphics view its scene.
    QGraphicsScene* scene() const { return m_graphicsView->scene(); }

    // Both objects are owned by the test: made in init, deleted in cleanup.
    SingleImageView* m_view = nullptr;
    QGraphicsView* m_graphicsView = nullptr;
};

void tst_SingleImageView::initTestCase_data()
{
    QTest::addColumn<QString>("viewClass");
    QTest::newRow("T2_View") << QStringLiteral("T2_View");
    QTest::newRow("MaskView") << QStringLiteral("MaskView");
}

void tst_SingleImageView::init()
{
    // Any name but "T2_View" gives a MaskView, so a further class needs a branch here as well as a
    // row.
    QFETCH_GLOBAL(QString, viewClass);
    if (viewClass == QLatin1String("T2_View"))
        m_view = new T2_View;
    else
        m_view = new MaskView;
    m_graphicsView = new QGraphicsView;
    m_view->setView(m_graphicsView, nullptr);
}

void tst_SingleImageView::cleanup()
{
    // The widget goes first, so it never outlives the view object it was joined to.
    delete m_graphicsView;
    delete m_view;
}

void tst_SingleImageView::startsWithBoxAtOriginAndNoImage()
{
    QCOMPARE(m_view->aoiX(), 0.0);
    QCOMPARE(m_view->aoiY(), 0.0);
    // The width is held as a half and the height whole: 50 and 50 make a rectangle of 100 x 50.
    QCOMPARE(m_view->aoiHalfWidth(), 50.0);
    QCOMPARE(m_view->aoiHeight(), 50.0);
    QVERIFY(m_view->image().isNull());
    QCOMPARE(ellipseOf(scene())->rect(), QRectF(0, 0, 100, 50));
    QCOMPARE(ellipseOf(scene())->pos(), QPointF(0, 0));
}

void tst_SingleImageView::outlineIsGreenOverThePicture()
{
    QGraphicsEllipseItem* ellipse = ellipseOf(scene());
    MidLinePixmapItem* picture = pictureOf(scene());
    QVERIFY(ellipse && picture);

    QCOMPARE(picture->zValue(), 0.0);
    QCOMPARE(picture->pos(), QPointF(0, 0));
    // Above the picture's 0, so the outline is painted over it.
    QCOMPARE(ellipse->zValue(), 2.0);
    QCOMPARE(ellipse->pen().color(), green);
    // This width also sets the scene's edge at -0.5 in sceneHoldsPictureAndBoxNotMidLine.
    QCOMPARE(ellipse->pen().widthF(), 1.0);
    QCOMPARE(ellipse->pen().style(), Qt::SolidLine);
    QCOMPARE(ellipse->pen().capStyle(), Qt::SquareCap);
    QCOMPARE(ellipse->pen().joinStyle(), Qt::BevelJoin);
    QCOMPARE(ellipse->brush().style(), Qt::NoBrush);
    QVERIFY(ellipse->isVisible());
}

// Sizes on which both scaling modes agree: the truncated sizes keep the aspect.
void tst_SingleImageView::scaledSize_data()
{
    QTest::addColumn<QSize>("original");
    QTest::addColumn<double>("factor");
    QTest::addColumn<QSize>("scaled");
    QTest::newRow("512 at 1.37: 701.44 truncated") << QSize(512, 512) << 1.37 << QSize(701, 701);
    QTest::newRow("512x256 at 0.5") << QSize(512, 256) << 0.5 << QSize(256, 128);
    QTest::newRow("40x20 at 1.5") << QSize(40, 20) << 1.5 << QSize(60, 30);
    // 512 x 0.001 is 0.512, truncated to 0. The default QSize is -1 x -1 and so invalid, which
    // sends the test to its null check.
    QTest::newRow("factor 0.001 gives a null image") << QSize(512, 512) << 0.001 << QSize();
}

void tst_SingleImageView::scaledSize()
{
    QFETCH(QSize, original);
    QFETCH(double, factor);
    QFETCH(QSize, scaled);
    m_view->setImage(filledImage(original.width(), original.height(), red));

    m_view->scaleImage(factor);

    if (scaled.isValid()) {
        QCOMPARE(m_view->image().size(), scaled);
    } else {
        QVERIFY(m_view->image().isNull());
    }
    // Holds for the null case too, where both sizes are 0 x 0.
    QCOMPARE(pictureOf(scene())->pixmap().size(), m_view->image().size());
}

void tst_SingleImageView::scaleBeforeSetImageIsIgnored()
{
    m_view->scaleImage(2.0);
    QVERIFY(m_view->image().isNull());

    // The earlier factor is not remembered either: applied late, it would give 60 x 40.
    m_view->setImage(filledImage(30, 20, red));
    QCOMPARE(m_view->image().size(), QSize(30, 20));
}

void tst_SingleImageView::setImageAfterScaleShowsNewImageUnscaled()
{
    m_view->setImage(filledImage(30, 20, red));
    m_view->scaleImage(2.0);
    QCOMPARE(m_view->image().size(), QSize(60, 40));

    // A new image starts at factor 1 again; a factor of 2 carried over would show 30 x 24.
    m_view->setImage(filledImage(15, 12, blue));
    QCOMPARE(m_view->image().size(), QSize(15, 12));
    QCOMPARE(pictureOf(scene())->pixmap().size(), QSize(15, 12));

    // The new image is the source of the next scaling, not the old one.
    m_view->scaleImage(3.0);
    // Scaling the old 30 x 20 image would give 90 x 60 here.
    QCOMPARE(m_view->image().size(), QSize(45, 36));
}

// 64 × 64 at 99.99 is 6399 × 6399 pixels (6399.36 truncated), 41 million: more
// than the holder keeps whole, so neither the image nor its pixmap is made.
void tst_SingleImageView::largeScaleKeepsNoWholePicture()
{
    m_view->setImage(greyImage(64, 64, [](int x, int y) { return (x * 7 + y * 3) & 255; }));

    // Success is reported although no whole picture is kept; callers get the size from imageSize
    // and the pixels from imageArea.
    QVERIFY(m_view->scaleImage(99.99));

    QCOMPARE(m_view->imageSize(), QSize(6399, 6399));
    QVERIFY(m_view->image().isNull());
    QVERIFY(pictureOf(scene())->pixmap().isNull());
    // Scaled pixel 6398 lies in source pixel 6398.5 / 99.99 = 63.99.
    const QImage corner = m_view->imageArea(QRect(6398, 6398, 4, 4));
    QCOMPARE(corner.size(), QSize(4, 4));
    // 441 + 189 = 630, which masked gives 118. The neighbour at (62, 62) would give 108, so a
    // source position one pixel off is noticed.
    QCOMPARE(qGray(corner.pixel(0, 0)), (63 * 7 + 63 * 3) & 255);
    // The picture ends at pixel 6398, so (1, 1) of the area, scene pixel 6399, lies outside it and
    // reads as 0. The area still has the full size asked for.
    QCOMPARE(qGray(corner.pixel(1, 1)), 0);
}

void tst_SingleImageView::areasEqualTheWholeScaledPicture_data()
{
    QTest::addColumn<QSize>("original");
    QTest::addColumn<double>("factor");
    QTest::addColumn<QRect>("area");
    QTest::newRow("fractional scale, box inside") << QSize(90, 70) << 7.37 << QRect(200, 150, 100, 50);
    QTest::newRow("integer scale, box inside") << QSize(90, 70) << 6.0 << QRect(333, 101, 120, 77);
    QTest::newRow("box over the left and top edges") << QSize(61, 83) << 11.3 << QRect(-40, -25, 100, 50);
    // T2_View scales this picture to 689 x 937 (689.3 and 937.9 truncated), so only 39 columns and
    // 37 rows of the area lie on it.
    QTest::newRow("box over the right and bottom edges") << QSize(61, 83) << 11.3 << QRect(650, 900, 100, 50);
    QTest::newRow("largest box, wider than the painter's chunks")
        << QSize(300, 40) << 23.71 << QRect(2000, 200, 512, 512);
    // The area ends at x = -201, so none of it touches the picture and the result must be all
    // fill.
    QTest::newRow("box beside the image") << QSize(50, 50) << 3.5 << QRect(-300, 20, 100, 50);
}

// With no pixel budget every area is computed on its own; it must hold what the
// whole picture, scaled as the class scales it, holds there.
void tst_SingleImageView::areasEqualTheWholeScaledPicture()
{
    QFETCH_GLOBAL(QString, viewClass);
    QFETCH(QSize, original);
    QFETCH(double, factor);
    QFETCH(QRect, area);
    // The x * y term makes the step between neighbours change with the place, so a shifted area
    // does not match by chance.
    const QImage image = greyImage(original.width(), original.height(),
                                   [](int x, int y) { return (x * 37 + y * 101 + x * y) & 255; });
    const bool t2 = viewClass == QLatin1String("T2_View");
    // The reference repeats each class's own steps: truncate both sides, then scale with that
    // class's aspect and smoothing modes. If a class changes its modes, they must change here too.
    const QImage whole = image.scaled(int(original.width() * factor), int(original.height() * factor),
                                      t2 ? Qt::IgnoreAspectRatio : Qt::KeepAspectRatio,
                                      t2 ? Qt::FastTransformation : Qt::SmoothTransformation);
    // Set before the picture is given and scaled, so the budget already holds when the view
    // decides whether to keep it whole.
    m_view->setPixelBudget(0);
    m_view->setImage(image);

    m_view->scaleImage(factor);

    QVERIFY(m_view->image().isNull());
    QCOMPARE(m_view->imageSize(), whole.size());
    // QImage::copy fills whatever lies outside the picture with zeros, and QImage's comparison
    // includes size and format, so imageArea must agree in all of these.
    QCOMPARE(m_view->imageArea(area), whole.copy(area));
}

void tst_SingleImageView::boxGeometry_data()
{
    QTest::addColumn<QPointF>("pos");
    QTest::addColumn<double>("halfWidth");
    QTest::addColumn<double>("height");
    QTest::addColumn<QRectF>("rect");
    QTest::newRow("half-width 60, height 30") << QPointF(0, 0) << 60.0 << 30.0 << QRectF(0, 0, 120, 30);
    QTest::newRow("fractional position kept exactly") << QPointF(-20.5, 7.25) << 50.0 << 50.0
                                                      << QRectF(0, 0, 100, 50);
    // Half-width 12.5 doubles to 25, while the height of 7 is taken as it is.
    QTest::newRow("box right of and below origin") << QPointF(206, 231) << 12.5 << 7.0 << QRectF(0, 0, 25, 7);
}

void tst_SingleImageView::boxGeometry()
{
    QFETCH(QPointF, pos);
    QFETCH(double, halfWidth);
    QFETCH(double, height);
    QFETCH(QRectF, rect);

    m_view->setAOIPos(pos);
    m_view->setAOIHalfWidth(halfWidth);
    m_view->setAOIHeight(height);

    QCOMPARE(m_view->aoiX(), pos.x());
    QCOMPARE(m_view->aoiY(), pos.y());
    QCOMPARE(m_view->aoiHalfWidth(), halfWidth);
    QCOMPARE(m_view->aoiHeight(), height);
    const QGraphicsEllipseItem* ellipse = ellipseOf(scene());
    // The rectangle stays at the item's own origin and only pos moves. With the position in both,
    // the outline would be shifted twice.
    QCOMPARE(ellipse->rect(), rect);
    QCOMPARE(ellipse->pos(), pos);
}

void tst_SingleImageView::ellipseDrawnInItsBox()
{
    m_view->setImage(filledImage(100, 100, white));
    m_view->setAOIPos(QPointF(10, 20));
    m_view->setAOIHalfWidth(30);
    m_view->setAOIHeight(40);

    const SceneSnapshot shot(scene(), QRectF(0, 0, 100, 100));

    // The box spans x 10 .. 70 and y 20 .. 60; the ellipse touches its sides' midpoints.
    QVERIFY(shot.hasNear(10, 40, green));
    QVERIFY(shot.hasNear(70, 40, green));
    QVERIFY(shot.hasNear(40, 20, green));
    QVERIFY(shot.hasNear(40, 60, green));
    // The centre shows that the ellipse is not filled. (12, 22) is inside the box but outside the
    // curve, so a plain rectangle would fail there, and (5, 40) is left of the box.
    QCOMPARE(shot.at(40, 40), white);
    QCOMPARE(shot.at(12, 22), white);
    QCOMPARE(shot.at(5, 40), white);
}

void tst_SingleImageView::hiddenEllipseIsNotDrawn()
{
    // The picture is as white as the snapshot's background, so only an outline or a line could
    // leave a mark.
    m_view->setImage(filledImage(100, 100, white));
    m_view->setAOIVisible(false);

    QVERIFY(SceneSnapshot(scene(), QRectF(0, 0, 100, 100)).isUntouched());
}

void tst_SingleImageView::midLineFollowsSetting_data()
{
    QTest::addColumn<bool>("visible");
    QTest::newRow("mid line on") << true;
    QTest::newRow("mid line off") << false;
}

void tst_SingleImageView::midLineFollowsSetting()
{
    QFETCH(bool, visible);
    // Hidden so that the green outline cannot reach the pixels read below.
    m_view->setAOIVisible(false);
    m_view->setImage(filledImage(41, 20, red));
    m_view->setMidLineVisible(visible);

    const SceneSnapshot shot(scene(), QRectF(0, 0, 41, 20));

    // The middle of 41 columns is 41 / 2 = 20, truncated. The line is one pixel wide, so column 19
    // keeps the picture's red.
    QCOMPARE(shot.at(20, 10), visible ? blue : red);
    QCOMPARE(shot.at(19, 10), red);
}

void tst_SingleImageView::sceneHoldsPictureAndBoxNotMidLine_data()
{
    QTest::addColumn<bool>("midLine");
    QTest::newRow("mid line on") << true;
    QTest::newRow("mid line off") << false;
}

// The graphics view scrolls over the scene's area: the picture and the outline,
// never the mid line's 200000 pixels.
void tst_SingleImageView::sceneHoldsPictureAndBoxNotMidLine()
{
    QFETCH(bool, midLine);
    m_view->setMidLineVisible(midLine);
    m_view->setImage(filledImage(200, 100, red));
    // The outline's pen reaches half a pixel beyond its 100 x 50 box.
    QCOMPARE(scene()->sceneRect(), QRectF(-0.5, -0.5, 200.5, 100.5));

    m_view->setAOIPos(QPointF(150, 80));
    // The box with its pen now reaches 150 + 100 + 0.5 = 250.5 to the right and 80 + 50 + 0.5 =
    // 130.5 down. Measured from -0.5, that is 251 x 131.
    QCOMPARE(scene()->sceneRect(), QRectF(-0.5, -0.5, 251, 131));

    // A smaller picture leaves the area as it was, as the scene's own growth would.
    m_view->setImage(filledImage(20, 10, red));
    QCOMPARE(scene()->sceneRect(), QRectF(-0.5, -0.5, 251, 131));

    m_view->scaleImage(20.0);
    // The 20 x 10 picture has become 400 x 200 and outgrows the old area on both sides.
    QCOMPARE(scene()->sceneRect(), QRectF(-0.5, -0.5, 400.5, 200.5));
}

// QTEST_MAIN also creates the application object, without which no QGraphicsView can be made.
QTEST_MAIN(tst_SingleImageView)
#include "tst_SingleImageView.moc"
