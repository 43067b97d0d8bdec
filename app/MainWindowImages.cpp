// Loading the three images and placing the area of interest over them: the
// overlay view positions the box, and every change is copied into the three
// never-shown holders (which the computations cut from) and the processor.

#include "MainWindow.h"

#include "BMPReader.h"
#include "DialogProvider.h"
#include "ui_MainWindow.h"

#include <QApplication>
#include <QCursor>

#include <exception>
#include <new>

namespace {

// A damaged DICOM file can keep the decoder busy up to its time limit.
class BusyCursor
{
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace

void MainWindow::on_OverlayImgLoadT2_BMP_clicked()
{
    askAndLoad(T2, QStringLiteral("Open image file"), QStringLiteral("Image files (*.bmp)"), QStringLiteral("BMP"));
}

void MainWindow::on_OverlayImgLoadDWI_BMP_clicked()
{
    askAndLoad(DWI, QStringLiteral("Open image file"), QStringLiteral("Image files (*.bmp)"), QStringLiteral("BMP"));
}

void MainWindow::on_OverlayImgLoadADC_BMP_clicked()
{
    askAndLoad(ADC, QStringLiteral("Open image file"), QStringLiteral("Image files (*.bmp)"), QStringLiteral("BMP"));
}

void MainWindow::on_OverlayImgLoadT2_DICOM_clicked()
{
    askAndLoad(T2, QStringLiteral("Open DICOM file"), QStringLiteral("DICOM files (*.dcm)"), QStringLiteral("DICOM"));
}

void MainWindow::on_OverlayImgLoadDWI_DICOM_clicked()
{
    askAndLoad(DWI, QStringLiteral("Open DICOM file"), QStringLiteral("DICOM files (*.dcm)"), QStringLiteral("DICOM"));
}

void MainWindow::on_OverlayImgLoadADC_DICOM_clicked()
{
    askAndLoad(ADC, QStringLiteral("Open DICOM file"), QStringLiteral("DICOM files (*.dcm)"), QStringLiteral("DICOM"));
}

void MainWindow::askAndLoad(Image image, const QString& caption, const QString& filter, const QString& type)
{
    const QString name = DialogProvider::instance()->getOpenFileName(this, caption, QStringLiteral("."), filter);
    if (name.isEmpty())
        return;
    loadImage(m_images[image], name, type);
}

void MainWindow::loadT2Image(QString path, QString type)
{
    loadImage(m_images[T2], path, type);
}

void MainWindow::loadDWIImage(QString path, QString type)
{
    loadImage(m_images[DWI], path, type);
}

void MainWindow::loadADCImage(QString path, QString type)
{
    loadImage(m_images[ADC], path, type);
}

void MainWindow::loadImage(const ImageRecord& image, const QString& path, const QString& type)
{
    *image.path = path;
    *image.type = type;

    bool replace = false;
    QString error;
    const QImage loaded = readImageFile(path, type, replace, error);
    if (replace) {
        (m_overlayView.*image.showInOverlay)(loaded);
        image.holder->setImage(loaded);
    }
    if (!error.isEmpty())
        m_statusReport.failed(StatusReport::Kind::Image, error);
    else if (replace)
        m_statusReport.succeeded(StatusReport::Kind::Image);

    applyOverlayScaleOnly(image);
    const double hw = ui->HCells->value() * ui->HStep->value();
    m_overlayView.setAOIHalfWidth(hw);
    image.holder->setAOIHalfWidth(hw);
    updateHolderPosition(image);
    const double h = ui->VStep->value() * ui->VCells->value();
    m_overlayView.setAOIHeight(h);
    image.holder->setAOIHeight(h);
    updateHolderPosition(image);
    updateProcessorSize();
    m_overlayView.setAOICenterX(ui->horizontalSlider->value());
    updateHolderPosition(image);
    m_overlayView.setAOICenterY(-ui->verticalSlider->value());
    updateHolderPosition(image);
    m_aoiExtractor.setChanged(true);
}

// A BMP replaces the shown image even when it cannot be read (a null image);
// a DICOM file that cannot be read keeps the old one. An empty type is a project
// saved before that image was loaded and reads nothing without a word.
QImage MainWindow::readImageFile(const QString& path, const QString& type, bool& replace, QString& error)
{
    replace = false;
    error.clear();
    const bool bmp = type == QLatin1String("BMP");
    if (!bmp && type != QLatin1String("DICOM")) {
        if (!type.isEmpty())
            error = QStringLiteral("Cannot read %1: unknown image type %2").arg(path, type);
        return QImage();
    }

    BusyCursor busy;
    try {
        if (bmp) {
            replace = true;
            return BMPReader::read(path, error);
        }
        QImage image = m_dicomUtil.readImage(path);
        replace = true;
        return image;
    } catch (const std::bad_alloc&) {
        error = QStringLiteral("Cannot read %1: not enough memory for the image").arg(path);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
        error = QStringLiteral("Cannot read %1: unexpected error").arg(path);
    }
    return QImage();
}

void MainWindow::on_OverlayImgDisplayT2_toggled(bool checked)
{
    (m_overlayView.*m_images[T2].setOverlayVisible)(checked);
}

void MainWindow::on_OverlayImgDisplayDWI_toggled(bool checked)
{
    (m_overlayView.*m_images[DWI].setOverlayVisible)(checked);
}

void MainWindow::on_OverlayImgDisplayADC_toggled(bool checked)
{
    (m_overlayView.*m_images[ADC].setOverlayVisible)(checked);
}

void MainWindow::on_OverlayT2Transparency_valueChanged(int value)
{
    applyTransparency(m_images[T2], value);
}

void MainWindow::on_OverlayDWITransparency_valueChanged(int value)
{
    applyTransparency(m_images[DWI], value);
}

void MainWindow::on_OverlayADCTransparency_valueChanged(int value)
{
    applyTransparency(m_images[ADC], value);
}

// The opacity setter asks for no repaint, so the overlay is repainted at once.
void MainWindow::applyTransparency(const ImageRecord& image, int value)
{
    (m_overlayView.*image.setOverlayOpacity)(100 - value);
    ui->overlayImagesView->viewport()->repaint();
}

void MainWindow::on_OverlayScaleT2_valueChanged(double value)
{
    applyOverlayScale(m_images[T2], value);
}

void MainWindow::on_OverlayScaleDWI_valueChanged(double value)
{
    applyOverlayScale(m_images[DWI], value);
}

void MainWindow::on_OverlayScaleADC_valueChanged(double value)
{
    applyOverlayScale(m_images[ADC], value);
}

// The box keeps its size in scaled pixels, so a larger scale puts a smaller
// part of the loaded image inside it.
void MainWindow::applyOverlayScale(const ImageRecord& image, double value)
{
    (m_overlayView.*image.setOverlayScale)(value);
    scaleHolder(image, value);
    updateHolderPosition(image);
    m_aoiExtractor.setChanged(true);
}

void MainWindow::applyOverlayScaleOnly(const ImageRecord& image)
{
    const double scale = image.scale->value();
    (m_overlayView.*image.setOverlayScale)(scale);
    scaleHolder(image, scale);
}

// A holder keeps its scaled image whole only while it is small, so no scale the
// spin boxes or a file allow needs much memory; should even that fail, the
// analysis would cut a black area of interest, and the user is told.
void MainWindow::scaleHolder(const ImageRecord& image, double scale)
{
    if (!image.holder->scaleImage(scale))
        reportImageMemoryShortage(QStringLiteral("Not enough memory to scale the %1 image; its area of interest is black")
                                      .arg(imageName(image)));
}

QString MainWindow::imageName(const ImageRecord& image) const
{
    static const char* const names[] = { "T2", "DWI", "ADC" };
    return QString::fromLatin1(names[&image - &m_images[0]]);
}

void MainWindow::reportImageMemoryShortage(const QString& message)
{
    m_statusReport.failed(StatusReport::Kind::Image, message);
}

void MainWindow::on_OverlayZoomSlider_valueChanged(int value)
{
    m_overlayView.setZoom(value);
}

void MainWindow::on_horizontalSlider_valueChanged(int value)
{
    m_overlayView.setAOICenterX(value);
    updateHolderPositions();
    m_aoiExtractor.setChanged(true);
}

// The slider points up, the scene's y axis down.
void MainWindow::on_verticalSlider_valueChanged(int value)
{
    m_overlayView.setAOICenterY(-value);
    updateHolderPositions();
    m_aoiExtractor.setChanged(true);
}

void MainWindow::on_HCells_valueChanged(int value)
{
    applyHalfWidth(value * ui->HStep->value());
}

void MainWindow::on_HStep_valueChanged(int value)
{
    // May clamp HCells, whose own slot then already applies the new width.
    ui->HCells->setMaximum(std::max(1, 256 / value));
    applyHalfWidth(ui->HCells->value() * value);
}

void MainWindow::on_VCells_valueChanged(int value)
{
    applyHeight(ui->VStep->value() * value);
}

void MainWindow::on_VStep_valueChanged(int value)
{
    ui->VCells->setMaximum(std::max(1, 512 / value));
    applyHeight(ui->VCells->value() * value);
}

void MainWindow::applyHalfWidth(int halfWidth)
{
    setBoxHalfWidth(halfWidth);
    updateProcessorSize();
    m_aoiExtractor.setChanged(true);
}

void MainWindow::applyHeight(int height)
{
    setBoxHeight(height);
    updateProcessorSize();
    m_aoiExtractor.setChanged(true);
}

// The overlay's box and the same box in each holder, then where it lies in each image.
void MainWindow::setBoxHalfWidth(double halfWidth)
{
    m_overlayView.setAOIHalfWidth(halfWidth);
    for (const ImageRecord& image : m_images)
        image.holder->setAOIHalfWidth(halfWidth);
    updateHolderPositions();
}

void MainWindow::setBoxHeight(double height)
{
    m_overlayView.setAOIHeight(height);
    for (const ImageRecord& image : m_images)
        image.holder->setAOIHeight(height);
    updateHolderPositions();
}

void MainWindow::on_img1_crosshairCheckBox_toggled(bool checked)
{
    m_overlayView.setAOIVisible(checked);
}

void MainWindow::updateHolderPositions()
{
    for (const ImageRecord& image : m_images)
        updateHolderPosition(image);
}

void MainWindow::updateHolderPosition(const ImageRecord& image)
{
    image.holder->setAOIPos((m_overlayView.*image.aoiPosInImage)());
}

void MainWindow::updateProcessorSize()
{
    m_symmetryProcessor.setAOISize(static_cast<int>(m_t2ImageHolder.aoiHalfWidth() * 2.0),
                                   static_cast<int>(m_t2ImageHolder.aoiHeight()));
}

// Before any settings are read the centre is still the overlay's start value.
void MainWindow::setInitialGeometry()
{
    setBoxHalfWidth(ui->HCells->value() * ui->HStep->value());
    setBoxHeight(ui->VStep->value() * ui->VCells->value());
    updateProcessorSize();
}

// After a settings or project file has set the widgets: their values reach the
// overlay, the holders and the processor in one pass, whatever the change slots
// did on the way. Marks nothing: the change slots did.
void MainWindow::refreshGeometry()
{
    for (const ImageRecord& image : m_images) {
        applyOverlayScaleOnly(image);
        updateHolderPosition(image);
    }
    setBoxHalfWidth(ui->HCells->value() * ui->HStep->value());
    setBoxHeight(ui->VCells->value() * ui->VStep->value());
    updateProcessorSize();
    m_overlayView.setAOICenterX(ui->horizontalSlider->value());
    updateHolderPositions();
    m_overlayView.setAOICenterY(-ui->verticalSlider->value());
    updateHolderPositions();
}

// The extractor reads only the pixels under the box, so each holder computes just
// that part of its scaled image; the box's corner is then given relative to it.
void MainWindow::extractAOIImages()
{
    const int width = static_cast<int>(m_t2ImageHolder.aoiHalfWidth() * 2.0);
    const int height = static_cast<int>(m_t2ImageHolder.aoiHeight());
    QImage areas[3];
    QPoint corners[3];
    for (int i = 0; i < 3; ++i) {
        const ImageRecord& image = m_images[i];
        const QPoint corner(static_cast<int>(image.holder->aoiX()), static_cast<int>(image.holder->aoiY()));
        const QRect area = AOIExtractor::sourceArea(corner.x(), corner.y(), width, height);
        corners[i] = corner;
        if (area.isEmpty())
            continue;
        areas[i] = image.holder->imageArea(area);
        corners[i] = corner - area.topLeft();
        if (areas[i].isNull())
            reportImageMemoryShortage(
                QStringLiteral("Not enough memory for the %1 area of interest; it is black").arg(imageName(image)));
    }
    m_aoiExtractor.extract(areas[T2], areas[DWI], areas[ADC], corners[T2].x(), corners[T2].y(), corners[DWI].x(),
                           corners[DWI].y(), corners[ADC].x(), corners[ADC].y(), width, height);
}
