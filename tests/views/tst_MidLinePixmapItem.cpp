/*
 * Checks an item that draws a pixmap and, if switched on, a blue vertical line through its middle
 * that runs far past the picture. Most drawing tests place the item in a scene through
 * addPicture(), render a chosen scene area into a SceneSnapshot and read single pixels by scene
 * coordinates. The rest ask the item or the scene directly: the bounding rectangle has to follow
 * the line, because the scene uses it to find and repaint the item, while toImage() has to leave
 * the line out.
 */
#include "MidLinePixmapItem.h"
#include "SceneSnapshot.h"

#include <QGraphicsScene>
#include <QPixmap>
#include <QtTest>

namespace {
const QColor red(255, 0, 0);
const QColor blue(0, 0, 255);
const QColor white(255, 255, 255);

// The scene takes ownership of the item in addItem(), so the returned pointer is valid only as
// long as the scene lives. The picture is plain red, which lets the blue line stand out.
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
    void lineDrawnInRepaintAwayFromPicture();
    void boundingRect_data();
    void boundingRect();
    void switchingLineUpdatesSceneIndex();
    void toImageIsPictureWithoutMidLine();
    void toImageKeepsTransparentPartsClear();
    void toImageWithoutPixmapIsEmpty();
};

void tst_MidLinePixmapItem::midLineAtHalfWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("lineX");
    // The position is an integer division: 11 / 2 and 10 / 2 both give 5.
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
    // Red on both sides proves that the line is one pixel wide and not smeared over two columns.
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
    // One pixel below the limit: the 10 pixel wide picture in the mid line test is still drawn.
    // The other side is 400, so one short side is enough to suppress drawing.
    QTest::newRow("9 wide") << 9 << 400;
    QTest::newRow("9 high") << 400 << 9;
}

void tst_MidLinePixmapItem::smallPicturesAreNotDrawn()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QGraphicsScene scene;
    addPicture(scene, width, height, true);

    // The line is on and the area has a margin of 10 on every side, so a line drawn without its
    // picture would be caught too.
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
    // Beside the line the background stays white: only the line leaves the picture, which ends at
    // y = 0.
    QCOMPARE(shot.at(5, -25), white);
}

void tst_MidLinePixmapItem::lineDrawnInRepaintAwayFromPicture()
{
    QGraphicsScene scene;
    addPicture(scene, 20, 20, true);

    // Only the strip from 40 to 20 pixels above the picture, as a scrolled view repaints it.
    const SceneSnapshot shot(&scene, QRectF(0, -40, 20, 20));

    QCOMPARE(shot.at(10, -30), blue);
    QCOMPARE(shot.at(9, -30), white);
}

void tst_MidLinePixmapItem::boundingRect_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("midLine");
    QTest::addColumn<QRectF>("rect");
    // The line at x = width / 2 with a one-pixel square-capped pen covers
    // x - 0.5 .. x + 0.5 and -100000.5 .. 100000.5.
    QTest::newRow("line off: the picture") << 30 << 12 << false << QRectF(0, 0, 30, 12);
    // At width 30 the line covers x 14.5 .. 15.5, inside the picture, so only the height grows: 2
    // x 100000.5 = 200001.
    QTest::newRow("line on: picture and the line's length") << 30 << 12 << true << QRectF(0, -100000.5, 30, 200001);
    QTest::newRow("line on, 11 wide: line at 5") << 11 << 20 << true << QRectF(0, -100000.5, 11, 200001);
    // The line is not drawn for so small a picture, so it must not enlarge the rectangle either.
    QTest::newRow("line on, picture too small to draw") << 9 << 400 << true << QRectF(0, 0, 9, 400);
}

void tst_MidLinePixmapItem::boundingRect()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, midLine);
    QFETCH(QRectF, rect);
    QGraphicsScene scene;
    const MidLinePixmapItem* item = addPicture(scene, width, height, midLine);

    QCOMPARE(item->boundingRect(), rect);
    // The picture's own rectangle stays the same whether the line is on or off.
    QCOMPARE(item->pictureRect(), QRectF(0, 0, width, height));
}

void tst_MidLinePixmapItem::switchingLineUpdatesSceneIndex()
{
    QGraphicsScene scene;
    MidLinePixmapItem* item = addPicture(scene, 30, 12, false);
    // A strip across the line, far above the picture.
    const QRectF alongLine(10, -5000, 10, 10);
    // The line would stand at x = 15, inside the strip's 10 .. 20. Asking before the switch makes
    // the scene look the item up with its small rectangle first; if the item changed its rectangle
    // without announcing it through prepareGeometryChange(), the later answers could be stale.
    QVERIFY(scene.items(alongLine, Qt::IntersectsItemBoundingRect).isEmpty());

    item->setMidLineVisible(true);
    QVERIFY(scene.items(alongLine, Qt::IntersectsItemBoundingRect).contains(item));

    item->setMidLineVisible(false);
    QVERIFY(scene.items(alongLine, Qt::IntersectsItemBoundingRect).isEmpty());
}

void tst_MidLinePixmapItem::toImageIsPictureWithoutMidLine()
{
    QGraphicsScene scene;
    MidLinePixmapItem* item = addPicture(scene, 21, 15, true);

    const QImage image = item->toImage();

    QCOMPARE(image.size(), QSize(21, 15));
    QCOMPARE(image.format(), QImage::Format_ARGB32);
    // 21 / 2 = 10, so this pixel lies on the mid line and would be blue if the line were painted
    // into the image.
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
    // The item belongs to no scene: toImage() has to work without one.
    MidLinePixmapItem item;
    item.setPixmap(QPixmap::fromImage(picture));

    const QImage image = item.toImage();

    QCOMPARE(image.pixelColor(5, 5), red);
    // The whole pixel value is compared. A new QImage starts with undefined contents, so an image
    // painted on without clearing it first could show leftovers here.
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
