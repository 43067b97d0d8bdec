/*
 * Runs Qt Test checks on the widgets that setupUi creates, without any application logic behind
 * them. The table-driven tests fetch an objectName from a _data function, look the widget up with
 * BuiltForm::find and compare its value, class or text; the others go straight through the
 * pointers in form.ui. A new BuiltForm is made inside the test function, so a value set in one row
 * cannot reach the next. What is tested is therefore the form itself: its ranges, its built-in
 * slider and spin box connections, and its names.
 */
#include "LEDWidget.h"
#include "ui_MainWindow.h"

#include <QMainWindow>
#include <QSignalSpy>
#include <QtTest>

// The tabs "Symmetry", "Symmetry product preview", "Result" and "Result
// evaluation": the radius pairs, the ranges that clamp, and the names and texts
// that break their neighbours' pattern. Their trees are checked with the others'.
class tst_FormLaterTabs : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs the functions by name: the one ending in _data runs first and fills the table,
    // then its partner runs once per row. Renaming one of the two without the other breaks the
    // pair.
    void radiusPairEchoesAndClamps_data();
    void radiusPairEchoesAndClamps();
    void typedRadiusMovesItsSlider();
    void valueClamps_data();
    void valueClamps();
    void irregularNames_data();
    void irregularNames();
    void keptTexts_data();
    void keptTexts();
    void resultOpensOnTheOverlay();
    void addImageButtonCoversTwoRows();
    void suspiciousCountStandsBeforeItsUnit();
    void pathologyIndicator();
};

namespace {

// Each test builds a fresh window, as the main window's constructor does.
struct BuiltForm
{
    // The widgets are created below this window, so they are destroyed with it at the end of the
    // test function.
    QMainWindow window;
    Ui::MainWindow ui;
    BuiltForm() { ui.setupUi(&window); }

    // Searches the window's whole tree, not just its direct children. The result is null when no
    // object has this name or when it is not a T, so callers check it with QVERIFY before use.
    template<typename T>
    T* find(const QString& name) const
    {
        return window.findChild<T*>(name);
    }
};

} // namespace

// Three images with three pairs each give nine rows. The minimum column is 1 for a circle and 0
// for a rectangle side, and the test uses it both as the start value and as the lower limit.
void tst_FormLaterTabs::radiusPairEchoesAndClamps_data()
{
    QTest::addColumn<QString>("slider");
    QTest::addColumn<QString>("spinBox");
    QTest::addColumn<int>("minimum");
    for (const char* image : {"T2", "DWI", "ADC"}) {
        const QString i = QString::fromLatin1(image);
        // For "T2" this row holds T2CircleRadSlider, T2CircleRad and 1.
        QTest::addRow("%s circle radius", image) << i + QStringLiteral("CircleRadSlider") << i + QStringLiteral("CircleRad") << 1;
        QTest::addRow("%s horizontal rectangle radius", image)
            << i + QStringLiteral("RectDimXSlider") << i + QStringLiteral("RectDimX") << 0;
        QTest::addRow("%s vertical rectangle radius", image)
            << i + QStringLiteral("RectDimYSlider") << i + QStringLiteral("RectDimY") << 0;
    }
}

// Drives the pair first from the slider, then from the spin box, and last beyond both ends of the
// range, reading both widgets after each step.
void tst_FormLaterTabs::radiusPairEchoesAndClamps()
{
    QFETCH(QString, slider);
    QFETCH(QString, spinBox);
    QFETCH(int, minimum);
    BuiltForm form;
    auto* s = form.find<QSlider>(slider);
    auto* b = form.find<QSpinBox>(spinBox);
    QVERIFY(s);
    QVERIFY(b);
    // Nothing has been set yet, so this pins the start value of the form. The later jump to 37 is
    // then a real change, which the two spies depend on.
    QCOMPARE(s->value(), minimum);
    QCOMPARE(b->value(), minimum);

    // The spin box's echo reaches the slider at the value it already has: no second change.
    QSignalSpy sliderChanges(s, &QSlider::valueChanged);
    QSignalSpy boxChanges(b, &QSpinBox::valueChanged);
    s->setValue(37);
    QCOMPARE(b->value(), 37);
    QCOMPARE(sliderChanges.size(), 1);
    QCOMPARE(boxChanges.size(), 1);

    // The opposite direction has its own connection, so the slider must follow the box as well.
    b->setValue(12);
    QCOMPARE(s->value(), 12);

    // A stored radius beyond the range, as a settings file may hold, stops at 100.
    b->setValue(250);
    QCOMPARE(b->value(), 100);
    QCOMPARE(s->value(), 100);

    // setValue clamps instead of refusing: -5 ends at 1 for a circle and at 0 for a rectangle, and
    // the slider gets the clamped number.
    b->setValue(-5);
    QCOMPARE(b->value(), minimum);
    QCOMPARE(s->value(), minimum);
}

// Sends real key events to the spin box instead of calling setValue, so the path from typed text
// to value to slider is covered too.
void tst_FormLaterTabs::typedRadiusMovesItsSlider()
{
    BuiltForm form;
    // With the old text selected, the first key replaces it. Otherwise the digits would join the
    // number already there and the result would not be 12.
    form.ui.DWIRectDimY->selectAll();
    // No Enter follows, so the slider can only arrive at 12 if the box reports its value while
    // typing.
    QTest::keyClicks(form.ui.DWIRectDimY, QStringLiteral("12"));
    QCOMPARE(form.ui.DWIRectDimY->value(), 12);
    QCOMPARE(form.ui.DWIRectDimYSlider->value(), 12);
}

// Both number columns are double so that one table serves double spin boxes, integer spin boxes
// and sliders. A row passes when setting "set" leaves "kept" in the widget.
void tst_FormLaterTabs::valueClamps_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<double>("set");
    QTest::addColumn<double>("kept");
    QTest::newRow("amplification stops at 99.99") << QStringLiteral("ProductT2SmoothSymAmp") << 150.0 << 99.99;
    // The box rounds to its two decimals on setValue, so 0.123 is stored as 0.12.
    QTest::newRow("amplification keeps two decimals") << QStringLiteral("ProductADCSmoothSymAmp") << 0.123 << 0.12;
    QTest::newRow("image amplification stops at 99.99") << QStringLiteral("ResultSymImageAmplification") << 150.0 << 99.99;
    QTest::newRow("interval minimum stops at 0") << QStringLiteral("ResultMaskIntervalMin") << -3.0 << 0.0;
    QTest::newRow("interval maximum stops at 255") << QStringLiteral("ResultMaskIntervalMax") << 300.0 << 255.0;
    // The step only governs the arrows and keys; a value set in code need not be a multiple of it,
    // so 12.5 stays 12.5.
    QTest::newRow("interval keeps a fraction despite step 1") << QStringLiteral("ResultMaskIntervalMin") << 12.5 << 12.5;
    QTest::newRow("factor keeps a fraction despite step 1") << QStringLiteral("ResultAutoCorrectFactor") << 12.5 << 12.5;
    // The form does not tie the two interval ends together, so code that reads them cannot assume
    // that the minimum is the smaller one.
    QTest::newRow("interval minimum may exceed the maximum") << QStringLiteral("ResultMaskIntervalMin") << 255.0 << 255.0;
    QTest::newRow("small-area threshold stops at 2000") << QStringLiteral("SmallAreaTresh") << 5000.0 << 2000.0;
    QTest::newRow("pathology threshold stops at 2000") << QStringLiteral("PathologyTresh") << 5000.0 << 2000.0;
    // This row and the next fix the upper limit from both sides: 1000 is still accepted and 1500
    // falls back to 1000.
    QTest::newRow("overlay zoom reaches 1000") << QStringLiteral("ResultOverlayZoom") << 1000.0 << 1000.0;
    QTest::newRow("overlay zoom stops at 1000") << QStringLiteral("ResultOverlayZoom") << 1500.0 << 1000.0;
    QTest::newRow("evaluation zoom stops at 500") << QStringLiteral("evalViewZoom") << 1000.0 << 500.0;
    QTest::newRow("product zoom stops at 1") << QStringLiteral("SymProdPreviewZoom") << 0.0 << 1.0;
    QTest::newRow("smooth zoom stops at 500") << QStringLiteral("ADCSmoothSymZoom") << 501.0 << 500.0;
}

// Finds the widget as a plain QWidget and lets the casts pick the setter. The three classes do not
// derive from one another, so at most one branch can match.
void tst_FormLaterTabs::valueClamps()
{
    QFETCH(QString, objectName);
    QFETCH(double, set);
    QFETCH(double, kept);
    BuiltForm form;
    QWidget* widget = form.find<QWidget>(objectName);
    QVERIFY(widget);
    if (auto* spin = qobject_cast<QDoubleSpinBox*>(widget)) {
        spin->setValue(set);
        QCOMPARE(spin->value(), kept);
    } else if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
        // The cast to int cuts off a fraction, so a row that tests decimals only means something
        // for a QDoubleSpinBox.
        spin->setValue(int(set));
        QCOMPARE(spin->value(), int(kept));
    } else if (auto* slider = qobject_cast<QSlider*>(widget)) {
        slider->setValue(int(set));
        QCOMPARE(slider->value(), int(kept));
    } else {
        QFAIL("not a value widget");
    }
}

// Code that builds names from an image prefix or a common ending goes wrong on these widgets, so
// the table fixes the exact spelling and, in two rows, the absence of the name one would expect.
void tst_FormLaterTabs::irregularNames_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("className");
    // An empty class: the regular-looking name is not in the form.
    QTest::newRow("3D product save button is ...Image") << QStringLiteral("SymProdSave3DImage") << QStringLiteral("QPushButton");
    QTest::newRow("2D product save button is ...Button") << QStringLiteral("SymProdSave2DButton") << QStringLiteral("QPushButton");
    QTest::newRow("no SymProdSave3DButton") << QStringLiteral("SymProdSave3DButton") << QString();
    QTest::newRow("result 3D save button is ...Image") << QStringLiteral("ResultSave3DImage") << QStringLiteral("QPushButton");
    QTest::newRow("evaluation save button starts small") << QStringLiteral("saveEvalImageButton") << QStringLiteral("QPushButton");
    QTest::newRow("no SaveEvalImageButton") << QStringLiteral("SaveEvalImageButton") << QString();
    QTest::newRow("evaluation zoom starts small") << QStringLiteral("evalViewZoom") << QStringLiteral("QSlider");
    QTest::newRow("evaluation button starts small") << QStringLiteral("determinePathologyButton") << QStringLiteral("QPushButton");
    QTest::newRow("indicator is named a label") << QStringLiteral("PathologyDetectedLabel") << QStringLiteral("LEDWidget");
    for (const char* image : {"T2", "DWI", "ADC"}) {
        const QString i = QString::fromLatin1(image);
        QTest::addRow("%s CircleRadius is the group box", image) << i + QStringLiteral("CircleRadius") << QStringLiteral("QGroupBox");
        QTest::addRow("%s CircleRad is the spin box", image) << i + QStringLiteral("CircleRad") << QStringLiteral("QSpinBox");
        QTest::addRow("%s RectangleDims is the group box", image) << i + QStringLiteral("RectangleDims") << QStringLiteral("QGroupBox");
    }
    QTest::newRow("T2 raw 2D view") << QStringLiteral("T2_AOI_SymImg_GraphicsView") << QStringLiteral("QGraphicsView");
    QTest::newRow("ADC smooth 2D view") << QStringLiteral("ADC_AOI_SymSmoothImg_GraphicsView") << QStringLiteral("QGraphicsView");
    QTest::newRow("product page is plain tab") << QStringLiteral("tab") << QStringLiteral("QWidget");
}

// Looks for every object of the name, whatever its class, so that a duplicate shows up as a count
// of 2 instead of being hidden by the first match.
void tst_FormLaterTabs::irregularNames()
{
    QFETCH(QString, objectName);
    QFETCH(QString, className);
    BuiltForm form;
    const QList<QObject*> found = form.window.findChildren<QObject*>(objectName);
    if (className.isEmpty()) {
        QVERIFY(found.isEmpty());
        return;
    }
    QCOMPARE(found.size(), 1);
    // The meta-object gives the most derived class that has Q_OBJECT. A subclass in place of the
    // expected class therefore fails, even though a cast would accept it.
    QCOMPARE(QString::fromLatin1(found.first()->metaObject()->className()), className);
}

// The texts are compared character by character, including double blanks and spelling, so tidying
// one in the form has to be matched here.
void tst_FormLaterTabs::keptTexts_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("text");
    QTest::newRow("two blanks after T2") << QStringLiteral("ProductT2SmoothSymCheck") << QStringLiteral("T2  symmetry");
    QTest::newRow("one blank after DWI") << QStringLiteral("ProductDWISmoothSymCheck") << QStringLiteral("DWI symmetry");
    QTest::newRow("one blank after ADC") << QStringLiteral("ProductADCSmoothSymCheck") << QStringLiteral("ADC symmetry");
    QTest::newRow("small d in 3d") << QStringLiteral("ResultIncludeIntervalIn3DGraph")
                                   << QStringLiteral("Include interval in 3d graph");
    QTest::newRow("small-area treshold") << QStringLiteral("label_81") << QStringLiteral("Small area treshold");
    QTest::newRow("pathology treshold") << QStringLiteral("label_82") << QStringLiteral("Image pathology treshold");
    QTest::newRow("rectangle radii") << QStringLiteral("T2RectangleDims") << QStringLiteral("Rectangle radii");
    QTest::newRow("non-masked average") << QStringLiteral("label_48")
                                        << QStringLiteral("Average signal amplitude (non-masked)");
}

void tst_FormLaterTabs::keptTexts()
{
    QFETCH(QString, objectName);
    QFETCH(QString, text);
    BuiltForm form;
    QWidget* widget = form.find<QWidget>(objectName);
    QVERIFY(widget);
    // QAbstractButton covers push buttons and check boxes alike. A group box needs its own branch
    // because its caption is a title, not a text.
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        QCOMPARE(button->text(), text);
    else if (auto* label = qobject_cast<QLabel*>(widget))
        QCOMPARE(label->text(), text);
    else if (auto* group = qobject_cast<QGroupBox*>(widget))
        QCOMPARE(group->title(), text);
    else
        QFAIL("widget without a text");
}

void tst_FormLaterTabs::resultOpensOnTheOverlay()
{
    BuiltForm form;
    // Compares page pointers, so the test fails if another page is opened even when the tab texts
    // stay the same.
    QCOMPARE(form.ui.tabWidget_11->currentWidget(), form.ui.tab_32);
    QCOMPARE(form.ui.tabWidget_11->tabText(1), QStringLiteral("Overlay T2 image"));
    QCOMPARE(form.ui.tabWidget_2->currentWidget(), form.ui.tab);
    QCOMPARE(form.ui.tabWidget_6->currentWidget(), form.ui.tab_33);
}

void tst_FormLaterTabs::addImageButtonCoversTwoRows()
{
    BuiltForm form;
    // Goes from the button to its parent's layout and takes the first item there. If that item is
    // no layout, layout() returns null, the cast stays null and the next line reports it.
    auto* grid = qobject_cast<QGridLayout*>(form.ui.ResultAddImageButton->parentWidget()->layout()->itemAt(0)->layout());
    QVERIFY(grid);
    QCOMPARE(grid->itemAtPosition(0, 2)->widget(), form.ui.ResultAddImageButton);
    // The same pointer in rows 0 and 1 of column 2 shows that the button spans both cells.
    QCOMPARE(grid->itemAtPosition(1, 2)->widget(), form.ui.ResultAddImageButton);
    QCOMPARE(grid->itemAtPosition(2, 2)->widget(), form.ui.ResultAddMaskButton);
    // An item that spans two cells counts once here.
    QCOMPARE(grid->count(), 8);
}

void tst_FormLaterTabs::suspiciousCountStandsBeforeItsUnit()
{
    BuiltForm form;
    QCOMPARE(form.ui.SusPixels->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    // With a factor of 0 against 10000, the spare width goes to item 1 and item 0 stays as narrow
    // as its content allows.
    QCOMPARE(form.ui.horizontalLayout_79->stretch(0), 0);
    QCOMPARE(form.ui.horizontalLayout_79->stretch(1), 10000);
    QCOMPARE(form.ui.label_24->text(), QStringLiteral("pixels"));
    QVERIFY(form.ui.SusPixels->text().isEmpty());
}

void tst_FormLaterTabs::pathologyIndicator()
{
    BuiltForm form;
    // The assignment already fails to compile if the form declares the member as a class that is
    // not a LEDWidget.
    LEDWidget* led = form.ui.PathologyDetectedLabel;
    QVERIFY(led);
    QCOMPARE(led->parentWidget(), form.ui.groupBox_76);
    // A minimum of 0 sets no lower limit for the width; only the height is held at 200 or more.
    QCOMPARE(led->minimumSize(), QSize(0, 200));
    QCOMPARE(form.window.findChildren<LEDWidget*>().size(), 1);
}

QTEST_MAIN(tst_FormLaterTabs)
#include "tst_FormLaterTabs.moc"
