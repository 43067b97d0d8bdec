#include "FakeDialogProvider.h"
#include "MaskView.h"
#include "MidLinePixmapItem.h"
#include "SceneSnapshot.h"

#include <QDir>
#include <QGraphicsEllipseItem>
#include <QGraphicsView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QColor red(255, 0, 0);
const QColor green(0, 255, 0);
const QColor blue(0, 0, 255);
const QColor white(255, 255, 255);
const QColor grey(100, 100, 100);

QGraphicsEllipseItem* ellipseOf(QGraphicsScene* scene)
{
    for (QGraphicsItem* item : scene->items())
        if (auto* ellipse = qgraphicsitem_cast<QGraphicsEllipseItem*>(item))
            return ellipse;
    return nullptr;
}

QImage blackWhiteImage(int width, int height)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.scanLine(y)[x] = x < width / 2 ? 0 : 255;
    return image;
}
}

class tst_MaskView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsWithBoxAtOriginAndNoImage();
    void scaledSize_data();
    void scaledSize();
    void scalingIsSmooth();
    void scaleBeforeSetImageIsIgnored();
    void boxGeometry();
    void ellipseDrawnInItsBox();
    void midLineFollowsSetting();
    void cancelledSaveWritesNothing();
    void chosenNameWritesScaledPictureWithoutOverlays();
    void unwritableNameIsIgnored();
    void saveButtonAsksForName();

private:
    MaskView* m_maskView = nullptr;
    QGraphicsView* m_graphicsView = nullptr;
};

void tst_MaskView::init()
{
    m_maskView = new MaskView;
    m_graphicsView = new QGraphicsView;
    m_maskView->setView(m_graphicsView, nullptr);
}

void tst_MaskView::cleanup()
{
    delete m_graphicsView;
    delete m_maskView;
}

void tst_MaskView::startsWithBoxAtOriginAndNoImage()
{
    QCOMPARE(m_maskView->aoiX(), 0.0);
    QCOMPARE(m_maskView->aoiY(), 0.0);
    QVERIFY(m_maskView->image().isNull());
    const QGraphicsEllipseItem* ellipse = ellipseOf(m_graphicsView->scene());
    QCOMPARE(ellipse->rect(), QRectF(0, 0, 100, 50));
    QCOMPARE(ellipse->zValue(), 2.0);
    QCOMPARE(ellipse->pen().color(), green);
    QCOMPARE(ellipse->brush().style(), Qt::NoBrush);
}

void tst_MaskView::scaledSize_data()
{
    QTest::addColumn<QSize>("original");
    QTest::addColumn<double>("factor");
    QTest::addColumn<QSize>("scaled");
    QTest::newRow("5x3 at 1.5: largest 5:3 size inside 7x4") << QSize(5, 3) << 1.5 << QSize(6, 4);
    QTest::newRow("512 at 1.37: 701.44 truncated") << QSize(512, 512) << 1.37 << QSize(701, 701);
    QTest::newRow("40x20 at 1.5") << QSize(40, 20) << 1.5 << QSize(60, 30);
    QTest::newRow("factor 0.001 gives a null image") << QSize(512, 512) << 0.001 << QSize();
}

void tst_MaskView::scaledSize()
{
    QFETCH(QSize, original);
    QFETCH(double, factor);
    QFETCH(QSize, scaled);
    m_maskView->setImage(filledImage(original.width(), original.height(), red));

    m_maskView->scaleImage(factor);

    if (scaled.isValid()) {
        QCOMPARE(m_maskView->image().size(), scaled);
    } else {
        QVERIFY(m_maskView->image().isNull());
    }
}

void tst_MaskView::scalingIsSmooth()
{
    m_maskView->setImage(blackWhiteImage(10, 4));
    m_maskView->scaleImage(2.0);

    const QImage& image = m_maskView->image();
    QCOMPARE(image.size(), QSize(20, 8));
    bool greyAtEdge = false;
    for (int x = 0; x < 20; ++x) {
        const int g = qGray(image.pixel(x, 3));
        greyAtEdge = greyAtEdge || (g > 0 && g < 255);
    }
    QVERIFY(greyAtEdge);
    QCOMPARE(qGray(image.pixel(0, 3)), 0);
    QCOMPARE(qGray(image.pixel(19, 3)), 255);
}

void tst_MaskView::scaleBeforeSetImageIsIgnored()
{
    m_maskView->scaleImage(2.0);
    QVERIFY(m_maskView->image().isNull());

    m_maskView->setImage(filledImage(30, 20, red));
    QCOMPARE(m_maskView->image().size(), QSize(30, 20));
}

void tst_MaskView::boxGeometry()
{
    m_maskView->setAOIPos(QPointF(-20.5, 7.25));
    m_maskView->setAOIHalfWidth(60);
    m_maskView->setAOIHeight(30);

    QCOMPARE(m_maskView->aoiX(), -20.5);
    QCOMPARE(m_maskView->aoiY(), 7.25);
    const QGraphicsEllipseItem* ellipse = ellipseOf(m_graphicsView->scene());
    QCOMPARE(ellipse->rect(), QRectF(0, 0, 120, 30));
    QCOMPARE(ellipse->pos(), QPointF(-20.5, 7.25));
}

void tst_MaskView::ellipseDrawnInItsBox()
{
    m_maskView->setImage(filledImage(100, 100, white));
    m_maskView->setAOIPos(QPointF(10, 20));
    m_maskView->setAOIHalfWidth(30);
    m_maskView->setAOIHeight(40);

    const SceneSnapshot shot(m_graphicsView->scene(), QRectF(0, 0, 100, 100));

    QVERIFY(shot.hasNear(10, 40, green));
    QVERIFY(shot.hasNear(70, 40, green));
    QVERIFY(shot.hasNear(40, 20, green));
    QVERIFY(shot.hasNear(40, 60, green));
    QCOMPARE(shot.at(40, 40), white);
}

void tst_MaskView::midLineFollowsSetting()
{
    m_maskView->setAOIVisible(false);
    m_maskView->setImage(filledImage(41, 20, red));
    m_maskView->setMidLineVisible(true);
    QCOMPARE(SceneSnapshot(m_graphicsView->scene(), QRectF(0, 0, 41, 20)).at(20, 10), blue);

    m_maskView->setMidLineVisible(false);
    QCOMPARE(SceneSnapshot(m_graphicsView->scene(), QRectF(0, 0, 41, 20)).at(20, 10), red);
}

void tst_MaskView::cancelledSaveWritesNothing()
{
    // The dialog starts in the working directory: make that an empty one.
    const QString previousDir = QDir::currentPath();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir::setCurrent(dir.path()));
    FakeDialogProvider dialogs(QString(""));
    m_maskView->setImage(filledImage(40, 20, grey));

    m_maskView->save2DImage();
    QDir::setCurrent(previousDir);

    QCOMPARE(dialogs.requests().size(), 1);
    const FakeDialogProvider::Request& request = dialogs.requests().first();
    QCOMPARE(request.kind, QStringLiteral("save"));
    QVERIFY(request.parent == nullptr);
    QCOMPARE(request.caption, QStringLiteral("Save image"));
    QCOMPARE(request.dir, QStringLiteral("."));
    QCOMPARE(request.filter, QStringLiteral("PNG files (*.png)"));
    QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
}

void tst_MaskView::chosenNameWritesScaledPictureWithoutOverlays()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.filePath("mask.png");
    FakeDialogProvider dialogs(name);
    // The default box (0, 0, 100 x 50) lies over the picture and the mid line is on;
    // neither belongs in the file.
    m_maskView->setImage(filledImage(40, 20, grey));
    m_maskView->scaleImage(1.5);
    m_maskView->setMidLineVisible(true);

    m_maskView->save2DImage();

    QImage saved;
    QVERIFY(saved.load(name, "PNG"));
    QCOMPARE(saved.size(), QSize(60, 30));
    QCOMPARE(saved.pixelColor(30, 15), grey);
    QCOMPARE(saved.pixelColor(50, 0), grey);
    QCOMPARE(saved.pixelColor(0, 29), grey);
}

void tst_MaskView::unwritableNameIsIgnored()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.filePath("missing/folder/mask.png");
    FakeDialogProvider dialogs(name);
    m_maskView->setImage(filledImage(40, 20, grey));

    m_maskView->save2DImage();

    QVERIFY(!QFile::exists(name));
}

void tst_MaskView::saveButtonAsksForName()
{
    FakeDialogProvider dialogs(QString(""));
    QGraphicsView shown;
    QPushButton saveButton;
    MaskView view;
    view.setView(&shown, &saveButton);

    saveButton.click();

    QCOMPARE(dialogs.requests().size(), 1);
    QCOMPARE(dialogs.requests().first().caption, QStringLiteral("Save image"));
}

QTEST_MAIN(tst_MaskView)
#include "tst_MaskView.moc"
