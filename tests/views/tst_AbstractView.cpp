/*
 * Checks how the views derived from AbstractView attach to a graphics view, zoom, react to a save
 * button and release their scene. The basic rules are tested on CountingView, a minimal subclass;
 * keeping the centre is tested for each ViewKind, which makeView turns into a concrete view and
 * showPicture fills through that view's own calls. The centre is measured by mapping the middle of
 * the viewport back into the scene and comparing it with pictureCentre or an earlier reading.
 * Attaching comes before the zoom, and waits let the event loop lay out scroll bars before the
 * last reading.
 */
#include "AbstractView.h"
#include "Dual2D3DView.h"
#include "GLDriverPin.h"
#include "MaskView.h"
#include "MidLinePixmapItem.h"
#include "OverlayView.h"
#include "ResultView.h"
#include "T2_View.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {
// A view that counts its saves, to see which override a save button reaches.
class CountingView : public AbstractView
{
public:
    // Counting instead of saving keeps dialogs and files out of the button test. A call that
    // stopped in the base class leaves the count at 0, and a doubled connection would make it 2
    // after one click.
    void save2DImage() override { ++saves; }
    QGraphicsScene* scene() const { return m_scene; }
    int saves = 0;
};

// Every view class that shows a 2D picture in a graphics view.
enum class ViewKind { T2, Mask, Overlay, Dual2D3D, Result };

// The caller owns the result. The switch has no default label, so a compiler can warn about an
// enumerator without a case; the null return is reached only by a value outside the enumerators.
std::unique_ptr<AbstractView> makeView(ViewKind kind)
{
    switch (kind) {
    case ViewKind::T2:
        return std::make_unique<T2_View>();
    case ViewKind::Mask:
        return std::make_unique<MaskView>();
    case ViewKind::Overlay:
        return std::make_unique<OverlayView>();
    case ViewKind::Dual2D3D:
        return std::make_unique<Dual2D3DView>();
    case ViewKind::Result:
        return std::make_unique<ResultView>();
    }
    return nullptr;
}

// A 512 x 512 picture as each view shows a new result.
void showPicture(ViewKind kind, AbstractView* view)
{
    // Side 512 is the number the zoom tests are built on: at 230 % it covers 512 × 2.3 = 1177.6
    // pixels, far more than a 600 pixel view.
    QImage picture(512, 512, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    // The overlay takes its picture through setT2Image and leaves here, because the cast to
    // SingleImageView below is meant for the other kinds.
    if (kind == ViewKind::Overlay) {
        static_cast<OverlayView*>(view)->setT2Image(picture);
        return;
    }
    // The cast is unchecked, so kind must be the one that makeView built this view from.
    static_cast<SingleImageView*>(view)->setImage(picture);
    if (kind == ViewKind::Result) {
        QImage overlay(512, 512, QImage::Format_ARGB32);
        // A new QImage has undefined pixels; the fill makes the overlay cover nothing.
        overlay.fill(Qt::transparent);
        static_cast<ResultView*>(view)->setOverlayImage(overlay);
    }
}

// The single-image views draw the picture from the scene origin, the overlay
// centred on it.
QPointF pictureCentre(ViewKind kind)
{
    // 256 is half the side used in showPicture, so the two have to change together.
    return kind == ViewKind::Overlay ? QPointF(0, 0) : QPointF(256, 256);
}

// The row-driven centring tests all run through this table, so a new ViewKind is covered by them
// only once it has an entry here.
const std::pair<const char*, ViewKind> viewKinds[] = {
    {"T2 view", ViewKind::T2},           {"mask view", ViewKind::Mask},
    {"overlay view", ViewKind::Overlay}, {"dual 2D/3D view", ViewKind::Dual2D3D},
    {"result view", ViewKind::Result},
};

// Gives names such as "mask view: page never shown, ...". Both markers are replaced in one pass,
// so percent signs inside the inserted texts cannot be taken for markers.
QString rowName(const char* viewName, const char* what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(viewName), QLatin1String(what));
}

// Fills a single column, so the calling _data function must have declared exactly one, of type
// ViewKind, beforehand.
void addKindRows(const char* what)
{
    for (const auto& [name, kind] : viewKinds)
        QTest::newRow(qPrintable(rowName(name, what))) << kind;
}

// The scene point at the exact middle of the viewport.
QPointF viewportCentre(const QGraphicsView& graphicsView)
{
    // QSizeF keeps half pixels: a viewport 585 wide has its middle at 292.5, not 292. The viewport
    // excludes the scroll bars, so this middle moves when one appears.
    const QSizeF size = graphicsView.viewport()->size();
    // viewportTransform leads from the scene to the viewport and contains both zoom and scroll
    // position, hence the inverse.
    return graphicsView.viewportTransform().inverted().map(QPointF(size.width() / 2, size.height() / 2));
}

// Within a scene pixel in both directions.
bool withinAPixel(const QPointF& actual, const QPointF& expected)
{
    // Scroll bars hold whole pixels, so an exact match cannot be expected.
    if (qAbs(actual.x() - expected.x()) <= 1 && qAbs(actual.y() - expected.y()) <= 1)
        return true;
    // QVERIFY reports only the failed expression; this puts the measured numbers into the log.
    qWarning("centre (%.2f, %.2f), expected (%.2f, %.2f)", actual.x(), actual.y(), expected.x(), expected.y());
    return false;
}

// A shown form graphics view with a view attached and nothing shown yet.
struct ShownView
{
    ShownView(ViewKind kind, int width, int height)
        : view(makeView(kind))
    {
        graphicsView.resize(width, height);
        view->setView(&graphicsView, nullptr);
        graphicsView.show();
    }
    // Declared before the graphics view and therefore destroyed after it, so the widget is gone
    // before the scene it shows.
    std::unique_ptr<AbstractView> view;
    QGraphicsView graphicsView;
};
}

// Lets QVariant carry a ViewKind, which addColumn and QFETCH need. The macro has to stand at
// global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(ViewKind)

class tst_AbstractView : public QObject
{
    Q_OBJECT

private slots:
    void setViewShowsSceneWithExactlyTwoHints();
    void zoomIsPureScale_data();
    void zoomIsPureScale();
    void zoomReplacesPreviousZoom();
    void zoomBeforeSetViewDoesNothing();
    void saveButtonRunsMostDerivedSaveOnce();
    void destroyingViewDeletesSceneItems();
    void zoomRightAfterPictureKeepsItCentred_data();
    void zoomRightAfterPictureKeepsItCentred();
    void smallZoomStepsEndAtStartCentre_data();
    void smallZoomStepsEndAtStartCentre();
    void zoomAfterScrollingKeepsViewportMiddle_data();
    void zoomAfterScrollingKeepsViewportMiddle();
    void zoomOfHiddenViewKeepsPictureCentred_data();
    void zoomOfHiddenViewKeepsPictureCentred();
    void shownZoomIsStillPureScale_data();
    void shownZoomIsStillPureScale();
    void cleanupTestCase();
};

void tst_AbstractView::setViewShowsSceneWithExactlyTwoHints()
{
    CountingView view;
    QGraphicsView graphicsView;
    // Text antialiasing is on in a new graphics view. Confirming that first makes the exact
    // comparison below prove that setView replaces the hints and does not just add two.
    QVERIFY(graphicsView.renderHints().testFlag(QPainter::TextAntialiasing));

    view.setView(&graphicsView, nullptr);

    QCOMPARE(graphicsView.scene(), view.scene());
    QCOMPARE(graphicsView.renderHints(), QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
}

void tst_AbstractView::zoomIsPureScale_data()
{
    QTest::addColumn<double>("percent");
    QTest::addColumn<double>("scale");
    QTest::newRow("100 percent is the identity") << 100.0 << 1.0;
    QTest::newRow("50 percent halves the picture") << 50.0 << 0.5;
    QTest::newRow("250 percent") << 250.0 << 2.5;
}

void tst_AbstractView::zoomIsPureScale()
{
    QFETCH(double, percent);
    QFETCH(double, scale);
    CountingView view;
    QGraphicsView graphicsView;
    view.setView(&graphicsView, nullptr);

    view.setZoom(percent);

    // Shear and offset must be zero as well: the matrix holds nothing but percent / 100, so any
    // centring has to go through the scroll position.
    QCOMPARE(graphicsView.transform(), QTransform(scale, 0, 0, scale, 0, 0));
}

void tst_AbstractView::zoomReplacesPreviousZoom()
{
    CountingView view;
    QGraphicsView graphicsView;
    view.setView(&graphicsView, nullptr);
    // Leaves a foreign transform behind. If setZoom scaled the current matrix, 200 % and then 50 %
    // would end at 2 × 0.5 = 1, still rotated, instead of a plain 0.5.
    graphicsView.rotate(30);

    view.setZoom(200);
    view.setZoom(50);

    QCOMPARE(graphicsView.transform(), QTransform(0.5, 0, 0, 0.5, 0, 0));
}

void tst_AbstractView::zoomBeforeSetViewDoesNothing()
{
    CountingView holder;
    // With nothing attached the call must neither crash nor be remembered: the graphics view
    // attached afterwards still starts at the identity.
    holder.setZoom(50);

    QGraphicsView graphicsView;
    holder.setView(&graphicsView, nullptr);
    QVERIFY(graphicsView.transform().isIdentity());
}

void tst_AbstractView::saveButtonRunsMostDerivedSaveOnce()
{
    CountingView view;
    QGraphicsView graphicsView;
    QPushButton button;
    view.setView(&graphicsView, &button);

    button.click();
    QCOMPARE(view.saves, 1);
    button.click();
    QCOMPARE(view.saves, 2);
}

void tst_AbstractView::destroyingViewDeletesSceneItems()
{
    // A QPointer turns null when its object dies, so it can be read after the scope in which the
    // view, its scene and the item ended.
    QPointer<MidLinePixmapItem> item;
    {
        CountingView view;
        auto* picture = new MidLinePixmapItem;
        view.scene()->addItem(picture);
        item = picture;
    }
    QVERIFY(item.isNull());
}

// 512 pixels fit a 600 x 600 view at 100 % and need both scroll bars at 230 %,
// the zoom that a drag of the slider reaches.
void tst_AbstractView::zoomRightAfterPictureKeepsItCentred_data()
{
    QTest::addColumn<ViewKind>("kind");
    addKindRows("one zoom to 230 % before any event");
}

void tst_AbstractView::zoomRightAfterPictureKeepsItCentred()
{
    QFETCH(ViewKind, kind);
    ShownView shown(kind, 600, 600);
    QVERIFY(QTest::qWaitForWindowExposed(&shown.graphicsView));

    // No events are handled between the picture and the zoom, so the graphics view may not have
    // taken up the new extent of the scene yet.
    showPicture(kind, shown.view.get());
    shown.view->setZoom(230);

    QVERIFY(withinAPixel(viewportCentre(shown.graphicsView), pictureCentre(kind)));
    // The scroll bars that 230 % needs are laid out from the event loop.
    QTest::qWait(50);
    QVERIFY(withinAPixel(viewportCentre(shown.graphicsView), pictureCentre(kind)));
}

void tst_AbstractView::smallZoomStepsEndAtStartCentre_data()
{
    QTest::addColumn<ViewKind>("kind");
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("eventsBetween");
    const std::tuple<const char*, int, bool> ways[] = {
        {"drag by 1 % without events between", 1, false},
        {"drag by 1 % with events between", 1, true},
        {"PageUp steps of 10 % with events between", 10, true},
    };
    for (const auto& [what, step, eventsBetween] : ways)
        for (const auto& [name, kind] : viewKinds)
            QTest::newRow(qPrintable(rowName(name, what))) << kind << step << eventsBetween;
}

void tst_AbstractView::smallZoomStepsEndAtStartCentre()
{
    QFETCH(ViewKind, kind);
    QFETCH(int, step);
    QFETCH(bool, eventsBetween);
    ShownView shown(kind, 600, 600);
    QVERIFY(QTest::qWaitForWindowExposed(&shown.graphicsView));
    showPicture(kind, shown.view.get());

    // Step 1 makes 130 zooms, 101 to 230; step 10 makes 13, 110 to 230. Rounding a little at each
    // step could add up to a visible drift, which the one-pixel limit at the end would reveal.
    for (int percent = 100 + step; percent <= 230; percent += step) {
        shown.view->setZoom(percent);
        if (eventsBetween)
            QTest::qWait(1);
    }
    QTest::qWait(50);

    QVERIFY(withinAPixel(viewportCentre(shown.graphicsView), pictureCentre(kind)));
}

// 512 pixels need the vertical scroll bar of a 700 x 300 view at 100 %; at 150 %
// (768 pixels) the horizontal one appears as well and the viewport loses its height.
void tst_AbstractView::zoomAfterScrollingKeepsViewportMiddle_data()
{
    QTest::addColumn<ViewKind>("kind");
    addKindRows("scrolled down 100 pixels, then 150 %");
}

void tst_AbstractView::zoomAfterScrollingKeepsViewportMiddle()
{
    QFETCH(ViewKind, kind);
    ShownView shown(kind, 700, 300);
    QVERIFY(QTest::qWaitForWindowExposed(&shown.graphicsView));
    showPicture(kind, shown.view.get());
    QTest::qWait(50);
    QScrollBar* vertical = shown.graphicsView.verticalScrollBar();
    // The scroll range is roughly 512 − 300 = 212 pixels. Without this check a shorter range would
    // clamp setValue silently and the test would scroll less than it says.
    QVERIFY(vertical->maximum() > vertical->minimum() + 100);
    vertical->setValue(vertical->minimum() + 100);
    QTest::qWait(50);
    const QPointF before = viewportCentre(shown.graphicsView);
    // Scrolled 100 pixels down from the picture's top at 100 %.
    QVERIFY(before.y() > pictureCentre(kind).y() - 256 + 100);

    shown.view->setZoom(150);
    QTest::qWait(50);

    // The reference is the middle seen before the zoom and not the picture's centre, since a zoom
    // must keep the place the user scrolled to.
    QVERIFY(withinAPixel(viewportCentre(shown.graphicsView), before));
}

// A zoom slider zooms the views of the pages behind the shown one as well: a page
// never shown yet, or one shown before and hidden since.
void tst_AbstractView::zoomOfHiddenViewKeepsPictureCentred_data()
{
    QTest::addColumn<ViewKind>("kind");
    QTest::addColumn<bool>("shownBefore");
    for (const auto& [name, kind] : viewKinds) {
        QTest::newRow(qPrintable(rowName(name, "page never shown, dragged to 230 %"))) << kind << false;
        QTest::newRow(qPrintable(rowName(name, "page shown before, dragged to 230 %"))) << kind << true;
    }
}

void tst_AbstractView::zoomOfHiddenViewKeepsPictureCentred()
{
    QFETCH(ViewKind, kind);
    QFETCH(bool, shownBefore);
    std::unique_ptr<AbstractView> view = makeView(kind);
    // Made before the page, so that it outlives the page and the graphics view the page owns.
    QWidget page;
    auto* graphicsView = new QGraphicsView(&page);
    (new QVBoxLayout(&page))->addWidget(graphicsView);
    page.resize(600, 600);
    view->setView(graphicsView, nullptr);
    // A page never shown has not applied its layout, so the zooms run at a viewport size that
    // changes on show; a page shown before already has its final size.
    if (shownBefore) {
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.hide();
    }
    showPicture(kind, view.get());

    for (int percent = 101; percent <= 230; ++percent) {
        view->setZoom(percent);
        QTest::qWait(1);
    }
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QTest::qWait(50);

    QVERIFY(withinAPixel(viewportCentre(*graphicsView), pictureCentre(kind)));
}

void tst_AbstractView::shownZoomIsStillPureScale_data()
{
    QTest::addColumn<ViewKind>("kind");
    addKindRows("230 % by 1 % steps, then 100 %");
}

void tst_AbstractView::shownZoomIsStillPureScale()
{
    QFETCH(ViewKind, kind);
    ShownView shown(kind, 600, 600);
    QVERIFY(QTest::qWaitForWindowExposed(&shown.graphicsView));
    showPicture(kind, shown.view.get());

    // After 130 zooms in a row the matrix must equal the last one alone, 2.3, with no offset left
    // over from keeping the centre.
    for (int percent = 101; percent <= 230; ++percent)
        shown.view->setZoom(percent);
    QTest::qWait(50);
    QCOMPARE(shown.graphicsView.transform(), QTransform(2.3, 0, 0, 2.3, 0, 0));

    // Moves the view off the middle, so that the zoom back starts from a scrolled position and
    // still has to end at the identity.
    shown.graphicsView.horizontalScrollBar()->setValue(shown.graphicsView.horizontalScrollBar()->minimum());
    shown.view->setZoom(100);
    QVERIFY(shown.graphicsView.transform().isIdentity());
}

void tst_AbstractView::cleanupTestCase()
{
    // Runs once after the last test, while the application object made by QTEST_MAIN still exists.
    keepGLDriversLoaded();
}

QTEST_MAIN(tst_AbstractView)
#include "tst_AbstractView.moc"
