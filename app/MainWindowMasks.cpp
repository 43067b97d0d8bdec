// The "Binary mask" tab: DWI and ADC masks of a grey-value interval, with the
// automatic correction of one bound of each interval.

#include "MainWindow.h"

#include "SafeConversion.h"
#include "ui_MainWindow.h"

// Qt ties these slots to their widgets by the pattern on_object_signal, so renaming either side
// cuts the link without a compile error. valueChanged also fires when code changes the value,
// which is how a corrected bound reaches the processor.
void MainWindow::on_DWI_IntervalLeft_valueChanged(int value)
{
    m_symmetryProcessor.setDWIIntervalLeft(value);
}

void MainWindow::on_DWI_IntervalRight_valueChanged(int value)
{
    m_symmetryProcessor.setDWIIntervalRight(value);
}

void MainWindow::on_ADC_IntervalLeft_valueChanged(int value)
{
    m_symmetryProcessor.setADCIntervalLeft(value);
}

void MainWindow::on_ADC_IntervalRight_valueChanged(int value)
{
    m_symmetryProcessor.setADCIntervalRight(value);
}

void MainWindow::on_DWIRecalculateMaskButton_clicked()
{
    QImage dwi, adc;
    recalculateMasks(dwi, adc);
    showMasks(m_masks[MaskDWI], dwi);
}

void MainWindow::on_ADCRecalculateMaskButton_clicked()
{
    QImage dwi, adc;
    recalculateMasks(dwi, adc);
    showMasks(m_masks[MaskADC], adc);
}

void MainWindow::on_DWIZoomSlider_valueChanged(int value)
{
    zoomMaskPage(m_masks[MaskDWI], value);
}

void MainWindow::on_ADCZoomSlider_valueChanged(int value)
{
    zoomMaskPage(m_masks[MaskADC], value);
}

// Prepares both inputs and computes both masks, even when the caller shows only one. Entry 1 of an
// input combo replaces the plain image with the Fourier-filtered one.
void MainWindow::recalculateMasks(QImage& dwi, QImage& adc)
{
    extractAOIImages();
    dwi = m_aoiExtractor.dwiImage();
    adc = m_aoiExtractor.adcImage();
    if (m_masks[MaskDWI].input->currentIndex() == 1)
        dwi = fftFilteredDWIImage();
    if (m_masks[MaskADC].input->currentIndex() == 1)
        adc = fftFilteredADCImage();

    const QPoint origin = gridOrigin();
    m_symmetryProcessor.extractMaskAOI(dwi, adc, origin.x(), origin.y(), origin.x(), origin.y());
    // The corrections must run before calculateMasks: they move a bound of the interval that the
    // masks are cut with.
    applyMaskCorrection(m_masks[MaskDWI]);
    applyMaskCorrection(m_masks[MaskADC]);
    m_symmetryProcessor.calculateMasks(dwi, adc, origin.x(), origin.y(), origin.x(), origin.y());
}

// The Fourier value is recomputed whenever the correction is on, whichever base
// it uses. A base that is not a number (an image without energy) gives 0.
void MainWindow::applyMaskCorrection(const MaskRecord& mask)
{
    if (!mask.autoCorrect->isChecked())
        return;
    const ImageRecord& image = m_images[mask.image];
    calculateFourierTreshold(image);
    // The pointer is read after calculateFourierTreshold so that it sees the fresh value. Any
    // index other than 0 takes the image average. With a factor of 1.5 and a base of 80 the bound
    // becomes 120.
    const double base = mask.autoCorrectBase->currentIndex() == 0 ? *image.fourierTreshold
                                                                  : (m_symmetryProcessor.*mask.imageAverage)();
    mask.correctedBound->setValue(clampedInt(mask.autoCorrectFactor->value() * base));
}

// Reads what the last calculation left in the processor through the getters named in the record,
// so recalculateMasks has to run first.
void MainWindow::showMasks(const MaskRecord& mask, const QImage& input)
{
    mask.aoiImageView->setImage(input);
    mask.maskView->setImage((m_symmetryProcessor.*mask.maskImage)());
    mask.symMaskView->setImage((m_symmetryProcessor.*mask.symMaskImage)());
    mask.imageAverageLabel->setNum((m_symmetryProcessor.*mask.imageAverage)());
    mask.maskAverageLabel->setNum((m_symmetryProcessor.*mask.maskAverage)());
}

void MainWindow::zoomMaskPage(const MaskRecord& mask, int value)
{
    mask.aoiImageView->setZoom(value);
    mask.maskView->setZoom(value);
    mask.symMaskView->setZoom(value);
}
