/*
 * Checks a pixmap item that is drawn either around its origin or from it, with an opacity of its
 * own. addPicture puts one red picture into a scene; the tests then ask the item and the scene
 * where it lies, or render the scene and read pixels at scene coordinates. Bounding rectangle,
 * item queries and drawing have to agree on one rectangle, so the same sizes return in several
 * tests. Rendered pictures need at least 10 pixels each way, or nothing is drawn.
 */
#include "SceneSnapshot.h"
#include "TransparentPixmapItem.h"

#include <QGraphicsScene>
#include <QPixmap>
#include <QtTest>

namespace {
const QColor red(255, 0, 0);
const QColor white(255, 255, 255);

// The scene takes ownership in addItem, so the returned pointer is good only while the scene lives
// and must not be deleted. Centring and pixmap are set first, so the scene meets the item with its
// final rectangle.
TransparentPixmapItem* addPicture(QGraphicsScene& scene, int width, int height, bool centered)
{
    auto* item = new TransparentPixmapItem;
    item->setCentered(centered);
    item->setPixmap(QPixmap::fromImage(filledImage(width, height, red)));
    scene.addItem(item);
    return item;
}
}

class tst_TransparentPixmapItem : public QObject
{
    Q_OBJECT

private slots:
    void startsOpaqueAndCentred();
    void boundingRect_data();
    void boundingRect();
    void itemQueriesFindDrawnPicture_data();
    void itemQueriesFindDrawnPicture();
    void switchingCentringTellsTheScene();
    void centredPictureDrawnFromTruncatedHalves();
    void uncentredPictureDrawnFromOrigin();
    void blendsAtItsPaintOpacity_data();
    void blendsAtItsPaintOpacity();
    void paintOpacityReplacesItemOpacity();
    void transparentItemStaysVisible();
    void smallPicturesAreNotDrawn_data();
    void smallPicturesAreNotDrawn();
};

void tst_TransparentPixmapItem::startsOpaqueAndCentred()
{
    TransparentPixmapItem item;
    QCOMPARE(item.paintOpacity(), 1.0);
    item.setPixmap(QPixmap::fromImage(filledImage(20, 10, red)));
    // Nothing has called setCentered, so this shows that centring is the default.
    QCOMPARE(item.boundingRect(), QRectF(-10, -5, 20, 10));
}

void tst_TransparentPixmapItem::boundingRect_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("centered");
    QTest::addColumn<QRectF>("rect");
    // The offsets are 101 / 2 = 50 and 51 / 2 = 25, truncated, so the picture reaches one pixel
    // further right and down than left and up: from -50 to 51 and from -25 to 26.
    QTest::newRow("odd size centred: halves truncated") << 101 << 51 << true << QRectF(-50, -25, 101, 51);
    QTest::newRow("even size centred") << 100 << 50 << true << QRectF(-50, -25, 100, 50);
    QTest::newRow("not centred: from origin") << 101 << 51 << false << QRectF(0, 0, 101, 51);
}

void tst_TransparentPixmapItem::boundingRect()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, centered);
    QFETCH(QRectF, rect);
    QGraphicsScene scene;
    const TransparentPixmapItem* item = addPicture(scene, width, height, centered);
    QCOMPARE(item->boundingRect(), rect);
}

void tst_TransparentPixmapItem::itemQueriesFindDrawnPicture_data()
{
    QTest::addColumn<bool>("centered");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<bool>("found");
    // A 100 x 50 picture covers (-50, -25) .. (50, 25) centred, (0, 0) .. (100, 50) otherwise.
    QTest::newRow("centred: point only the centred rectangle holds") << true << QPointF(-10, -10) << true;
    QTest::newRow("centred: point only the uncentred rectangle holds") << true << QPointF(60, 30) << false;
    QTest::newRow("centred: point both hold") << true << QPointF(10, 10) << true;
    QTest::newRow("not centred: point only the centred rectangle holds") << false << QPointF(-10, -10) << false;
    QTest::newRow("not centred: point only the uncentred rectangle holds") << false << QPointF(60, 30) << true;
}

void tst_TransparentPixmapItem::itemQueriesFindDrawnPicture()
{
    QFETCH(bool, centered);
    QFETCH(QPointF, point);
    QFETCH(bool, found);
    QGraphicsScene scene;
    TransparentPixmapItem* item = addPicture(scene, 100, 50, centered);

    // contains takes item coordinates and items takes scene coordinates; one point serves both
    // because the item stays at position (0, 0).
    QCOMPARE(item->contains(point), found);
    QCOMPARE(scene.items(point).contains(item), found);
}

void tst_TransparentPixmapItem::switchingCentringTellsTheScene()
{
    QGraphicsScene scene;
    TransparentPixmapItem* item = addPicture(scene, 100, 50, true);
    // Asking now makes the scene take in the centred rectangle, so the queries after the switch
    // would show a stale place if the item did not report its change.
    QVERIFY(scene.items(QPointF(-10, -10)).contains(item));
    QCOMPARE(scene.sceneRect(), QRectF(-50, -25, 100, 50));

    item->setCentered(false);

    // The scene learns of the move: its area grows to hold the picture's new place.
    QCOMPARE(scene.sceneRect(), QRectF(-50, -25, 150, 75));
    QVERIFY(scene.items(QPointF(60, 30)).contains(item));
    QVERIFY(!scene.items(QPointF(-10, -10)).contains(item));
    QCOMPARE(item->boundingRect(), QRectF(0, 0, 100, 50));
}

void tst_TransparentPixmapItem::centredPictureDrawnFromTruncatedHalves()
{
    QGraphicsScene scene;
    addPicture(scene, 101, 51, true);

    // The snapshot is larger than the picture on all sides, so the first white pixel beyond each
    // edge can be read.
    const SceneSnapshot shot(&scene, QRectF(-60, -30, 120, 60));

    QCOMPARE(shot.at(-50, -25), red);
    // The last pixel is -50 + 101 - 1 = 50 across and -25 + 51 - 1 = 25 down.
    QCOMPARE(shot.at(50, 25), red);
    QCOMPARE(shot.at(-51, 0), white);
    QCOMPARE(shot.at(0, -26), white);
    QCOMPARE(shot.at(51, 0), white);
    QCOMPARE(shot.at(0, 26), white);
}

void tst_TransparentPixmapItem::uncentredPictureDrawnFromOrigin()
{
    QGraphicsScene scene;
    addPicture(scene, 20, 10, false);

    const SceneSnapshot shot(&scene, QRectF(-5, -5, 30, 20));

    QCOMPARE(shot.at(0, 0), red);
    QCOMPARE(shot.at(19, 9), red);
    QCOMPARE(shot.at(-1, 0), white);
    QCOMPARE(shot.at(20, 9), white);
}

void tst_TransparentPixmapItem::blendsAtItsPaintOpacity_data()
{
    QTest::addColumn<double>("opacity");
    QTest::addColumn<int>("greenAndBlue");
    QTest::newRow("opaque") << 1.0 << 0;
    // 255 x 0.5 is 127.5, which may come out as 127 or 128; the test therefore allows a difference
    // of one.
    QTest::newRow("half over white") << 0.5 << 128;
    QTest::newRow("quarter over white") << 0.25 << 191;
    QTest::newRow("transparent") << 0.0 << 255;
}

void tst_TransparentPixmapItem::blendsAtItsPaintOpacity()
{
    QFETCH(double, opacity);
    QFETCH(int, greenAndBlue);
    QGraphicsScene scene;
    TransparentPixmapItem* item = addPicture(scene, 20, 20, true);
    item->setPaintOpacity(opacity);

    const SceneSnapshot shot(&scene, QRectF(-10, -10, 20, 20));

    // Red over white at opacity a: (255, 255 (1 - a), 255 (1 - a)), within rounding.
    const QColor pixel = shot.at(0, 0);
    QCOMPARE(pixel.red(), 255);
    QVERIFY2(qAbs(pixel.green() - greenAndBlue) <= 1, qPrintable(QString::number(pixel.green())));
    QVERIFY2(qAbs(pixel.blue() - greenAndBlue) <= 1, qPrintable(QString::number(pixel.blue())));
}

void tst_TransparentPixmapItem::paintOpacityReplacesItemOpacity()
{
    QGraphicsScene scene;
    TransparentPixmapItem* item = addPicture(scene, 20, 20, true);
    item->setOpacity(0.5);

    const SceneSnapshot shot(&scene, QRectF(-10, -10, 20, 20));

    // Pure red means that the paint opacity of 1 replaces the item's 0.5. Multiplied together,
    // they would leave green and blue near 128.
    QCOMPARE(shot.at(0, 0), red);
}

void tst_TransparentPixmapItem::transparentItemStaysVisible()
{
    QGraphicsScene scene;
    TransparentPixmapItem* item = addPicture(scene, 20, 20, true);
    item->setPaintOpacity(0.0);

    // Only the painting stops at 0: the item still counts as visible and is still found by
    // queries.
    QVERIFY(item->isVisible());
    QVERIFY(scene.items(QPointF(0, 0)).contains(item));
    QVERIFY(SceneSnapshot(&scene, QRectF(-10, -10, 20, 20)).isUntouched());
}

void tst_TransparentPixmapItem::smallPicturesAreNotDrawn_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("drawn");
    // One side below 10 is enough to leave the picture out, however long the other side is.
    QTest::newRow("9 wide") << 9 << 400 << false;
    QTest::newRow("9 high") << 400 << 9 << false;
    QTest::newRow("10 by 10 is drawn") << 10 << 10 << true;
}

void tst_TransparentPixmapItem::smallPicturesAreNotDrawn()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, drawn);
    QGraphicsScene scene;
    // Drawn from the origin, the picture fills the snapshot exactly and (0, 0) is its top left
    // pixel.
    addPicture(scene, width, height, false);

    const SceneSnapshot shot(&scene, QRectF(0, 0, width, height));

    // The first check looks for a mark anywhere in the snapshot, the second for the picture's own
    // colour.
    QCOMPARE(!shot.isUntouched(), drawn);
    QCOMPARE(shot.at(0, 0) == red, drawn);
}

// QTEST_MAIN creates the application object that QPixmap needs.
QTEST_MAIN(tst_TransparentPixmapItem)
#include "tst_TransparentPixmapItem.moc"
