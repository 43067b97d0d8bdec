// The "Fast Fourier transform" tab: spectra, Fourier treshold values and the
// ideal filters, always of the unfiltered area-of-interest images.

#include "MainWindow.h"

#include "DialogProvider.h"
#include "FFTFilter.h"
#include "ui_MainWindow.h"

void MainWindow::on_FFTT2DisplayFFTButton_clicked()
{
    displaySpectrum(m_images[T2]);
}

void MainWindow::on_FFTDWIDisplayFFTButton_clicked()
{
    displaySpectrum(m_images[DWI]);
}

void MainWindow::on_FFTADCDisplayFFTButton_clicked()
{
    displaySpectrum(m_images[ADC]);
}

void MainWindow::on_FFTT2DisplayResButton_clicked()
{
    m_fftFilterViewT2.setImage(fftFilteredT2Image());
}

void MainWindow::on_FFTDWIDisplayResButton_clicked()
{
    m_fftFilterViewDWI.setImage(fftFilteredDWIImage());
}

void MainWindow::on_FFTADCDisplayResButton_clicked()
{
    m_fftFilterViewADC.setImage(fftFilteredADCImage());
}

void MainWindow::on_FFTT2DisplayTreshButton_clicked()
{
    displayFourierTreshold(T2);
}

void MainWindow::on_FFTDWIDisplayTreshButton_clicked()
{
    displayFourierTreshold(DWI);
}

void MainWindow::on_FFTADCDisplayTreshButton_clicked()
{
    displayFourierTreshold(ADC);
}

// The three FFTTresh zoom slots act on the spectrum views; the FFTZoomSlider slots below act on
// the filtered images.
void MainWindow::on_FFTTreshT2Zoom_valueChanged(int value)
{
    m_fftSpectrumViewT2.setZoom(value);
}

void MainWindow::on_FFTTreshDWIZoom_valueChanged(int value)
{
    m_fftSpectrumViewDWI.setZoom(value);
}

void MainWindow::on_FFTTreshADCZoom_valueChanged(int value)
{
    m_fftSpectrumViewADC.setZoom(value);
}

void MainWindow::on_FFTZoomSlider_valueChanged(int value)
{
    m_fftFilterViewT2.setZoom(value);
}

void MainWindow::on_FFTZoomSliderDWI_valueChanged(int value)
{
    m_fftFilterViewDWI.setZoom(value);
}

void MainWindow::on_FFTZoomSliderADC_valueChanged(int value)
{
    m_fftFilterViewADC.setZoom(value);
}

QImage MainWindow::fftFilteredT2Image()
{
    return fftFilteredImage(m_images[T2]);
}

QImage MainWindow::fftFilteredDWIImage()
{
    return fftFilteredImage(m_images[DWI]);
}

QImage MainWindow::fftFilteredADCImage()
{
    return fftFilteredImage(m_images[ADC]);
}

void MainWindow::calculateT2FourierTreshold()
{
    calculateFourierTreshold(m_images[T2]);
}

void MainWindow::calculateDWIFourierTreshold()
{
    calculateFourierTreshold(m_images[DWI]);
}

void MainWindow::calculateADCFourierTreshold()
{
    calculateFourierTreshold(m_images[ADC]);
}

// Cuts afresh before reading the image, so a box moved since the last press is taken into account.
// The local filter carries no state from one press to the next.
void MainWindow::displaySpectrum(const ImageRecord& image)
{
    extractAOIImages();
    FFTFilter filter;
    filter.setImage((m_aoiExtractor.*image.aoiImage)());
    // Set before calculateSpectrum, which takes no arguments and works from what the filter
    // already holds.
    filter.setLogarithmic(image.logarithmicSpectrum->isChecked());
    filter.calculateSpectrum();
    image.spectrumView->setImage(filter.resultImage());
}

// Shown wherever the value serves as a base: the mask page's "Value", and the
// result's when its base names this image.
void MainWindow::displayFourierTreshold(Image kind)
{
    // The enum value is passed instead of the record because it is also compared with the base
    // combo's index below.
    const ImageRecord& image = m_images[kind];
    calculateFourierTreshold(image);
    image.tresholdLabel->setNum(*image.fourierTreshold);
    if (image.maskTresholdLabel)
        image.maskTresholdLabel->setNum(*image.fourierTreshold);
    // Relies on the combo's first entries being T2, DWI and ADC in enum order; with another base
    // selected, the label keeps its value.
    if (ui->ResultAutoCorrectBaseCombo->currentIndex() == static_cast<int>(kind))
        ui->AutocorrectValue->setNum(*image.fourierTreshold);
}

QImage MainWindow::fftFilteredImage(const ImageRecord& image)
{
    // A combo without a selection returns -1, which falls back to type 0 like any index above 3.
    int type = image.fftFilter->currentIndex();
    if (type < 0 || type > 3)
        type = 0;
    // Done here so that callers need not extract first; it must come before the cut is read below.
    extractAOIImages();
    const double c1 = image.cutoff1->value();
    double c2 = image.cutoff2->value();
    // Equal cutoffs count as wrong too. With 0.5 and 0.3 the second becomes 0.6 for this run only:
    // the spin box keeps 0.3, so a band filter shows the message again next time, also when the
    // symmetry chain asks for the image.
    if (c1 >= c2) {
        c2 = c1 + 0.1;
        // A band needs two distinct radii; low- and high-pass read only the first.
        if (type == 2 || type == 3)
            DialogProvider::instance()->information(
                this, QStringLiteral("Error"),
                QStringLiteral("Second cutoff must be greater than first. cutoff2=cutoff1 + 0.1"));
    }

    const QImage aoiImage = (m_aoiExtractor.*image.aoiImage)();
    // Only the width sets the scale of the radii, even when the cut is taller: at a width of 80,
    // cutoffs of 0.5 and 0.6 become 20 and 24.
    const double w = aoiImage.width();
    FFTFilter filter;
    filter.setCutoff1(static_cast<float>(w * c1 * 0.5));
    filter.setCutoff2(static_cast<float>(w * c2 * 0.5));
    filter.setFilterType(type);
    // Type, radii and image must all be in place before filter() runs, since it takes no
    // arguments.
    filter.setImage(aoiImage);
    filter.filter();
    return filter.resultImage();
}

// Stores the value in the window through the record's pointer and touches no label, so
// displayFourierTreshold has to show it.
void MainWindow::calculateFourierTreshold(const ImageRecord& image)
{
    // The treshold comes from the plain cut, whichever filter is selected for this image.
    extractAOIImages();
    FFTFilter filter;
    filter.setImage((m_aoiExtractor.*image.aoiImage)());
    *image.fourierTreshold = filter.calculateTreshold(image.tresholdXMin->value(), image.tresholdXMax->value(),
                                                      image.tresholdYMin->value(), image.tresholdYMax->value());
}
