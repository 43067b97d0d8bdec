/*
 * These tests check the Fourier tab by its pictures, labels and warnings, with inputs whose result
 * can be worked out by hand. A test writes a small set of known pictures, such as a uniform grey,
 * a single dot or a half-bright square, loads them, sets the filter, and clicks a button that
 * makes the window compute. The result is then read from the graphics views, the labels or the
 * probe. Warnings are counted in the fixture's record of dialog requests, which grows over the
 * life of a window, so a count covers everything since its construction.
 */
#include "MainWindowFixture.h"

#include <QComboBox>
#include <QRadioButton>

#include <algorithm>

namespace {

const QString bandWarningText = QStringLiteral("Second cutoff must be greater than first. cutoff2=cutoff1 + 0.1");

// A grey picture with energy at every frequency, so that any band of the
// spectrum leaves something behind.
int noise(int x, int y)
{
    // For x and y up to 511 the sum stays near 3.1 million, well inside an int, and it is never
    // negative, so the remainder is a valid grey value. For example noise(1, 2) = 7 + 26 + 10 =
    // 43.
    return (x * x * 7 + y * 13 + x * y * 5) % 256;
}

// All three images get the same picture, so a test can run its rows for T2, DWI and ADC with the
// same expectations.
void loadAll(MainWindowFixture& f, const QString& path)
{
    f.load("OverlayImgLoadT2_BMP", path);
    f.load("OverlayImgLoadDWI_BMP", path);
    f.load("OverlayImgLoadADC_BMP", path);
}

// Picks the message boxes out of all recorded requests, in the order they appeared. The result is
// a copy and does not follow later clicks; call it again after each one.
QList<FakeDialogProvider::Request> messages(MainWindowFixture& f)
{
    QList<FakeDialogProvider::Request> found;
    for (const FakeDialogProvider::Request& request : f.dialogs().requests())
        if (request.kind == QLatin1String("information"))
            found.append(request);
    return found;
}

int grey(const QImage& image, int x, int y)
{
    return qGray(image.pixel(x, y));
}

// The limits start the wrong way round, so the first pixel sets both. Equal results mean a uniform
// picture, and an empty image gives {255, 0}, which no expected pair matches.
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

// The sum is a double, so the division is not cut to whole numbers before the rounding. The image
// must not be empty, since its size is the divisor.
int roundedMean(const QImage& image)
{
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += grey(image, x, y);
    return qRound(sum / (image.width() * image.height()));
}

} // namespace

// The "Fast Fourier transform" tab: spectra, Fourier treshold values, the ideal
// filters and the warning about a band without width.
class tst_MainWindowFourier : public QObject
{
    Q_OBJECT

private slots:
    void bandCutoffs_data();
    void bandCutoffs();
    void warningOncePerFilteredImage_data();
    void warningOncePerFilteredImage();
    void lowPassDefaultGivesTheMeanGrey_data();
    void lowPassDefaultGivesTheMeanGrey();
    void spectrum_data();
    void spectrum();
    void tresholdLabels_data();
    void tresholdLabels();
    void resultFollowsTheAreaOfInterest();
    void zoomSlotsScaleTheirViews();
    void cleanupTestCase() { keepGLDriversLoaded(); }
};

void tst_MainWindowFourier::bandCutoffs_data()
{
    // The index in the filter combo box: 0 low-pass, 1 high-pass, 2 band-pass, 3 band-reject. The
    // last two use both cut-offs as the ends of a band and can therefore warn.
    QTest::addColumn<int>("filterType");
    QTest::addColumn<double>("cutoff1");
    QTest::addColumn<double>("cutoff2");
    QTest::addColumn<bool>("warns");

    QTest::newRow("band-pass with equal cut-offs warns") << 2 << 0.3 << 0.3 << true;
    QTest::newRow("band-pass with reversed cut-offs warns") << 2 << 0.5 << 0.2 << true;
    QTest::newRow("band-reject with equal cut-offs warns") << 3 << 0.5 << 0.5 << true;
    QTest::newRow("band-pass with rising cut-offs is silent") << 2 << 0.2 << 0.5 << false;
    // Low-pass and high-pass have no band, so the same equal values that warn above must pass
    // without a message here.
    QTest::newRow("low-pass with equal cut-offs is silent") << 0 << 0.3 << 0.3 << false;
    QTest::newRow("high-pass with equal cut-offs is silent") << 1 << 0.3 << 0.3 << false;
}

// The warning opens in the middle of the computation, which goes on with the
// second cut-off at the first + 0.1; the spin box keeps what the user typed.
void tst_MainWindowFourier::bandCutoffs()
{
    QFETCH(int, filterType);
    QFETCH(double, cutoff1);
    QFETCH(double, cutoff2);
    QFETCH(bool, warns);

    MainWindowFixture f;
    // The picture has energy at every frequency so that a narrow band still leaves something to
    // compare; a uniform one would come out black for most bands.
    f.load("OverlayImgLoadT2_BMP", f.writeBmp("noise.bmp", 512, 512, noise));
    f.setIndex("T2FFTFilterComboBox", filterType);
    f.setValue("T2FFTCutoffSpinBox", cutoff1);
    f.setValue("T2FFTCutoffSpinBox2", cutoff2);
    f.click("FFTT2DisplayResButton");

    const QList<FakeDialogProvider::Request> shown = messages(f);
    QCOMPARE(shown.size(), warns ? 1 : 0);
    if (warns) {
        QCOMPARE(shown[0].parent, &f.window());
        QCOMPARE(shown[0].caption, QStringLiteral("Error"));
        // For a message box the recorded "dir" holds the message text, and "caption" its title.
        QCOMPARE(shown[0].dir, bandWarningText);
    }
    QCOMPARE(f.widget<QDoubleSpinBox>("T2FFTCutoffSpinBox2")->value(), cutoff2);
    const QImage filtered = f.picture("FFTFilterT2GraphicsView");
    QCOMPARE(filtered.size(), QSize(512, 512));
    // A black picture would make the comparison at the end pass without proving anything, so the
    // band filters must leave some grey.
    if (filterType >= 2)
        QVERIFY(greyRange(filtered).second > 0);

    // The same filter with the corrected cut-off typed in gives the same picture.
    const double effective = cutoff1 >= cutoff2 ? cutoff1 + 0.1 : cutoff2;
    // Reversed cut-offs 0.5 and 0.2 become 0.5 and 0.6, and the equal 0.3 and 0.3 become 0.3 and
    // 0.4. The low-pass and high-pass rows also go from 0.3 to 0.4 here, which shows that the
    // second cut-off has no influence on them.
    f.setValue("T2FFTCutoffSpinBox2", effective);
    f.click("FFTT2DisplayResButton");
    // The count is still that of the first click, as the corrected band has a width and gives no
    // further message.
    QCOMPARE(messages(f).size(), warns ? 1 : 0);
    QCOMPARE(f.picture("FFTFilterT2GraphicsView"), filtered);
}

void tst_MainWindowFourier::warningOncePerFilteredImage_data()
{
    // The number of warnings stands for the number of filter runs: every run with the equal
    // cut-offs set below gives one.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("filteredInputs");
    QTest::addColumn<int>("warnings");

    const QStringList all = {"T2SymInputImgCombo", "DWISymInputImgCombo", "ADCSymInputImgCombo",
                             "DWIBinMaskInputImgCombo", "ADCBinMaskInputImgCombo"};
    // All five inputs are set to the filtered image, yet three warnings are expected: this button
    // takes the three symmetry inputs, and the two mask inputs must not add to the count.
    QTest::newRow("Refresh filters three images") << "SymmetryAOIDWIRefreshButton" << all << 3;
    QTest::newRow("Recalculate symmetry filters three images") << "ADCRecalculateSymmetryButton" << all << 3;
    QTest::newRow("Filter symmetry filters three images") << "T2FilterSymmetryButton" << all << 3;
    // The button belongs to ADC, but the DWI mask input is filtered too, hence two warnings and
    // not one.
    QTest::newRow("a mask recalculation filters both mask inputs") << "ADCRecalculateMaskButton" << all << 2;
    QTest::newRow("only the DWI symmetry input filtered")
        << "T2RecalculateSymmetryButton" << QStringList{"DWISymInputImgCombo"} << 1;
    // The cut-offs are just as wrong in this row; without an input that asks for the filtered
    // image they do no harm and must not raise a message.
    QTest::newRow("no filtered input, no filter") << "DWIFilterSymmetryButton" << QStringList{} << 0;
}

void tst_MainWindowFourier::warningOncePerFilteredImage()
{
    QFETCH(QString, button);
    QFETCH(QStringList, filteredInputs);
    QFETCH(int, warnings);

    MainWindowFixture f;
    // No picture is loaded in this test. The band is checked all the same, so the black images are
    // enough to count the runs.
    for (const QString image : {"T2", "DWI", "ADC"}) {
        f.setIndex(image + "FFTFilterComboBox", 2);
        f.setValue(image + "FFTCutoffSpinBox", 0.4);
        f.setValue(image + "FFTCutoffSpinBox2", 0.4);
    }
    // Index 1 selects the filtered image as input; the combo boxes not named in the row keep the
    // form's choice.
    for (const QString& combo : filteredInputs)
        f.setIndex(combo, 1);
    // Typing the equal cut-offs and choosing the inputs must not warn by itself, otherwise the
    // count after the click would say nothing about the click.
    QVERIFY(messages(f).isEmpty());

    f.click(button);
    QCOMPARE(messages(f).size(), warnings);
    for (const FakeDialogProvider::Request& shown : messages(f))
        QCOMPARE(shown.dir, bandWarningText);
}

void tst_MainWindowFourier::lowPassDefaultGivesTheMeanGrey_data()
{
    QTest::addColumn<QString>("loadButton");
    QTest::addColumn<QString>("resultButton");
    QTest::addColumn<QString>("view");

    QTest::newRow("T2") << "OverlayImgLoadT2_BMP" << "FFTT2DisplayResButton" << "FFTFilterT2GraphicsView";
    QTest::newRow("DWI") << "OverlayImgLoadDWI_BMP" << "FFTDWIDisplayResButton" << "FFTFilterDWIGraphicsView";
    QTest::newRow("ADC") << "OverlayImgLoadADC_BMP" << "FFTADCDisplayResButton" << "FFTFilterADCGraphicsView";
}

// Both cut-offs 0 keep the zero frequency alone: the mean of the whole 512 × 512
// area-of-interest image, the black around the ellipse included. A 512 × 512
// box over a uniform 200 fills the inscribed disc, π/4 of the square: 157.
void tst_MainWindowFourier::lowPassDefaultGivesTheMeanGrey()
{
    QFETCH(QString, loadButton);
    QFETCH(QString, resultButton);
    QFETCH(QString, view);

    MainWindowFixture f;
    f.load(loadButton, f.writeBmp("uniform.bmp", 512, 512, [](int, int) { return 200; }));
    // HCells is half the width of the box and VCells its full height, so 256 and 512 give the 512
    // × 512 square that the expected mean relies on.
    f.setValue("HCells", 256);
    f.setValue("VCells", 512);
    f.click(resultButton);
    QVERIFY(messages(f).isEmpty());

    // The extracted image is read after the click, because that is what brings it up to date with
    // the box set above.
    const QImage aoi = loadButton.contains("T2")    ? f.probe().extractor().t2Image()
                       : loadButton.contains("DWI") ? f.probe().extractor().dwiImage()
                                                    : f.probe().extractor().adcImage();
    // The corner lies outside the ellipse and is black, the centre inside it has the picture's
    // grey; together they show that the disc, and not the whole square, was filled.
    QCOMPARE(grey(aoi, 0, 0), 0);
    QCOMPARE(grey(aoi, 256, 256), 200);
    double sum = 0;
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x)
            sum += grey(aoi, x, y);
    const double mean = sum / (512.0 * 512.0);
    // The exact disc would give 200 × π/4 = 157.08. The tolerance of 0.1 allows about 131 pixels
    // of 200 more or fewer along the edge: 0.1 × 262144 / 200.
    QVERIFY2(qAbs(mean - 157.08) < 0.1, qPrintable(QString::number(mean)));

    const QImage filtered = f.picture(view);
    QCOMPARE(filtered.size(), QSize(512, 512));
    // Lowest and highest are both 157: with the zero frequency alone nothing varies across the
    // picture, not even at the edge of the disc.
    QCOMPARE(greyRange(filtered), std::make_pair(157, 157));
}

void tst_MainWindowFourier::spectrum_data()
{
    QTest::addColumn<QString>("image");
    QTest::addColumn<bool>("logarithmic");
    QTest::addColumn<int>("expected");

    // One pixel of 100 in a black picture has the magnitude 100 at every frequency.
    QTest::newRow("T2 direct shows the magnitude") << "T2" << false << 100;
    // ln 100 is about 4.605, and twenty times that is 92.1, shown as grey 92.
    QTest::newRow("DWI logarithmic shows 20 ln 100") << "DWI" << true << 92;
    QTest::newRow("ADC direct shows the magnitude") << "ADC" << false << 100;
}

void tst_MainWindowFourier::spectrum()
{
    QFETCH(QString, image);
    QFETCH(bool, logarithmic);
    QFETCH(int, expected);

    MainWindowFixture f;
    // The dot sits in the middle of the picture, where the box is centred, so the extraction does
    // not cut it away. Its place affects only the phase of the spectrum, not the magnitude.
    const QString dot = f.writeBmp("dot.bmp", 512, 512, [](int x, int y) { return x == 256 && y == 256 ? 100 : 0; });
    loadAll(f, dot);
    f.setChecked(image + (logarithmic ? "DisplayFFTLog" : "DisplayFFTDir"), true);
    f.click("FFT" + image + "DisplayFFTButton");

    const QImage spectrum = f.picture("FFTTresh" + image + "GraphicsView");
    QCOMPARE(spectrum.size(), QSize(512, 512));
    QCOMPARE(greyRange(spectrum), std::make_pair(expected, expected));
    // Each button must fill its own view alone, although all three pictures are loaded and could
    // have been computed.
    for (const QString other : {"T2", "DWI", "ADC"})
        if (other != image)
            QVERIFY(f.picture("FFTTresh" + other + "GraphicsView").isNull());
}

void tst_MainWindowFourier::tresholdLabels_data()
{
    // "windowEnd" is set as the maximum of both axes, and "resultBase" is the index in the base
    // combo box: 0 T2 Fourier, 1 DWI Fourier, 2 ADC Fourier, 3 Non-masked average. "labels" names
    // those that must show the value.
    QTest::addColumn<QString>("image");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<double>("windowEnd");
    QTest::addColumn<int>("resultBase");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<bool>("autocorrectShown");

    const QStringList t2 = {"FFTT2TresholdLabel"};
    // DWI and ADC repeat their value on the mask tab and so have two labels, whereas T2 has just
    // one.
    const QStringList dwi = {"FFTDWITresholdLabel", "BinMaskDWIAutocorrectValue"};
    const QStringList adc = {"FFTADCTresholdLabel", "BinMaskADCAutocorrectValue"};
    QTest::newRow("T2 all-zero window gives 1, shown as the T2 base") << "T2" << true << 0.0 << 0 << "1" << t2 << true;
    // The value is computed and shown for DWI, but the result takes its base from T2, so the
    // result's label must stay empty. The next row changes the base alone and expects the value
    // there.
    QTest::newRow("DWI with the base at T2 Fourier leaves the result's value")
        << "DWI" << true << 0.0 << 0 << "1" << dwi << false;
    QTest::newRow("DWI with the base at DWI Fourier") << "DWI" << true << 0.0 << 1 << "1" << dwi << true;
    QTest::newRow("ADC whole quadrant gives 0") << "ADC" << true << 1.0 << 2 << "0" << adc << true;
    QTest::newRow("ADC with the base at Non-masked average") << "ADC" << true << 0.0 << 3 << "1" << adc << false;
    QTest::newRow("black T2 has no energy") << "T2" << false << 0.0 << 0 << "nan" << t2 << true;
}

void tst_MainWindowFourier::tresholdLabels()
{
    QFETCH(QString, image);
    QFETCH(bool, loaded);
    QFETCH(double, windowEnd);
    QFETCH(int, resultBase);
    QFETCH(QString, expected);
    QFETCH(QStringList, labels);
    QFETCH(bool, autocorrectShown);

    MainWindowFixture f;
    // The row without a picture works on black images and is expected to print "nan".
    if (loaded)
        loadAll(f, f.writeBmp("noise.bmp", 512, 512, noise));
    f.setValue(image + "FFTTreshXMax", windowEnd);
    f.setValue(image + "FFTTreshYMax", windowEnd);
    f.setIndex("ResultAutoCorrectBaseCombo", resultBase);
    f.click("FFT" + image + "DisplayTreshButton");

    for (const QString& label : labels)
        QCOMPARE(f.text(label), expected);
    // The result's label follows only when the chosen base is the image just computed; otherwise
    // it must still be empty.
    QCOMPARE(f.text("AutocorrectValue"), autocorrectShown ? expected : QString());
    const QStringList all = {"FFTT2TresholdLabel", "FFTDWITresholdLabel", "BinMaskDWIAutocorrectValue",
                             "FFTADCTresholdLabel", "BinMaskADCAutocorrectValue"};
    // The labels of the other images must stay empty, so a value written to the wrong one is found
    // even when the right one is filled as well.
    for (const QString& label : all)
        if (!labels.contains(label))
            QCOMPARE(f.text(label), QString());
    const auto kind = image == "T2" ? MainWindowProbe::T2 : image == "DWI" ? MainWindowProbe::DWI : MainWindowProbe::ADC;
    // Compared as text, so that the "nan" row can use the same check: as a number, nan is not
    // equal to itself. QString::number() with its default precision must match the way the labels
    // are written.
    QCOMPARE(QString::number(f.probe().fourierTreshold(kind)), expected);
}

// Moving the area of interest marks the images changed: the next "Display
// result" filters the new area.
void tst_MainWindowFourier::resultFollowsTheAreaOfInterest()
{
    MainWindowFixture f;
    // Bright on the left half only.
    f.load("OverlayImgLoadT2_BMP", f.writeBmp("half.bmp", 512, 512, [](int x, int) { return x < 256 ? 200 : 0; }));
    // The box covers the whole 512 × 512 picture, so the border between bright and black runs
    // through the middle of the disc.
    f.setValue("HCells", 256);
    f.setValue("VCells", 512);
    f.click("FFTT2DisplayResButton");
    // Half the disc is bright: about 200 × π/8 = 78.5.
    const int mean = roundedMean(f.probe().extractor().t2Image());
    // 200 × π/8 is 78.54, close enough to the rounding limit that the pixels on the disc's edge
    // decide between 78 and 79.
    QVERIFY2(mean == 78 || mean == 79, qPrintable(QString::number(mean)));
    QCOMPARE(greyRange(f.picture("FFTFilterT2GraphicsView")), std::make_pair(mean, mean));

    // Centred on the image's right edge, the box holds the black half and beyond.
    f.setValue("horizontalSlider", 256);
    // The box now starts at 256 - 256 + 256 = 256, just where the black half begins. Nothing was
    // loaded again, so a result kept from the first click would still show 78 or 79 here.
    f.click("FFTT2DisplayResButton");
    QCOMPARE(greyRange(f.picture("FFTFilterT2GraphicsView")), std::make_pair(0, 0));
}

void tst_MainWindowFourier::zoomSlotsScaleTheirViews()
{
    MainWindowFixture f;
    const QList<std::pair<QString, QString>> zooms = {
        {"FFTTreshT2Zoom", "FFTTreshT2GraphicsView"},       {"FFTTreshDWIZoom", "FFTTreshDWIGraphicsView"},
        {"FFTTreshADCZoom", "FFTTreshADCGraphicsView"},     {"FFTZoomSlider", "FFTFilterT2GraphicsView"},
        {"FFTZoomSliderDWI", "FFTFilterDWIGraphicsView"}, {"FFTZoomSliderADC", "FFTFilterADCGraphicsView"},
    };
    // Every slider gets a different value, from 150 in steps of 20 up to 250, so that a view moved
    // by the wrong slider cannot show the right scale by chance.
    int percent = 150;
    for (const auto& [slider, view] : zooms) {
        f.setValue(slider, percent);
        QCOMPARE(f.widget<QGraphicsView>(view)->transform(), QTransform::fromScale(percent / 100.0, percent / 100.0));
        percent += 20;
    }
    // Each slider moved only its own view.
    percent = 150;
    // The second pass runs after all sliders have moved: a slider that also scaled an earlier view
    // would have passed the check in the first loop, which looks at each view just once.
    for (const auto& [slider, view] : zooms) {
        QCOMPARE(f.widget<QGraphicsView>(view)->transform().m11(), percent / 100.0);
        percent += 20;
    }
}

QTEST_MAIN(tst_MainWindowFourier)
#include "tst_MainWindowFourier.moc"
