// libFuzzer target for the processing-parameter reader: arbitrary bytes parsed as a
// JSON document; an object is read into one form (built once, as the window fills
// it) and its result program rebuilt. Beyond the sanitizers it checks that every
// widget of the block stays within its range, that the program has one entry per
// array element, and that what the form then writes reads back unchanged.
#include "ComboBoxItems.h"
#include "ParameterBlock.h"
#include "ui_MainWindow.h"

#include <QApplication>
#include <QJsonDocument>
#include <QMainWindow>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

struct Form
{
    QMainWindow window;
    Ui::MainWindow ui;
    ParameterBlock block{ui};
    // Found once: searching the form's 1200 objects at every input would cost
    // more than reading the input.
    QList<QDoubleSpinBox*> decimals;
    QList<QSpinBox*> integers;
    QList<QComboBox*> choices;

    Form()
    {
        ui.setupUi(&window);
        ComboBoxItems::addAll(ui);
        decimals = window.findChildren<QDoubleSpinBox*>();
        integers = window.findChildren<QSpinBox*>();
        choices = window.findChildren<QComboBox*>();
    }
};

Form* form = nullptr;

[[noreturn]] void fail(const QString& what)
{
    std::fprintf(stderr, "fuzz_ParameterBlock: %s\n", qPrintable(what));
    std::abort();
}

void checkRanges()
{
    for (const QDoubleSpinBox* box : form->decimals) {
        if (!std::isfinite(box->value()) || box->value() < box->minimum() || box->value() > box->maximum())
            fail(QStringLiteral("%1 is %2").arg(box->objectName()).arg(box->value()));
    }
    for (const QSpinBox* box : form->integers) {
        if (box->value() < box->minimum() || box->value() > box->maximum())
            fail(QStringLiteral("%1 is %2").arg(box->objectName()).arg(box->value()));
    }
    for (const QComboBox* box : form->choices) {
        if (box->currentIndex() < -1 || box->currentIndex() >= box->count())
            fail(QStringLiteral("%1 is at %2 of %3").arg(box->objectName()).arg(box->currentIndex()).arg(box->count()));
    }
    // The sliders paired with the filter sizes follow their spin boxes.
    const Ui::MainWindow& ui = form->ui;
    const std::pair<const QSpinBox*, const QSlider*> pairs[] = {
        {ui.T2RectDimX, ui.T2RectDimXSlider},   {ui.T2RectDimY, ui.T2RectDimYSlider},
        {ui.T2CircleRad, ui.T2CircleRadSlider}, {ui.DWIRectDimX, ui.DWIRectDimXSlider},
        {ui.DWIRectDimY, ui.DWIRectDimYSlider}, {ui.DWICircleRad, ui.DWICircleRadSlider},
        {ui.ADCRectDimX, ui.ADCRectDimXSlider}, {ui.ADCRectDimY, ui.ADCRectDimYSlider},
        {ui.ADCCircleRad, ui.ADCCircleRadSlider},
    };
    for (const auto& [box, slider] : pairs) {
        if (box->value() != slider->value())
            fail(QStringLiteral("%1 is %2, its slider %3")
                     .arg(box->objectName())
                     .arg(box->value())
                     .arg(slider->value()));
    }
}

void checkProgram(const QJsonObject& root)
{
    const QJsonArray program = ParameterBlock::array(root, QStringLiteral("Program"));
    const QListWidget* list = form->ui.ResultIncludedImages;
    if (list->count() != program.size())
        fail(QStringLiteral("%1 program entries for %2 elements").arg(list->count()).arg(program.size()));
    for (int row = 0; row < list->count(); ++row) {
        const QJsonObject element = program.at(row).toObject();
        if (list->item(row)->text() != ParameterBlock::text(element, QStringLiteral("Text"))
            || list->item(row)->data(Qt::UserRole).toString() != ParameterBlock::text(element, QStringLiteral("Data")))
            fail(QStringLiteral("program entry %1 differs from its element").arg(row));
    }
}

QJsonObject written()
{
    QJsonObject root;
    form->block.write(root);
    return root;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Qt is given the program name alone, since libFuzzer's flags are no Qt options.
    static int qtArgc = 1;
    static char* qtArgv[] = {(*argc > 0) ? (*argv)[0] : const_cast<char*>("fuzz_ParameterBlock"), nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(qtArgc, qtArgv);
    static Form built;
    form = &built;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray text = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QJsonDocument document = QJsonDocument::fromJson(text);
    if (!document.isObject())
        return 0;
    const QJsonObject root = document.object();

    form->block.read(root);
    form->block.rebuildProgram(root);
    checkRanges();
    checkProgram(root);

    // What the form holds now is a fixed point: writing it, reading that back and
    // writing again gives the same block.
    const QJsonObject first = written();
    form->block.read(first);
    form->block.rebuildProgram(first);
    if (written() != first)
        fail(QStringLiteral("a written block reads back differently: %1")
                 .arg(QString::fromUtf8(QJsonDocument(first).toJson(QJsonDocument::Compact))));

    // No event loop runs here: deliver the widgets' posted events (updates,
    // layout requests) so that they do not pile up from input to input.
    QCoreApplication::sendPostedEvents();
    return 0;
}
