/*
 * Checks that setupUi connects the form's widgets to the main window's slots by name. SlotStub
 * takes the place of the real window and records the name of each slot that runs. TestFormSlots
 * builds it once in initTestCase, keeping the messages and calls seen during setup, and then walks
 * through slotWidgets, emitting one signal per row and expecting exactly one recorded call. A last
 * test compares the table with the slots the stub declares, so neither list can grow alone. All
 * tests share one window, which is why init() empties the record before each of them.
 */
#include <QtTest>

#include <QMainWindow>
#include <QMetaMethod>

#include "ui_MainWindow.h"

// A main window with exactly the main window's 82 slots; each one only notes
// that it ran, so the test sees which slot a widget's signal reaches.
class SlotStub : public QMainWindow
{
    Q_OBJECT

public:
    // Slot names in the order they ran. The list only grows while a test runs, so a slot that runs
    // twice appears twice.
    QStringList calls;

private:
    // Callers pass __func__, which inside a member function is the bare name, without class or
    // parameters. That is the form slotName() builds, so the two compare directly. This function
    // stands outside the slots sections because tableHoldsEverySlotOfTheWindow would otherwise
    // count it.
    void ran(const char* slot) { calls << QString::fromLatin1(slot); }

private slots:
    // image loading
    void on_OverlayImgLoadT2_BMP_clicked() { ran(__func__); }
    // The slot takes no parameter, although clicked carries a checked flag; a slot may accept
    // fewer arguments than the signal sends.
    void on_OverlayImgLoadDWI_BMP_clicked() { ran(__func__); }
    void on_OverlayImgLoadADC_BMP_clicked() { ran(__func__); }
    void on_OverlayImgLoadT2_DICOM_clicked() { ran(__func__); }
    void on_OverlayImgLoadDWI_DICOM_clicked() { ran(__func__); }
    void on_OverlayImgLoadADC_DICOM_clicked() { ran(__func__); }
    // overlay and area-of-interest geometry
    void on_OverlayImgDisplayT2_toggled(bool) { ran(__func__); }
    void on_OverlayImgDisplayDWI_toggled(bool) { ran(__func__); }
    void on_OverlayImgDisplayADC_toggled(bool) { ran(__func__); }
    void on_OverlayT2Transparency_valueChanged(int) { ran(__func__); }
    void on_OverlayDWITransparency_valueChanged(int) { ran(__func__); }
    void on_OverlayADCTransparency_valueChanged(int) { ran(__func__); }
    // The parameter type has to agree with the signal: a QDoubleSpinBox sends a double here, while
    // the sliders and integer boxes around it send an int.
    void on_OverlayScaleT2_valueChanged(double) { ran(__func__); }
    void on_OverlayScaleDWI_valueChanged(double) { ran(__func__); }
    void on_OverlayScaleADC_valueChanged(double) { ran(__func__); }
    void on_OverlayZoomSlider_valueChanged(int) { ran(__func__); }
    void on_horizontalSlider_valueChanged(int) { ran(__func__); }
    void on_verticalSlider_valueChanged(int) { ran(__func__); }
    void on_HCells_valueChanged(int) { ran(__func__); }
    void on_HStep_valueChanged(int) { ran(__func__); }
    void on_VCells_valueChanged(int) { ran(__func__); }
    void on_VStep_valueChanged(int) { ran(__func__); }
    void on_img1_crosshairCheckBox_toggled(bool) { ran(__func__); }
    // Fourier tab
    void on_FFTT2DisplayFFTButton_clicked() { ran(__func__); }
    void on_FFTDWIDisplayFFTButton_clicked() { ran(__func__); }
    void on_FFTADCDisplayFFTButton_clicked() { ran(__func__); }
    void on_FFTT2DisplayResButton_clicked() { ran(__func__); }
    void on_FFTDWIDisplayResButton_clicked() { ran(__func__); }
    void on_FFTADCDisplayResButton_clicked() { ran(__func__); }
    void on_FFTT2DisplayTreshButton_clicked() { ran(__func__); }
    void on_FFTDWIDisplayTreshButton_clicked() { ran(__func__); }
    void on_FFTADCDisplayTreshButton_clicked() { ran(__func__); }
    void on_FFTTreshT2Zoom_valueChanged(int) { ran(__func__); }
    void on_FFTTreshDWIZoom_valueChanged(int) { ran(__func__); }
    void on_FFTTreshADCZoom_valueChanged(int) { ran(__func__); }
    void on_FFTZoomSlider_valueChanged(int) { ran(__func__); }
    void on_FFTZoomSliderDWI_valueChanged(int) { ran(__func__); }
    void on_FFTZoomSliderADC_valueChanged(int) { ran(__func__); }
    // binary masks
    void on_DWI_IntervalLeft_valueChanged(int) { ran(__func__); }
    void on_DWI_IntervalRight_valueChanged(int) { ran(__func__); }
    void on_ADC_IntervalLeft_valueChanged(int) { ran(__func__); }
    void on_ADC_IntervalRight_valueChanged(int) { ran(__func__); }
    void on_DWIRecalculateMaskButton_clicked() { ran(__func__); }
    void on_ADCRecalculateMaskButton_clicked() { ran(__func__); }
    void on_DWIZoomSlider_valueChanged(int) { ran(__func__); }
    void on_ADCZoomSlider_valueChanged(int) { ran(__func__); }
    // symmetry tab
    void on_T2FilterShapeComboBox_currentIndexChanged(int) { ran(__func__); }
    // A combo box also emits this signal when its first item is added and the index goes from -1
    // to 0. noSlotRunsDuringSetup therefore holds only if the slots are connected after the boxes
    // are filled.
    void on_DWIFilterShapeComboBox_currentIndexChanged(int) { ran(__func__); }
    void on_ADCFilterShapeComboBox_currentIndexChanged(int) { ran(__func__); }
    void on_T2RecalculateSymmetryButton_clicked() { ran(__func__); }
    void on_DWIRecalculateSymmetryButton_clicked() { ran(__func__); }
    void on_ADCRecalculateSymmetryButton_clicked() { ran(__func__); }
    void on_SymmetryAOIT2RefreshButton_clicked() { ran(__func__); }
    void on_SymmetryAOIDWIRefreshButton_clicked() { ran(__func__); }
    void on_SymmetryAOIADCRefreshButton_clicked() { ran(__func__); }
    void on_T2FilterSymmetryButton_clicked() { ran(__func__); }
    void on_DWIFilterSymmetryButton_clicked() { ran(__func__); }
    void on_ADCFilterSymmetryButton_clicked() { ran(__func__); }
    void on_SymmetryAOIT2Zoom_valueChanged(int) { ran(__func__); }
    void on_SymmetryAOIDWIZoom_valueChanged(int) { ran(__func__); }
    void on_SymmetryAOIADCZoom_valueChanged(int) { ran(__func__); }
    void on_T2RawSymZoom_valueChanged(int) { ran(__func__); }
    void on_DWIRawSymZoom_valueChanged(int) { ran(__func__); }
    void on_ADCRawSymZoom_valueChanged(int) { ran(__func__); }
    void on_T2SmoothSymZoom_valueChanged(int) { ran(__func__); }
    void on_DWISmoothSymZoom_valueChanged(int) { ran(__func__); }
    void on_ADCSmoothSymZoom_valueChanged(int) { ran(__func__); }
    // symmetry product
    void on_ProductCalculateButton_clicked() { ran(__func__); }
    void on_SymProdPreviewZoom_valueChanged(int) { ran(__func__); }
    // result
    void on_ResultAddImageButton_clicked() { ran(__func__); }
    void on_ResultAddMaskButton_clicked() { ran(__func__); }
    void on_ResultRemoveSelectedButton_clicked() { ran(__func__); }
    void on_ResultClearButton_clicked() { ran(__func__); }
    void on_ResultCalculateButton_clicked() { ran(__func__); }
    // activated comes only from a choice the user makes, even if it is the entry already shown.
    // Setting the index in code does not emit it, unlike currentIndexChanged above.
    void on_ResultAutoCorrectBaseCombo_activated(int) { ran(__func__); }
    void on_ResultOverlayZoom_valueChanged(int) { ran(__func__); }
    // evaluation
    void on_determinePathologyButton_clicked() { ran(__func__); }
    void on_evalViewZoom_valueChanged(int) { ran(__func__); }
    // default settings and projects
    void on_loadSettingsButton_clicked() { ran(__func__); }
    // The match is case-sensitive, and loadSettingsButton starts with a small letter while the
    // other three buttons of this group start with a capital.
    void on_SaveSettingsButton_clicked() { ran(__func__); }
    void on_LoadProjectButton_clicked() { ran(__func__); }
    void on_SaveProjectButton_clicked() { ran(__func__); }
};

namespace {

// A message handler is a plain function without a user pointer, so what it collects has to live
// outside the test class.
QStringList g_messages;

// Has the signature that qInstallMessageHandler asks for. It only stores the message and prints
// nothing; setupIsSilent shows the stored text if there is any.
void recordMessage(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    // The category may be null, and the fallback keeps fromLatin1 to a valid string. Both
    // arguments go into a single arg() call, so a "%1" or "%2" inside the message is not replaced
    // a second time.
    g_messages << QStringLiteral("%1: %2").arg(QString::fromLatin1(context.category ? context.category : ""), message);
}

// on_<objectName>_<signal name>, as connectSlotsByName looks it up.
QString slotName(const QString& objectName, const QString& signal)
{
    // For "HCells" and "valueChanged(int)" the bracket is at index 12, so left(12) gives
    // "valueChanged" and the result is "on_HCells_valueChanged".
    return QStringLiteral("on_%1_%2").arg(objectName, signal.left(signal.indexOf(QLatin1Char('('))));
}

// Emits the widget's signal directly, with a harmless argument of the signal's type.
bool emitSignal(QObject* widget, const QMetaMethod& signal)
{
    // A button's signal() form without arguments is handled here; moc lists clicked() beside
    // clicked(bool) because the flag has a default. The direct connection type makes the call
    // happen before invoke returns, so the caller can read the record at once.
    if (signal.parameterCount() == 0)
        return signal.invoke(widget, Qt::DirectConnection);
    // Only the first parameter is looked at, which suffices because the signals in slotWidgets
    // have one parameter at most.
    switch (signal.parameterType(0)) {
    case QMetaType::Int:
        return signal.invoke(widget, Qt::DirectConnection, Q_ARG(int, 7));
    case QMetaType::Double:
        return signal.invoke(widget, Qt::DirectConnection, Q_ARG(double, 0.5));
    case QMetaType::Bool:
        return signal.invoke(widget, Qt::DirectConnection, Q_ARG(bool, false));
    // An argument type without a case counts as a failure, so a new kind of signal in the table
    // stops at the QVERIFY in slotConnected until a case is added here.
    default:
        return false;
    }
}

// Every widget that carries a main-window slot: objectName, class, signal.
struct SlotWidget
{
    // The three pointers refer to string literals, which last for the whole run.
    const char* objectName;
    const char* className;
    // Full signature with the parameter type, as indexOfSignal needs it; slotName() cuts the type
    // off again.
    const char* signal;
};

// The group sizes in the comments add up to 82: 6 + 17 + 15 + 8 + 21 + 2 + 7 + 2 + 4. A new slot
// needs an entry here, a function in SlotStub and a higher number in
// tableHoldsEverySlotOfTheWindow.
const SlotWidget slotWidgets[] = {
    // image loading (6)
    {"OverlayImgLoadT2_BMP", "QPushButton", "clicked()"},
    {"OverlayImgLoadDWI_BMP", "QPushButton", "clicked()"},
    {"OverlayImgLoadADC_BMP", "QPushButton", "clicked()"},
    {"OverlayImgLoadT2_DICOM", "QPushButton", "clicked()"},
    {"OverlayImgLoadDWI_DICOM", "QPushButton", "clicked()"},
    {"OverlayImgLoadADC_DICOM", "QPushButton", "clicked()"},
    // overlay and area-of-interest geometry (17)
    {"OverlayImgDisplayT2", "QCheckBox", "toggled(bool)"},
    {"OverlayImgDisplayDWI", "QCheckBox", "toggled(bool)"},
    {"OverlayImgDisplayADC", "QCheckBox", "toggled(bool)"},
    {"OverlayT2Transparency", "QSlider", "valueChanged(int)"},
    {"OverlayDWITransparency", "QSlider", "valueChanged(int)"},
    {"OverlayADCTransparency", "QSlider", "valueChanged(int)"},
    {"OverlayScaleT2", "QDoubleSpinBox", "valueChanged(double)"},
    {"OverlayScaleDWI", "QDoubleSpinBox", "valueChanged(double)"},
    {"OverlayScaleADC", "QDoubleSpinBox", "valueChanged(double)"},
    {"OverlayZoomSlider", "QSlider", "valueChanged(int)"},
    {"horizontalSlider", "QSlider", "valueChanged(int)"},
    {"verticalSlider", "QSlider", "valueChanged(int)"},
    {"HCells", "QSpinBox", "valueChanged(int)"},
    {"HStep", "QSpinBox", "valueChanged(int)"},
    {"VCells", "QSpinBox", "valueChanged(int)"},
    {"VStep", "QSpinBox", "valueChanged(int)"},
    {"img1_crosshairCheckBox", "QCheckBox", "toggled(bool)"},
    // Fourier tab (15)
    {"FFTT2DisplayFFTButton", "QPushButton", "clicked()"},
    {"FFTDWIDisplayFFTButton", "QPushButton", "clicked()"},
    {"FFTADCDisplayFFTButton", "QPushButton", "clicked()"},
    {"FFTT2DisplayResButton", "QPushButton", "clicked()"},
    {"FFTDWIDisplayResButton", "QPushButton", "clicked()"},
    {"FFTADCDisplayResButton", "QPushButton", "clicked()"},
    {"FFTT2DisplayTreshButton", "QPushButton", "clicked()"},
    {"FFTDWIDisplayTreshButton", "QPushButton", "clicked()"},
    {"FFTADCDisplayTreshButton", "QPushButton", "clicked()"},
    {"FFTTreshT2Zoom", "QSlider", "valueChanged(int)"},
    {"FFTTreshDWIZoom", "QSlider", "valueChanged(int)"},
    {"FFTTreshADCZoom", "QSlider", "valueChanged(int)"},
    {"FFTZoomSlider", "QSlider", "valueChanged(int)"},
    {"FFTZoomSliderDWI", "QSlider", "valueChanged(int)"},
    {"FFTZoomSliderADC", "QSlider", "valueChanged(int)"},
    // binary masks (8)
    {"DWI_IntervalLeft", "QSpinBox", "valueChanged(int)"},
    {"DWI_IntervalRight", "QSpinBox", "valueChanged(int)"},
    {"ADC_IntervalLeft", "QSpinBox", "valueChanged(int)"},
    {"ADC_IntervalRight", "QSpinBox", "valueChanged(int)"},
    {"DWIRecalculateMaskButton", "QPushButton", "clicked()"},
    {"ADCRecalculateMaskButton", "QPushButton", "clicked()"},
    {"DWIZoomSlider", "QSlider", "valueChanged(int)"},
    {"ADCZoomSlider", "QSlider", "valueChanged(int)"},
    // symmetry tab (21)
    {"T2FilterShapeComboBox", "QComboBox", "currentIndexChanged(int)"},
    {"DWIFilterShapeComboBox", "QComboBox", "currentIndexChanged(int)"},
    {"ADCFilterShapeComboBox", "QComboBox", "currentIndexChanged(int)"},
    {"T2RecalculateSymmetryButton", "QPushButton", "clicked()"},
    {"DWIRecalculateSymmetryButton", "QPushButton", "clicked()"},
    {"ADCRecalculateSymmetryButton", "QPushButton", "clicked()"},
    {"SymmetryAOIT2RefreshButton", "QPushButton", "clicked()"},
    {"SymmetryAOIDWIRefreshButton", "QPushButton", "clicked()"},
    {"SymmetryAOIADCRefreshButton", "QPushButton", "clicked()"},
    {"T2FilterSymmetryButton", "QPushButton", "clicked()"},
    {"DWIFilterSymmetryButton", "QPushButton", "clicked()"},
    {"ADCFilterSymmetryButton", "QPushButton", "clicked()"},
    {"SymmetryAOIT2Zoom", "QSlider", "valueChanged(int)"},
    {"SymmetryAOIDWIZoom", "QSlider", "valueChanged(int)"},
    {"SymmetryAOIADCZoom", "QSlider", "valueChanged(int)"},
    {"T2RawSymZoom", "QSlider", "valueChanged(int)"},
    {"DWIRawSymZoom", "QSlider", "valueChanged(int)"},
    {"ADCRawSymZoom", "QSlider", "valueChanged(int)"},
    {"T2SmoothSymZoom", "QSlider", "valueChanged(int)"},
    {"DWISmoothSymZoom", "QSlider", "valueChanged(int)"},
    {"ADCSmoothSymZoom", "QSlider", "valueChanged(int)"},
    // symmetry product (2)
    {"ProductCalculateButton", "QPushButton", "clicked()"},
    {"SymProdPreviewZoom", "QSlider", "valueChanged(int)"},
    // result (7)
    {"ResultAddImageButton", "QPushButton", "clicked()"},
    {"ResultAddMaskButton", "QPushButton", "clicked()"},
    {"ResultRemoveSelectedButton", "QPushButton", "clicked()"},
    {"ResultClearButton", "QPushButton", "clicked()"},
    {"ResultCalculateButton", "QPushButton", "clicked()"},
    {"ResultAutoCorrectBaseCombo", "QComboBox", "activated(int)"},
    {"ResultOverlayZoom", "QSlider", "valueChanged(int)"},
    // evaluation (2)
    {"determinePathologyButton", "QPushButton", "clicked()"},
    {"evalViewZoom", "QSlider", "valueChanged(int)"},
    // default settings and projects (4)
    {"loadSettingsButton", "QPushButton", "clicked()"},
    {"SaveSettingsButton", "QPushButton", "clicked()"},
    {"LoadProjectButton", "QPushButton", "clicked()"},
    {"SaveProjectButton", "QPushButton", "clicked()"},
};

} // namespace

// Qt Test calls initTestCase once at the start, init before each test function and each data row,
// and cleanupTestCase once at the end. The window is built only once, so the rows of slotConnected
// all work on the same widgets.
class TestFormSlots : public QObject
{
    Q_OBJECT

    SlotStub* m_window = nullptr;
    // Kept as long as the window, because its pointers refer to the window's widgets.
    Ui::MainWindow* m_ui = nullptr;
    QStringList m_setupMessages;
    // A copy is needed because init() has already emptied the window's own list when
    // noSlotRunsDuringSetup starts.
    QStringList m_callsDuringSetup;

private slots:
    // The order matters: the stub must exist before setupUi, since the slots are looked up on the
    // object handed to it, and both records are copied before any test can touch them.
    void initTestCase()
    {
        m_window = new SlotStub;
        m_ui = new Ui::MainWindow;
        g_messages.clear();
        // The recorder is active only around setupUi. Restoring the previous handler right
        // afterwards gives Qt Test its message output back and keeps later warnings out of the
        // record.
        const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
        m_ui->setupUi(m_window);
        qInstallMessageHandler(previous);
        m_setupMessages = g_messages;
        m_callsDuringSetup = m_window->calls;
    }

    void cleanupTestCase()
    {
        delete m_ui;
        // The widgets hang below the window and go with it.
        delete m_window;
    }

    // Without this, the second row of slotConnected would still find the call of the first row in
    // the list and fail.
    void init() { m_window->calls.clear(); }

    // A slot whose widget has been renamed or removed, or whose signal does not fit, shows up here
    // as a warning text. All messages are joined, so one failure lists every such slot.
    void setupIsSilent()
    {
        // connectSlotsByName warns for every slot it cannot connect.
        QVERIFY2(m_setupMessages.isEmpty(), qPrintable(m_setupMessages.join(QLatin1Char('\n'))));
    }

    // setupUi sets ranges, values and entries, and those emit signals. An empty record shows that
    // none of them reached a slot, so a real window's slots would not run on a half-built form.
    void noSlotRunsDuringSetup()
    {
        QVERIFY2(m_callsDuringSetup.isEmpty(), qPrintable(m_callsDuringSetup.join(QLatin1Char(' '))));
    }

    // The objectName doubles as the row name, so a failure names its widget.
    void slotConnected_data()
    {
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("signal");
        for (const SlotWidget& w : slotWidgets)
            QTest::newRow(w.objectName) << QString::fromLatin1(w.objectName) << QString::fromLatin1(w.className)
                                        << QString::fromLatin1(w.signal);
    }

    void slotConnected()
    {
        QFETCH(QString, objectName);
        QFETCH(QString, className);
        QFETCH(QString, signal);

        // Connecting by name picks a single widget for a slot, so a second widget of the same name
        // could take the connection. The count rules that out before anything is emitted.
        const QList<QWidget*> widgets = m_window->findChildren<QWidget*>(objectName);
        QCOMPARE(widgets.size(), 1);
        QWidget* widget = widgets.first();
        QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), className);

        // The search includes signals inherited from base classes, such as clicked from
        // QAbstractButton. The text is normalized first because the lookup compares signatures
        // literally; a signal that the class lacks gives -1.
        const int index = widget->metaObject()->indexOfSignal(QMetaObject::normalizedSignature(qPrintable(signal)));
        QVERIFY(index >= 0);
        // indexOfSignal returns an index into the full method list of the class, which is what
        // method() expects.
        QVERIFY(emitSignal(widget, widget->metaObject()->method(index)));

        // Comparing the whole list catches three cases: no slot ran, the wrong one ran, or a
        // further one ran as well, for example because the signal moved another widget that has a
        // slot of its own.
        QCOMPARE(m_window->calls, QStringList{slotName(objectName, signal)});
    }

    void tableHoldsEverySlotOfTheWindow()
    {
        // The stub declares exactly the window's slots; the table names each of them once.
        const QMetaObject* meta = m_window->metaObject();
        // Starting at methodOffset leaves out what QMainWindow and its bases declare, and the type
        // check keeps only slots. name() carries no parameters, so it matches slotName().
        QStringList declared;
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
            if (meta->method(i).methodType() == QMetaMethod::Slot)
                declared << QString::fromLatin1(meta->method(i).name());
        // The names are derived from the table alone, without looking at the form; whether the
        // widgets exist is left to slotConnected.
        QStringList named;
        for (const SlotWidget& w : slotWidgets)
            named << slotName(QString::fromLatin1(w.objectName), QString::fromLatin1(w.signal));
        QCOMPARE(declared.size(), 82);
        QCOMPARE(named.size(), 82);
        // Sorting makes the comparison independent of the order in which either list is written.
        declared.sort();
        named.sort();
        QCOMPARE(named, declared);
        // removeDuplicates returns how many entries it dropped, so 0 means that no slot is named
        // twice. It changes the list, which is why it comes after the comparison.
        QCOMPARE(named.removeDuplicates(), 0);
    }
};

// Creates the QApplication that must exist before initTestCase builds the first widget.
QTEST_MAIN(TestFormSlots)
#include "tst_FormSlots.moc"
