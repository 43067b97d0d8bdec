/*
 * Copies the analysis settings between the widgets of the main window and a JSON object, in both
 * directions. Three table functions pair JSON keys with widgets, and saving and loading loop over
 * the same tables, so both sides agree on the keys. Loading restores the settings but not the
 * program list, which has its own call; a full restore needs both. Values pass through small typed
 * readers that fall back to 0, false or empty, so a missing member resets its widget instead of
 * leaving it alone. Setting a widget can fire its signals, which makes the order of the loading
 * steps matter.
 */
#include "ParameterBlock.h"

#include "SafeConversion.h"
#include "ui_MainWindow.h"

#include <QJsonValue>
#include <QListWidgetItem>

#include <cmath>
#include <limits>

// Touches no widget itself. The tables take the widget pointers from ui at each call, so setupUi
// must have run before the first write or read.
ParameterBlock::ParameterBlock(Ui::MainWindow& ui)
    : m_ui(ui)
{
}

// The rows are filled by position, so their order must match the members of FourierWidgets;
// swapping two neighbours of the same widget type would still compile. The order of the rows is
// also the order in which read updates the images.
std::array<ParameterBlock::FourierWidgets, 3> ParameterBlock::fourierWidgets() const
{
    const Ui::MainWindow& ui = m_ui;
    return {{
        {QStringLiteral("FFT_T2_Tresh"), QStringLiteral("FFT_T2_Filter"), ui.T2FFTTreshXMin, ui.T2FFTTreshXMax,
         ui.T2FFTTreshYMin, ui.T2FFTTreshYMax, ui.T2FFTFilterComboBox, ui.T2FFTCutoffSpinBox, ui.T2FFTCutoffSpinBox2},
        {QStringLiteral("FFT_DWI_Tresh"), QStringLiteral("FFT_DWI_Filter"), ui.DWIFFTTreshXMin, ui.DWIFFTTreshXMax,
         ui.DWIFFTTreshYMin, ui.DWIFFTTreshYMax, ui.DWIFFTFilterComboBox, ui.DWIFFTCutoffSpinBox,
         ui.DWIFFTCutoffSpinBox2},
        {QStringLiteral("FFT_ADC_Tresh"), QStringLiteral("FFT_ADC_Filter"), ui.ADCFFTTreshXMin, ui.ADCFFTTreshXMax,
         ui.ADCFFTTreshYMin, ui.ADCFFTTreshYMax, ui.ADCFFTFilterComboBox, ui.ADCFFTCutoffSpinBox,
         ui.ADCFFTCutoffSpinBox2},
    }};
}

// The last member of each row is factorBeforeBase, which readMask uses to choose the order of its
// last two steps.
std::array<ParameterBlock::MaskWidgets, 2> ParameterBlock::maskWidgets() const
{
    const Ui::MainWindow& ui = m_ui;
    // The ADC mask has always been read with its factor before its base; the
    // order is kept so that the widgets change in the order they always did.
    return {{
        {QStringLiteral("DWIBMask"), ui.DWI_IntervalLeft, ui.DWI_IntervalRight, ui.DWIBinMaskInputImgCombo,
         ui.BinMaskDWIAutoCorrectInterval, ui.BinMaskDWIAutoCorrectBaseCombo, ui.BinMaskDWIAutoCorrectFactor, false},
        {QStringLiteral("ADCBMask"), ui.ADC_IntervalLeft, ui.ADC_IntervalRight, ui.ADCBinMaskInputImgCombo,
         ui.BinMaskADCAutoCorrectInterval, ui.BinMaskADCAutoCorrectBaseCombo, ui.BinMaskADCAutoCorrectFactor, true},
    }};
}

// Filled by position as well: inverse, input, shape, approach, horizontal size, vertical size and
// circle radius. Exchanging the two sizes would compile and quietly swap them in saved files.
std::array<ParameterBlock::SymmetryWidgets, 3> ParameterBlock::symmetryWidgets() const
{
    const Ui::MainWindow& ui = m_ui;
    return {{
        {QStringLiteral("T2Sym"), ui.T2SymInverted, ui.T2SymInputImgCombo, ui.T2FilterShapeComboBox,
         ui.T2ApproachComboBox, ui.T2RectDimX, ui.T2RectDimY, ui.T2CircleRad},
        {QStringLiteral("DWISym"), ui.DWISymInverted, ui.DWISymInputImgCombo, ui.DWIFilterShapeComboBox,
         ui.DWIApproachComboBox, ui.DWIRectDimX, ui.DWIRectDimY, ui.DWICircleRad},
        {QStringLiteral("ADCSym"), ui.ADCSymInverted, ui.ADCSymInputImgCombo, ui.ADCFilterShapeComboBox,
         ui.ADCApproachComboBox, ui.ADCRectDimX, ui.ADCRectDimY, ui.ADCCircleRad},
    }};
}

// Replaces the members it knows and leaves any others in root untouched, so the caller may keep
// further data in the same object.
void ParameterBlock::write(QJsonObject& root) const
{
    // The JSON object keeps its members sorted by key, so the order of insertion
    // does not show in the file.
    for (const FourierWidgets& fourier : fourierWidgets()) {
        // Each group is built as its own object and then copied into root, so it must be complete
        // before the assignment. The result is nested, as in FFT_T2_Tresh with XMin inside.
        QJsonObject tresh;
        tresh[QStringLiteral("XMin")] = fourier.xMin->value();
        tresh[QStringLiteral("XMax")] = fourier.xMax->value();
        tresh[QStringLiteral("YMin")] = fourier.yMin->value();
        tresh[QStringLiteral("YMax")] = fourier.yMax->value();
        root[fourier.treshKey] = tresh;
    }
    for (const FourierWidgets& fourier : fourierWidgets()) {
        QJsonObject filter;
        // Combo boxes are saved by index, not by text. The order of their entries is therefore
        // part of the file format, and inserting an entry in the middle changes the meaning of
        // existing files.
        filter[QStringLiteral("Type")] = fourier.type->currentIndex();
        filter[QStringLiteral("Cut1")] = fourier.cut1->value();
        filter[QStringLiteral("Cut2")] = fourier.cut2->value();
        root[fourier.filterKey] = filter;
    }
    for (const MaskWidgets& mask : maskWidgets()) {
        QJsonObject members;
        members[QStringLiteral("Min")] = mask.min->value();
        members[QStringLiteral("Max")] = mask.max->value();
        members[QStringLiteral("Input")] = mask.input->currentIndex();
        // Written as a JSON boolean because switchValue accepts nothing else; a 1 here would load
        // as false.
        members[QStringLiteral("Autocorrect")] = mask.autocorrect->isChecked();
        members[QStringLiteral("AutocorrectBase")] = mask.autocorrectBase->currentIndex();
        members[QStringLiteral("AutocorrectFactor")] = mask.autocorrectFactor->value();
        root[mask.key] = members;
    }
    for (const SymmetryWidgets& symmetry : symmetryWidgets()) {
        // The shape, approach and sizes go one level deeper, under Filter, while Inverse and Input
        // stay beside it. readSymmetry relies on the same nesting.
        QJsonObject filter;
        filter[QStringLiteral("Shape")] = symmetry.shape->currentIndex();
        filter[QStringLiteral("Approach")] = symmetry.approach->currentIndex();
        filter[QStringLiteral("HSize")] = symmetry.hSize->value();
        filter[QStringLiteral("VSize")] = symmetry.vSize->value();
        filter[QStringLiteral("CircleRad")] = symmetry.circleRad->value();
        QJsonObject members;
        members[QStringLiteral("Inverse")] = symmetry.inverse->isChecked();
        members[QStringLiteral("Input")] = symmetry.input->currentIndex();
        members[QStringLiteral("Filter")] = filter;
        root[symmetry.key] = members;
    }
    // The result settings sit directly in root, without a group of their own.
    root[QStringLiteral("ResultMin")] = m_ui.ResultMaskIntervalMin->value();
    root[QStringLiteral("ResultMax")] = m_ui.ResultMaskIntervalMax->value();
    root[QStringLiteral("ResultAutocorrectInterval")] = m_ui.ResultAutoCorrectInterval->isChecked();
    root[QStringLiteral("ResultAutocorrectBase")] = m_ui.ResultAutoCorrectBaseCombo->currentIndex();

    // An array keeps its order, so the rows of the program come back in the sequence in which they
    // were saved.
    QJsonArray program;
    const QListWidget* list = m_ui.ResultIncludedImages;
    for (int row = 0; row < list->count(); ++row) {
        const QListWidgetItem* entry = list->item(row);
        QJsonObject element;
        element[QStringLiteral("Text")] = entry->text();
        // This is the "code;amplification" string that the result calculation runs; the text
        // beside it is only what the list shows.
        element[QStringLiteral("Data")] = entry->data(Qt::UserRole).toString();
        program.append(element);
    }
    root[QStringLiteral("Program")] = program;
}

// Overwrites the widgets of every group, also when root lacks the group. The Program member is not
// handled here but in rebuildProgram.
void ParameterBlock::read(const QJsonObject& root)
{
    for (const FourierWidgets& fourier : fourierWidgets()) {
        // A missing group gives an empty object, from which the four limits then read as 0.
        const QJsonObject tresh = object(root, fourier.treshKey);
        fourier.xMin->setValue(decimal(tresh, QStringLiteral("XMin")));
        fourier.xMax->setValue(decimal(tresh, QStringLiteral("XMax")));
        fourier.yMin->setValue(decimal(tresh, QStringLiteral("YMin")));
        fourier.yMax->setValue(decimal(tresh, QStringLiteral("YMax")));
    }
    // The filters go member by member across the three images.
    for (const FourierWidgets& fourier : fourierWidgets())
        fourier.type->setCurrentIndex(integer(object(root, fourier.filterKey), QStringLiteral("Type")));
    for (const FourierWidgets& fourier : fourierWidgets())
        fourier.cut1->setValue(decimal(object(root, fourier.filterKey), QStringLiteral("Cut1")));
    for (const FourierWidgets& fourier : fourierWidgets())
        fourier.cut2->setValue(decimal(object(root, fourier.filterKey), QStringLiteral("Cut2")));

    // Changing a mask bound passes it on to the symmetry processor through the valueChanged slots
    // of the window, so the loaded interval takes effect without a further step.
    for (const MaskWidgets& mask : maskWidgets())
        readMask(root, mask);
    for (const SymmetryWidgets& symmetry : symmetryWidgets())
        readSymmetry(root, symmetry);

    m_ui.ResultMaskIntervalMin->setValue(decimal(root, QStringLiteral("ResultMin")));
    m_ui.ResultMaskIntervalMax->setValue(decimal(root, QStringLiteral("ResultMax")));
    m_ui.ResultAutoCorrectInterval->setChecked(switchValue(root, QStringLiteral("ResultAutocorrectInterval")));
    m_ui.ResultAutoCorrectBaseCombo->setCurrentIndex(integer(root, QStringLiteral("ResultAutocorrectBase")));
}

void ParameterBlock::readMask(const QJsonObject& root, const MaskWidgets& mask)
{
    const QJsonObject members = object(root, mask.key);
    // The bounds go through truncated rather than integer, so a fractional number in the file is
    // converted instead of being replaced by 0.
    mask.min->setValue(truncated(members, QStringLiteral("Min")));
    mask.max->setValue(truncated(members, QStringLiteral("Max")));
    mask.input->setCurrentIndex(integer(members, QStringLiteral("Input")));
    mask.autocorrect->setChecked(switchValue(members, QStringLiteral("Autocorrect")));
    // Both branches set the same two widgets; only the order differs, and with it the order of the
    // signals they send.
    if (mask.factorBeforeBase) {
        mask.autocorrectFactor->setValue(decimal(members, QStringLiteral("AutocorrectFactor")));
        mask.autocorrectBase->setCurrentIndex(integer(members, QStringLiteral("AutocorrectBase")));
    } else {
        mask.autocorrectBase->setCurrentIndex(integer(members, QStringLiteral("AutocorrectBase")));
        mask.autocorrectFactor->setValue(decimal(members, QStringLiteral("AutocorrectFactor")));
    }
}

void ParameterBlock::readSymmetry(const QJsonObject& root, const SymmetryWidgets& symmetry)
{
    const QJsonObject members = object(root, symmetry.key);
    // Looked up inside members, not root. If the whole symmetry group is missing, this is empty as
    // well and the values below fall back to 0.
    const QJsonObject filter = object(members, QStringLiteral("Filter"));
    // A change of shape makes the window show the matching size widgets. The sizes below are set
    // for both shapes, so the hidden ones are restored too.
    symmetry.shape->setCurrentIndex(integer(filter, QStringLiteral("Shape")));
    symmetry.approach->setCurrentIndex(integer(filter, QStringLiteral("Approach")));
    symmetry.hSize->setValue(integer(filter, QStringLiteral("HSize")));
    symmetry.vSize->setValue(integer(filter, QStringLiteral("VSize")));
    symmetry.circleRad->setValue(integer(filter, QStringLiteral("CircleRad")));
    symmetry.inverse->setChecked(switchValue(members, QStringLiteral("Inverse")));
    symmetry.input->setCurrentIndex(integer(members, QStringLiteral("Input")));
}

// Replaces the list instead of adding to it: clear deletes the old items, and without a Program
// array the list stays empty.
void ParameterBlock::rebuildProgram(const QJsonObject& root)
{
    QListWidget* list = m_ui.ResultIncludedImages;
    list->clear();
    for (const QJsonValue& value : array(root, QStringLiteral("Program"))) {
        // An array element that is not an object becomes an empty one, so it still adds a row,
        // with empty text and data.
        const QJsonObject element = value.toObject();
        auto* entry = new QListWidgetItem;
        entry->setText(text(element, QStringLiteral("Text")));
        entry->setData(Qt::UserRole, text(element, QStringLiteral("Data")));
        // Appending at count() keeps the order of the array. The list takes ownership of the new
        // item.
        list->insertItem(list->count(), entry);
    }
}

// Accepts JSON numbers only: a missing key, or a number written as a string such as "1.5", gives
// 0.
double ParameterBlock::decimal(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    return value.isDouble() ? value.toDouble() : 0.0;
}

// Accepts whole numbers in the range of int and gives 0 for everything else: 3.0 gives 3, while
// 3.5 and 3000000000 give 0.
int ParameterBlock::integer(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    // The range is tested before the cast because converting an out-of-range double to int is
    // undefined. Both int limits are exact as doubles, so the comparison itself does not round.
    if (std::trunc(number) != number || number < static_cast<double>(std::numeric_limits<int>::min())
        || number > static_cast<double>(std::numeric_limits<int>::max()))
        return 0;
    return static_cast<int>(number);
}

// The lenient counterpart of integer: fractions and large numbers go through clampedInt instead of
// being rejected. Values that are not numbers still give 0.
int ParameterBlock::truncated(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    return value.isDouble() ? clampedInt(value.toDouble()) : 0;
}

// Only a JSON true switches the widget on; numbers, strings and missing keys count as off.
bool ParameterBlock::switchValue(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    return value.isBool() && value.toBool();
}

// Gives an empty string for a missing key or a value that is not a string; numbers are not
// converted to text.
QString ParameterBlock::text(const QJsonObject& object, const QString& key)
{
    return object.value(key).toString();
}

// Returns an empty object for a missing key or another type, so lookups can be chained without a
// check at each level.
QJsonObject ParameterBlock::object(const QJsonObject& object, const QString& key)
{
    return object.value(key).toObject();
}

// Anything but an array comes back empty, so the loop in rebuildProgram simply does not run.
QJsonArray ParameterBlock::array(const QJsonObject& object, const QString& key)
{
    return object.value(key).toArray();
}
