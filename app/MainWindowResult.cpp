// The symmetry product preview, the result program with its solution, and the
// pathology decision made from that solution.

#include "MainWindow.h"

#include "ui_MainWindow.h"

#include <QListWidgetItem>
#include <QStringList>

#include <cmath>

// Multiplies the checked smoothed maps into one grid. The chain runs first because the grid takes
// its size from the smoothed maps; with no box checked the preview shows the grid as reset left
// it.
void MainWindow::on_ProductCalculateButton_clicked()
{
    runChainToSmoothing();
    m_productGrid.reset(m_symmetryProcessor.smoothSymmetryWidth(), m_symmetryProcessor.smoothSymmetryHeight());
    // The rows must follow the order of the Image enumerators, because the same i indexes this
    // table and m_images.
    const std::array<std::pair<QCheckBox*, QDoubleSpinBox*>, 3> factors = {{
        {ui->ProductT2SmoothSymCheck, ui->ProductT2SmoothSymAmp},
        {ui->ProductDWISmoothSymCheck, ui->ProductDWISmoothSymAmp},
        {ui->ProductADCSmoothSymCheck, ui->ProductADCSmoothSymAmp},
    }};
    for (int i = T2; i <= ADC; ++i) {
        if (factors[i].first->isChecked())
            m_productGrid.multiplyImage((m_symmetryProcessor.*m_images[i].smoothSymmetry)(),
                                        factors[i].second->value());
    }
    m_symmetryProductView.setImage(m_productGrid.valuesImage());
    m_symmetryProductView.set3DData(m_productGrid.values(), static_cast<int>(m_t2ImageHolder.aoiHalfWidth()),
                                    static_cast<int>(m_t2ImageHolder.aoiHeight()), 0.0, 1.0, false, 0.0, 0.0,
                                    m_symmetryProcessor.smoothSymmetryWidth(),
                                    m_symmetryProcessor.smoothSymmetryHeight());
}

void MainWindow::on_SymProdPreviewZoom_valueChanged(int value)
{
    m_symmetryProductView.setZoom(value);
}

void MainWindow::on_ResultAddImageButton_clicked()
{
    // Six significant digits are kept, and the calculation later parses this text, so an
    // amplification of 1.2345678 takes part as 1.23457. Both conversions use a decimal point
    // whatever the locale.
    const QString amplification = QString::number(ui->ResultSymImageAmplification->value(), 'g', 6);
    addProgramEntry(ui->ResultSymImageComboBox->currentText() + QStringLiteral("; Amplification=") + amplification,
                    ui->ResultSymImageComboBox->currentData().toString() + QStringLiteral(";") + amplification);
}

void MainWindow::on_ResultAddMaskButton_clicked()
{
    // The ";1" gives masks the same two-part form as images; the mask branches of the calculation
    // do not use the number.
    addProgramEntry(ui->ResultMaskComboBox->currentText(),
                    ui->ResultMaskComboBox->currentData().toString() + QStringLiteral(";1"));
}

// The text is for display, while the data under Qt::UserRole, such as "SS_DWI;1.5", is what the
// calculation splits and runs. Inserting at count() appends the item, and the list then owns it.
void MainWindow::addProgramEntry(const QString& text, const QString& data)
{
    auto* item = new QListWidgetItem;
    item->setText(text);
    item->setData(Qt::UserRole, data);
    ui->ResultIncludedImages->insertItem(ui->ResultIncludedImages->count(), item);
}

void MainWindow::on_ResultRemoveSelectedButton_clicked()
{
    // currentRow() is -1 when no row is current. takeItem gives up the list's ownership, so the
    // item has to be deleted here.
    const int row = ui->ResultIncludedImages->currentRow();
    if (row < 0)
        return;
    delete ui->ResultIncludedImages->takeItem(row);
}

void MainWindow::on_ResultClearButton_clicked()
{
    ui->ResultIncludedImages->clear();
}

// activated comes from a choice made by the user, so setting the index from code, as
// ParameterBlock::read does, does not run this slot.
void MainWindow::on_ResultAutoCorrectBaseCombo_activated(int index)
{
    if (index >= T2 && index <= ADC)
        displayFourierTreshold(static_cast<Image>(index));
    else if (index == 3)
        ui->AutocorrectValue->setText(QStringLiteral("Not calculated"));
}

// Runs the program from top to bottom: smoothed maps and masks are multiplied into the result
// grid, then the interval is applied and the views and labels are filled.
void MainWindow::on_ResultCalculateButton_clicked()
{
    runChainToSmoothing();
    // After the smoothing: the masks overwrite the grey-value grids it reads.
    QImage dwi, adc;
    recalculateMasks(dwi, adc);

    // Read after the smoothing so that both grids match the maps multiplied into them.
    const int width = m_symmetryProcessor.smoothSymmetryWidth();
    const int height = m_symmetryProcessor.smoothSymmetryHeight();
    m_resultGrid.reset(width, height);
    // This second grid receives the smoothed maps but no masks, which gives the average signal
    // without masking.
    m_nonMaskedResultGrid.reset(width, height);
    for (int row = 0; row < ui->ResultIncludedImages->count(); ++row) {
        // "SS_DWI;1.5" splits into the code "SS_DWI" and the amplification 1.5. A second part that
        // does not parse as a number counts as 0.
        const QStringList parts =
            ui->ResultIncludedImages->item(row)->data(Qt::UserRole).toString().split(QLatin1Char(';'));
        // Only a hand-edited file can hold an entry without ";": no amplification.
        const double amplification = parts.size() > 1 ? parts[1].toDouble() : 0.0;
        // split returns at least one part, so parts[0] exists even when the entry has no data.
        const QString& code = parts[0];
        // Stays null for masks and for unknown codes. An unknown code then matches no mask either,
        // and its row leaves both grids unchanged.
        double** smoothed = nullptr;
        if (code == QLatin1String("SS_T2"))
            smoothed = m_symmetryProcessor.t2SmoothSymmetry();
        else if (code == QLatin1String("SS_DWI"))
            smoothed = m_symmetryProcessor.dwiSmoothSymmetry();
        else if (code == QLatin1String("SS_ADC"))
            smoothed = m_symmetryProcessor.adcSmoothSymmetry();
        if (smoothed) {
            m_resultGrid.multiplyImage(smoothed, amplification);
            m_nonMaskedResultGrid.multiplyImage(smoothed, amplification);
            continue;
        }
        if (code == QLatin1String("M_DWI"))
            m_resultGrid.multiplyMask(m_symmetryProcessor.dwiMask());
        else if (code == QLatin1String("M_ADC"))
            m_resultGrid.multiplyMask(m_symmetryProcessor.adcMask());
        else if (code == QLatin1String("MS_DWI"))
            m_resultGrid.multiplyMask(m_symmetryProcessor.dwiSymMask());
        else if (code == QLatin1String("MS_ADC"))
            m_resultGrid.multiplyMask(m_symmetryProcessor.adcSymMask());
    }

    m_resultView.setImage(m_aoiExtractor.t2Image());
    // The grids are scaled to 1 and the labels to 255, so a mean of 0.2 is stored as 51. It is set
    // before the correction because entry 3 of the base combo uses the average of this same run.
    m_nonMaskedAverage = m_nonMaskedResultGrid.averageSignal() * 255.0;
    if (ui->ResultAutoCorrectInterval->isChecked()) {
        const double v = ui->ResultAutoCorrectFactor->value() * resultCorrectionBase();
        // A base never computed, or of an image without energy, is not a number.
        ui->ResultMaskIntervalMin->setValue(std::isnan(v) ? 0.0 : v);
    }

    // The bounds are read back from the spin boxes, so a corrected minimum has already been
    // rounded and limited by its widget. A value of 51 becomes 0.2 on the scale of the grid.
    const double low = ui->ResultMaskIntervalMin->value() / 255.0;
    const double high = ui->ResultMaskIntervalMax->value() / 255.0;
    // Has to come before intervalImage and intervalPixelCount, which report on the interval set
    // here.
    m_resultGrid.applyInterval(low, high);
    m_resultView.setOverlayImage(m_resultGrid.intervalImage());
    m_resultView.set3DData(m_resultGrid.values(), static_cast<int>(m_t2ImageHolder.aoiHalfWidth()),
                           static_cast<int>(m_t2ImageHolder.aoiHeight()), 0.0, 1.0,
                           ui->ResultIncludeIntervalIn3DGraph->isChecked(), low, high, width, height);

    ui->SusPixels->setNum(m_resultGrid.intervalPixelCount());
    ui->ResultAvgSignal->setNum(m_resultGrid.averageSignal() * 255.0);
    ui->ResultAvgSignalNM->setNum(m_nonMaskedAverage);
}

// The stored Fourier values as they stand: the correction never recomputes them.
double MainWindow::resultCorrectionBase() const
{
    // The cases follow the order of the combo entries. Any other index, such as -1 for no
    // selection, gives 0 and so a corrected minimum of 0.
    switch (ui->ResultAutoCorrectBaseCombo->currentIndex()) {
    case 0:
        return m_t2FourierTreshold;
    case 1:
        return m_dwiFourierTreshold;
    case 2:
        return m_adcFourierTreshold;
    case 3:
        return m_nonMaskedAverage;
    default:
        return 0.0;
    }
}

void MainWindow::on_ResultOverlayZoom_valueChanged(int value)
{
    m_resultView.setZoom(value);
}

// The Result tab keeps showing every suspicious cell; only the evaluation drops
// the small areas.
void MainWindow::on_determinePathologyButton_clicked()
{
    // The full calculation runs again first because removeSmallAreas changes m_resultGrid; without
    // it a second click would start from an already reduced grid.
    on_ResultCalculateButton_clicked();
    // Must precede isPathology and pathologyImage so that the decision and the overlay both leave
    // out the small areas. The Result view received its overlay earlier.
    m_resultGrid.removeSmallAreas(ui->SmallAreaTresh->value());
    ui->PathologyDetectedLabel->setActive(m_resultGrid.isPathology(ui->PathologyTresh->value()));
    m_evaluationView.setImage(m_aoiExtractor.t2Image());
    m_evaluationView.setOverlayImage(m_resultGrid.pathologyImage());
}

void MainWindow::on_evalViewZoom_valueChanged(int value)
{
    m_evaluationView.setZoom(value);
}
