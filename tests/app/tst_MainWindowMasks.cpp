/*
 * Drives the window's controls as a user would and checks the masks they lead to. A test builds
 * its own MainWindowFixture, so no widget value or loaded image carries over to the next. Images
 * go in first, then bounds, combos and factors are set, then a recalculate button is pressed;
 * results are read after that from the page's pictures and labels, or straight from the
 * processor's grids. A corrected bound travels back the other way, from the image's base value
 * into the interval's spin box. Expected numbers rest on flat or two-tone images, so they can be
 * worked out by hand.
 */
#include "MainWindowFixture.h"

#include "AOIGrid.h"

#include <QCheckBox>

#include <algorithm>

namespace {

// qGray weighs the three channels, but for a grey pixel the weights add up to the value itself, so
// 100 reads back as exactly 100.
int grey(const QImage& image, int x, int y)
{
    return qGray(image.pixel(x, y));
}

// An equal pair proves that the whole picture has one grey. The search starts from the reversed
// extremes, so a null picture returns (255, 0) and can't pass for a uniform one.
std::pair<int, int> greyRange(const QImage& image)
{
    int lowest = 255;
    int highest = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            lowest = std::min(lowest, grey(image, x, y));
            highest = std::max(highest, grey(image, x, y));
        }
    return {lowest, highest};
}

// At 512 × 512 the image covers the whole grid, so pixel and cell coordinates agree and the area
// of interest holds nothing but the given value.
QString uniformBmp(MainWindowFixture& f, const QString& name, int value)
{
    return f.writeBmp(name, 512, 512, [value](int, int) { return value; });
}

// Grey 50 left of the mirror axis, 150 right of it.
int halves(int x, int)
{
    // The mirror takes x to 511 - x, so columns 255 and 256 are partners and a cell's mirror
    // always lies in the half of the other grey.
    return x < 256 ? 50 : 150;
}

} // namespace

// The "Binary mask" tab: masks of a grey-value interval, the automatic
// correction of one bound of each interval, the averages and the zooms.
class tst_MainWindowMasks : public QObject
{
    Q_OBJECT

private slots:
    void defaultIntervals();
    void intervalSlotsReachTheProcessor();
    // Qt Test calls the function with the _data suffix first, then runs automaticCorrection once
    // per row of its table.
    void automaticCorrection_data();
    void automaticCorrection();
    void correctedBoundTakesEffectAtOnce();
    void correctedLowerBoundAboveUpperGivesEmptyMasks();
    void filteredInput();
    void zoomScalesThePage();
    void cleanupTestCase() { keepGLDriversLoaded(); }
};

// DWI 0..255 holds every cell; ADC 0..0 only the black around the ellipse.
void tst_MainWindowMasks::defaultIntervals()
{
    MainWindowFixture f;
    f.load("OverlayImgLoadDWI_BMP", uniformBmp(f, "dwi.bmp", 100));
    f.load("OverlayImgLoadADC_BMP", uniformBmp(f, "adc.bmp", 100));

    f.click("ADCRecalculateMaskButton");
    // The average covers the ellipse alone. Over the whole grid, with its black surroundings, it
    // would be about 1.49 and not 100.
    QCOMPARE(f.text("ADC_AOI_ImgAvg"), QStringLiteral("100"));
    // The mask's average is limited to the ellipse as well: it is 0 although the mask is white
    // everywhere outside.
    QCOMPARE(f.text("ADC_AOI_MaskAvg"), QStringLiteral("0"));
    const QImage adcMask = f.picture("ADC_AOI_MaskImg_GraphicsView");
    QCOMPARE(grey(adcMask, 256, 256), 0);
    QCOMPARE(grey(adcMask, 0, 0), 255);
    QCOMPARE(grey(adcMask, 206, 255), 255); // just outside the ellipse
    QCOMPARE(grey(adcMask, 206, 256), 0);   // its leftmost cell
    const QImage adcInput = f.picture("ADC_AOI_Img_GraphicsView");
    QCOMPARE(grey(adcInput, 256, 256), 100);
    QCOMPARE(grey(adcInput, 0, 0), 0);
    // Only the pressed page shows its results, though both masks were made.
    QVERIFY(f.picture("DWI_AOI_MaskImg_GraphicsView").isNull());
    QCOMPARE(f.text("DWI_AOI_MaskAvg"), QString());
    // The corner is black, and 0 lies within 0..255, so the DWI mask is set even outside the
    // ellipse.
    QCOMPARE(f.probe().processor().dwiMask()[0][0], 1.0);

    f.click("DWIRecalculateMaskButton");
    QCOMPARE(f.text("DWI_AOI_ImgAvg"), QStringLiteral("100"));
    QCOMPARE(f.text("DWI_AOI_MaskAvg"), QStringLiteral("1"));
    QCOMPARE(greyRange(f.picture("DWI_AOI_MaskImg_GraphicsView")), std::make_pair(255, 255));
    QCOMPARE(greyRange(f.picture("DWI_AOI_SymMaskImg_GraphicsView")), std::make_pair(255, 255));
}

void tst_MainWindowMasks::intervalSlotsReachTheProcessor()
{
    MainWindowFixture f;
    const QString path = f.writeBmp("halves.bmp", 512, 512, halves);
    f.load("OverlayImgLoadDWI_BMP", path);
    f.load("OverlayImgLoadADC_BMP", path);

    // DWI now keeps 100..255 and ADC 0..100. The bright half (150) passes only the first, the dark
    // half (50) and the black surroundings (0) only the second.
    f.setValue("DWI_IntervalLeft", 100);
    f.setValue("ADC_IntervalRight", 100);
    f.click("DWIRecalculateMaskButton");
    // A reference to the window's own processor, so the reads after the later presses see the
    // recalculated masks.
    SymmetryProcessor& p = f.probe().processor();
    QCOMPARE(p.dwiMask()[300][256], 1.0);
    QCOMPARE(p.dwiMask()[210][256], 0.0);
    QCOMPARE(p.dwiMask()[0][0], 0.0);
    // The mirror of (210, 256) is (301, 256), on the bright side.
    QCOMPARE(p.dwiSymMask()[210][256], 1.0);
    QCOMPARE(p.adcMask()[300][256], 0.0);
    QCOMPARE(p.adcMask()[210][256], 1.0);
    QCOMPARE(p.adcMask()[0][0], 1.0);
    // The mirror of column 300 is 211, on the dark side, whose 50 lies within 0..100.
    QCOMPARE(p.adcSymMask()[300][256], 1.0);

    // 150 is the bound itself, and inside; 149 leaves the bright half out.
    f.setValue("DWI_IntervalLeft", 150);
    f.setValue("DWI_IntervalRight", 150);
    // ADC becomes 60..100, which shuts out both the dark half and the black corner.
    f.setValue("ADC_IntervalLeft", 60);
    f.click("ADCRecalculateMaskButton");
    QCOMPARE(p.dwiMask()[300][256], 1.0);
    QCOMPARE(p.adcMask()[210][256], 0.0);
    QCOMPARE(p.adcMask()[0][0], 0.0);
    // The lower bound is still 150, so the interval is now 150..149 and holds no grey value.
    f.setValue("DWI_IntervalRight", 149);
    f.click("ADCRecalculateMaskButton");
    QCOMPARE(p.dwiMask()[300][256], 0.0);
}

// A corrected bound is base × factor, cut to a whole number and held at 255. Base index 0 is the
// FFT value, 1 the average. The last two columns are the bounds expected after the press.
void tst_MainWindowMasks::automaticCorrection_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("dwiGrey");
    QTest::addColumn<int>("adcGrey");
    QTest::addColumn<bool>("dwiCorrects");
    QTest::addColumn<int>("dwiBase");
    QTest::addColumn<double>("dwiFactor");
    QTest::addColumn<bool>("adcCorrects");
    QTest::addColumn<int>("adcBase");
    QTest::addColumn<double>("adcFactor");
    QTest::addColumn<int>("dwiLeft");
    QTest::addColumn<int>("adcRight");

    const QString dwiButton = "DWIRecalculateMaskButton";
    const QString adcButton = "ADCRecalculateMaskButton";
    // The bounds start at 50 (DWI lower) and 40 (ADC upper).
    QTest::newRow("uniform DWI 100, Average, factor 1")
        << dwiButton << 100 << 100 << true << 1 << 1.0 << false << 1 << 1.0 << 100 << 40;
    QTest::newRow("the product is truncated: 101 x 0.5 = 50.5")
        << dwiButton << 101 << 100 << true << 1 << 0.5 << false << 1 << 1.0 << 50 << 40;
    // 100 × 3 = 300, which is above the range of grey values.
    QTest::newRow("a product above 255 gives 255")
        << dwiButton << 100 << 100 << true << 1 << 3.0 << false << 1 << 1.0 << 255 << 40;
    QTest::newRow("the DWI button moves the ADC upper bound")
        << dwiButton << 100 << 80 << false << 1 << 1.0 << true << 1 << 1.0 << 50 << 80;
    // DWI gets 100 × 1 = 100 and ADC 80 × 2 = 160.
    QTest::newRow("the ADC button moves both bounds")
        << adcButton << 100 << 80 << true << 1 << 1.0 << true << 1 << 2.0 << 100 << 160;
    // With a base of 1 the factor itself becomes the bound, 200 and 30; the images' grey of 100
    // plays no part.
    QTest::newRow("FFT base of an empty window is 1")
        << dwiButton << 100 << 100 << true << 0 << 200.0 << true << 0 << 30.0 << 200 << 30;
    QTest::newRow("FFT base of a black image is not a number: bound 0")
        << adcButton << 0 << 0 << true << 0 << 100.0 << true << 0 << 100.0 << 0 << 0;
    QTest::newRow("Average of a black image is 0")
        << dwiButton << 0 << 0 << true << 1 << 100.0 << false << 0 << 1.0 << 0 << 40;
    QTest::newRow("corrections off change nothing")
        << adcButton << 100 << 100 << false << 1 << 1.0 << false << 1 << 1.0 << 50 << 40;
}

void tst_MainWindowMasks::automaticCorrection()
{
    QFETCH(QString, button);
    QFETCH(int, dwiGrey);
    QFETCH(int, adcGrey);
    QFETCH(bool, dwiCorrects);
    QFETCH(int, dwiBase);
    QFETCH(double, dwiFactor);
    QFETCH(bool, adcCorrects);
    QFETCH(int, adcBase);
    QFETCH(double, adcFactor);
    QFETCH(int, dwiLeft);
    QFETCH(int, adcRight);

    MainWindowFixture f;
    f.load("OverlayImgLoadDWI_BMP", uniformBmp(f, "dwi.bmp", dwiGrey));
    f.load("OverlayImgLoadADC_BMP", uniformBmp(f, "adc.bmp", adcGrey));
    f.setValue("DWI_IntervalLeft", 50);
    f.setValue("ADC_IntervalRight", 40);
    f.setChecked("BinMaskDWIAutoCorrectInterval", dwiCorrects);
    f.setIndex("BinMaskDWIAutoCorrectBaseCombo", dwiBase);
    f.setValue("BinMaskDWIAutoCorrectFactor", dwiFactor);
    f.setChecked("BinMaskADCAutoCorrectInterval", adcCorrects);
    f.setIndex("BinMaskADCAutoCorrectBaseCombo", adcBase);
    f.setValue("BinMaskADCAutoCorrectFactor", adcFactor);

    f.click(button);
    QCOMPARE(f.widget<QSpinBox>("DWI_IntervalLeft")->value(), dwiLeft);
    QCOMPARE(f.widget<QSpinBox>("ADC_IntervalRight")->value(), adcRight);
    // The other bound of each interval stays as the user set it.
    QCOMPARE(f.widget<QSpinBox>("DWI_IntervalRight")->value(), 255);
    QCOMPARE(f.widget<QSpinBox>("ADC_IntervalLeft")->value(), 0);
    // The Fourier value is recomputed only by a correction that is on, and no label shows it.
    QCOMPARE(std::isnan(f.probe().fourierTreshold(MainWindowProbe::DWI)), !dwiCorrects || dwiGrey == 0);
    QCOMPARE(std::isnan(f.probe().fourierTreshold(MainWindowProbe::ADC)), !adcCorrects || adcGrey == 0);
    QCOMPARE(f.text("BinMaskDWIAutocorrectValue"), QString());
    QCOMPARE(f.text("BinMaskADCAutocorrectValue"), QString());
}

// The slot of the corrected spin box runs inside the press, before the masks.
void tst_MainWindowMasks::correctedBoundTakesEffectAtOnce()
{
    MainWindowFixture f;
    f.load("OverlayImgLoadDWI_BMP", uniformBmp(f, "dwi.bmp", 100));
    f.setChecked("BinMaskDWIAutoCorrectInterval", true);
    f.setIndex("BinMaskDWIAutoCorrectBaseCombo", 1);
    f.setValue("BinMaskDWIAutoCorrectFactor", 1.0);
    f.click("DWIRecalculateMaskButton");
    // 100 × 1.0 puts the bound on the image's own grey, which is still inside, while the black
    // corner now falls out.
    QCOMPARE(f.widget<QSpinBox>("DWI_IntervalLeft")->value(), 100);
    QCOMPARE(f.text("DWI_AOI_MaskAvg"), QStringLiteral("1"));
    QCOMPARE(grey(f.picture("DWI_AOI_MaskImg_GraphicsView"), 0, 0), 0);

    f.setValue("BinMaskDWIAutoCorrectFactor", 1.01);
    f.click("DWIRecalculateMaskButton");
    // 100 × 1.01 = 101 lies just above the image, so the mask empties. The image's average stays
    // 100, so the moved bound doesn't feed back into the next correction.
    QCOMPARE(f.widget<QSpinBox>("DWI_IntervalLeft")->value(), 101);
    QCOMPARE(f.text("DWI_AOI_MaskAvg"), QStringLiteral("0"));
    QCOMPARE(f.text("DWI_AOI_ImgAvg"), QStringLiteral("100"));
}

// Nothing reorders the bounds.
void tst_MainWindowMasks::correctedLowerBoundAboveUpperGivesEmptyMasks()
{
    MainWindowFixture f;
    f.load("OverlayImgLoadDWI_BMP", uniformBmp(f, "dwi.bmp", 200));
    f.setValue("DWI_IntervalRight", 150);
    f.setChecked("BinMaskDWIAutoCorrectInterval", true);
    f.setIndex("BinMaskDWIAutoCorrectBaseCombo", 1);
    // The factor was left at its starting value; the 200 expected below relies on that being 1.
    // The interval becomes 200..150, which neither the ellipse nor the black surroundings can
    // meet.
    f.click("DWIRecalculateMaskButton");

    QCOMPARE(f.widget<QSpinBox>("DWI_IntervalLeft")->value(), 200);
    QCOMPARE(f.widget<QSpinBox>("DWI_IntervalRight")->value(), 150);
    QCOMPARE(f.text("DWI_AOI_MaskAvg"), QStringLiteral("0"));
    QCOMPARE(greyRange(f.picture("DWI_AOI_MaskImg_GraphicsView")), std::make_pair(0, 0));
    QCOMPARE(greyRange(f.picture("DWI_AOI_SymMaskImg_GraphicsView")), std::make_pair(0, 0));
}

// "FFT filtered image" makes the mask of the filtered picture: with both
// cut-offs 0 the whole area-of-interest image's mean, here 100 × 3913 / 262144
// (the ellipse of 100 × 50 holds 3913 cells) = 1.49, shown as 1.
void tst_MainWindowMasks::filteredInput()
{
    MainWindowFixture f;
    f.load("OverlayImgLoadDWI_BMP", uniformBmp(f, "dwi.bmp", 100));
    f.load("OverlayImgLoadADC_BMP", uniformBmp(f, "adc.bmp", 100));
    f.setIndex("DWIBinMaskInputImgCombo", 1);
    f.setChecked("BinMaskDWIAutoCorrectInterval", true);
    f.setIndex("BinMaskDWIAutoCorrectBaseCombo", 1);
    f.setValue("BinMaskDWIAutoCorrectFactor", 10.0);

    f.click("DWIRecalculateMaskButton");
    QCOMPARE(greyRange(f.picture("DWI_AOI_Img_GraphicsView")), std::make_pair(1, 1));
    QCOMPARE(f.text("DWI_AOI_ImgAvg"), QStringLiteral("1"));
    // The base is the average of the displayed whole-number picture: 1 × 10 = 10. The exact mean
    // would have given 14.
    QCOMPARE(f.widget<QSpinBox>("DWI_IntervalLeft")->value(), 10);
    // The Fourier value comes from the unfiltered image even so: an empty window gives 1.
    QCOMPARE(f.probe().fourierTreshold(MainWindowProbe::DWI), 1.0);

    // The input combo was changed for DWI alone, so the ADC page still shows the unfiltered
    // cut-out, black outside the ellipse.
    f.click("ADCRecalculateMaskButton");
    const QImage adcInput = f.picture("ADC_AOI_Img_GraphicsView");
    QCOMPARE(grey(adcInput, 256, 256), 100);
    QCOMPARE(grey(adcInput, 0, 0), 0);
}

// The sliders count in percent, 150 being a scale of 1.5, and one slider governs the three views
// of its own page.
void tst_MainWindowMasks::zoomScalesThePage()
{
    MainWindowFixture f;
    const QStringList dwiViews = {"DWI_AOI_Img_GraphicsView", "DWI_AOI_MaskImg_GraphicsView",
                                  "DWI_AOI_SymMaskImg_GraphicsView"};
    const QStringList adcViews = {"ADC_AOI_Img_GraphicsView", "ADC_AOI_MaskImg_GraphicsView",
                                  "ADC_AOI_SymMaskImg_GraphicsView"};
    f.setValue("DWIZoomSlider", 150);
    for (const QString& view : dwiViews)
        QCOMPARE(f.widget<QGraphicsView>(view)->transform(), QTransform::fromScale(1.5, 1.5));
    // The identity transform shows that the ADC views haven't been touched yet.
    for (const QString& view : adcViews)
        QCOMPARE(f.widget<QGraphicsView>(view)->transform(), QTransform());
    f.setValue("ADCZoomSlider", 40);
    for (const QString& view : adcViews)
        QCOMPARE(f.widget<QGraphicsView>(view)->transform(), QTransform::fromScale(0.4, 0.4));
    // Moving the ADC slider must leave the DWI zoom as it was.
    QCOMPARE(f.widget<QGraphicsView>(dwiViews[0])->transform().m11(), 1.5);
}

// Supplies main() with the application object that widgets need. The .moc include below is
// required because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(tst_MainWindowMasks)
#include "tst_MainWindowMasks.moc"
