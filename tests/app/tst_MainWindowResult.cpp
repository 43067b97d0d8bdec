/*
 * These tests drive the "Result" tab of a real main window: they fill its list with
 * "code;amplification" entries, set widgets, press "Calculate" and read back the grids, labels,
 * spin boxes, overlay and 3D graph. The cheap tests share one window, created with its images in
 * initTestCase(), and init() resets the inputs they depend on. Results of an earlier calculation
 * stay in that window, so a test presses the button before it reads them. Tests that depend on
 * which Fourier values are stored build a window of their own, because a stored value cannot be
 * withdrawn through the widgets used here.
 */
#include "MainWindowFixture.h"

#include <QCheckBox>
#include <QGraphicsView>
#include <QListWidget>

#include <memory>

namespace {

// Image pixels (100..103, 126..129) land on cells (228..231, 254..257) of the
// default 100 × 50 area of interest centred on the 256 × 256 images; their
// mirror cells are (280..283, 254..257). All 32 lie inside the ellipse.
constexpr int blockX = 228;
constexpr int blockY = 254;
// Column x mirrors to 511 − x, so 228 goes to 283 and 231 to 280. mirrorX is therefore the right
// edge of the mirrored block, and tests reach its other columns by subtracting.
constexpr int mirrorX = 511 - blockX;

// Used as the pixel callback of writeBmp(), in image coordinates. The half-open ranges give 4 × 4
// = 16 pixels; the 256-pixel image sits centred in the 512-cell grid, so adding 128 gives the
// cell: 100 → 228 and 126 → 254.
int block(int x, int y)
{
    return x >= 100 && x < 104 && y >= 126 && y < 130 ? 255 : 0;
}

// T2 and DWI: black but for the block; ADC: grey 100 everywhere. With the form's
// smoothing (a 0 × 0 rectangle, "Average symmetries") the T2 and DWI maps are
// 255 on the block and its mirror and 0 elsewhere, the ADC map is 0 everywhere;
// the DWI masks are 1 everywhere (interval 0..255), the ADC masks 1 outside the
// ellipse only (interval 0..0).
void loadImages(MainWindowFixture& f)
{
    f.load("OverlayImgLoadT2_BMP", f.writeBmp("t2.bmp", 256, 256, block));
    f.load("OverlayImgLoadDWI_BMP", f.writeBmp("dwi.bmp", 256, 256, block));
    // A uniform image equals its own mirror image, which is why the ADC map is 0 everywhere and
    // can serve as a factor that wipes out a product.
    f.load("OverlayImgLoadADC_BMP", f.writeBmp("adc.bmp", 256, 256, [](int, int) { return 100; }));
}

// Replaces the whole program without using the "add" buttons, so a test can also enter malformed
// entries that the buttons would not produce. The calculation is steered by the string under
// Qt::UserRole; the visible text is only set to the same string for convenience.
void setProgram(MainWindowFixture& f, const QStringList& data)
{
    auto* list = f.widget<QListWidget>("ResultIncludedImages");
    // QListWidget::clear() deletes the old items, so no item pointer taken earlier may be used
    // after this call.
    list->clear();
    for (const QString& entry : data) {
        auto* item = new QListWidgetItem(entry);
        item->setData(Qt::UserRole, entry);
        // addItem() hands the item over to the list, which deletes it later; it must not be
        // deleted here.
        list->addItem(item);
    }
}

// Reads the codes back in row order, from the same role that setProgram() writes. Comparing these
// and not the texts keeps the checks independent of the wording shown to the user.
QStringList programData(MainWindowFixture& f)
{
    auto* list = f.widget<QListWidget>("ResultIncludedImages");
    QStringList data;
    for (int row = 0; row < list->count(); ++row)
        data << list->item(row)->data(Qt::UserRole).toString();
    return data;
}

} // namespace

// The "Result" tab: the program list, "Calculate" with its interval, automatic
// correction, views and statistics, and the base combo box.
class tst_MainWindowResult : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void programEntries_data();
    void programEntries();
    void removeSelected_data();
    void removeSelected();
    void clearSolutionEmptiesTheListOnly();
    void emptyProgram_data();
    void emptyProgram();
    void programProducts_data();
    void programProducts();
    void masksOnlyLeaveTheNonMaskedAverageAtFull();
    void lowerBoundCorrection_data();
    void lowerBoundCorrection();
    void correctionUsesTheStoredFourierValue();
    void baseComboShowsItsValue_data();
    void baseComboShowsItsValue();
    void viewsShowTheSuspiciousCells();
    void pictureIsTheUnfilteredAreaOfInterest();
    void surfaceClipsToTheInterval_data();
    void surfaceClipsToTheInterval();
    void zoomScalesThePicture();
    void cleanupTestCase();

private:
    // The window the cheap functions share; init() puts the tab back to the form's state.
    std::unique_ptr<MainWindowFixture> m_f;
};

void tst_MainWindowResult::initTestCase()
{
    m_f = std::make_unique<MainWindowFixture>();
    // The images are loaded only once: no test replaces an image in the shared window, and one
    // that needs a different image creates its own fixture.
    loadImages(*m_f);
}

void tst_MainWindowResult::cleanupTestCase()
{
    m_f.reset();
    keepGLDriversLoaded();
}

// Qt Test calls this before each test function and again before each data row, so rows do not
// inherit these settings from one another. It does not reset the grids, the result labels, the
// zoom or the controls for adding entries; a test that changes or reads those has to take care of
// them itself. A new test that alters another input needs a line here or must restore it.
void tst_MainWindowResult::init()
{
    m_f->widget<QListWidget>("ResultIncludedImages")->clear();
    m_f->setValue("ResultMaskIntervalMin", 0);
    m_f->setValue("ResultMaskIntervalMax", 255);
    m_f->setChecked("ResultAutoCorrectInterval", false);
    m_f->setChecked("ResultIncludeIntervalIn3DGraph", false);
    m_f->setValue("ResultAutoCorrectFactor", 1);
    m_f->setIndex("ResultAutoCorrectBaseCombo", 0);
    // Needed because pictureIsTheUnfilteredAreaOfInterest() switches this input to the filtered
    // image.
    m_f->setIndex("T2SymInputImgCombo", 0);
}

// "index" applies to the combo box that belongs to the row's button: the symmetry images for
// "ResultAddImageButton", the masks for "ResultAddMaskButton". "data" is the stored entry, with
// the number written without trailing zeros: 1.0 becomes "1" and 2.5 stays "2.5".
void tst_MainWindowResult::programEntries_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("amplification");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("data");

    QTest::newRow("T2 map at amplification 1")
        << "ResultAddImageButton" << 0 << 1.0 << "T2 smooth symmetry; Amplification=1" << "SS_T2;1";
    QTest::newRow("DWI map at 2.5")
        << "ResultAddImageButton" << 1 << 2.5 << "DWI smooth symmetry; Amplification=2.5" << "SS_DWI;2.5";
    QTest::newRow("ADC map at 99.99")
        << "ResultAddImageButton" << 2 << 99.99 << "ADC smooth symmetry; Amplification=99.99" << "SS_ADC;99.99";
    QTest::newRow("amplification 0")
        << "ResultAddImageButton" << 0 << 0.0 << "T2 smooth symmetry; Amplification=0" << "SS_T2;0";
    QTest::newRow("DWI mask") << "ResultAddMaskButton" << 0 << 1.0 << "DWI mask" << "M_DWI;1";
    QTest::newRow("a mask takes no amplification") << "ResultAddMaskButton" << 1 << 2.5 << "ADC mask" << "M_ADC;1";
    QTest::newRow("DWI symmetric mask") << "ResultAddMaskButton" << 2 << 1.0 << "DWI simmetrical mask" << "MS_DWI;1";
    QTest::newRow("ADC symmetric mask") << "ResultAddMaskButton" << 3 << 1.0 << "ADC simmetrical mask" << "MS_ADC;1";
}

// A new entry goes to the end of the list, after the one already there.
void tst_MainWindowResult::programEntries()
{
    QFETCH(QString, button);
    QFETCH(int, index);
    QFETCH(double, amplification);
    QFETCH(QString, text);
    QFETCH(QString, data);
    // The "DWI mask" row adds the very entry that is already here, so the expected count of 2 also
    // shows that duplicates are appended and not merged.
    setProgram(*m_f, {"M_DWI;1"});
    // The combo box that the button does not use is put back to index 0, since init() leaves both
    // alone and a choice from the previous row would otherwise remain.
    m_f->setIndex("ResultSymImageComboBox", button == "ResultAddImageButton" ? index : 0);
    m_f->setIndex("ResultMaskComboBox", button == "ResultAddMaskButton" ? index : 0);
    // Set for mask rows as well: with 2.5 in the spin box, the ADC mask must still be stored as
    // "M_ADC;1".
    m_f->setValue("ResultSymImageAmplification", amplification);

    m_f->click(button);

    auto* list = m_f->widget<QListWidget>("ResultIncludedImages");
    QCOMPARE(list->count(), 2);
    const QListWidgetItem* item = list->item(1);
    QCOMPARE(item->text(), text);
    // toString() would also convert a number or another type, so the stored type is checked on its
    // own.
    QCOMPARE(item->data(Qt::UserRole).typeId(), QMetaType::QString);
    QCOMPARE(item->data(Qt::UserRole).toString(), data);
    QCOMPARE(item->type(), int(QListWidgetItem::Type));
    QCOMPARE(list->item(0)->data(Qt::UserRole).toString(), QStringLiteral("M_DWI;1"));
}

void tst_MainWindowResult::removeSelected_data()
{
    QTest::addColumn<QStringList>("program");
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("highlighted");
    QTest::addColumn<QStringList>("left");

    const QStringList three = {"SS_T2;1", "SS_T2;2", "SS_T2;3"};
    QTest::newRow("empty list: nothing happens") << QStringList() << -1 << false << QStringList();
    QTest::newRow("no current entry: nothing happens") << three << -1 << false << three;
    QTest::newRow("the current entry goes") << three << 1 << true << QStringList{"SS_T2;1", "SS_T2;3"};
    // Qt keeps the current item and the selection apart. Here row 2 stays current after its
    // highlight is gone, and it is the current row that the button removes.
    QTest::newRow("the current entry goes though no longer highlighted")
        << three << 2 << false << QStringList{"SS_T2;1", "SS_T2;2"};
    QTest::newRow("the first entry") << three << 0 << true << QStringList{"SS_T2;2", "SS_T2;3"};
}

void tst_MainWindowResult::removeSelected()
{
    QFETCH(QStringList, program);
    QFETCH(int, current);
    QFETCH(bool, highlighted);
    QFETCH(QStringList, left);
    setProgram(*m_f, program);
    auto* list = m_f->widget<QListWidget>("ResultIncludedImages");
    // In a list with ordinary selection, setCurrentRow() also selects the row, so rows that want
    // no highlight must clear the selection afterwards. An index of −1 leaves no current item.
    list->setCurrentRow(current);
    if (!highlighted)
        list->clearSelection();

    m_f->click("ResultRemoveSelectedButton");

    QCOMPARE(programData(*m_f), left);
}

void tst_MainWindowResult::clearSolutionEmptiesTheListOnly()
{
    setProgram(*m_f, {"SS_T2;0.5", "M_DWI;1"});
    m_f->click("ResultCalculateButton");
    // The label and the overlay are captured after the calculation, so that the comparisons below
    // show the "clear" button touching neither.
    const QString suspicious = m_f->text("SusPixels");
    const QImage overlay = m_f->overlay("ResultOverlayView");

    m_f->click("ResultClearButton");

    QCOMPARE(m_f->widget<QListWidget>("ResultIncludedImages")->count(), 0);
    // The block's value is still 1.0 × 0.5 from the T2 map times 1 from the DWI mask, so the grid
    // has not been recalculated for the emptied list.
    QCOMPARE(m_f->probe().resultGrid().values()[blockX][blockY], 0.5);
    QCOMPARE(m_f->text("SusPixels"), suspicious);
    QCOMPARE(m_f->overlay("ResultOverlayView"), overlay);
}

// An empty product is 1.0 in each cell. The interval is compared with the value × 255, so cells
// count as 255: inside 0..255, which gives 512 × 512 = 262144, but above 254.99, which gives 0.
void tst_MainWindowResult::emptyProgram_data()
{
    QTest::addColumn<double>("high");
    QTest::addColumn<QString>("suspicious");
    QTest::newRow("the default interval takes every cell of the grid") << 255.0 << "262144";
    QTest::newRow("an upper bound below 255 takes none") << 254.99 << "0";
}

void tst_MainWindowResult::emptyProgram()
{
    QFETCH(double, high);
    QFETCH(QString, suspicious);
    m_f->setValue("ResultMaskIntervalMax", high);

    m_f->click("ResultCalculateButton");

    QCOMPARE(m_f->text("SusPixels"), suspicious);
    // The averages ignore the interval: they stay at 255 even in the row where no cell is
    // suspicious.
    QCOMPARE(m_f->text("ResultAvgSignal"), QStringLiteral("255"));
    QCOMPARE(m_f->text("ResultAvgSignalNM"), QStringLiteral("255"));
    // Two opposite corners, far outside the area of interest, show that both products cover the
    // whole grid and not just the box.
    QCOMPARE(m_f->probe().resultGrid().values()[0][511], 1.0);
    QCOMPARE(m_f->probe().nonMaskedResultGrid().values()[511][0], 1.0);
}

// "masked" and "nonMasked" are the values expected on the block in the two result grids. For two
// maps, 0.5 × 0.25 = 0.125 and 0.125 × 255 = 31.875. When no cell is positive there is nothing to
// average and the label reads "nan".
void tst_MainWindowResult::programProducts_data()
{
    QTest::addColumn<QStringList>("program");
    QTest::addColumn<double>("masked");
    QTest::addColumn<double>("nonMasked");
    QTest::addColumn<QString>("average");
    QTest::addColumn<QString>("nonMaskedAverage");

    // Only the block and its mirror are positive, so an average is the block's value × 255.
    QTest::newRow("a map at 0.5") << QStringList{"SS_T2;0.5"} << 0.5 << 0.5 << "127.5" << "127.5";
    QTest::newRow("the same code twice multiplies twice")
        << QStringList{"SS_T2;0.5", "SS_T2;0.5"} << 0.25 << 0.25 << "63.75" << "63.75";
    QTest::newRow("two maps") << QStringList{"SS_DWI;0.5", "SS_T2;0.25"} << 0.125 << 0.125 << "31.875" << "31.875";
    QTest::newRow("a symmetric image's map zeroes")
        << QStringList{"SS_T2;1", "SS_ADC;1"} << 0.0 << 0.0 << "nan" << "nan";
    // Wrong case, stray spaces and unknown names must not match. Those entries mostly carry
    // amplification 0, so a single false match would turn the expected 0.5 into 0; "M_ADC2;1"
    // taken for the ADC mask would do the same to the masked grid, as that mask is 0 on the block.
    QTest::newRow("unknown codes are skipped")
        << QStringList{"SS_T2;0.5", "ss_t2;0", "XX_DWI;0", "SS_T2 ;0", " SS_T2;0", "M_ADC2;1", "", ";0"} << 0.5
        << 0.5 << "127.5" << "127.5";
    // The code is still recognised here, unlike in the row above: the DWI map takes part with
    // amplification 0 and zeroes the whole product.
    QTest::newRow("an entry without ; counts amplification 0")
        << QStringList{"SS_T2;0.5", "SS_DWI"} << 0.0 << 0.0 << "nan" << "nan";
    QTest::newRow("an amplification that is no number counts 0")
        << QStringList{"SS_T2;x"} << 0.0 << 0.0 << "nan" << "nan";
    QTest::newRow("an empty amplification counts 0") << QStringList{"SS_T2;"} << 0.0 << 0.0 << "nan" << "nan";
    QTest::newRow("parts beyond the second are ignored")
        << QStringList{"SS_T2;0.5;0"} << 0.5 << 0.5 << "127.5" << "127.5";
    // The ADC mask is 0 inside the ellipse, where all the positive cells lie. The masked grid is
    // left with none and its average is "nan", while the non-masked grid keeps 0.5 and 127.5.
    QTest::newRow("a mask enters the masked solution only")
        << QStringList{"SS_T2;0.5", "M_ADC;1"} << 0.0 << 0.5 << "nan" << "127.5";
    QTest::newRow("a symmetric mask enters the masked solution only")
        << QStringList{"MS_ADC;1", "SS_T2;0.5"} << 0.0 << 0.5 << "nan" << "127.5";
    // Were the 0 behind a mask's code used as a factor, the result would be 0 and not 0.5.
    QTest::newRow("a mask's amplification is not used")
        << QStringList{"M_DWI;0", "MS_DWI;0", "SS_T2;0.5"} << 0.5 << 0.5 << "127.5" << "127.5";
}

void tst_MainWindowResult::programProducts()
{
    QFETCH(QStringList, program);
    QFETCH(double, masked);
    QFETCH(double, nonMasked);
    QFETCH(QString, average);
    QFETCH(QString, nonMaskedAverage);
    setProgram(*m_f, program);

    m_f->click("ResultCalculateButton");

    // The samples are corners of the block and of its mirror, so a shifted or unmirrored map would
    // show up.
    QCOMPARE(m_f->probe().resultGrid().values()[blockX][blockY], masked);
    QCOMPARE(m_f->probe().resultGrid().values()[mirrorX][blockY + 3], masked);
    QCOMPARE(m_f->probe().nonMaskedResultGrid().values()[blockX + 3][blockY], nonMasked);
    // The centre cell lies outside both blocks. Each row contains at least one recognised map, and
    // that map is 0 there.
    QCOMPARE(m_f->probe().resultGrid().values()[256][256], 0.0);
    QCOMPARE(m_f->text("ResultAvgSignal"), average);
    QCOMPARE(m_f->text("ResultAvgSignalNM"), nonMaskedAverage);
    QCOMPARE(m_f->probe().nonMaskedAverage(), nonMaskedAverage.toDouble());
}

// The ADC mask is 1 outside the ellipse and 0 inside.
void tst_MainWindowResult::masksOnlyLeaveTheNonMaskedAverageAtFull()
{
    // Masks do not enter the non-masked product, so with masks alone it has no factor and stays
    // 1.0. Its average of 255, taken as base 3 with factor 1, moves the lower bound to 255.
    setProgram(*m_f, {"M_ADC;1", "MS_ADC;1"});
    m_f->setChecked("ResultAutoCorrectInterval", true);
    m_f->setIndex("ResultAutoCorrectBaseCombo", 3);
    m_f->setValue("ResultAutoCorrectFactor", 1);

    m_f->click("ResultCalculateButton");

    QCOMPARE(m_f->text("ResultAvgSignalNM"), QStringLiteral("255"));
    QCOMPARE(m_f->widget<QDoubleSpinBox>("ResultMaskIntervalMin")->value(), 255.0);
    QCOMPARE(m_f->probe().resultGrid().values()[256][256], 0.0);
    QCOMPARE(m_f->probe().resultGrid().values()[0][0], 1.0);
    QCOMPARE(m_f->probe().nonMaskedResultGrid().values()[256][256], 1.0);
    // Averages run over positive cells only: the zeros inside the ellipse do not pull the masked
    // average below 255.
    QCOMPARE(m_f->text("ResultAvgSignal"), QStringLiteral("255"));
}

// "base" is the index in the base combo box: 0 to 2 for the T2, DWI and ADC Fourier values, 3 for
// the non-masked average, −1 for no choice. "low" is the lower bound expected after "Calculate",
// starting from 50.
void tst_MainWindowResult::lowerBoundCorrection_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<QStringList>("fourierButtons"); // pressed before "Calculate"
    QTest::addColumn<int>("base");
    QTest::addColumn<double>("factor");
    QTest::addColumn<QStringList>("program");
    QTest::addColumn<double>("low");

    // With the form's window fractions (all 0) the Fourier value of an image with
    // any energy is (E − 0) / E = 1; with the whole quadrant as window it is 0.
    const QStringList t2 = {"FFTT2DisplayTreshButton"};
    QTest::newRow("off keeps the bound") << false << t2 << 0 << 100.0 << QStringList() << 50.0;
    QTest::newRow("T2 Fourier times the factor") << true << t2 << 0 << 100.0 << QStringList() << 100.0;
    QTest::newRow("two decimals of the factor") << true << t2 << 0 << 12.34 << QStringList() << 12.34;
    QTest::newRow("DWI Fourier of the whole quadrant")
        << true << QStringList{"FFTDWIDisplayTreshButton"} << 1 << 100.0 << QStringList() << 0.0;
    QTest::newRow("ADC Fourier") << true << QStringList{"FFTADCDisplayTreshButton"} << 2 << 3.5 << QStringList()
                                 << 3.5;
    QTest::newRow("a Fourier value never computed gives 0") << true << QStringList() << 2 << 100.0 << QStringList()
                                                            << 0.0;
    // The block's 0.5 gives an average of 127.5, and half of that is 63.75. The ADC mask would
    // make the masked average NaN, so this row also shows that the correction takes the non-masked
    // one.
    QTest::newRow("the non-masked average just computed")
        << true << QStringList() << 3 << 0.5 << QStringList{"SS_T2;0.5", "M_ADC;1"} << 63.75;
    // An empty program averages 255, and 255 × 2 = 510 is cut to 255. The limit is the top of the
    // scale and not the upper bound, which stands at 254 in this test.
    QTest::newRow("clamped to 255") << true << QStringList() << 3 << 2.0 << QStringList() << 255.0;
    QTest::newRow("a non-masked average without positive cell gives 0")
        << true << QStringList() << 3 << 1.0 << QStringList{"SS_T2;0"} << 0.0;
    QTest::newRow("no current base gives 0") << true << t2 << -1 << 100.0 << QStringList() << 0.0;
}

// Each row on a fresh window, so that no Fourier value of an earlier row is stored.
void tst_MainWindowResult::lowerBoundCorrection()
{
    QFETCH(bool, on);
    QFETCH(QStringList, fourierButtons);
    QFETCH(int, base);
    QFETCH(double, factor);
    QFETCH(QStringList, program);
    QFETCH(double, low);
    MainWindowFixture f;
    loadImages(f);
    // The DWI window must be widened before the buttons are pressed, since the Fourier value is
    // computed at the press. The T2 and ADC windows stay at 0, so their values are 1.
    f.setValue("DWIFFTTreshXMax", 1.0);
    f.setValue("DWIFFTTreshYMax", 1.0);
    for (const QString& button : fourierButtons)
        f.click(button);
    setProgram(f, program);
    // Starting from 50 and 254 makes a bound that was left alone distinguishable from one
    // corrected to 0 or 255.
    f.setValue("ResultMaskIntervalMin", 50);
    f.setValue("ResultMaskIntervalMax", 254);
    f.setChecked("ResultAutoCorrectInterval", on);
    f.setIndex("ResultAutoCorrectBaseCombo", base);
    f.setValue("ResultAutoCorrectFactor", factor);

    f.click("ResultCalculateButton");

    QCOMPARE(f.widget<QDoubleSpinBox>("ResultMaskIntervalMin")->value(), low);
    // Only the lower bound is corrected, even when it ends up above the upper one.
    QCOMPARE(f.widget<QDoubleSpinBox>("ResultMaskIntervalMax")->value(), 254.0);
}

// "Calculate" takes the value as the last "Display treshold" left it: loading a
// black T2 image afterwards (whose value would be NaN) changes nothing, and the
// label of the base stays as it was.
void tst_MainWindowResult::correctionUsesTheStoredFourierValue()
{
    MainWindowFixture f;
    loadImages(f);
    f.click("FFTT2DisplayTreshButton");
    QCOMPARE(f.text("AutocorrectValue"), QStringLiteral("1"));
    f.load("OverlayImgLoadT2_BMP", f.writeBmp("black.bmp", 256, 256, [](int, int) { return 0; }));
    // A marker text is needed: the label already reads "1", so rewriting the same value would
    // otherwise go unnoticed.
    f.widget<QLabel>("AutocorrectValue")->setText("untouched");
    f.setChecked("ResultAutoCorrectInterval", true);
    f.setValue("ResultAutoCorrectFactor", 100);

    f.click("ResultCalculateButton");

    QCOMPARE(f.widget<QDoubleSpinBox>("ResultMaskIntervalMin")->value(), 100.0);
    QCOMPARE(f.probe().fourierTreshold(MainWindowProbe::T2), 1.0);
    QCOMPARE(f.text("AutocorrectValue"), QStringLiteral("untouched"));

    // The black image's own value, once computed, is no number: the bound becomes 0.
    f.click("FFTT2DisplayTreshButton");
    // A black image has no energy, so the fraction is 0 / 0. The NaN must replace the stored 1,
    // and the correction then turns it into 0 and does not keep the earlier bound of 100.
    QCOMPARE(f.text("FFTT2TresholdLabel"), QStringLiteral("nan"));
    f.click("ResultCalculateButton");
    QCOMPARE(f.widget<QDoubleSpinBox>("ResultMaskIntervalMin")->value(), 0.0);
}

// "labelsWritten" lists the Fourier labels that the choice fills with the same value. The
// non-masked average exists only after "Calculate", so choosing it on a fresh window computes
// nothing and reports that.
void tst_MainWindowResult::baseComboShowsItsValue_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("labelsWritten");

    QTest::newRow("T2 Fourier") << 0 << "1" << QStringList{"FFTT2TresholdLabel"};
    QTest::newRow("DWI Fourier") << 1 << "0" << QStringList{"FFTDWITresholdLabel", "BinMaskDWIAutocorrectValue"};
    QTest::newRow("ADC Fourier") << 2 << "1" << QStringList{"FFTADCTresholdLabel", "BinMaskADCAutocorrectValue"};
    QTest::newRow("non-masked average") << 3 << "Not calculated" << QStringList();
}

// The combo box's `activated` signal is what a user's choice emits.
void tst_MainWindowResult::baseComboShowsItsValue()
{
    QFETCH(int, index);
    QFETCH(QString, value);
    QFETCH(QStringList, labelsWritten);
    MainWindowFixture f;
    loadImages(f);
    // With the whole quadrant as window, the DWI value is 0 while T2 and ADC give 1, which tells a
    // mix-up with DWI apart.
    f.setValue("DWIFFTTreshXMax", 1.0);
    f.setValue("DWIFFTTreshYMax", 1.0);
    auto* combo = f.widget<QComboBox>("ResultAutoCorrectBaseCombo");

    combo->setCurrentIndex(index);
    // setCurrentIndex() does not emit activated(), so the signal is sent by hand after the index
    // is in place.
    emit combo->activated(index);

    QCOMPARE(f.text("AutocorrectValue"), value);
    const QStringList fourierLabels = {"FFTT2TresholdLabel",         "FFTDWITresholdLabel",
                                       "FFTADCTresholdLabel",        "BinMaskDWIAutocorrectValue",
                                       "BinMaskADCAutocorrectValue"};
    // Labels that are not listed must still be empty: a choice computes its own image's value and
    // no other.
    for (const QString& label : fourierLabels)
        QCOMPARE(f.text(label), labelsWritten.contains(label) ? value : QString());
    const MainWindowProbe::Image images[] = {MainWindowProbe::T2, MainWindowProbe::DWI, MainWindowProbe::ADC};
    // A value never computed is NaN. Only the chosen image may have a number, and for index 3 all
    // three must still be NaN.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(std::isnan(f.probe().fourierTreshold(images[i])), i != index);
}

// The block and its mirror hold 1.0, every other cell 0: 32 suspicious cells.
void tst_MainWindowResult::viewsShowTheSuspiciousCells()
{
    setProgram(*m_f, {"SS_T2;1"});
    // The block's 1.0 counts as 255 and lies within 127.5..255, while the black cells' 0 falls
    // below it. That leaves 16 cells of the block and 16 of its mirror.
    m_f->setValue("ResultMaskIntervalMin", 127.5);

    m_f->click("ResultCalculateButton");

    QCOMPARE(m_f->text("SusPixels"), QStringLiteral("32"));
    const QImage overlay = m_f->overlay("ResultOverlayView");
    QCOMPARE(overlay.size(), QSize(512, 512));
    QCOMPARE(overlay.pixel(blockX, blockY), qRgba(255, 0, 0, 255));
    QCOMPARE(overlay.pixel(mirrorX - 3, blockY + 3), qRgba(255, 0, 0, 255));
    // Column 227 touches the block's left edge, so a mark that is one cell too wide would fail
    // here.
    QCOMPARE(qAlpha(overlay.pixel(blockX - 1, blockY)), 0);
    QCOMPARE(qAlpha(overlay.pixel(256, 256)), 0);
}

// T2's symmetry input is the filtered image (a low-pass filter at cut-off 0),
// yet the picture is the area of interest as cut: the block at 255 on black.
void tst_MainWindowResult::pictureIsTheUnfilteredAreaOfInterest()
{
    m_f->setIndex("T2SymInputImgCombo", 1);
    // The program is empty after init(); the picture under the overlay comes from the image and
    // not from the list.
    m_f->click("ResultCalculateButton");

    const QImage picture = m_f->picture("ResultOverlayView");
    QCOMPARE(picture.size(), QSize(512, 512));
    QCOMPARE(qGray(picture.pixel(blockX, blockY)), 255);
    QCOMPARE(qGray(picture.pixel(blockX + 3, blockY + 3)), 255);
    QCOMPARE(qGray(picture.pixel(256, 256)), 0);
    // The mirror cell is black here although the symmetry map is 255 on it, so the picture cannot
    // be the map.
    QCOMPARE(qGray(picture.pixel(mirrorX, blockY)), 0);
}

// The block's 0.5 stands for 127.5 on the interval's 0..255 scale: below a lower bound of 200,
// above one of 100.
void tst_MainWindowResult::surfaceClipsToTheInterval_data()
{
    QTest::addColumn<bool>("clip");
    QTest::addColumn<double>("low");
    QTest::addColumn<float>("onBlock");
    QTest::newRow("without clipping the value") << false << 200.0 << 0.5f;
    QTest::newRow("clipped below the interval") << true << 200.0 << 0.0f;
    QTest::newRow("inside the interval") << true << 100.0 << 0.5f;
}

void tst_MainWindowResult::surfaceClipsToTheInterval()
{
    QFETCH(bool, clip);
    QFETCH(double, low);
    QFETCH(float, onBlock);
    setProgram(*m_f, {"SS_T2;0.5"});
    m_f->setValue("ResultMaskIntervalMin", low);
    m_f->setChecked("ResultIncludeIntervalIn3DGraph", clip);

    m_f->click("ResultCalculateButton");

    Q3DSurface* graph = m_f->probe().resultGraph();
    const QSurfaceDataProxy* surface = MainWindowProbe::surface(graph);
    QCOMPARE(surface->rowCount(), 100);
    QCOMPARE(surface->columnCount(), 50);
    // The surface starts at cell (206, 231), the corner of the 100 × 50 box around (256, 256), so
    // the block's first cell is at row 228 − 206 = 22 and column 254 − 231 = 23.
    QCOMPARE(surface->itemAt(blockX - 206, blockY - 231)->y(), onBlock);
    QCOMPARE(surface->itemAt(256 - 206, 256 - 231)->y(), 0.0f);
    QCOMPARE(graph->axisY()->min(), 0.0f);
    QCOMPARE(graph->axisY()->max(), 1.0f);
}

// The spin box holds per cent, so 1000 scales by 10. The zoom is put back to 100 here because
// init() does not reset it.
void tst_MainWindowResult::zoomScalesThePicture()
{
    m_f->setValue("ResultOverlayZoom", 1000);
    QCOMPARE(m_f->widget<QGraphicsView>("ResultOverlayView")->transform().m11(), 10.0);
    m_f->setValue("ResultOverlayZoom", 100);
    QCOMPARE(m_f->widget<QGraphicsView>("ResultOverlayView")->transform().m11(), 1.0);
}

// QTEST_MAIN supplies main() with the application object that widgets need. The .moc file has to
// be included because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_MainWindowResult)
#include "tst_MainWindowResult.moc"
