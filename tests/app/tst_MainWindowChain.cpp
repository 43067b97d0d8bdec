#include "MainWindowFixture.h"

#include "AOIGrid.h"

#include <QCheckBox>

namespace {

int noise(int x, int y)
{
    return (x * x * 7 + y * 13 + x * y * 5) % 256;
}

void loadAll(MainWindowFixture& f, const QString& path)
{
    f.load("OverlayImgLoadT2_BMP", path);
    f.load("OverlayImgLoadDWI_BMP", path);
    f.load("OverlayImgLoadADC_BMP", path);
}

QVector<double> copyOf(double** grid)
{
    QVector<double> cells;
    cells.reserve(AOI_GRID_SIZE * AOI_GRID_SIZE);
    for (int x = 0; x < AOI_GRID_SIZE; ++x)
        for (int y = 0; y < AOI_GRID_SIZE; ++y)
            cells.append(grid[x][y]);
    return cells;
}

// Every grid the chain and the masks leave in the processor, fetched afresh.
QList<QVector<double>> allGrids(MainWindowFixture& f, bool smoothed)
{
    SymmetryProcessor& p = f.probe().processor();
    QList<QVector<double>> grids = {copyOf(p.t2RawSymmetry()), copyOf(p.dwiRawSymmetry()),
                                    copyOf(p.adcRawSymmetry()), copyOf(p.dwiMask()),
                                    copyOf(p.adcMask()),        copyOf(p.dwiSymMask()),
                                    copyOf(p.adcSymMask())};
    if (smoothed)
        grids << copyOf(p.t2SmoothSymmetry()) << copyOf(p.dwiSmoothSymmetry()) << copyOf(p.adcSmoothSymmetry());
    return grids;
}

QList<qint64> aoiImageKeys(MainWindowFixture& f)
{
    const AOIExtractor& e = f.probe().extractor();
    return {e.t2Image().cacheKey(), e.dwiImage().cacheKey(), e.adcImage().cacheKey()};
}

int grey(const QImage& image, int x, int y)
{
    return qGray(image.pixel(x, y));
}

} // namespace

// The stages every computing button re-runs from the widgets: only the cut of
// the area-of-interest images is kept between presses.
class tst_MainWindowChain : public QObject
{
    Q_OBJECT

private slots:
    void secondPressReusesTheAreaOfInterestImages_data();
    void secondPressReusesTheAreaOfInterestImages();
    void imagesAreCutAgainOnlyWhenMarked();
    void inputWidgetsComputeNothing();
    void gridOrigin_data();
    void gridOrigin();
    void markedPixelLandsOnTheCentreCell_data();
    void markedPixelLandsOnTheCentreCell();
    void cleanupTestCase() { keepGLDriversLoaded(); }
};

void tst_MainWindowChain::secondPressReusesTheAreaOfInterestImages_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("smoothed");

    QTest::newRow("Recalculate symmetry") << "T2RecalculateSymmetryButton" << false;
    QTest::newRow("Filter symmetry") << "DWIFilterSymmetryButton" << true;
    QTest::newRow("Recalculate mask") << "ADCRecalculateMaskButton" << false;
    QTest::newRow("Display result") << "FFTDWIDisplayResButton" << false;
}

void tst_MainWindowChain::secondPressReusesTheAreaOfInterestImages()
{
    QFETCH(QString, button);
    QFETCH(bool, smoothed);

    MainWindowFixture f;
    loadAll(f, f.writeBmp("noise.bmp", 512, 512, noise));
    // Every grid exists and is filled before the two presses compared.
    f.click("T2FilterSymmetryButton");
    f.click("DWIRecalculateMaskButton");
    f.setValue("horizontalSlider", 3);
    // A filtered input and a kernel, so that both are recomputed on each press.
    f.setIndex("DWISymInputImgCombo", 1);
    f.setIndex("ADCBinMaskInputImgCombo", 1);
    f.setValue("T2RectDimX", 3);
    f.setValue("T2RectDimY", 2);

    f.click(button);
    const QList<qint64> keys = aoiImageKeys(f);
    const QList<QVector<double>> grids = allGrids(f, smoothed);
    const QImage filtered = f.picture("FFTFilterDWIGraphicsView");

    f.click(button);
    QCOMPARE(aoiImageKeys(f), keys);
    QVERIFY(allGrids(f, smoothed) == grids);
    QCOMPARE(f.picture("FFTFilterDWIGraphicsView"), filtered);

    // A moved box is cut anew.
    f.setValue("horizontalSlider", 4);
    f.click(button);
    const QList<qint64> moved = aoiImageKeys(f);
    for (int i = 0; i < 3; ++i)
        QVERIFY(moved[i] != keys[i]);
}

// The extractor trusts its changed flag: a picture swapped in behind the slots'
// back stays unseen until a geometry change marks the images.
void tst_MainWindowChain::imagesAreCutAgainOnlyWhenMarked()
{
    MainWindowFixture f;
    loadAll(f, f.writeBmp("grey50.bmp", 512, 512, [](int, int) { return 50; }));
    f.click("T2RecalculateSymmetryButton");
    QCOMPARE(grey(f.probe().extractor().t2Image(), 256, 256), 50);

    QImage other(512, 512, QImage::Format_Grayscale8);
    other.fill(120);
    f.probe().replaceHolderImage(MainWindowProbe::T2, other);
    f.click("T2RecalculateSymmetryButton");
    QCOMPARE(grey(f.probe().extractor().t2Image(), 256, 256), 50);

    f.setValue("verticalSlider", 1);
    f.setValue("verticalSlider", 0);
    f.click("SymmetryAOIT2RefreshButton");
    QCOMPARE(grey(f.probe().extractor().t2Image(), 256, 256), 120);
    QCOMPARE(grey(f.picture("SymmetryAOIT2View"), 256, 256), 120);
}

// Input, inverted and filter widgets are read by the next press only.
void tst_MainWindowChain::inputWidgetsComputeNothing()
{
    MainWindowFixture f;
    loadAll(f, f.writeBmp("noise.bmp", 512, 512, noise));
    f.click("T2FilterSymmetryButton");
    f.click("DWIRecalculateMaskButton");
    const QList<QVector<double>> grids = allGrids(f, true);
    const QImage raw = f.picture("T2_AOI_SymImg_GraphicsView");

    f.setIndex("T2FFTFilterComboBox", 2);
    f.setValue("T2FFTCutoffSpinBox", 0.5);
    f.setValue("T2FFTCutoffSpinBox2", 0.5);
    f.setIndex("T2SymInputImgCombo", 1);
    f.setIndex("DWIBinMaskInputImgCombo", 1);
    f.setChecked("T2SymInverted", true);
    f.setChecked("BinMaskDWIAutoCorrectInterval", true);
    f.setIndex("T2ApproachComboBox", 1);
    f.setIndex("T2FilterShapeComboBox", 1);
    f.setValue("T2CircleRad", 4);

    QVERIFY(allGrids(f, true) == grids);
    QCOMPARE(f.picture("T2_AOI_SymImg_GraphicsView"), raw);
    QCOMPARE(f.widget<QSpinBox>("DWI_IntervalLeft")->value(), 0);
    for (const FakeDialogProvider::Request& request : f.dialogs().requests())
        QCOMPARE(request.kind, QStringLiteral("open"));
}

void tst_MainWindowChain::gridOrigin_data()
{
    QTest::addColumn<int>("hCells");
    QTest::addColumn<int>("vCells");
    QTest::addColumn<QPoint>("origin");

    QTest::newRow("defaults 100 x 50") << 50 << 50 << QPoint(206, 231);
    QTest::newRow("odd height 51 starts where the extraction does") << 50 << 51 << QPoint(206, 231);
    QTest::newRow("50 x 1") << 25 << 1 << QPoint(231, 256);
    QTest::newRow("the whole grid") << 256 << 512 << QPoint(0, 0);
    QTest::newRow("odd height 511") << 256 << 511 << QPoint(0, 1);
}

void tst_MainWindowChain::gridOrigin()
{
    QFETCH(int, hCells);
    QFETCH(int, vCells);
    QFETCH(QPoint, origin);

    MainWindowFixture f;
    f.setValue("HCells", hCells);
    f.setValue("VCells", vCells);
    QCOMPARE(f.probe().gridOrigin(), origin);
    QCOMPARE(f.probe().processor().aoiWidth(), 2 * hCells);
    QCOMPARE(f.probe().processor().aoiHeight(), vCells);
}

void tst_MainWindowChain::markedPixelLandsOnTheCentreCell_data()
{
    QTest::addColumn<int>("vCells");
    QTest::addColumn<int>("imageHeight");
    QTest::addColumn<int>("markY");
    QTest::addColumn<int>("topRow");
    QTest::addColumn<int>("bottomRow");

    // A 512-pixel-wide image centred under a 100-pixel box: the box's columns
    // 206 to 305 are the image's, and its centre column 206 + 50 = 256.
    // 50 rows over 512: rows 231 to 280, the centre row 231 + 25 = 256.
    QTest::newRow("even height") << 50 << 512 << 256 << 231 << 280;
    // 51 rows over 511: rows 230 to 280, the centre row 230 + 25 = 255; in the
    // grids the box runs from row 231 to 281.
    QTest::newRow("odd height") << 51 << 511 << 255 << 231 << 281;
}

// The pixel under the box's centre goes to cell (256, 256) of every grid, and
// the ellipse's top and bottom rows read the image, not the black around it.
void tst_MainWindowChain::markedPixelLandsOnTheCentreCell()
{
    QFETCH(int, vCells);
    QFETCH(int, imageHeight);
    QFETCH(int, markY);
    QFETCH(int, topRow);
    QFETCH(int, bottomRow);

    MainWindowFixture f;
    f.setValue("VCells", vCells);
    loadAll(f, f.writeBmp("mark.bmp", 512, imageHeight,
                          [markY](int x, int y) { return x == 256 && y == markY ? 200 : 10; }));

    f.click("T2RecalculateSymmetryButton");
    QCOMPARE(grey(f.probe().extractor().dwiImage(), 256, 256), 200);
    // The mark and its mirror cell differ by 200 − 10; the rows above and below
    // are even.
    double** raw = f.probe().processor().t2RawSymmetry();
    QCOMPARE(raw[256][256], 190.0);
    QCOMPARE(raw[255][256], 190.0);
    QCOMPARE(raw[256][255], 0.0);
    QCOMPARE(raw[256][257], 0.0);
    QCOMPARE(grey(f.picture("T2_AOI_SymImg_GraphicsView"), 256, 256), 190);

    f.setValue("DWI_IntervalLeft", 150);
    f.click("DWIRecalculateMaskButton");
    double** mask = f.probe().processor().dwiMask();
    QCOMPARE(mask[256][256], 1.0);
    QCOMPARE(mask[256][255], 0.0);
    QCOMPARE(mask[256][257], 0.0);
    QCOMPARE(mask[255][256], 0.0);
    QCOMPARE(grey(f.picture("DWI_AOI_MaskImg_GraphicsView"), 256, 256), 255);

    // The grey 10 lies in [5, 255], the black outside the ellipse does not.
    f.setValue("DWI_IntervalLeft", 5);
    f.click("DWIRecalculateMaskButton");
    mask = f.probe().processor().dwiMask();
    QCOMPARE(mask[256][topRow], 1.0);
    QCOMPARE(mask[256][topRow - 1], 0.0);
    QCOMPARE(mask[256][bottomRow], 1.0);
    QCOMPARE(mask[256][bottomRow + 1], 0.0);
}

QTEST_MAIN(tst_MainWindowChain)
#include "tst_MainWindowChain.moc"
