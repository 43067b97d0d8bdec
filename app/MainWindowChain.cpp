// The analysis chain that every computing button re-runs from the widgets:
// extraction (cached), input choice, raw symmetry, smoothing.

#include "MainWindow.h"

#include "AOIEllipse.h"
#include "ui_MainWindow.h"

// The top-left cell of the area-of-interest box in the grids: the place the
// extraction put the box, so every grid lines up with its area-of-interest image.
QPoint MainWindow::gridOrigin() const
{
    const AOIEllipse box(static_cast<int>(m_t2ImageHolder.aoiHalfWidth() * 2.0),
                         static_cast<int>(m_t2ImageHolder.aoiHeight()));
    return QPoint(box.gridOriginX(), box.gridOriginY());
}

void MainWindow::chooseSymmetryInputs(QImage& t2, QImage& dwi, QImage& adc)
{
    t2 = m_aoiExtractor.t2Image();
    dwi = m_aoiExtractor.dwiImage();
    adc = m_aoiExtractor.adcImage();
    QImage* inputs[] = {&t2, &dwi, &adc};
    for (int i = T2; i <= ADC; ++i) {
        if (m_images[i].symmetryInput->currentIndex() == 1)
            *inputs[i] = fftFilteredImage(m_images[i]);
    }
}

void MainWindow::calculateRawSymmetries(const QImage& t2, const QImage& dwi, const QImage& adc)
{
    const QPoint origin = gridOrigin();
    m_symmetryProcessor.calculateSymmetries(t2, dwi, adc, origin.x(), origin.y(), origin.x(), origin.y(),
                                            origin.x(), origin.y(), ui->T2SymInverted->isChecked(),
                                            ui->DWISymInverted->isChecked(), ui->ADCSymInverted->isChecked());
}

void MainWindow::smoothSymmetries()
{
    m_symmetryProcessor.filterSymmetries(
        ui->T2ApproachComboBox->currentIndex(), ui->DWIApproachComboBox->currentIndex(),
        ui->ADCApproachComboBox->currentIndex(), ui->HStep->value(), ui->VStep->value(),
        ui->T2FilterShapeComboBox->currentIndex(), ui->DWIFilterShapeComboBox->currentIndex(),
        ui->ADCFilterShapeComboBox->currentIndex(), ui->T2RectDimX->value(), ui->T2RectDimY->value(),
        ui->DWIRectDimX->value(), ui->DWIRectDimY->value(), ui->ADCRectDimX->value(), ui->ADCRectDimY->value(),
        ui->T2CircleRad->value(), ui->DWICircleRad->value(), ui->ADCCircleRad->value());
}

void MainWindow::runChainToSmoothing()
{
    QImage t2, dwi, adc;
    extractAOIImages();
    chooseSymmetryInputs(t2, dwi, adc);
    calculateRawSymmetries(t2, dwi, adc);
    smoothSymmetries();
}
