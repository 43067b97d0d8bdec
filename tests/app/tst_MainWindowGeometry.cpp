/*
 * Drives a complete main window through a fixture: the tests write small BMP files, load them
 * through the window's buttons, set widgets by name, and then read the holders, the processor, the
 * extractor and the overlay scene through a probe. Most expected numbers follow one rule: a box
 * corner is the slider position minus half the box plus half the scaled image, with the vertical
 * slider negated because scene y grows downwards. Values set in the widgets stay in force for
 * images loaded later, so the order of loading and setting is part of what is tested. Each test
 * builds its own fixture and shares no window with the others. The last tests cover scales at
 * which a holder no longer keeps its scaled image whole.
 */
#include "MainWindowFixture.h"

#include "TransparentPixmapItem.h"

#include <QFile>
#include <QGraphicsEllipseItem>

#include <sys/resource.h>

using Probe = MainWindowProbe;

namespace {

// The overlay's picture items lie at z 0 (T2), 1 (DWI) and 2 (ADC), the outline at z 3.
TransparentPixmapItem* overlayItem(MainWindowFixture& f, double z)
{
    // The z value alone tells the three pictures apart, and comparing doubles with == is exact
    // here because 0, 1 and 2 are represented without rounding. Callers use the result without a
    // null check, so the three items have to be in the scene even while their holders have no
    // image: overlayControlsChangeOnlyThePicture loads T2 alone and still asks for DWI and ADC.
    for (QGraphicsItem* item : f.widget<QGraphicsView>("overlayImagesView")->scene()->items())
        if (auto* picture = dynamic_cast<TransparentPixmapItem*>(item); picture && picture->zValue() == z)
            return picture;
    return nullptr;
}

// Takes the first ellipse in the scene, whatever its z value, so it relies on the outline being
// the one ellipse there. A second ellipse item would make the result depend on the order of
// items().
QGraphicsEllipseItem* overlayOutline(MainWindowFixture& f)
{
    for (QGraphicsItem* item : f.widget<QGraphicsView>("overlayImagesView")->scene()->items())
        if (auto* ellipse = dynamic_cast<QGraphicsEllipseItem*>(item))
            return ellipse;
    return nullptr;
}

// A flat grey is enough where a test looks at sizes and positions alone. The returned path is what
// the load buttons are then given through the dialog.
QString uniformBmp(MainWindowFixture& f, const QString& name, int width, int height, int grey)
{
    return f.writeBmp(name, width, height, [grey](int, int) { return grey; });
}

} // namespace

// Loading, the area-of-interest box over the three images, and the overlay controls.
class tst_MainWindowGeometry : public QObject
{
    Q_OBJECT

private slots:
    void boxOfALoadedImage();
    void slidersMoveTheBoxOfEveryHolder_data();
    void slidersMoveTheBoxOfEveryHolder();
    void scaleMovesOnlyItsOwnHolder();
    void scaleZeroLeavesAnEmptyHolderImage();
    void areaOfInterestComesFromTheBoxCentre();
    void loadDialogsAskAsTheButtonSays();
    void cancelledDialogLoadsNothing();
    void damagedDicomKeepsTheOldImage();
    void unreadableBmpIsReported();
    void unknownTypeReadsNothing();
    void overlayControlsChangeOnlyThePicture();
    void geometryRefreshBringsEverythingToTheWidgets();
    void largestScaleKeepsTheHoldersSmall();
    void areaOfInterestAtLargeScalesIsCutFromTheWholeScaling_data();
    void areaOfInterestAtLargeScalesIsCutFromTheWholeScaling();
    void memoryShortageAtExtractionIsReported();
    // Qt Test calls this by its name, once, after the last test function has run.
    void cleanupTestCase() { keepGLDriversLoaded(); }
};

// 256 × 256 at scale 1, half-width 50, height 50, centre (0, 0): the box starts at
// (0 − 50 + 128, 0 − 25 + 128).
void tst_MainWindowGeometry::boxOfALoadedImage()
{
    MainWindowFixture f;
    f.load("OverlayImgLoadT2_BMP", uniformBmp(f, "t2.bmp", 256, 256, 90));
    QCOMPARE(f.probe().holder(Probe::T2).aoiX(), 78.0);
    QCOMPARE(f.probe().holder(Probe::T2).aoiY(), 103.0);
    QCOMPARE(f.probe().holder(Probe::T2).aoiHalfWidth(), 50.0);
    QCOMPARE(f.probe().holder(Probe::T2).aoiHeight(), 50.0);
    QCOMPARE(f.probe().holder(Probe::T2).image().size(), QSize(256, 256));
    QCOMPARE(f.probe().holder(Probe::T2).image().format(), QImage::Format_Grayscale8);
    // HCells is half the box's width while VCells is its whole height. The processor gets full
    // sizes, so 50 and 50 become 100 × 50.
    QCOMPARE(f.probe().processor().aoiWidth(), 100);
    QCOMPARE(f.probe().processor().aoiHeight(), 50);
    // The other holders have no image: their boxes stay around the scene origin.
    QCOMPARE(f.probe().holder(Probe::DWI).aoiX(), -50.0);
    // With no image there is no half size to add: 0 − 50 / 2 = −25.
    QCOMPARE(f.probe().holder(Probe::ADC).aoiY(), -25.0);
    QCOMPARE(f.probe().type(Probe::T2), QStringLiteral("BMP"));
    QVERIFY(f.status().isEmpty());
}

void tst_MainWindowGeometry::slidersMoveTheBoxOfEveryHolder_data()
{
    // The first four columns are widget values, the last two the expected top left corners. Two
    // image sizes are used so that a box computed from the wrong holder's image gives a different
    // corner.
    QTest::addColumn<int>("horizontal");
    QTest::addColumn<int>("vertical");
    QTest::addColumn<int>("hCells");
    QTest::addColumn<int>("vCells");
    QTest::addColumn<QPointF>("t2Box");
    QTest::addColumn<QPointF>("dwiBox");

    // T2 is 256 × 256, DWI 200 × 100, both at scale 1.
    QTest::newRow("right 100") << 100 << 0 << 50 << 50 << QPointF(178, 103) << QPointF(150, 25);
    // DWI is 100 pixels high, so its corner is −100 − 25 + 50 = −75, above the image's top edge.
    // The box is not clamped to the image.
    QTest::newRow("up 100 is scene y -100") << 0 << 100 << 50 << 50 << QPointF(78, 3) << QPointF(50, -75);
    QTest::newRow("left and down") << -30 << -40 << 50 << 50 << QPointF(48, 143) << QPointF(20, 65);
    // An odd height of 31 gives half a pixel: 0 − 15.5 + 128 = 112.5 for T2 and 0 − 15.5 + 50 =
    // 34.5 for DWI. The corners must keep that fraction.
    QTest::newRow("wider and taller") << 0 << 0 << 80 << 31 << QPointF(48, 112.5) << QPointF(20, 34.5);
}

void tst_MainWindowGeometry::slidersMoveTheBoxOfEveryHolder()
{
    QFETCH(int, horizontal);
    QFETCH(int, vertical);
    QFETCH(int, hCells);
    QFETCH(int, vCells);
    QFETCH(QPointF, t2Box);
    QFETCH(QPointF, dwiBox);

    MainWindowFixture f;
    f.load("OverlayImgLoadT2_BMP", uniformBmp(f, "t2.bmp", 256, 256, 90));
    f.load("OverlayImgLoadDWI_BMP", uniformBmp(f, "dwi.bmp", 200, 100, 90));
    f.setValue("horizontalSlider", horizontal);
    f.setValue("verticalSlider", vertical);
    f.setValue("HCells", hCells);
    f.setValue("VCells", vCells);

    QCOMPARE(QPointF(f.probe().holder(Probe::T2).aoiX(), f.probe().holder(Probe::T2).aoiY()), t2Box);
    QCOMPARE(QPointF(f.probe().holder(Probe::DWI).aoiX(), f.probe().holder(Probe::DWI).aoiY()), dwiBox);
    QCOMPARE(f.probe().holder(Probe::DWI).aoiHalfWidth(), double(hCells));
    // ADC was never loaded here, yet its box has to take the new size as well.
    QCOMPARE(f.probe().holder(Probe::ADC).aoiHeight(), double(vCells));
    QCOMPARE(f.probe().processor().aoiWidth(), 2 * hCells);
    QCOMPARE(f.probe().processor().aoiHeight(), vCells);
    // The outline is placed by its centre in scene coordinates, so its position is the slider pair
    // with y negated and depends on no image size.
    QCOMPARE(overlayOutline(f)->pos(), QPointF(horizontal, -vertical));
}

void tst_MainWindowGeometry::scaleMovesOnlyItsOwnHolder()
{
    MainWindowFixture f;
    // One file serves all three holders, so a difference between them can come from the scale
    // alone.
    const QString path = uniformBmp(f, "img.bmp", 256, 256, 90);
    f.load("OverlayImgLoadT2_BMP", path);
    f.load("OverlayImgLoadDWI_BMP", path);
    f.load("OverlayImgLoadADC_BMP", path);

    f.setValue("OverlayScaleDWI", 2.0);
    // The scaled DWI is 512 × 512, so the same box lies 128 pixels further in.
    QCOMPARE(f.probe().holder(Probe::DWI).image().size(), QSize(512, 512));
    QCOMPARE(f.probe().holder(Probe::DWI).aoiX(), 206.0);
    QCOMPARE(f.probe().holder(Probe::DWI).aoiY(), 231.0);
    // Scaling enlarges the image and not the box: the half-width stays 50 and the processor still
    // gets 100 × 50.
    QCOMPARE(f.probe().holder(Probe::DWI).aoiHalfWidth(), 50.0);
    QCOMPARE(f.probe().holder(Probe::T2).aoiX(), 78.0);
    QCOMPARE(f.probe().holder(Probe::ADC).aoiY(), 103.0);
    QCOMPARE(f.probe().holder(Probe::T2).image().size(), QSize(256, 256));
    QCOMPARE(f.probe().processor().aoiWidth(), 100);
    QCOMPARE(f.probe().processor().aoiHeight(), 50);
    QCOMPARE(overlayItem(f, 1)->scale(), 2.0);
    QCOMPARE(overlayItem(f, 0)->scale(), 1.0);

    // A later load applies the scale the spin box holds.
    f.load("OverlayImgLoadDWI_BMP", uniformBmp(f, "small.bmp", 100, 60, 30));
    QCOMPARE(f.probe().holder(Probe::DWI).image().size(), QSize(200, 120));
    // 100 × 60 at scale 2 is 200 × 120, so the corner is (0 − 50 + 100, 0 − 25 + 60).
    QCOMPARE(f.probe().holder(Probe::DWI).aoiX(), 50.0);
    QCOMPARE(f.probe().holder(Probe::DWI).aoiY(), 35.0);
}

void tst_MainWindowGeometry::scaleZeroLeavesAnEmptyHolderImage()
{
    MainWindowFixture f;
    f.load("OverlayImgLoadT2_BMP", uniformBmp(f, "t2.bmp", 256, 256, 90));
    f.setValue("OverlayScaleT2", 0.0);
    QCOMPARE(f.probe().holder(Probe::T2).image().size(), QSize(0, 0));
    // An image of 0 × 0 adds nothing to the corner, which falls back to where it is without an
    // image: 0 − 50 + 0.
    QCOMPARE(f.probe().holder(Probe::T2).aoiX(), -50.0);
    // Every computation still runs: the area of interest is black.
    f.click("SymmetryAOIT2RefreshButton");
    const QImage aoi = f.picture("SymmetryAOIT2View");
    QCOMPARE(aoi.size(), QSize(512, 512));
    QCOMPARE(qGray(aoi.pixel(256, 256)), 0);
}

// T2 carries its column and DWI its row as grey values, so each area-of-interest
// pixel tells where in the source it came from.
void tst_MainWindowGeometry::areaOfInterestComesFromTheBoxCentre()
{
    MainWindowFixture f;
    f.load("OverlayImgLoadT2_BMP", f.writeBmp("columns.bmp", 256, 256, [](int x, int) { return x; }));
    f.load("OverlayImgLoadDWI_BMP", f.writeBmp("rows.bmp", 256, 256, [](int, int y) { return y; }));
    // The DWI button is the one pressed, yet the T2 view is read too: the test expects both views
    // to be filled without pressing the T2 button.
    f.click("SymmetryAOIDWIRefreshButton");
    const QImage t2 = f.picture("SymmetryAOIT2View");
    const QImage dwi = f.picture("SymmetryAOIDWIView");
    QCOMPARE(t2.size(), QSize(512, 512));

    // Offsets from the box centre. The box is half open, 100 columns from −50 to 49 and 50 rows
    // from −25 to 24, so the first five points are the centre and the ends of both axes. The last
    // one is well inside the ellipse: (30/50)² + (15/25)² = 0.72, below 1.
    const QList<QPoint> insideEllipse = {{0, 0}, {-50, 0}, {49, 0}, {0, -25}, {0, 24}, {-20, 10}, {30, -15}};
    for (const QPoint& d : insideEllipse) {
        // The box centre lands on pixel (256, 256) of the 512 × 512 view and comes from source
        // pixel (128, 128). For d = (−50, 0) the view pixel (206, 256) must show grey 78, the
        // column of the box's left edge. No expected grey here is 0, so a black pixel cannot pass
        // for a copied one.
        QCOMPARE(qGray(t2.pixel(256 + d.x(), 256 + d.y())), 128 + d.x());
        QCOMPARE(qGray(dwi.pixel(256 + d.x(), 256 + d.y())), 128 + d.y());
    }
    // Corners of the box lie outside the ellipse, and so does everything beyond the box.
    QCOMPARE(qGray(t2.pixel(256 + 49, 256 + 24)), 0);
    QCOMPARE(qGray(t2.pixel(256 - 50, 256 - 25)), 0);
    // Offset 50 on the centre row is the first column beyond the box, right beside the last one
    // that carries the image.
    QCOMPARE(qGray(t2.pixel(256 + 50, 256)), 0);
}

void tst_MainWindowGeometry::loadDialogsAskAsTheButtonSays()
{
    struct Case {
        const char* button;
        const char* caption;
        const char* filter;
    };
    const Case cases[] = {
        {"OverlayImgLoadT2_BMP", "Open image file", "Image files (*.bmp)"},
        {"OverlayImgLoadDWI_BMP", "Open image file", "Image files (*.bmp)"},
        {"OverlayImgLoadADC_BMP", "Open image file", "Image files (*.bmp)"},
        {"OverlayImgLoadT2_DICOM", "Open DICOM file", "DICOM files (*.dcm)"},
        {"OverlayImgLoadDWI_DICOM", "Open DICOM file", "DICOM files (*.dcm)"},
        {"OverlayImgLoadADC_DICOM", "Open DICOM file", "DICOM files (*.dcm)"},
    };
    MainWindowFixture f;
    for (const Case& c : cases) {
        // One window serves all six buttons, so the count is taken before each click. The check
        // then shows that a click asks exactly once, and last() is that click's request.
        const int before = f.dialogs().requests().size();
        f.click(c.button);
        QCOMPARE(f.dialogs().requests().size(), before + 1);
        const FakeDialogProvider::Request& request = f.dialogs().requests().last();
        QCOMPARE(request.kind, QStringLiteral("open"));
        QCOMPARE(request.parent, &f.window());
        QCOMPARE(request.caption, QString::fromLatin1(c.caption));
        QCOMPARE(request.dir, QStringLiteral("."));
        QCOMPARE(request.filter, QString::fromLatin1(c.filter));
    }
}

void tst_MainWindowGeometry::cancelledDialogLoadsNothing()
{
    MainWindowFixture f;
    f.load("OverlayImgLoadT2_BMP", uniformBmp(f, "t2.bmp", 256, 256, 90));
    // An empty answer stands for a cancelled dialog. The DICOM button is used after a BMP load so
    // that a type changed too early would show as "DICOM".
    f.load("OverlayImgLoadT2_DICOM", QString());
    QCOMPARE(f.probe().type(Probe::T2), QStringLiteral("BMP"));
    QCOMPARE(f.probe().holder(Probe::T2).image().size(), QSize(256, 256));
}

void tst_MainWindowGeometry::damagedDicomKeepsTheOldImage()
{
    MainWindowFixture f;
    f.load("OverlayImgLoadT2_BMP", uniformBmp(f, "t2.bmp", 256, 256, 90));
    const QString damaged = f.file("damaged.dcm");
    QFile file(damaged);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A DICOM file starts with a 128-byte preamble and the letters DICM. Both are in place here,
    // so the damage lies in the bytes that follow the signature.
    file.write(QByteArray(128, '\0') + "DICM" + QByteArray(40, '\x7f'));
    file.close();

    // Changed before the failing load so that the last check can tell that the box is still
    // computed from the kept image: 0 − 40 + 128 = 88, where a dropped image would give −40.
    f.setValue("HCells", 40);
    f.load("OverlayImgLoadT2_DICOM", damaged);
    QVERIFY2(f.status().startsWith(QStringLiteral("Cannot read ") + damaged), qPrintable(f.status()));
    QCOMPARE(f.probe().holder(Probe::T2).image().size(), QSize(256, 256));
    QCOMPARE(overlayItem(f, 0)->pixmap().size(), QSize(256, 256));
    // Path and type name the file that was asked for, although the picture is still that of the
    // earlier one.
    QCOMPARE(f.probe().path(Probe::T2), damaged);
    QCOMPARE(f.probe().type(Probe::T2), QStringLiteral("DICOM"));
    QCOMPARE(f.probe().holder(Probe::T2).aoiX(), 88.0);
}

void tst_MainWindowGeometry::unreadableBmpIsReported()
{
    MainWindowFixture f;
    f.load("OverlayImgLoadDWI_BMP", uniformBmp(f, "dwi.bmp", 256, 256, 90));
    const QString broken = f.file("broken.bmp");
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The two letters of the BMP signature are right, but no valid header follows them.
    file.write("BM this is no bitmap");
    file.close();

    f.load("OverlayImgLoadDWI_BMP", broken);
    QVERIFY2(f.status().startsWith(QStringLiteral("Cannot read ") + broken + QStringLiteral(": ")),
             qPrintable(f.status()));
    // The unreadable file replaces the image, as a missing one does.
    QVERIFY(f.probe().holder(Probe::DWI).image().isNull());
    QCOMPARE(f.probe().path(Probe::DWI), broken);

    // This file is never created. Its message has to stand at the start of the status bar although
    // the DWI failure came before it.
    f.load("OverlayImgLoadADC_BMP", f.file("missing.bmp"));
    QVERIFY(f.status().startsWith(QStringLiteral("Cannot read ") + f.file("missing.bmp")));
}

void tst_MainWindowGeometry::unknownTypeReadsNothing()
{
    MainWindowFixture f;
    const QString path = uniformBmp(f, "t2.bmp", 256, 256, 90);
    // Calls the loader directly because the buttons supply the types BMP and DICOM themselves. The
    // file is readable, so the lower-case type alone causes the refusal: types are matched with
    // regard to case.
    f.probe().loadImage(Probe::T2, path, QStringLiteral("bmp"));
    QVERIFY(f.probe().holder(Probe::T2).image().isNull());
    QCOMPARE(f.probe().type(Probe::T2), QStringLiteral("bmp"));
    const QString unknown = QStringLiteral("Cannot read %1: unknown image type bmp").arg(path);
    QCOMPARE(f.status(), unknown);
    // An empty type (a project saved before any image) adds no word of its own.
    f.probe().loadImage(Probe::T2, QString(), QString());
    QVERIFY(f.probe().path(Probe::T2).isEmpty());
    QCOMPARE(f.status(), unknown);
    QCOMPARE(f.probe().holder(Probe::T2).aoiX(), -50.0);
}

void tst_MainWindowGeometry::overlayControlsChangeOnlyThePicture()
{
    MainWindowFixture f;
    f.load("OverlayImgLoadT2_BMP", uniformBmp(f, "t2.bmp", 256, 256, 90));
    f.setValue("OverlayT2Transparency", 99);
    f.setValue("OverlayADCTransparency", 40);
    // Opacity is 1 − transparency / 100, so 99 gives 0.01 and 40 gives 0.6. QCOMPARE compares
    // doubles with a tolerance, which absorbs the rounding of such a subtraction.
    QCOMPARE(overlayItem(f, 0)->paintOpacity(), 0.01);
    QCOMPARE(overlayItem(f, 1)->paintOpacity(), 1.0);
    QCOMPARE(overlayItem(f, 2)->paintOpacity(), 0.6);

    f.setChecked("OverlayImgDisplayDWI", false);
    QVERIFY(!overlayItem(f, 1)->isVisible());
    QVERIFY(overlayItem(f, 0)->isVisible());
    f.setChecked("img1_crosshairCheckBox", false);
    QVERIFY(!overlayOutline(f)->isVisible());
    // The slider counts in per cent: 250 becomes a view scale of 2.5.
    f.setValue("OverlayZoomSlider", 250);
    QCOMPARE(f.widget<QGraphicsView>("overlayImagesView")->transform().m11(), 2.5);

    // None of them moves the box.
    QCOMPARE(f.probe().holder(Probe::T2).aoiX(), 78.0);
    QCOMPARE(f.probe().holder(Probe::T2).aoiY(), 103.0);
}

// The settings and project readers set widgets whose slots may not all have run;
// the refresh copies every geometry value into the overlay, holders and processor.
void tst_MainWindowGeometry::geometryRefreshBringsEverythingToTheWidgets()
{
    MainWindowFixture f;
    const QString path = uniformBmp(f, "t2.bmp", 256, 256, 90);
    f.load("OverlayImgLoadT2_BMP", path);
    f.load("OverlayImgLoadADC_BMP", path);
    // Signals have to be blocked before the values are set. The widgets then hold new values while
    // the slots that would pass them on do not run.
    for (const char* name : {"OverlayScaleT2", "HCells", "VCells", "horizontalSlider", "verticalSlider"})
        f.widget<QWidget>(name)->blockSignals(true);
    f.setValue("OverlayScaleT2", 0.5);
    f.setValue("HCells", 20);
    f.setValue("VCells", 31);
    f.setValue("horizontalSlider", 10);
    f.setValue("verticalSlider", -4);
    // Still the corner of the start-up box, which proves that the blocked widgets changed nothing
    // and that the refresh below does all the work.
    QCOMPARE(f.probe().holder(Probe::T2).aoiX(), 78.0);

    f.probe().refreshGeometry();
    // T2 at 128 × 128: (10 − 20 + 64, 4 − 15.5 + 64); ADC at scale 1.
    QCOMPARE(f.probe().holder(Probe::T2).image().size(), QSize(128, 128));
    QCOMPARE(f.probe().holder(Probe::T2).aoiX(), 54.0);
    QCOMPARE(f.probe().holder(Probe::T2).aoiY(), 52.5);
    // 10 − 20 + 128 = 118, and 4 − 15.5 + 128 = 116.5 for y. DWI has no image, so its x is just 10
    // − 20 = −10.
    QCOMPARE(f.probe().holder(Probe::ADC).aoiX(), 118.0);
    QCOMPARE(f.probe().holder(Probe::ADC).aoiY(), 116.5);
    QCOMPARE(f.probe().holder(Probe::DWI).aoiX(), -10.0);
    QCOMPARE(f.probe().holder(Probe::DWI).aoiHeight(), 31.0);
    QCOMPARE(f.probe().processor().aoiWidth(), 40);
    QCOMPARE(f.probe().processor().aoiHeight(), 31);
    QCOMPARE(overlayItem(f, 0)->scale(), 0.5);
    QCOMPARE(overlayOutline(f)->pos(), QPointF(10, 4));
}

// 256 × 256 at 99.99 would be 25597 × 25597 pixels (25597.44 truncated), 655
// million, kept twice over with its pixmap: no holder keeps such an image whole.
void tst_MainWindowGeometry::largestScaleKeepsTheHoldersSmall()
{
    MainWindowFixture f;
    const QString path = f.writeBmp("img.bmp", 256, 256, [](int x, int y) { return (x + 2 * y) & 255; });
    f.load("OverlayImgLoadT2_BMP", path);
    f.load("OverlayImgLoadDWI_BMP", path);

    f.setValue("OverlayScaleT2", 99.99);
    f.setValue("OverlayScaleDWI", 99.99);

    for (const Probe::Image image : { Probe::T2, Probe::DWI }) {
        // The holder gives up the whole image but still reports the size it would have. A null
        // image therefore does not by itself mean that nothing is loaded.
        QVERIFY(f.probe().holder(image).image().isNull());
        QCOMPARE(f.probe().holder(image).imageSize(), QSize(25597, 25597));
    }
    // The box keeps its place in the scaled pixels: 0 - 50 + 256 × 99.99 / 2.
    QCOMPARE(f.probe().holder(Probe::DWI).aoiX(), 12798.72 - 50);
    // Not keeping the image whole is normal operation and must leave no message.
    QVERIFY(f.status().isEmpty());
}

void tst_MainWindowGeometry::areaOfInterestAtLargeScalesIsCutFromTheWholeScaling_data()
{
    // "scaled" names the one holder that gets the scale; the other two stay at 1. centreX goes to
    // the horizontal slider as it is, while sliderY is negated on its way to the scene.
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("scaled");
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("centreX");
    QTest::addColumn<int>("sliderY");
    QTest::addColumn<int>("hCells");
    QTest::addColumn<int>("vCells");
    // Each scaled image is larger than a holder keeps whole (16 Mi pixels).
    QTest::newRow("DWI at 17.3, box inside") << QSize(256, 256) << "DWI" << 17.3 << 120 << -77 << 50 << 50;
    // The box is 2 × 256 by 512 and so fills the whole 512 × 512 result. Its corner is −500 − 256
    // + 2560 = 1804 on both axes.
    QTest::newRow("T2 at 20, largest box") << QSize(256, 256) << "T2" << 20.0 << -500 << 500 << 256 << 512;
    // The scaled height is 40 × 16.5 = 660 and the box starts at y = 300 − 60 + 330 = 570, so its
    // 120 rows run 30 past the bottom.
    QTest::newRow("ADC at 16.5, box past the bottom edge")
        << QSize(2000, 40) << "ADC" << 16.5 << 333 << -300 << 80 << 120;
    // At 16.25 the height is 650 and the box starts at y = −310 − 50 + 325 = −35, which puts its
    // first 35 rows above the image.
    QTest::newRow("T2 at 16.25, box past the top edge")
        << QSize(2000, 40) << "T2" << 16.25 << -123 << 310 << 256 << 100;
}

// What the extractor cuts from a holder's areas equals what it cuts from the whole
// image scaled as the holder scales it, at the same corners.
void tst_MainWindowGeometry::areaOfInterestAtLargeScalesIsCutFromTheWholeScaling()
{
    QFETCH(QSize, size);
    QFETCH(QString, scaled);
    QFETCH(double, scale);
    QFETCH(int, centreX);
    QFETCH(int, sliderY);
    QFETCH(int, hCells);
    QFETCH(int, vCells);
    MainWindowFixture f;
    const QString path = f.writeBmp("img.bmp", size.width(), size.height(),
                                    [](int x, int y) { return (x * 37 + y * 101 + x * y) & 255; });
    const QStringList names = { "T2", "DWI", "ADC" };
    for (const QString& name : names)
        f.load("OverlayImgLoad" + name + "_BMP", path);
    f.setValue("OverlayScale" + scaled, scale);
    f.setValue("HCells", hCells);
    f.setValue("VCells", vCells);
    f.setValue("horizontalSlider", centreX);
    f.setValue("verticalSlider", sliderY);

    f.probe().extractAOIImages();

    // The position in names doubles as the Probe::Image value, so the list has to keep the enum's
    // order.
    const int index = int(names.indexOf(scaled));
    // Makes sure the case reaches the path under test. If the holder kept the image whole, the
    // comparison below would say nothing about cutting from areas.
    QVERIFY(f.probe().holder(Probe::Image(index)).image().isNull());
    QImage wholes[3];
    int corners[6];
    for (int i = 0; i < 3; ++i) {
        // Read straight from the file and brought to the holders' 8-bit grey format, so the
        // reference owes nothing to the window's own scaling.
        QImage original(path);
        original.convertTo(QImage::Format_Grayscale8);
        // T2 is scaled to the nearest pixel, DWI and ADC smoothly and with the aspect ratio kept.
        // Another mode here would give other grey values and fail the comparison even with correct
        // corners.
        wholes[i] = i != index ? original
                               : original.scaled(int(size.width() * scale), int(size.height() * scale),
                                                 i == 0 ? Qt::IgnoreAspectRatio : Qt::KeepAspectRatio,
                                                 i == 0 ? Qt::FastTransformation : Qt::SmoothTransformation);
        // The cast drops the fraction: in the 17.3 case the DWI corner (2284.4, 2266.4) becomes
        // (2284, 2266).
        corners[2 * i] = int(f.probe().holder(Probe::Image(i)).aoiX());
        corners[2 * i + 1] = int(f.probe().holder(Probe::Image(i)).aoiY());
    }
    AOIExtractor reference;
    reference.extract(wholes[0], wholes[1], wholes[2], corners[0], corners[1], corners[2], corners[3], corners[4],
                      corners[5], 2 * hCells, vCells);
    QCOMPARE(f.probe().extractor().t2Image(), reference.t2Image());
    QCOMPARE(f.probe().extractor().dwiImage(), reference.dwiImage());
    QCOMPARE(f.probe().extractor().adcImage(), reference.adcImage());
    // Not all black: the ellipse's centre carries the image.
    QVERIFY(f.probe().extractor().t2Image().pixel(256, 256) != qRgb(0, 0, 0)
            || f.probe().extractor().adcImage().pixel(256, 256) != qRgb(0, 0, 0));
}

// An address space too small for the scaled DWI's sparse painting: the extraction
// cannot have the DWI area, and the status bar says so instead of analysing black
// in silence.
void tst_MainWindowGeometry::memoryShortageAtExtractionIsReported()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer reserves address space of its own");
#endif
    MainWindowFixture f;
    f.load("OverlayImgLoadDWI_BMP", f.writeBmp("img.bmp", 512, 512, [](int x, int y) { return (x ^ y) & 255; }));
    f.setValue("OverlayScaleDWI", 99.99);
    // Setting the scale alone must not fail or report anything; the large allocation is first
    // needed at extraction.
    QVERIFY(f.status().isEmpty());

    // 51194 × 51194 bytes (2.6 GB) of address space cannot be had below this limit.
    rlimit old {};
    QVERIFY(getrlimit(RLIMIT_AS, &old) == 0);
    QFile status(QStringLiteral("/proc/self/status"));
    QVERIFY(status.open(QIODevice::ReadOnly));
    rlim_t used = 0;
    // The line gives the address space in use, in kB. After the seven characters of "VmSize:" and
    // the blanks, the first word is the number, so 1000 kB becomes 1024000 bytes.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:"))
            used = line.mid(7).trimmed().split(' ').value(0).toULongLong() * 1024;
    QVERIFY(used > 0);
    rlimit tight = old;
    // The limit is relative to present use: 1 GiB more leaves room for ordinary allocations but
    // not for the 2.6 GB. Lowering just the soft limit lets the process raise it again afterwards.
    tight.rlim_cur = used + (rlim_t(1) << 30);
    QVERIFY(setrlimit(RLIMIT_AS, &tight) == 0);
    // No check stands between setting and restoring the limit. A failed QCOMPARE returns from the
    // function and would leave the rest of the process under the tight limit.
    f.probe().extractAOIImages();
    setrlimit(RLIMIT_AS, &old);

    QCOMPARE(f.status(), QStringLiteral("Not enough memory for the DWI area of interest; it is black"));
    QCOMPARE(f.probe().extractor().dwiImage().pixel(256, 256), qRgb(0, 0, 0));
}

QTEST_MAIN(tst_MainWindowGeometry)
#include "tst_MainWindowGeometry.moc"
