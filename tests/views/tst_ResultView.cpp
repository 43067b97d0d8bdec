/*
 * Checks the view that lays a half-transparent overlay over a picture, both in its scene and in
 * the file it saves. Pictures are plain grey and overlays transparent with red cells, so a sampled
 * pixel tells at once whether picture, overlay or a blend of both is there. The overlay keeps its
 * own size at the top-left corner, whatever happens to the picture, and the saved file has the
 * size of the scaled picture. Tests that save install a FakeDialogProvider first and read its
 * recorded requests afterwards.
 */
#include "FakeDialogProvider.h"
#include "GLDriverPin.h"
#include "ResultView.h"
#include "SceneSnapshot.h"
#include "TransparentPixmapItem.h"
#include "WorkingDirectory.h"

#include <QGraphicsScene>
#include <QPointer>
#include <QTemporaryDir>
#include <QtDataVisualization/Q3DSurface>
#include <QtTest>

namespace {

const QColor grey(100, 100, 100);
// Red at half opacity over grey 100: 0.5 × 255 + 0.5 × 100 and 0.5 × 0 + 0.5 × 100.
const QColor blended(178, 50, 50);

// Lets the tests reach members of the view that only a derived class can use. The pointers still
// belong to the view and end with it.
class ProbedResultView : public ResultView
{
public:
    TransparentPixmapItem* overlayItem() const { return m_overlayItem; }
    Q3DSurface* graph() const { return m_graph; }
    QGraphicsScene* scene() const { return m_scene; }
};

// Transparent except for the red cells, as the suspicious-cell pictures are.
QImage overlayWithRedCells(int width, int height, const QList<QPoint>& cells)
{
    QImage overlay(width, height, QImage::Format_ARGB32);
    // A new QImage has undefined contents, so it must be cleared before single cells are set.
    overlay.fill(Qt::transparent);
    for (const QPoint& cell : cells)
        overlay.setPixel(cell, qRgba(255, 0, 0, 255));
    return overlay;
}

// Raster blending rounds the half-way red either way.
bool closeTo(const QColor& actual, const QColor& expected)
{
    // The red channel of the blend is exactly 177.5, so 177 and 178 both pass. Alpha is not
    // compared; a test that cares has to check it separately.
    return qAbs(actual.red() - expected.red()) <= 1 && qAbs(actual.green() - expected.green()) <= 1
        && qAbs(actual.blue() - expected.blue()) <= 1;
}

// Returns bytes because QVERIFY2 wants a const char*, to which a QByteArray converts.
QByteArray describe(const QColor& colour)
{
    return QStringLiteral("(%1, %2, %3)").arg(colour.red()).arg(colour.green()).arg(colour.blue()).toLatin1();
}

} // namespace

class tst_ResultView : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase();

    void overlayStartsHalfTransparentAtTopLeft();
    void overlayIgnoresPictureChanges();
    void sceneShowsOverlayOverPicture();
    void sceneGrowsToHoldLargerOverlay();
    void savedPictureBlendsOverlay_data();
    void savedPictureBlendsOverlay();
    void cancelledSaveWritesNothing();
    void failedSaveIsReported();
    void graphWithoutContainerDiesWithView();
};

void tst_ResultView::cleanupTestCase()
{
    // cleanupTestCase() runs once after the last test, when the views and their 3D graphs have
    // already been created and destroyed.
    keepGLDriversLoaded();
}

void tst_ResultView::overlayStartsHalfTransparentAtTopLeft()
{
    ProbedResultView view;
    // The item is fetched before an overlay is set: it exists from the start, and setting an image
    // fills it instead of replacing it.
    TransparentPixmapItem* overlay = view.overlayItem();

    view.setOverlayImage(overlayWithRedCells(30, 20, {}));

    QCOMPARE(overlay->scene(), view.scene());
    QCOMPARE(overlay->zValue(), 2.0);
    QCOMPARE(overlay->paintOpacity(), 0.5);
    QCOMPARE(overlay->pos(), QPointF(0, 0));
    // Even an overlay without a single red cell takes up its full size.
    QCOMPARE(overlay->boundingRect(), QRectF(0, 0, 30, 20));
}

void tst_ResultView::overlayIgnoresPictureChanges()
{
    ProbedResultView view;
    view.setOverlayImage(overlayWithRedCells(30, 20, {}));

    view.setImage(filledImage(10, 10, grey));
    view.scaleImage(2.0);

    // The picture went from 10 x 10 to 20 x 20, while the overlay keeps its 30 x 20.
    QCOMPARE(view.overlayItem()->pixmap().size(), QSize(30, 20));
    QCOMPARE(view.overlayItem()->pos(), QPointF(0, 0));
}

void tst_ResultView::sceneShowsOverlayOverPicture()
{
    ProbedResultView view;
    // The default outline starts at the top-left corner and would run across the small picture.
    view.setAOIVisible(false);
    view.setImage(filledImage(20, 20, grey));
    view.setOverlayImage(overlayWithRedCells(20, 20, {QPoint(5, 5)}));

    const SceneSnapshot snapshot(view.scene(), QRectF(0, 0, 20, 20));

    QVERIFY2(closeTo(snapshot.at(5, 5), blended), describe(snapshot.at(5, 5)));
    QCOMPARE(snapshot.at(10, 10), grey);
}

void tst_ResultView::sceneGrowsToHoldLargerOverlay()
{
    ProbedResultView view;
    // The mid line is switched on deliberately: its great length must not stretch the scene's
    // rectangle.
    view.setMidLineVisible(true);
    view.setImage(filledImage(20, 20, grey));

    view.setOverlayImage(overlayWithRedCells(200, 120, {}));

    // The overlay from (0, 0) and the default outline, whose pen reaches to -0.5.
    QCOMPARE(view.scene()->sceneRect(), QRectF(-0.5, -0.5, 200.5, 120.5));
}

void tst_ResultView::savedPictureBlendsOverlay_data()
{
    QTest::addColumn<double>("scale"); // of a 10 x 10 grey picture
    QTest::addColumn<QImage>("overlay"); // null: never set
    QTest::addColumn<QSize>("savedSize");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QColor>("expected");

    const QImage point = overlayWithRedCells(20, 20, {QPoint(5, 5)});
    // The 10 x 10 picture is doubled before saving, while cell (5, 5) of the overlay stays at (5,
    // 5).
    QTest::newRow("red cell blended at half opacity") << 2.0 << point << QSize(20, 20) << QPoint(5, 5) << blended;
    QTest::newRow("transparent overlay cell keeps the picture") << 2.0 << point << QSize(20, 20) << QPoint(10, 10) << grey;
    QTest::newRow("overlay never set: picture alone") << 2.0 << QImage() << QSize(20, 20) << QPoint(5, 5) << grey;
    QTest::newRow("overlay stays unscaled over the scaled picture")
        << 2.0 << overlayWithRedCells(20, 20, {QPoint(15, 15)}) << QSize(20, 20) << QPoint(15, 15) << blended;
    const QImage large = filledImage(40, 40, QColor(255, 0, 0), QImage::Format_ARGB32);
    QTest::newRow("larger overlay is cut at the picture's size")
        << 1.0 << large << QSize(10, 10) << QPoint(9, 9) << blended;
    const QImage small = filledImage(4, 4, QColor(255, 0, 0), QImage::Format_ARGB32);
    // A 4 x 4 overlay covers pixels 0 .. 3, so (3, 3) is the last blended one and (4, 4) in the
    // next row the first left grey.
    QTest::newRow("smaller overlay covers the top-left only") << 1.0 << small << QSize(10, 10) << QPoint(3, 3) << blended;
    QTest::newRow("smaller overlay leaves the rest") << 1.0 << small << QSize(10, 10) << QPoint(4, 4) << grey;
}

void tst_ResultView::savedPictureBlendsOverlay()
{
    QFETCH(double, scale);
    QFETCH(QImage, overlay);
    QFETCH(QSize, savedSize);
    QFETCH(QPoint, at);
    QFETCH(QColor, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.filePath("result.png");
    FakeDialogProvider dialogs(name);
    ProbedResultView view;
    view.setImage(filledImage(10, 10, grey));
    view.scaleImage(scale);
    // A null image marks the row in which setOverlayImage() is never called, so that saving has to
    // cope with an overlay that was never filled.
    if (!overlay.isNull())
        view.setOverlayImage(overlay);

    view.save2DImage();

    const QImage saved(name);
    QCOMPARE(saved.size(), savedSize);
    const QColor actual = saved.pixelColor(at);
    QVERIFY2(closeTo(actual, expected), describe(actual));
    // The saved picture must be opaque although the overlay is half transparent; closeTo() would
    // not notice a wrong alpha.
    QCOMPARE(actual.alpha(), 255);
}

void tst_ResultView::cancelledSaveWritesNothing()
{
    WorkingDirectory dir;
    QVERIFY(dir.isValid());
    FakeDialogProvider dialogs;
    ProbedResultView view;
    view.setImage(filledImage(20, 20, grey));
    view.setOverlayImage(overlayWithRedCells(20, 20, {QPoint(5, 5)}));

    view.save2DImage();

    // A single request means that cancelling brings up no message.
    QCOMPARE(dialogs.requests().size(), 1);
    const FakeDialogProvider::Request& request = dialogs.requests().first();
    QVERIFY(!request.parent);
    QCOMPARE(request.caption, QStringLiteral("Save image"));
    QCOMPARE(request.dir, QStringLiteral("."));
    QCOMPARE(request.filter, QStringLiteral("PNG files (*.png)"));
    QVERIFY(dir.isEmpty());
}

void tst_ResultView::failedSaveIsReported()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The folder "missing" is never created, so the file cannot be opened for writing.
    const QString name = dir.filePath("missing/result.png");
    FakeDialogProvider dialogs(name);
    ProbedResultView view;
    view.setImage(filledImage(20, 20, grey));
    view.setOverlayImage(overlayWithRedCells(20, 20, {QPoint(5, 5)}));

    view.save2DImage();

    // The file dialog comes first, then the message that names the file and the reason.
    QCOMPARE(dialogs.requests().size(), 2);
    const FakeDialogProvider::Request& message = dialogs.requests().at(1);
    QCOMPARE(message.kind, QStringLiteral("information"));
    QCOMPARE(message.caption, QStringLiteral("Save image"));
    QCOMPARE(message.dir, QStringLiteral("Cannot save %1: No such file or directory").arg(name));
}

// The evaluation view's graph is never handed to a window container.
void tst_ResultView::graphWithoutContainerDiesWithView()
{
    auto* view = new ProbedResultView;
    // QPointer becomes null when its object is destroyed, so it can be asked safely after the view
    // is gone. A window container would take ownership of the graph; without one, the view has to
    // delete it, and a leaked graph would leave the pointer set.
    QPointer<Q3DSurface> graph = view->graph();

    delete view;

    QVERIFY(graph.isNull());
}

QTEST_MAIN(tst_ResultView)
#include "tst_ResultView.moc"
