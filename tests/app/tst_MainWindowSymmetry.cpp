#include "MainWindowFixture.h"

#include "AOIEllipse.h"
#include "AOIGrid.h"

#include <QCheckBox>
#include <QGroupBox>

namespace {

using Probe = MainWindowProbe;

// Mirror-symmetric about the line between columns 255 and 256, which is the
// area of interest's centre line for a 512-pixel-wide image under a centred box.
int symmetric(int x, int y)
{
    const int fromAxis = qAbs(2 * x - 511) / 2;
    return 40 + (fromAxis * 3 + y) % 150;
}

void loadAll(MainWindowFixture& f, const QString& path)
{
    f.load("OverlayImgLoadT2_BMP", path);
    f.load("OverlayImgLoadDWI_BMP", path);
    f.load("OverlayImgLoadADC_BMP", path);
}

int grey(const QImage& image, int x, int y)
{
    return qGray(image.pixel(x, y));
}

// The cells of the default 100 × 50 area of interest's ellipse.
bool inEllipse(int x, int y)
{
    const AOIEllipse ellipse(100, 50);
    const int dx = x - AOI_GRID_CENTER;
    const int dy = y - AOI_GRID_CENTER;
    return dx >= ellipse.firstDx() && dx <= ellipse.lastDx() && dy >= ellipse.firstDy() && dy <= ellipse.lastDy()
        && ellipse.contains(dx, dy);
}

QVector<double> copyOf(double** grid)
{
    QVector<double> cells;
    for (int x = 0; x < AOI_GRID_SIZE; ++x)
        for (int y = 0; y < AOI_GRID_SIZE; ++y)
            cells.append(grid[x][y]);
    return cells;
}

double** rawGrid(MainWindowFixture& f, Probe::Image image)
{
    SymmetryProcessor& p = f.probe().processor();
    return image == Probe::T2 ? p.t2RawSymmetry() : image == Probe::DWI ? p.dwiRawSymmetry() : p.adcRawSymmetry();
}

double** smoothGrid(MainWindowFixture& f, Probe::Image image)
{
    SymmetryProcessor& p = f.probe().processor();
    return image == Probe::T2    ? p.t2SmoothSymmetry()
           : image == Probe::DWI ? p.dwiSmoothSymmetry()
                                 : p.adcSmoothSymmetry();
}

const QStringList imageNames = {"T2", "DWI", "ADC"};
const QList<Probe::Image> images = {Probe::T2, Probe::DWI, Probe::ADC};

} // namespace

// The "Symmetry" tab: every button computes and shows all three images, in 2D
// and as 3D surfaces over the area-of-interest box.
class tst_MainWindowSymmetry : public QObject
{
    Q_OBJECT

private slots:
    void mirrorSymmetricImageHasNoAsymmetry();
    void spotShowsAtBothMirroredCells();
    void invertedIsTheComplement();
    void filterSymmetryLeavesTheRawViews();
    void smoothingReadsEachImagesKernel();
    void surfacesCoverTheBox_data();
    void surfacesCoverTheBox();
    void refreshShowsTheChosenInputs();
    void filterShapeShowsItsGroup();
    void zoomSlotsScaleTheirViews();
    void cleanupTestCase() { keepGLDriversLoaded(); }
};

// Inside the ellipse a cell and its mirror hold the same grey, so the raw map is
// 0; only where the mirror falls outside the ellipse (its rim, which is symmetric
// about column 256, not 255.5) does the cell's own grey show.
void tst_MainWindowSymmetry::mirrorSymmetricImageHasNoAsymmetry()
{
    MainWindowFixture f;
    loadAll(f, f.writeBmp("symmetric.bmp", 512, 512, symmetric));
    f.click("DWIRecalculateSymmetryButton");

    for (Probe::Image image : images) {
        double** raw = rawGrid(f, image);
        int rimCells = 0;
        for (int x = 0; x < AOI_GRID_SIZE; ++x)
            for (int y = 0; y < AOI_GRID_SIZE; ++y) {
                const bool inside = inEllipse(x, y);
                const bool mirrorInside = inEllipse(511 - x, y);
                double expected = 0.0;
                if (inside != mirrorInside) {
                    expected = symmetric(inside ? x : 511 - x, y);
                    ++rimCells;
                }
                if (raw[x][y] != expected)
                    QFAIL(qPrintable(QStringLiteral("cell (%1, %2): %3, not %4").arg(x).arg(y).arg(raw[x][y]).arg(expected)));
            }
        QVERIFY(rimCells > 0);
    }
    // (305, 255) is inside, its mirror (206, 255) just outside: both show the
    // grey of (305, 255), 40 + (49 × 3 + 255) mod 150 = 142. The top row's one
    // cell (256, 231) and its mirror likewise.
    for (const QString view : {"T2_AOI_SymImg_GraphicsView", "ADC_AOI_SymImg_GraphicsView"}) {
        const QImage picture = f.picture(view);
        QCOMPARE(grey(picture, 305, 255), 142);
        QCOMPARE(grey(picture, 206, 255), 142);
        QCOMPARE(grey(picture, 256, 231), symmetric(256, 231));
        QCOMPARE(grey(picture, 255, 231), symmetric(256, 231));
        QCOMPARE(grey(picture, 256, 256), 0);
        QCOMPARE(grey(picture, 230, 250), 0);
    }
}

void tst_MainWindowSymmetry::spotShowsAtBothMirroredCells()
{
    MainWindowFixture f;
    loadAll(f, f.writeBmp("spot.bmp", 512, 512, [](int x, int y) {
        return symmetric(x, y) + (x == 230 && y == 250 ? 60 : 0);
    }));
    f.click("T2RecalculateSymmetryButton");

    for (Probe::Image image : images) {
        double** raw = rawGrid(f, image);
        QCOMPARE(raw[230][250], 60.0);
        QCOMPARE(raw[281][250], 60.0);
        QCOMPARE(raw[231][250], 0.0);
        QCOMPARE(raw[280][250], 0.0);
        QCOMPARE(raw[230][251], 0.0);
        QCOMPARE(raw[281][249], 0.0);
    }
    const QImage picture = f.picture("DWI_AOI_SymImg_GraphicsView");
    QCOMPARE(grey(picture, 230, 250), 60);
    QCOMPARE(grey(picture, 281, 250), 60);
}

void tst_MainWindowSymmetry::invertedIsTheComplement()
{
    MainWindowFixture f;
    loadAll(f, f.writeBmp("spot.bmp", 512, 512, [](int x, int y) {
        return symmetric(x, y) + (x == 230 && y == 250 ? 60 : 0);
    }));
    f.click("T2RecalculateSymmetryButton");
    const QVector<double> plain = copyOf(rawGrid(f, Probe::T2));
    const QVector<double> plainDwi = copyOf(rawGrid(f, Probe::DWI));

    f.setChecked("T2SymInverted", true);
    f.click("T2RecalculateSymmetryButton");
    const QVector<double> inverted = copyOf(rawGrid(f, Probe::T2));
    for (int i = 0; i < plain.size(); ++i)
        if (inverted[i] != 255.0 - plain[i])
            QFAIL(qPrintable(QStringLiteral("cell %1: %2 and %3").arg(i).arg(plain[i]).arg(inverted[i])));
    QCOMPARE(grey(f.picture("T2_AOI_SymImg_GraphicsView"), 230, 250), 195);
    QCOMPARE(grey(f.picture("T2_AOI_SymImg_GraphicsView"), 0, 0), 255);
    QVERIFY(copyOf(rawGrid(f, Probe::DWI)) == plainDwi);
}

// "Filter symmetry" recomputes the raw maps on its way, but their views keep
// what "Recalculate symmetry" last showed.
void tst_MainWindowSymmetry::filterSymmetryLeavesTheRawViews()
{
    MainWindowFixture f;
    loadAll(f, f.writeBmp("symmetric.bmp", 512, 512, symmetric));
    f.click("ADCRecalculateSymmetryButton");
    const QImage shown = f.picture("T2_AOI_SymImg_GraphicsView");
    const float shownOnSurface = f.probe().rawSymmetrySurface(Probe::T2)->itemAt(0, 0)->y();
    QCOMPARE(shownOnSurface, 0.0f);

    f.setChecked("T2SymInverted", true);
    f.click("ADCFilterSymmetryButton");
    // Recomputed: inverted, a cell even with its mirror is 255.
    QCOMPARE(rawGrid(f, Probe::T2)[0][0], 255.0);
    QCOMPARE(rawGrid(f, Probe::T2)[256][256], 255.0);
    QCOMPARE(f.picture("T2_AOI_SymImg_GraphicsView"), shown);
    QCOMPARE(f.probe().rawSymmetrySurface(Probe::T2)->itemAt(0, 0)->y(), shownOnSurface);
    // With the form's 0 × 0 rectangle the smoothing gives the raw map itself.
    const QImage smooth = f.picture("T2_AOI_SymSmoothImg_GraphicsView");
    QCOMPARE(grey(smooth, 0, 0), 255);
    QCOMPARE(grey(smooth, 256, 256), 255);
    QCOMPARE(f.probe().smoothSymmetrySurface(Probe::T2)->itemAt(0, 0)->y(), 255.0f);
    QCOMPARE(grey(f.picture("DWI_AOI_SymSmoothImg_GraphicsView"), 256, 256), 0);
}

// One spot of 100 in a black picture: the raw map is 100 at the spot (230, 250)
// and its mirror (281, 250), 0 elsewhere. Each image's own kernel spreads it.
void tst_MainWindowSymmetry::smoothingReadsEachImagesKernel()
{
    MainWindowFixture f;
    loadAll(f, f.writeBmp("spot.bmp", 512, 512, [](int x, int y) { return x == 230 && y == 250 ? 100 : 0; }));
    f.setValue("T2RectDimX", 3);
    f.setValue("T2RectDimY", 1);
    f.setValue("DWIRectDimX", 1);
    f.setValue("DWIRectDimY", 3);
    f.setIndex("ADCFilterShapeComboBox", 1);
    f.setValue("ADCCircleRad", 1);
    f.setIndex("ADCApproachComboBox", 1);
    f.click("T2FilterSymmetryButton");

    double** t2 = smoothGrid(f, Probe::T2);
    QCOMPARE(t2[229][250], 100.0 / 3);
    QCOMPARE(t2[231][250], 100.0 / 3);
    QCOMPARE(t2[282][250], 100.0 / 3);
    QCOMPARE(t2[232][250], 0.0);
    QCOMPARE(t2[230][251], 0.0);

    double** dwi = smoothGrid(f, Probe::DWI);
    QCOMPARE(dwi[230][249], 100.0 / 3);
    QCOMPARE(dwi[281][251], 100.0 / 3);
    QCOMPARE(dwi[229][250], 0.0);
    QCOMPARE(dwi[230][252], 0.0);

    // "Average image" with a plus of five cells, weight 0.2 each, compares the
    // grey around a cell with that around its mirror through the grid centre.
    double** adc = smoothGrid(f, Probe::ADC);
    QCOMPARE(adc[230][250], 20.0);
    QCOMPARE(adc[229][250], 20.0);
    QCOMPARE(adc[281][261], 20.0); // the mirror of (230, 250) through (255.5, 255.5)
    QCOMPARE(adc[281][250], 0.0);
    QCOMPARE(adc[229][251], 0.0);

    QCOMPARE(grey(f.picture("T2_AOI_SymSmoothImg_GraphicsView"), 231, 250), 33);
    QCOMPARE(grey(f.picture("ADC_AOI_SymSmoothImg_GraphicsView"), 281, 261), 20);
}

void tst_MainWindowSymmetry::surfacesCoverTheBox_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("smooth");

    QTest::newRow("Recalculate symmetry on the ADC page") << "ADCRecalculateSymmetryButton" << false;
    QTest::newRow("Filter symmetry on the DWI page") << "DWIFilterSymmetryButton" << true;
}

// With the defaults (100 × 50) the surfaces cover the grid's columns 206 to 305
// (along Z) and rows 231 to 280 (along X), and show the grid's values.
void tst_MainWindowSymmetry::surfacesCoverTheBox()
{
    QFETCH(QString, button);
    QFETCH(bool, smooth);

    MainWindowFixture f;
    loadAll(f, f.writeBmp("spot.bmp", 512, 512, [](int x, int y) {
        return symmetric(x, y) + (x == 230 && y == 250 ? 60 : 0);
    }));
    f.click(button);

    for (Probe::Image image : images) {
        QSurfaceDataProxy* proxy =
            smooth ? f.probe().smoothSymmetrySurface(image) : f.probe().rawSymmetrySurface(image);
        double** grid = smooth ? smoothGrid(f, image) : rawGrid(f, image);
        QCOMPARE(proxy->rowCount(), 100);
        QCOMPARE(proxy->columnCount(), 50);
        QCOMPARE(proxy->itemAt(0, 0)->position(), QVector3D(231, static_cast<float>(grid[206][231]), 206));
        QCOMPARE(proxy->itemAt(99, 49)->position(), QVector3D(280, static_cast<float>(grid[305][280]), 305));
        // The spot's column 230 is row 24, its row 250 item 19.
        QCOMPARE(proxy->itemAt(24, 19)->y(), 60.0f);
        QCOMPARE(proxy->itemAt(75, 19)->y(), 60.0f);
    }
    // Each button shows every image's picture, whichever page it sits on.
    for (const QString& name : imageNames) {
        const QImage picture = f.picture(name + (smooth ? "_AOI_SymSmoothImg_GraphicsView" : "_AOI_SymImg_GraphicsView"));
        QCOMPARE(picture.size(), QSize(512, 512));
        QCOMPARE(grey(picture, 281, 250), 60);
    }
}

// "Refresh" shows each image's input: the filtered picture where its combo box
// says so (both cut-offs 0: the mean grey of the area-of-interest image, here
// 200 × 3913 / 262144 = 2.99, shown as 3), else the area-of-interest image.
void tst_MainWindowSymmetry::refreshShowsTheChosenInputs()
{
    MainWindowFixture f;
    loadAll(f, f.writeBmp("uniform.bmp", 512, 512, [](int, int) { return 200; }));
    f.setIndex("T2SymInputImgCombo", 1);
    f.click("SymmetryAOIADCRefreshButton");

    const QImage t2 = f.picture("SymmetryAOIT2View");
    QCOMPARE(t2.size(), QSize(512, 512));
    QCOMPARE(grey(t2, 0, 0), 3);
    QCOMPARE(grey(t2, 256, 256), 3);
    QCOMPARE(grey(t2, 511, 100), 3);
    f.click("FFTT2DisplayResButton");
    QCOMPARE(f.picture("FFTFilterT2GraphicsView"), t2);

    for (const QString view : {"SymmetryAOIDWIView", "SymmetryAOIADCView"}) {
        const QImage picture = f.picture(view);
        QCOMPARE(grey(picture, 256, 256), 200);
        QCOMPARE(grey(picture, 206, 256), 200);
        QCOMPARE(grey(picture, 206, 255), 0);
        QCOMPARE(grey(picture, 0, 0), 0);
    }
    // Nothing beyond the inputs is computed or shown.
    QVERIFY(f.picture("T2_AOI_SymImg_GraphicsView").isNull());
}

void tst_MainWindowSymmetry::filterShapeShowsItsGroup()
{
    MainWindowFixture f;
    for (const QString& name : imageNames) {
        auto* circle = f.widget<QGroupBox>(name + "CircleRadius");
        auto* rectangle = f.widget<QGroupBox>(name + "RectangleDims");
        f.setIndex(name + "FilterShapeComboBox", 1);
        QVERIFY(!circle->isHidden());
        QVERIFY(rectangle->isHidden());
        f.setIndex(name + "FilterShapeComboBox", 0);
        QVERIFY(circle->isHidden());
        QVERIFY(!rectangle->isHidden());
    }
    // One page's choice leaves the others' groups alone.
    f.setIndex("DWIFilterShapeComboBox", 1);
    QVERIFY(f.widget<QGroupBox>("T2CircleRadius")->isHidden());
    QVERIFY(f.widget<QGroupBox>("ADCCircleRadius")->isHidden());
    QVERIFY(!f.widget<QGroupBox>("DWICircleRadius")->isHidden());
    // Choosing a shape computes nothing.
    QVERIFY(f.picture("DWI_AOI_SymSmoothImg_GraphicsView").isNull());
}

void tst_MainWindowSymmetry::zoomSlotsScaleTheirViews()
{
    MainWindowFixture f;
    QList<std::pair<QString, QString>> zooms;
    for (const QString& name : imageNames) {
        zooms.append({"SymmetryAOI" + name + "Zoom", "SymmetryAOI" + name + "View"});
        zooms.append({name + "RawSymZoom", name + "_AOI_SymImg_GraphicsView"});
        zooms.append({name + "SmoothSymZoom", name + "_AOI_SymSmoothImg_GraphicsView"});
    }
    int percent = 110;
    for (const auto& [slider, view] : zooms) {
        f.setValue(slider, percent);
        QCOMPARE(f.widget<QGraphicsView>(view)->transform(), QTransform::fromScale(percent / 100.0, percent / 100.0));
        percent += 10;
    }
    percent = 110;
    for (const auto& [slider, view] : zooms) {
        QCOMPARE(f.widget<QGraphicsView>(view)->transform().m11(), percent / 100.0);
        percent += 10;
    }
}

QTEST_MAIN(tst_MainWindowSymmetry)
#include "tst_MainWindowSymmetry.moc"
