/*
 * These tests check the state of the main window just after it opens: frame, slots connected by
 * name, combo box contents, hidden controls and default values, and then how the area of interest
 * is kept within the grids. Each test creates its own window, so they share no state and may run
 * in any order. The expected numbers mirror the form and the window's set-up code, so a deliberate
 * change there has to be repeated here.
 */
#include "MainWindowFixture.h"

#include "ui_MainWindow.h"

#include <QGroupBox>
#include <QMetaMethod>
#include <QTabWidget>

// The window as it opens in a working directory without "config.cfg".
class tst_MainWindowStart : public QObject
{
    Q_OBJECT

private slots:
    void opensWithTheFormsFrame();
    void everySlotIsConnectedByName();
    void comboBoxesAreFilled();
    void cellSizeAndCircleControlsAreHidden();
    void widgetsKeepTheFormsDefaults();
    void areaOfInterestIsLimitedToTheGrids();
    void cleanupTestCase() { keepGLDriversLoaded(); }
};

void tst_MainWindowStart::opensWithTheFormsFrame()
{
    MainWindowFixture f;
    QCOMPARE(f.window().windowTitle(), QStringLiteral("Corvane V1"));
    QCOMPARE(f.window().size(), QSize(1267, 943));
    QCOMPARE(f.widget<QTabWidget>("tabWidget")->count(), 7);
    QVERIFY(f.status().isEmpty());
    QVERIFY2(f.warnings().isEmpty(), qPrintable(f.warnings().join('\n')));
}

void tst_MainWindowStart::everySlotIsConnectedByName()
{
    MainWindowFixture f;
    const QMetaObject* meta = f.window().metaObject();
    int slotCount = 0;
    // Starting at methodOffset() leaves out the methods inherited from the Qt base classes.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Slot && method.name().startsWith("on_"))
            ++slotCount;
    }
    // The exact count keeps the loop below from passing merely because the slots are gone. Adding
    // or removing an "on_" slot means changing this number.
    QCOMPARE(slotCount, 82);
    for (const QString& warning : f.warnings())
        QVERIFY2(!warning.contains(QLatin1String("No matching signal")), qPrintable(warning));
}

void tst_MainWindowStart::comboBoxesAreFilled()
{
    MainWindowFixture f;
    // A sample and not the full set of boxes; the total further down also covers those that are
    // not listed.
    const QList<std::pair<const char*, QStringList>> boxes = {
        {"T2FFTFilterComboBox", {"Low-pass filter", "High-pass filter", "Band-pass filter", "Band-reject filter"}},
        {"ADCFFTFilterComboBox", {"Low-pass filter", "High-pass filter", "Band-pass filter", "Band-reject filter"}},
        {"ResultAutoCorrectBaseCombo", {"T2 Fourier", "DWI Fourier", "ADC Fourier", "Non-masked average"}},
        {"DWIBinMaskInputImgCombo", {"Original image", "FFT filtered image"}},
        {"ADCSymInputImgCombo", {"Original image", "FFT filtered image"}},
        {"BinMaskDWIAutoCorrectBaseCombo", {"FFT", "Average"}},
        {"DWIFilterShapeComboBox", {"Rectangle", "Circle"}},
        {"T2ApproachComboBox", {"Average symmetries", "Average image"}},
        {"ResultSymImageComboBox", {"T2 smooth symmetry", "DWI smooth symmetry", "ADC smooth symmetry"}},
        {"ResultMaskComboBox", {"DWI mask", "ADC mask", "DWI simmetrical mask", "ADC simmetrical mask"}},
    };
    for (const auto& [name, texts] : boxes) {
        auto* box = f.widget<QComboBox>(name);
        QStringList found;
        for (int i = 0; i < box->count(); ++i)
            found << box->itemText(i);
        QCOMPARE(found, texts);
        QCOMPARE(box->currentIndex(), 0);
    }
    // The item data holds the codes from which the program entries on the "Result" tab are built,
    // for example "SS_DWI" in "SS_DWI;2.5". The order of the items therefore matters as much as
    // their texts.
    QCOMPARE(f.widget<QComboBox>("ResultSymImageComboBox")->itemData(1).toString(), QStringLiteral("SS_DWI"));
    QCOMPARE(f.widget<QComboBox>("ResultMaskComboBox")->itemData(3).toString(), QStringLiteral("MS_ADC"));

    // 49 items of the window's own, and the seven camera presets of each of the eight graphs.
    const QStringList cameras = {"T2View3DRawSymmetry",    "DWIView3DRawSymmetry",    "ADCView3DRawSymmetry",
                                 "T2View3DSmoothSymmetry", "DWIView3DSmoothSymmetry", "ADCView3DSmoothSymmetry",
                                 "SymProdView3D",          "ResultView3D"};
    int items = 0;
    // findChildren() searches the whole widget tree, so a new combo box, or a new item in an old
    // one, changes the total even if it is not in the sample above.
    for (QComboBox* box : f.window().findChildren<QComboBox*>()) {
        if (!cameras.contains(box->objectName()))
            items += box->count();
        else
            QCOMPARE(box->count(), 7);
    }
    QCOMPARE(items, 49);
}

void tst_MainWindowStart::cellSizeAndCircleControlsAreHidden()
{
    MainWindowFixture f;
    // isHidden() is used because a widget on a tab page that is not in front is not visible
    // either, without having been hidden itself.
    QVERIFY(f.widget<QWidget>("HStep")->isHidden());
    QVERIFY(f.widget<QWidget>("VStep")->isHidden());
    QVERIFY(f.widget<QWidget>("label_7")->isHidden());
    for (const QString image : {"T2", "DWI", "ADC"}) {
        // The shape box starts at "Rectangle", so only the rectangle's controls may be offered.
        QVERIFY(f.widget<QGroupBox>(image + "CircleRadius")->isHidden());
        QVERIFY(!f.widget<QGroupBox>(image + "RectangleDims")->isHidden());
        QCOMPARE(f.widget<QComboBox>(image + "FilterShapeComboBox")->currentText(), QStringLiteral("Rectangle"));
    }
}

void tst_MainWindowStart::widgetsKeepTheFormsDefaults()
{
    MainWindowFixture f;
    // HCells counts cells on each side of the axis and VCells the full height. Two equal values of
    // 50 therefore give a box of 2 × 50 = 100 by 50, as checked below.
    QCOMPARE(f.widget<QSpinBox>("HCells")->value(), 50);
    QCOMPARE(f.widget<QSpinBox>("VCells")->value(), 50);
    QCOMPARE(f.widget<QSpinBox>("HStep")->value(), 1);
    QCOMPARE(f.widget<QDoubleSpinBox>("OverlayScaleT2")->value(), 1.0);
    QCOMPARE(f.widget<QDoubleSpinBox>("OverlayScaleADC")->value(), 1.0);
    QCOMPARE(f.widget<QAbstractSlider>("horizontalSlider")->value(), 0);
    QCOMPARE(f.widget<QSpinBox>("DWI_IntervalRight")->value(), 255);
    QVERIFY(!f.widget<LEDWidget>("PathologyDetectedLabel")->isHidden());

    // With no image the holders' boxes sit at (−hw, −h / 2) around the centre (0, 0).
    for (auto image : {MainWindowProbe::T2, MainWindowProbe::DWI, MainWindowProbe::ADC}) {
        QCOMPARE(f.probe().holder(image).aoiX(), -50.0);
        QCOMPARE(f.probe().holder(image).aoiY(), -25.0);
        QCOMPARE(f.probe().holder(image).aoiHalfWidth(), 50.0);
        QCOMPARE(f.probe().holder(image).aoiHeight(), 50.0);
        QVERIFY(f.probe().path(image).isEmpty());
    }
    QCOMPARE(f.probe().processor().aoiWidth(), 100);
    QCOMPARE(f.probe().processor().aoiHeight(), 50);
    // NaN marks a value that has not been computed yet, which keeps it apart from a genuine 0.
    QVERIFY(std::isnan(f.probe().fourierTreshold(MainWindowProbe::T2)));
    QVERIFY(std::isnan(f.probe().nonMaskedAverage()));
}

// The form allows 1000 cells each way; the grids hold 2 × 256 by 512.
void tst_MainWindowStart::areaOfInterestIsLimitedToTheGrids()
{
    MainWindowFixture f;
    auto* hCells = f.widget<QSpinBox>("HCells");
    auto* vCells = f.widget<QSpinBox>("VCells");
    // The width is twice HCells, so 512 columns allow 256, while the height allows all 512.
    QCOMPARE(hCells->maximum(), 256);
    QCOMPARE(vCells->maximum(), 512);

    // The spin boxes cut 1000 down to their maximum, and the processor receives the limited size.
    hCells->setValue(1000);
    vCells->setValue(1000);
    QCOMPARE(hCells->value(), 256);
    QCOMPARE(vCells->value(), 512);
    QCOMPARE(f.probe().processor().aoiWidth(), 512);
    QCOMPARE(f.probe().processor().aoiHeight(), 512);

    // A larger cell size keeps the product within the grid.
    f.setValue("HStep", 3);
    // 256 / 3 rounds down to 85: 85 × 3 = 255 still fits in half the grid, 86 × 3 = 258 would not.
    // Lowering the maximum also pulls the current value down from 256.
    QCOMPARE(hCells->maximum(), 85);
    QCOMPARE(hCells->value(), 85);
    QCOMPARE(f.probe().holder(MainWindowProbe::T2).aoiHalfWidth(), 255.0);
    f.setValue("VStep", 2);
    // 512 / 2 = 256 cells, which at a cell size of 2 still fill the full height of 512.
    QCOMPARE(vCells->maximum(), 256);
    QCOMPARE(f.probe().holder(MainWindowProbe::ADC).aoiHeight(), 512.0);
    f.setValue("HStep", 1);
    QCOMPARE(hCells->maximum(), 256);
    // Raising the maximum again does not bring back the earlier 256; the value stays at 85.
    QCOMPARE(hCells->value(), 85);

    // The largest box runs the whole chain inside the grids.
    f.setValue("HStep", 1);
    f.setValue("VStep", 1);
    // The steps above left 85 and 256 cells, so the full size has to be set again, and only after
    // the cell sizes are back at 1 and the maxima allow it.
    hCells->setValue(256);
    vCells->setValue(512);
    f.click("T2FilterSymmetryButton");
    f.click("ResultCalculateButton");
    // With an empty program each cell is 1.0 and lies in the default interval, so all 512 × 512
    // cells count.
    QCOMPARE(f.text("SusPixels"), QStringLiteral("262144"));
}

QTEST_MAIN(tst_MainWindowStart)
#include "tst_MainWindowStart.moc"
