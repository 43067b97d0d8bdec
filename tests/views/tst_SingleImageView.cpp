#include "FakeDialogProvider.h"
#include "MidLinePixmapItem.h"
#include "SceneSnapshot.h"
#include "T2_View.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsView>
#include <QtTest>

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
    return nullptr;
}

MidLinePixmapItem* pictureOf(QGraphicsScene* scene)
{
    for (QGraphicsItem* item : scene->items())
        if (auto* picture = dynamic_cast<MidLinePixmapItem*>(item))
            return picture;
    return nullptr;
}

// Left half black, right half white: smoothing shows up as greys at the edge.
QImage blackWhiteImage(int width, int height)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.scanLine(y)[x] = x < width / 2 ? 0 : 255;
    return image;
}
}

class tst_T2_View : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsWithBoxAtOriginAndNoImage();
    void outlineIsGreenOverThePicture();
    void scaledSize_data();
    void scaledSize();
    void scalingIsFast();
    void scaleBeforeSetImageIsIgnored();
    void setImageAfterScaleShowsNewImageUnscaled();
    void boxGeometry_data();
    void boxGeometry();
    void ellipseDrawnInItsBox();
    void hiddenEllipseIsNotDrawn();
    void midLineFollowsSetting_data();
    void midLineFollowsSetting();
    void saveDoesNothing();

private:
    T2_View* m_t2View = nullptr;
    QGraphicsView* m_graphicsView = nullptr;
};

void tst_T2_View::init()
{
    m_t2View = new T2_View;
    m_graphicsView = new QGraphicsView;
    m_t2View->setView(m_graphicsView, nullptr);
}

void tst_T2_View::cleanup()
{
    delete m_graphicsView;
    delete m_t2View;
}

void tst_T2_View::startsWithBoxAtOriginAndNoImage()
{
    QCOMPARE(m_t2View->aoiX(), 0.0);
    QCOMPARE(m_t2View->aoiY(), 0.0);
    QCOMPARE(m_t2View->aoiHalfWidth(), 50.0);
    QCOMPARE(m_t2View->aoiHeight(), 50.0);
    QVERIFY(m_t2View->image().isNull());
    QCOMPARE(ellipseOf(m_graphicsView->scene())->rect(), QRectF(0, 0, 100, 50));
}

void tst_T2_View::outlineIsGreenOverThePicture()
{
    QGraphicsEllipseItem* ellipse = ellipseOf(m_graphicsView->scene());
    MidLinePixmapItem* picture = pictureOf(m_graphicsView->scene());
    QVERIFY(ellipse && picture);

    QCOMPARE(picture->zValue(), 0.0);
    QCOMPARE(ellipse->zValue(), 2.0);
    QCOMPARE(ellipse->pen().color(), green);
    QCOMPARE(ellipse->pen().widthF(), 1.0);
    QCOMPARE(ellipse->pen().style(), Qt::SolidLine);
    QCOMPARE(ellipse->pen().capStyle(), Qt::SquareCap);
    QCOMPARE(ellipse->pen().joinStyle(), Qt::BevelJoin);
    QCOMPARE(ellipse->brush().style(), Qt::NoBrush);
    QVERIFY(ellipse->isVisible());
}

void tst_T2_View::scaledSize_data()
{
    QTest::addColumn<QSize>("original");
    QTest::addColumn<double>("factor");
    QTest::addColumn<QSize>("scaled");
    QTest::newRow("5x3 at 1.5: 7.5 and 4.5 truncated, aspect ignored") << QSize(5, 3) << 1.5 << QSize(7, 4);
    QTest::newRow("512 at 1.37: 701.44 truncated") << QSize(512, 512) << 1.37 << QSize(701, 701);
    QTest::newRow("512x256 at 0.5") << QSize(512, 256) << 0.5 << QSize(256, 128);
    QTest::newRow("factor 0.001 gives a null image") << QSize(512, 512) << 0.001 << QSize();
}

void tst_T2_View::scaledSize()
{
    QFETCH(QSize, original);
    QFETCH(double, factor);
    QFETCH(QSize, scaled);
    m_t2View->setImage(filledImage(original.width(), original.height(), red));

    m_t2View->scaleImage(factor);

    if (scaled.isValid()) {
        QCOMPARE(m_t2View->image().size(), scaled);
    } else {
        QVERIFY(m_t2View->image().isNull());
    }
    QCOMPARE(pictureOf(m_graphicsView->scene())->pixmap().size(), m_t2View->image().size());
}

void tst_T2_View::scalingIsFast()
{
    m_t2View->setImage(blackWhiteImage(10, 4));
    m_t2View->scaleImage(2.0);

    const QImage& image = m_t2View->image();
    QCOMPARE(image.size(), QSize(20, 8));
    for (int x = 0; x < 20; ++x)
        QCOMPARE(qGray(image.pixel(x, 3)), x < 10 ? 0 : 255);
}

void tst_T2_View::scaleBeforeSetImageIsIgnored()
{
    m_t2View->scaleImage(2.0);
    QVERIFY(m_t2View->image().isNull());

    m_t2View->setImage(filledImage(30, 20, red));
    QCOMPARE(m_t2View->image().size(), QSize(30, 20));
}

void tst_T2_View::setImageAfterScaleShowsNewImageUnscaled()
{
    m_t2View->setImage(filledImage(30, 20, red));
    m_t2View->scaleImage(2.0);
    QCOMPARE(m_t2View->image().size(), QSize(60, 40));

    m_t2View->setImage(filledImage(15, 12, blue));
    QCOMPARE(m_t2View->image().size(), QSize(15, 12));
    QCOMPARE(pictureOf(m_graphicsView->scene())->pixmap().size(), QSize(15, 12));

    m_t2View->scaleImage(3.0);
    QCOMPARE(m_t2View->image().size(), QSize(45, 36));
}

void tst_T2_View::boxGeometry_data()
{
    QTest::addColumn<QPointF>("pos");
    QTest::addColumn<double>("halfWidth");
    QTest::addColumn<double>("height");
    QTest::addColumn<QRectF>("rect");
    QTest::newRow("half-width 60, height 30") << QPointF(0, 0) << 60.0 << 30.0 << QRectF(0, 0, 120, 30);
    QTest::newRow("fractional position kept exactly") << QPointF(-20.5, 7.25) << 50.0 << 50.0
                                                      << QRectF(0, 0, 100, 50);
    QTest::newRow("box right of and below origin") << QPointF(206, 231) << 12.5 << 7.0 << QRectF(0, 0, 25, 7);
}

void tst_T2_View::boxGeometry()
{
    QFETCH(QPointF, pos);
    QFETCH(double, halfWidth);
    QFETCH(double, height);
    QFETCH(QRectF, rect);

    m_t2View->setAOIPos(pos);
    m_t2View->setAOIHalfWidth(halfWidth);
    m_t2View->setAOIHeight(height);

    QCOMPARE(m_t2View->aoiX(), pos.x());
    QCOMPARE(m_t2View->aoiY(), pos.y());
    QCOMPARE(m_t2View->aoiHalfWidth(), halfWidth);
    QCOMPARE(m_t2View->aoiHeight(), height);
    const QGraphicsEllipseItem* ellipse = ellipseOf(m_graphicsView->scene());
    QCOMPARE(ellipse->rect(), rect);
    QCOMPARE(ellipse->pos(), pos);
}

void tst_T2_View::ellipseDrawnInItsBox()
{
    m_t2View->setImage(filledImage(100, 100, white));
    m_t2View->setAOIPos(QPointF(10, 20));
    m_t2View->setAOIHalfWidth(30);
    m_t2View->setAOIHeight(40);

    const SceneSnapshot shot(m_graphicsView->scene(), QRectF(0, 0, 100, 100));

    // The box spans x 10 .. 70 and y 20 .. 60; the ellipse touches its sides' midpoints.
    QVERIFY(shot.hasNear(10, 40, green));
    QVERIFY(shot.hasNear(70, 40, green));
    QVERIFY(shot.hasNear(40, 20, green));
    QVERIFY(shot.hasNear(40, 60, green));
    QCOMPARE(shot.at(40, 40), white);
    QCOMPARE(shot.at(12, 22), white);
    QCOMPARE(shot.at(5, 40), white);
}

void tst_T2_View::hiddenEllipseIsNotDrawn()
{
    m_t2View->setImage(filledImage(100, 100, white));
    m_t2View->setAOIVisible(false);

    QVERIFY(SceneSnapshot(m_graphicsView->scene(), QRectF(0, 0, 100, 100)).isUntouched());
}

void tst_T2_View::midLineFollowsSetting_data()
{
    QTest::addColumn<bool>("visible");
    QTest::newRow("mid line on") << true;
    QTest::newRow("mid line off") << false;
}

void tst_T2_View::midLineFollowsSetting()
{
    QFETCH(bool, visible);
    m_t2View->setAOIVisible(false);
    m_t2View->setImage(filledImage(41, 20, red));
    m_t2View->setMidLineVisible(visible);

    const SceneSnapshot shot(m_graphicsView->scene(), QRectF(0, 0, 41, 20));

    QCOMPARE(shot.at(20, 10), visible ? blue : red);
    QCOMPARE(shot.at(19, 10), red);
}

void tst_T2_View::saveDoesNothing()
{
    FakeDialogProvider dialogs(QStringLiteral("never-written.png"));
    m_t2View->setImage(filledImage(20, 20, red));

    m_t2View->save2DImage();

    QVERIFY(dialogs.requests().isEmpty());
}

QTEST_MAIN(tst_T2_View)
#include "tst_T2_View.moc"
