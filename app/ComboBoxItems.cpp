/*
 * Fills the form's combo boxes with fixed lists, in two batches so that a caller can do other
 * set-up between them. The order of the texts in a list decides their indexes, so a new choice
 * belongs at the end of its list. Slots already connected to a box run while it is being filled.
 */
#include "ComboBoxItems.h"

#include "ui_MainWindow.h"

#include <QStringList>

namespace {

void addItems(QComboBox* box, const QStringList& texts)
{
    // Qt makes the first item added to an empty box the current one and emits the index change at
    // once, before the other items are there.
    for (const QString& text : texts)
        box->addItem(text);
}

void addShapeAndApproachItems(QComboBox* shape, QComboBox* approach)
{
    addItems(shape, {QStringLiteral("Rectangle"), QStringLiteral("Circle")});
    addItems(approach, {QStringLiteral("Average symmetries"), QStringLiteral("Average image")});
}

// Appending the first shape item already ran the shape slot with index 0; this
// emits nothing more.
void startAtRectangle(QComboBox* shape, QWidget* circleGroup)
{
    shape->setCurrentIndex(0);
    circleGroup->setVisible(false);
}

} // namespace

void ComboBoxItems::addFirstBatch(Ui::MainWindow& ui)
{
    // Sharing one list gives an index the same meaning in all three boxes: 0 is low-pass, 1
    // high-pass, 2 band-pass and 3 band-reject.
    const QStringList filters = {QStringLiteral("Low-pass filter"), QStringLiteral("High-pass filter"),
                                 QStringLiteral("Band-pass filter"), QStringLiteral("Band-reject filter")};
    addItems(ui.T2FFTFilterComboBox, filters);
    addItems(ui.DWIFFTFilterComboBox, filters);
    addItems(ui.ADCFFTFilterComboBox, filters);

    addItems(ui.ResultAutoCorrectBaseCombo, {QStringLiteral("T2 Fourier"), QStringLiteral("DWI Fourier"),
                                             QStringLiteral("ADC Fourier"), QStringLiteral("Non-masked average")});

    const QStringList inputs = {QStringLiteral("Original image"), QStringLiteral("FFT filtered image")};
    addItems(ui.DWIBinMaskInputImgCombo, inputs);
    addItems(ui.ADCBinMaskInputImgCombo, inputs);
    addItems(ui.T2SymInputImgCombo, inputs);
    addItems(ui.DWISymInputImgCombo, inputs);
    addItems(ui.ADCSymInputImgCombo, inputs);

    const QStringList bases = {QStringLiteral("FFT"), QStringLiteral("Average")};
    addItems(ui.BinMaskADCAutoCorrectBaseCombo, bases);
    addItems(ui.BinMaskDWIAutoCorrectBaseCombo, bases);
}

void ComboBoxItems::addShapesAndProgramChoices(Ui::MainWindow& ui)
{
    addShapeAndApproachItems(ui.T2FilterShapeComboBox, ui.T2ApproachComboBox);
    // Must follow the filling of the shape box: index 0 cannot be selected while the box is empty.
    startAtRectangle(ui.T2FilterShapeComboBox, ui.T2CircleRadius);
    addShapeAndApproachItems(ui.DWIFilterShapeComboBox, ui.DWIApproachComboBox);
    startAtRectangle(ui.DWIFilterShapeComboBox, ui.DWICircleRadius);
    addShapeAndApproachItems(ui.ADCFilterShapeComboBox, ui.ADCApproachComboBox);

    // The second argument is stored as the item's user data, so these boxes carry a code beside
    // the text shown, and the two can change independently.
    ui.ResultSymImageComboBox->addItem(QStringLiteral("T2 smooth symmetry"), QStringLiteral("SS_T2"));
    ui.ResultSymImageComboBox->addItem(QStringLiteral("DWI smooth symmetry"), QStringLiteral("SS_DWI"));
    ui.ResultSymImageComboBox->addItem(QStringLiteral("ADC smooth symmetry"), QStringLiteral("SS_ADC"));
    ui.ResultMaskComboBox->addItem(QStringLiteral("DWI mask"), QStringLiteral("M_DWI"));
    ui.ResultMaskComboBox->addItem(QStringLiteral("ADC mask"), QStringLiteral("M_ADC"));
    ui.ResultMaskComboBox->addItem(QStringLiteral("DWI simmetrical mask"), QStringLiteral("MS_DWI"));
    ui.ResultMaskComboBox->addItem(QStringLiteral("ADC simmetrical mask"), QStringLiteral("MS_ADC"));

    startAtRectangle(ui.ADCFilterShapeComboBox, ui.ADCCircleRadius);
}

void ComboBoxItems::addAll(Ui::MainWindow& ui)
{
    addFirstBatch(ui);
    addShapesAndProgramChoices(ui);
}
