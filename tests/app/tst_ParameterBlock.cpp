/*
 * Checks that a ParameterBlock carries the values of the form's parameter widgets and the result
 * program list into a JSON object and back. The table in storedWidgets names the widgets with
 * their golden and zero values, and the writing, reading and order tests all run from it.
 * setGoldenValues fills a form through the widgets alone, so writing is tested without relying on
 * reading; load goes the other way, calling read and then rebuildProgram. The data-driven tests
 * first bring a form to the golden state and then apply a small JSON text, so a zero result shows
 * that a missing or unusable member resets its widget instead of leaving the old value.
 */
#include "ComboBoxItems.h"
#include "ParameterBlock.h"
#include "ui_MainWindow.h"

#include <QtTest>

#include <QJsonDocument>
#include <QMainWindow>

#include <memory>

namespace {

// The form as the window fills it, without views or 3D graphs.
struct Form
{
    // setupUi makes the window the parent of the widgets, so the window owns them and ui holds
    // only plain pointers. Lookups by name therefore start from the window.
    QMainWindow window;
    Ui::MainWindow ui;

    Form()
    {
        ui.setupUi(&window);
        // A combo box without items can only hold index -1, so the items must be there before an
        // index is set or read from a file.
        ComboBoxItems::addAll(ui);
    }
};

// A widget that the block stores, its value in golden/parameter-block.json and the
// value a file without the member gives it. The rows stand in the order in which
// the block is read, which is the order in which the widgets' change slots run.
struct StoredWidget
{
    // The widget's object name in the form, which widget() uses for its lookup.
    const char* name;
    // The type of the literal matters: a double makes sameValue compare with a tolerance, while
    // int and bool values are compared exactly.
    QVariant golden;
    // Usually 0 or false, but 1 for the circle radii, because their boxes do not go below 1.
    QVariant zero;
};

// Rows may not be regrouped for looks: the DWI mask has its base before its factor, the ADC mask
// the factor before its base, and readsInTheOrderOfTheChangeSlots checks just that. Each golden
// value must also differ from what a fresh form holds, because a widget set to the value it
// already has emits no signal and would be missing from the recorded order.
const QList<StoredWidget>& storedWidgets()
{
    static const QList<StoredWidget> widgets = {
        {"T2FFTTreshXMin", 0.101, 0.0},
        {"T2FFTTreshXMax", 0.902, 0.0},
        {"T2FFTTreshYMin", 0.103, 0.0},
        {"T2FFTTreshYMax", 0.804, 0.0},
        {"DWIFFTTreshXMin", 0.111, 0.0},
        {"DWIFFTTreshXMax", 0.912, 0.0},
        {"DWIFFTTreshYMin", 0.113, 0.0},
        {"DWIFFTTreshYMax", 0.814, 0.0},
        {"ADCFFTTreshXMin", 0.121, 0.0},
        {"ADCFFTTreshXMax", 0.922, 0.0},
        {"ADCFFTTreshYMin", 0.123, 0.0},
        {"ADCFFTTreshYMax", 0.824, 0.0},
        {"T2FFTFilterComboBox", 1, 0},
        {"DWIFFTFilterComboBox", 2, 0},
        {"ADCFFTFilterComboBox", 3, 0},
        {"T2FFTCutoffSpinBox", 0.1234, 0.0},
        {"DWIFFTCutoffSpinBox", 0.2345, 0.0},
        {"ADCFFTCutoffSpinBox", 0.3456, 0.0},
        {"T2FFTCutoffSpinBox2", 0.5678, 0.0},
        {"DWIFFTCutoffSpinBox2", 0.6789, 0.0},
        {"ADCFFTCutoffSpinBox2", 0.7891, 0.0},
        {"DWI_IntervalLeft", 17, 0},
        {"DWI_IntervalRight", 201, 0},
        {"DWIBinMaskInputImgCombo", 1, 0},
        {"BinMaskDWIAutoCorrectInterval", true, false},
        {"BinMaskDWIAutoCorrectBaseCombo", 1, 0},
        {"BinMaskDWIAutoCorrectFactor", 1.25, 0.0},
        {"ADC_IntervalLeft", 23, 0},
        {"ADC_IntervalRight", 187, 0},
        {"ADCBinMaskInputImgCombo", 1, 0},
        {"BinMaskADCAutoCorrectInterval", true, false},
        {"BinMaskADCAutoCorrectFactor", 2.5, 0.0},
        {"BinMaskADCAutoCorrectBaseCombo", 1, 0},
        {"T2FilterShapeComboBox", 1, 0},
        {"T2ApproachComboBox", 1, 0},
        {"T2RectDimX", 7, 0},
        {"T2RectDimY", 9, 0},
        {"T2CircleRad", 11, 1},
        {"T2SymInverted", true, false},
        {"T2SymInputImgCombo", 1, 0},
        {"DWIFilterShapeComboBox", 1, 0},
        {"DWIApproachComboBox", 1, 0},
        {"DWIRectDimX", 13, 0},
        {"DWIRectDimY", 15, 0},
        {"DWICircleRad", 17, 1},
        {"DWISymInverted", true, false},
        {"DWISymInputImgCombo", 1, 0},
        {"ADCFilterShapeComboBox", 1, 0},
        {"ADCApproachComboBox", 1, 0},
        {"ADCRectDimX", 19, 0},
        {"ADCRectDimY", 21, 0},
        {"ADCCircleRad", 23, 1},
        {"ADCSymInverted", true, false},
        {"ADCSymInputImgCombo", 1, 0},
        {"ResultMaskIntervalMin", 127.46, 0.0},
        {"ResultMaskIntervalMax", 203.5, 0.0},
        {"ResultAutoCorrectInterval", true, false},
        {"ResultAutoCorrectBaseCombo", 2, 0},
    };
    return widgets;
}

// The result program of the golden file: display text and data of each entry.
using Program = QList<QPair<QString, QString>>;
// Used both to fill the list before writing and to check it after reading. The texts end up in a
// byte-for-byte comparison with the golden file, so a change of spelling here has to be made there
// too.
const Program goldenProgram = {
    {QStringLiteral("DWI smooth symmetry; Amplification=2.5"), QStringLiteral("SS_DWI;2.5")},
    {QStringLiteral("ADC simmetrical mask"), QStringLiteral("MS_ADC;1")},
    {QStringLiteral("T2 smooth symmetry; Amplification=99.99"), QStringLiteral("SS_T2;99.99")},
};

// The sliders that follow the symmetry filters' spin boxes through the form.
const QStringList pairedSliders = {
    QStringLiteral("T2RectDimXSlider"),  QStringLiteral("T2RectDimYSlider"),  QStringLiteral("T2CircleRadSlider"),
    QStringLiteral("DWIRectDimXSlider"), QStringLiteral("DWIRectDimYSlider"), QStringLiteral("DWICircleRadSlider"),
    QStringLiteral("ADCRectDimXSlider"), QStringLiteral("ADCRectDimYSlider"), QStringLiteral("ADCCircleRadSlider"),
};

// Never returns null: a name that is not in the form ends the whole test program through qFatal,
// so callers use the result unchecked.
QWidget* widget(Form& form, const QString& name)
{
    auto* found = form.window.findChild<QWidget*>(name);
    if (!found)
        qFatal("no widget %s in the form", qPrintable(name));
    return found;
}

// The value of a widget that holds one, through the getter the block uses.
QVariant valueOf(QWidget* w)
{
    if (auto* box = qobject_cast<QDoubleSpinBox*>(w))
        return box->value();
    if (auto* box = qobject_cast<QSpinBox*>(w))
        return box->value();
    if (auto* slider = qobject_cast<QAbstractSlider*>(w))
        return slider->value();
    if (auto* box = qobject_cast<QComboBox*>(w))
        return box->currentIndex();
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->isChecked();
    // An invalid variant marks a widget without a value, such as a label or a group box;
    // leavesWidgetsItDoesNotStore filters on it.
    return {};
}

// Takes the kinds of widget found in storedWidgets; unlike valueOf it has no branch for sliders,
// so passing one is fatal. The boxes apply their own range and rounding, so the value held
// afterwards can differ from the one given.
void setValue(QWidget* w, const QVariant& value)
{
    if (auto* box = qobject_cast<QDoubleSpinBox*>(w))
        box->setValue(value.toDouble());
    else if (auto* box = qobject_cast<QSpinBox*>(w))
        box->setValue(value.toInt());
    else if (auto* box = qobject_cast<QComboBox*>(w))
        box->setCurrentIndex(value.toInt());
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->setChecked(value.toBool());
    else
        qFatal("cannot set %s", qPrintable(w->objectName()));
}

// Compares a widget's value with an expected one; decimals after the box's rounding.
bool sameValue(const QVariant& actual, const QVariant& expected)
{
    // qFuzzyCompare is relative and breaks down when one side is 0. Adding 1 to both sides turns
    // it into a nearly absolute tolerance of about 1e-12, so 0.1234 still differs from 0.1235
    // while binary rounding noise passes.
    if (expected.typeId() == QMetaType::Double)
        return qFuzzyCompare(1.0 + actual.toDouble(), 1.0 + expected.toDouble());
    return actual == expected;
}

// toString hides the stored type: a number in the user role would look the same here as a text.
// The tests that care check typeId separately.
Program programOf(Form& form)
{
    Program program;
    for (int row = 0; row < form.ui.ResultIncludedImages->count(); ++row) {
        const QListWidgetItem* entry = form.ui.ResultIncludedImages->item(row);
        program.append({entry->text(), entry->data(Qt::UserRole).toString()});
    }
    return program;
}

// Goes through the widgets' setters and never through a ParameterBlock, so an error shared by read
// and write cannot cancel itself out in writesTheGoldenFile.
void setGoldenValues(Form& form)
{
    for (const StoredWidget& stored : storedWidgets())
        setValue(widget(form, QString::fromLatin1(stored.name)), stored.golden);
    form.ui.ResultIncludedImages->clear();
    for (const auto& [text, data] : goldenProgram) {
        auto* entry = new QListWidgetItem(text);
        entry->setData(Qt::UserRole, data);
        // From here on the list owns the entry; clear() deletes the entries it held before.
        form.ui.ResultIncludedImages->addItem(entry);
    }
}

QByteArray goldenBytes()
{
    // Opened without the Text flag, so the bytes arrive as they are on disk, line ends included.
    // toJson writes plain LF, and the file has to match that.
    QFile file(QFINDTESTDATA("golden/parameter-block.json"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("golden/parameter-block.json is missing");
    return file.readAll();
}

// Malformed test input ends the program here. Otherwise it would give an empty object, which the
// block reads as all zeros, and a row that expects 0 would pass for the wrong reason.
QJsonObject parse(const QByteArray& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        qFatal("test input is not a JSON object: %s", text.constData());
    return document.object();
}

// A member that root lacks is reset, not kept, so a second load replaces the first one completely.
// Each call makes its own block, which shows that nothing has to survive in the block between
// loads.
void load(Form& form, const QJsonObject& root)
{
    ParameterBlock block(form.ui);
    block.read(root);
    block.rebuildProgram(root);
}

// The compact format has no spaces, and QJsonObject keeps its keys sorted. Excerpts compared with
// this text must follow both.
QByteArray written(Form& form)
{
    QJsonObject root;
    ParameterBlock(form.ui).write(root);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// Notes the name of every stored widget whose change signal fires.
class ChangeRecorder
{
public:
    // Connects after the form is filled, so only later changes are noted. The signals fire on an
    // actual change, not on each call of a setter.
    explicit ChangeRecorder(Form& form)
    {
        for (const StoredWidget& stored : storedWidgets()) {
            QWidget* w = widget(form, QString::fromLatin1(stored.name));
            const QString name = w->objectName();
            // Captures this, and the connections have no receiver object that would end them, so
            // they would outlive the recorder if the destructor did not cut them.
            auto note = [this, name] { changes << name; };
            if (auto* box = qobject_cast<QDoubleSpinBox*>(w))
                m_connections << QObject::connect(box, &QDoubleSpinBox::valueChanged, note);
            else if (auto* box = qobject_cast<QSpinBox*>(w))
                m_connections << QObject::connect(box, &QSpinBox::valueChanged, note);
            else if (auto* box = qobject_cast<QComboBox*>(w))
                m_connections << QObject::connect(box, &QComboBox::currentIndexChanged, note);
            else if (auto* button = qobject_cast<QAbstractButton*>(w))
                m_connections << QObject::connect(button, &QAbstractButton::toggled, note);
        }
    }
    // The form lives longer than the recorder; without this a later change would call a lambda
    // whose this is gone.
    ~ChangeRecorder()
    {
        for (const QMetaObject::Connection& connection : m_connections)
            QObject::disconnect(connection);
    }

    // In the order of the signals, with repeats: a widget that changed twice during one read would
    // appear twice and fail the comparison.
    QStringList changes;

private:
    // The handles that the destructor needs, since a lambda connection cannot be disconnected by
    // naming its slot.
    QList<QMetaObject::Connection> m_connections;
};

} // namespace

// Each test builds its own form, so the tests share no widget state and can run alone or in any
// order. Qt Test pairs a slot with the slot of the same name plus _data, which fills its table of
// rows.
class tst_ParameterBlock : public QObject
{
    Q_OBJECT

private slots:
    void writesTheGoldenFile();
    void worksWhenMadeBeforeTheFormIsSetUp();
    void readsTheGoldenFile();
    void leavesWidgetsItDoesNotStore();
    void readsInTheOrderOfTheChangeSlots();
    void emptyRootGivesZeroValues();
    void readingRules_data();
    void readingRules();
    void writtenBack_data();
    void writtenBack();
    void programRebuild_data();
    void programRebuild();
};

// The second write goes into a fresh object and must give the same bytes, which shows that writing
// neither alters the widgets nor leaves anything behind in the block.
void tst_ParameterBlock::writesTheGoldenFile()
{
    Form form;
    setGoldenValues(form);
    ParameterBlock block(form.ui);

    QJsonObject first;
    block.write(first);
    QJsonObject second;
    block.write(second);

    const QByteArray bytes = QJsonDocument(first).toJson(QJsonDocument::Indented);
    QCOMPARE(bytes, goldenBytes());
    QCOMPARE(QJsonDocument(second).toJson(QJsonDocument::Indented), bytes);
}

void tst_ParameterBlock::worksWhenMadeBeforeTheFormIsSetUp()
{
    // As a member of the window the block is made before the constructor's setupUi.
    QMainWindow window;
    Ui::MainWindow ui;
    // The widget pointers in ui are not set yet, so the constructor may only keep a reference to
    // ui. Copying ui or fetching a widget there would leave the block with pointers that setupUi
    // never updates.
    ParameterBlock block(ui);
    ui.setupUi(&window);
    ComboBoxItems::addAll(ui);

    const QJsonObject golden = parse(goldenBytes());
    block.read(golden);
    block.rebuildProgram(golden);
    QCOMPARE(ui.T2RectDimX->value(), 7);
    QCOMPARE(ui.ResultIncludedImages->count(), 3);
    QJsonObject root;
    block.write(root);
    // Covers the full set of stored values through the late setup; the two checks above only give
    // a more readable failure when nothing was read at all.
    QCOMPARE(QJsonDocument(root).toJson(QJsonDocument::Indented), goldenBytes());
}

void tst_ParameterBlock::readsTheGoldenFile()
{
    Form form;
    load(form, parse(goldenBytes()));

    for (const StoredWidget& stored : storedWidgets()) {
        const QVariant actual = valueOf(widget(form, QString::fromLatin1(stored.name)));
        QVERIFY2(sameValue(actual, stored.golden),
                 qPrintable(QStringLiteral("%1 is %2").arg(stored.name, actual.toString())));
    }
    QCOMPARE(programOf(form), goldenProgram);
    // programOf converts to text, so the stored type is checked here: the data must be a QString,
    // not some other variant that merely converts to one.
    for (int row = 0; row < form.ui.ResultIncludedImages->count(); ++row)
        QCOMPARE(form.ui.ResultIncludedImages->item(row)->data(Qt::UserRole).typeId(), QMetaType::QString);
    // These sliders have no row in storedWidgets; they move because the form connects them to
    // their boxes. 7, 15 and 23 are the golden values of T2RectDimX, DWIRectDimY and ADCCircleRad.
    QCOMPARE(form.ui.T2RectDimXSlider->value(), 7);
    QCOMPARE(form.ui.DWIRectDimYSlider->value(), 15);
    QCOMPARE(form.ui.ADCCircleRadSlider->value(), 23);
}

void tst_ParameterBlock::leavesWidgetsItDoesNotStore()
{
    Form form;
    // The paired sliders do change during a load, by following their boxes, so they have to be
    // left out along with the stored widgets.
    QStringList stored = pairedSliders;
    for (const StoredWidget& widget : storedWidgets())
        stored << QString::fromLatin1(widget.name);

    // Every other widget of the form that holds a value gets a value of its own.
    QList<QWidget*> others;
    for (QWidget* w : form.window.findChildren<QWidget*>()) {
        // Unnamed widgets are skipped because the values are kept by object name below, where they
        // would all share one key.
        if (w->objectName().isEmpty() || stored.contains(w->objectName()) || !valueOf(w).isValid())
            continue;
        // QAbstractSpinBox has no value() of its own, so the properties serve both the int and the
        // double boxes. A box at its maximum steps down, since a step up would change nothing.
        if (auto* box = qobject_cast<QAbstractSpinBox*>(w))
            box->stepBy(box->property("value") == box->property("maximum") ? -1 : 1);
        else if (auto* slider = qobject_cast<QAbstractSlider*>(w))
            slider->setValue(slider->value() < slider->maximum() ? slider->value() + 1 : slider->value() - 1);
        else if (auto* box = qobject_cast<QComboBox*>(w))
            box->setCurrentIndex(box->count() > 1 ? box->count() - 1 : box->currentIndex());
        else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            // A button that is not checkable has no state to flip and would add nothing to the
            // comparison.
            if (!button->isCheckable())
                continue;
            button->setChecked(!button->isChecked());
        }
        others << w;
    }
    // Keeps the test from passing emptily if the filter above ever excluded nearly everything.
    QVERIFY(others.size() > 40);
    // Recorded only after all the changes are made, because setting one widget can move another
    // that is connected to it.
    QHash<QString, QVariant> before;
    for (QWidget* w : others)
        before.insert(w->objectName(), valueOf(w));

    // Two loads, one with non-zero values and one with zeros, so a widget written by mistake is
    // caught even if one of them happens to match its present value.
    load(form, parse(goldenBytes()));
    load(form, QJsonObject());

    for (QWidget* w : others)
        QVERIFY2(valueOf(w) == before.value(w->objectName()), qPrintable(w->objectName()));
}

// Order matters because each setter runs its widget's change slots at once, while widgets further
// down the table still hold their old values.
void tst_ParameterBlock::readsInTheOrderOfTheChangeSlots()
{
    Form form;
    ParameterBlock block(form.ui);
    QStringList expected;
    for (const StoredWidget& stored : storedWidgets())
        expected << QString::fromLatin1(stored.name);

    const QJsonObject root = parse(goldenBytes());
    {
        // The braces end this recorder, and with it its connections, before the second one is
        // made.
        ChangeRecorder recorder(form);
        block.read(root);
        QCOMPARE(recorder.changes, expected);
    }
    {
        // Loading the same file again changes nothing, so no change slot runs.
        ChangeRecorder recorder(form);
        block.read(root);
        QCOMPARE(recorder.changes, QStringList());
    }
}

// The golden load comes first so that the zeros must come from reading; on a fresh form many
// widgets could hold them already.
void tst_ParameterBlock::emptyRootGivesZeroValues()
{
    Form form;
    load(form, parse(goldenBytes()));
    load(form, parse("{}"));

    for (const StoredWidget& stored : storedWidgets()) {
        const QVariant actual = valueOf(widget(form, QString::fromLatin1(stored.name)));
        QVERIFY2(sameValue(actual, stored.zero),
                 qPrintable(QStringLiteral("%1 is %2").arg(stored.name, actual.toString())));
    }
    QCOMPARE(form.ui.ResultIncludedImages->count(), 0);
}

void tst_ParameterBlock::readingRules_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QVariant>("expected");

    // Each row starts from the golden values, so a zero result is a change.
    QTest::newRow("mask bound 12.9 truncates to 12") << QByteArray(R"({"DWIBMask": {"Min": 12.9}})")
                                                    << "DWI_IntervalLeft" << QVariant(12);
    QTest::newRow("mask bound 255.9 truncates to 255") << QByteArray(R"({"DWIBMask": {"Min": 255.9}})")
                                                      << "DWI_IntervalLeft" << QVariant(255);
    QTest::newRow("mask bound -3 clamps to 0") << QByteArray(R"({"DWIBMask": {"Max": -3}})")
                                              << "DWI_IntervalRight" << QVariant(0);
    QTest::newRow("mask bound 300 clamps to 255") << QByteArray(R"({"ADCBMask": {"Min": 300}})")
                                                 << "ADC_IntervalLeft" << QVariant(255);
    // Far outside the int range, where C++ leaves the conversion from double undefined, so the
    // limit has to be applied before converting.
    QTest::newRow("mask bound 1e300 gives 255") << QByteArray(R"({"ADCBMask": {"Max": 1e300}})")
                                               << "ADC_IntervalRight" << QVariant(255);
    // 4294967296 is 2^32, whose low 32 bits are 0. A conversion that wraps would give 0, so 255
    // shows that the value was clamped.
    QTest::newRow("mask bound 4294967296 gives 255") << QByteArray(R"({"ADCBMask": {"Max": 4294967296}})")
                                                    << "ADC_IntervalRight" << QVariant(255);
    QTest::newRow("mask bound -1e300 gives 0") << QByteArray(R"({"DWIBMask": {"Min": -1e300}})")
                                              << "DWI_IntervalLeft" << QVariant(0);
    // QJsonValue does not turn a text into a number; it gives the default 0, not the 40 in the
    // quotes and not the golden 17.
    QTest::newRow("mask bound as a text reads 0") << QByteArray(R"({"DWIBMask": {"Min": "40"}})")
                                                 << "DWI_IntervalLeft" << QVariant(0);
    // Only a JSON true switches a check box on; a number or a text counts as false. The golden
    // state is on, so the result is a real change.
    QTest::newRow("Autocorrect 1 is off") << QByteArray(R"({"DWIBMask": {"Autocorrect": 1}})")
                                         << "BinMaskDWIAutoCorrectInterval" << QVariant(false);
    QTest::newRow("Autocorrect \"true\" is off") << QByteArray(R"({"ADCBMask": {"Autocorrect": "true"}})")
                                                << "BinMaskADCAutoCorrectInterval" << QVariant(false);
    QTest::newRow("factor 300 clamps to 255") << QByteArray(R"({"ADCBMask": {"AutocorrectFactor": 300}})")
                                             << "BinMaskADCAutoCorrectFactor" << QVariant(255.0);
    // Unlike the mask bounds, which drop the fraction, a combo box index must be a whole number;
    // 1.5 becomes 0, not 1.
    QTest::newRow("filter Type 1.5 reads 0") << QByteArray(R"({"FFT_DWI_Filter": {"Type": 1.5}})")
                                            << "DWIFFTFilterComboBox" << QVariant(0);
    QTest::newRow("filter Type 3.0 is whole") << QByteArray(R"({"FFT_T2_Filter": {"Type": 3.0}})")
                                             << "T2FFTFilterComboBox" << QVariant(3);
    // The whole number reaches the combo box unchecked, and an index beyond its items makes Qt
    // select none, which reads back as -1.
    QTest::newRow("filter Type 9 leaves no current item") << QByteArray(R"({"FFT_T2_Filter": {"Type": 9}})")
                                                         << "T2FFTFilterComboBox" << QVariant(-1);
    QTest::newRow("filter Type -1 leaves no current item") << QByteArray(R"({"FFT_ADC_Filter": {"Type": -1}})")
                                                          << "ADCFFTFilterComboBox" << QVariant(-1);
    // 4294967297 is 2^32 + 1, so a wrapping conversion would give index 1. The expected 0 is the
    // default for a number that does not fit an int.
    QTest::newRow("filter Type beyond the int range reads 0")
        << QByteArray(R"({"FFT_T2_Filter": {"Type": 4294967297}})") << "T2FFTFilterComboBox" << QVariant(0);
    QTest::newRow("filter Type as a text reads 0") << QByteArray(R"({"FFT_ADC_Filter": {"Type": "2"}})")
                                                  << "ADCFFTFilterComboBox" << QVariant(0);
    QTest::newRow("result base 4 leaves no current item") << QByteArray(R"({"ResultAutocorrectBase": 4})")
                                                         << "ResultAutoCorrectBaseCombo" << QVariant(-1);
    QTest::newRow("threshold 1.5 clamps to 1") << QByteArray(R"({"FFT_DWI_Tresh": {"XMin": 1.5}})")
                                              << "DWIFFTTreshXMin" << QVariant(1.0);
    QTest::newRow("threshold rounds to 3 decimals") << QByteArray(R"({"FFT_ADC_Tresh": {"YMax": 0.12345}})")
                                                   << "ADCFFTTreshYMax" << QVariant(0.123);
    // 0.5678 is also the golden value, but the row still tells something: a member that is not
    // read gives 0, not the old value.
    QTest::newRow("cut-off rounds to 4 decimals") << QByteArray(R"({"FFT_T2_Filter": {"Cut2": 0.56784}})")
                                                 << "T2FFTCutoffSpinBox2" << QVariant(0.5678);
    QTest::newRow("threshold as a text reads 0") << QByteArray(R"({"FFT_T2_Tresh": {"XMax": "0.5"}})")
                                                << "T2FFTTreshXMax" << QVariant(0.0);
    QTest::newRow("keys are case-sensitive") << QByteArray(R"({"fft_t2_tresh": {"xmax": 0.5}})")
                                            << "T2FFTTreshXMax" << QVariant(0.0);
    QTest::newRow("HSize 150 clamps to 100") << QByteArray(R"({"T2Sym": {"Filter": {"HSize": 150}}})")
                                            << "T2RectDimX" << QVariant(100);
    QTest::newRow("CircleRad 0 clamps to 1") << QByteArray(R"({"DWISym": {"Filter": {"CircleRad": 0}}})")
                                            << "DWICircleRad" << QVariant(1);
    // An array is not an object, so the block sees an empty Filter and never looks inside the
    // element; HSize falls from the golden 19 to 0, not to 50.
    QTest::newRow("a Filter that is an array reads as empty")
        << QByteArray(R"({"ADCSym": {"Filter": [{"HSize": 50}], "Inverse": true}})") << "ADCRectDimX" << QVariant(0);
    QTest::newRow("an array Filter leaves its symmetry's own members")
        << QByteArray(R"({"ADCSym": {"Filter": [{"HSize": 50}], "Inverse": true}})") << "ADCSymInverted"
        << QVariant(true);
    QTest::newRow("a symmetry that is a number reads as empty") << QByteArray(R"({"T2Sym": 5})") << "T2SymInverted"
                                                               << QVariant(false);
    // The filter sizes are looked up only inside their symmetry's object, so this 40 reaches no
    // box and the golden 15 becomes 0.
    QTest::newRow("a Filter at the root is not the symmetry's") << QByteArray(R"({"Filter": {"VSize": 40}})")
                                                               << "DWIRectDimY" << QVariant(0);
    QTest::newRow("ResultMin 127.46 comes back") << QByteArray(R"({"ResultMin": 127.46})")
                                                << "ResultMaskIntervalMin" << QVariant(127.46);
    QTest::newRow("ResultMax 255 comes back") << QByteArray(R"({"ResultMax": 255})") << "ResultMaskIntervalMax"
                                             << QVariant(255.0);
    QTest::newRow("ResultMax as a text reads 0") << QByteArray(R"({"ResultMax": "255"})")
                                                << "ResultMaskIntervalMax" << QVariant(0.0);
    QTest::newRow("result switch true is on") << QByteArray(R"({"ResultAutocorrectInterval": true})")
                                             << "ResultAutoCorrectInterval" << QVariant(true);
}

void tst_ParameterBlock::readingRules()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, widget);
    QFETCH(QVariant, expected);

    Form form;
    load(form, parse(goldenBytes()));
    load(form, parse(json));

    // The local variable widget from QFETCH hides the function of the same name, so the call needs
    // the leading colons.
    const QVariant actual = valueOf(::widget(form, widget));
    QVERIFY2(sameValue(actual, expected), qPrintable(actual.toString()));
}

void tst_ParameterBlock::writtenBack_data()
{
    QTest::addColumn<QByteArray>("json");
    // A piece of the compact text, so it is written without spaces and with the keys in sorted
    // order.
    QTest::addColumn<QByteArray>("excerpt");

    // The member holds what the combo box shows, not what was read: 9 selects no item, and -1 goes
    // out. The cut-offs are 0 because the input has none.
    QTest::newRow("filter Type 9 is written as -1") << QByteArray(R"({"FFT_T2_Filter": {"Type": 9}})")
                                                   << QByteArray(R"("FFT_T2_Filter":{"Cut1":0,"Cut2":0,"Type":-1})");
    QTest::newRow("filter Type -1 is written as -1") << QByteArray(R"({"FFT_DWI_Filter": {"Type": -1}})")
                                                    << QByteArray(R"("FFT_DWI_Filter":{"Cut1":0,"Cut2":0,"Type":-1})");
    // The comma fixes the end of the number, so 127.46 followed by further digits would not match.
    QTest::newRow("ResultMin 127.46 is written as 127.46") << QByteArray(R"({"ResultMin": 127.46})")
                                                          << QByteArray(R"("ResultMin":127.46,)");
    QTest::newRow("ResultMax 255 is written whole") << QByteArray(R"({"ResultMax": 255})")
                                                   << QByteArray(R"("ResultMax":255,)");
    // The excerpt spells out the whole object, which also shows that the members absent from the
    // input are written with their zero values and not left out.
    QTest::newRow("mask bound 12.9 is written as 12")
        << QByteArray(R"({"DWIBMask": {"Min": 12.9}})")
        << QByteArray(R"("DWIBMask":{"Autocorrect":false,"AutocorrectBase":0,"AutocorrectFactor":0,"Input":0,)"
                      R"("Max":0,"Min":12})");
    QTest::newRow("CircleRad 0 is written as 1")
        << QByteArray(R"({"T2Sym": {"Filter": {"CircleRad": 0}}})")
        << QByteArray(R"("T2Sym":{"Filter":{"Approach":0,"CircleRad":1,"HSize":0,"Shape":0,"VSize":0},)"
                      R"("Input":0,"Inverse":false})");
    // Without a program the member is still written, as an empty array.
    QTest::newRow("an empty program is an empty array") << QByteArray("{}") << QByteArray(R"("Program":[],)");
    QTest::newRow("extra members are not written") << QByteArray(R"({"Extra": 1, "ResultMin": 2})")
                                                  << QByteArray(R"({"ADCBMask":)");
}

void tst_ParameterBlock::writtenBack()
{
    QFETCH(QByteArray, json);
    QFETCH(QByteArray, excerpt);

    Form form;
    load(form, parse(goldenBytes()));
    load(form, parse(json));

    const QByteArray text = written(form);
    QVERIFY2(text.contains(excerpt), text.constData());
}

void tst_ParameterBlock::programRebuild_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<Program>("expected");

    // Each row starts from the golden file's three entries.
    QTest::newRow("no Program empties the list") << QByteArray("{}") << Program{};
    QTest::newRow("an empty Program empties the list") << QByteArray(R"({"Program": []})") << Program{};
    QTest::newRow("a Program that is an object empties the list")
        << QByteArray(R"({"Program": {"Text": "DWI mask", "Data": "M_DWI;1"}})") << Program{};
    // The texts run b, a, so a list that sorted its entries would fail.
    QTest::newRow("entries keep the array's order")
        << QByteArray(R"({"Program": [{"Text": "b", "Data": "M_ADC;1"}, {"Text": "a", "Data": "M_DWI;1"}]})")
        << Program{{"b", "M_ADC;1"}, {"a", "M_DWI;1"}};
    QTest::newRow("an element without Data has empty data")
        << QByteArray(R"({"Program": [{"Text": "DWI mask"}]})") << Program{{"DWI mask", ""}};
    QTest::newRow("an element without Text has an empty text")
        << QByteArray(R"({"Program": [{"Data": "M_DWI;1"}]})") << Program{{"", "M_DWI;1"}};
    // Elements of the wrong type keep their place as empty entries instead of being dropped, so
    // three elements give three rows and the valid one stays in the middle.
    QTest::newRow("an element that is not an object is an empty entry")
        << QByteArray(R"({"Program": [5, {"Text": "a", "Data": "b"}, "SS_T2;1"]})")
        << Program{{"", ""}, {"a", "b"}, {"", ""}};
    // As with the numbers, nothing is converted between types: 2.5 does not become the text "2.5".
    QTest::newRow("Data that is a number is empty data")
        << QByteArray(R"({"Program": [{"Text": "a", "Data": 2.5}]})") << Program{{"a", ""}};
    // Rebuilding does not check the form of the data; it only carries the text over.
    QTest::newRow("Data without a semicolon is kept unchanged")
        << QByteArray(R"({"Program": [{"Text": "x", "Data": "SS_T2"}]})") << Program{{"x", "SS_T2"}};
}

void tst_ParameterBlock::programRebuild()
{
    QFETCH(QByteArray, json);
    QFETCH(Program, expected);

    Form form;
    load(form, parse(goldenBytes()));
    // Only the list is rebuilt, by a new block that has read nothing, so rebuildProgram must work
    // without a preceding read on the same object.
    ParameterBlock(form.ui).rebuildProgram(parse(json));

    QCOMPARE(programOf(form), expected);
    // Holds for the empty entries too: missing data is stored as an empty QString, not as an
    // invalid variant.
    for (int row = 0; row < form.ui.ResultIncludedImages->count(); ++row)
        QCOMPARE(form.ui.ResultIncludedImages->item(row)->data(Qt::UserRole).typeId(), QMetaType::QString);
}

// Supplies main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_ParameterBlock)
#include "tst_ParameterBlock.moc"
