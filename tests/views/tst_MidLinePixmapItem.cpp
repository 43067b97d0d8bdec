#include "MidLinePixmapItem.h"
#include "SceneSnapshot.h"

#include <QGraphicsScene>
#include <QPixmap>
#include <QtTest>

namespace {
const QColor red(255, 0, 0);
const QColor blue(0, 0, 255);
const QColor white(255, 255, 255);

MidLinePixmapItem* addPicture(QGraphicsScene& scene, int width, int height, bool midLine)
{
    auto* item = new MidLinePixmapItem;
    item->setPixmap(QPixmap::fromImage(filledImage(width, height, red)));
    item->setMidLineVisible(midLine);
    scene.addItem(item);
    return item;
}
}

class tst_MidLinePixmapItem : public QObject
{
    Q_OBJECT

private slots:
    void midLineAtHalfWidth_data();
    void midLineAtHalfWidth();
    void midLineOffShowsPictureOnly();
    void smallPicturesAreNotDrawn_data();
    void smallPicturesAreNotDrawn();
    void midLineReachesBeyondPicture();
    void boundingRectIsThePixmaps();
    void toImageIsPictureWithoutMidLine();
    void toImageKeepsTransparentPartsClear();
    void toImageWithoutPixmapIsEmpty();
};

void tst_MidLinePixmapItem::midLineAtHalfWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("lineX");
    QTest::newRow("11 wide: line at 5") << 11 << 5;
    QTest::newRow("10 wide: line at 5") << 10 << 5;
    QTest::newRow("512 wide: line at 256") << 512 << 256;
}

void tst_MidLinePixmapItem::midLineAtHalfWidth()
{
    QFETCH(int, width);
    QFETCH(int, lineX);
    QGraphicsScene scene;
    addPicture(scene, width, 20, true);

    const SceneSnapshot shot(&scene, QRectF(0, 0, width, 20));

    for (int y : {0, 10, 19})
        QCOMPARE(shot.at(lineX, y), blue);
    QCOMPARE(shot.at(lineX - 1, 10), red);
    if (lineX + 1 < width)
        QCOMPARE(shot.at(lineX + 1, 10), red);
}

void tst_MidLinePixmapItem::midLineOffShowsPictureOnly()
{
    QGraphicsScene scene;
    addPicture(scene, 11, 20, false);

    const SceneSnapshot shot(&scene, QRectF(0, 0, 11, 20));

    QCOMPARE(shot.at(5, 10), red);
}

void tst_MidLinePixmapItem::smallPicturesAreNotDrawn_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("9 wide") << 9 << 400;
    QTest::newRow("9 high") << 400 << 9;
}

void tst_MidLinePixmapItem::smallPicturesAreNotDrawn()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QGraphicsScene scene;
    addPicture(scene, width, height, true);

    const SceneSnapshot shot(&scene, QRectF(-10, -10, width + 20, height + 20));

    QVERIFY(shot.isUntouched());
}

void tst_MidLinePixmapItem::midLineReachesBeyondPicture()
{
    QGraphicsScene scene;
    addPicture(scene, 20, 20, true);

    const SceneSnapshot shot(&scene, QRectF(0, -30, 20, 80));

    QCOMPARE(shot.at(10, -25), blue);
    QCOMPARE(shot.at(10, 45), blue);
    QCOMPARE(shot.at(5, -25), white);
}

void tst_MidLinePixmapItem::boundingRectIsThePixmaps()
{
    QGraphicsScene scene;
    const MidLinePixmapItem* item = addPicture(scene, 30, 12, true);
    QCOMPARE(item->boundingRect(), QRectF(0, 0, 30, 12));
}

void tst_MidLinePixmapItem::toImageIsPictureWithoutMidLine()
{
    QGraphicsScene scene;
    MidLinePixmapItem* item = addPicture(scene, 21, 15, true);

    const QImage image = item->toImage();

    QCOMPARE(image.size(), QSize(21, 15));
    QCOMPARE(image.format(), QImage::Format_ARGB32);
    QCOMPARE(image.pixelColor(10, 7), red);
    QCOMPARE(image.pixelColor(0, 0), red);
    QCOMPARE(image.pixelColor(20, 14), red);
}

void tst_MidLinePixmapItem::toImageKeepsTransparentPartsClear()
{
    // Left half opaque red, right half fully transparent.
    QImage picture(40, 40, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 20; ++x)
            picture.setPixelColor(x, y, red);
    MidLinePixmapItem item;
    item.setPixmap(QPixmap::fromImage(picture));

    const QImage image = item.toImage();

    QCOMPARE(image.pixelColor(5, 5), red);
    for (int y = 0; y < 40; ++y)
        for (int x = 20; x < 40; ++x)
            QCOMPARE(image.pixel(x, y), qRgba(0, 0, 0, 0));
}

void tst_MidLinePixmapItem::toImageWithoutPixmapIsEmpty()
{
    MidLinePixmapItem item;
    QCOMPARE(item.toImage().size(), QSize(0, 0));
}

QTEST_MAIN(tst_MidLinePixmapItem)
#include "tst_MidLinePixmapItem.moc"
