/*
 * Connects the widgets of one form to the views and to the objects that cut, filter and analyse
 * three images. Loading an image or moving the box changes the overlay first; the box is then
 * copied into one holder per image, and the extractor is told that its cuts are out of date.
 * Computing starts from the holders: the extractor cuts the area of interest, a Fourier filter may
 * replace a cut, and the processor turns the cuts into raw and then smoothed symmetry grids. The
 * record tables let one function serve several images, so they must be filled before a slot or
 * geometry function uses them.
 */
#pragma once

#include "AOIExtractor.h"
#include "DICOMUtil.h"
#include "Dual2D3DView.h"
#include "MaskView.h"
#include "OverlayView.h"
#include "ResultView.h"
#include "SolutionGrid.h"
#include "StatusReport.h"
#include "SymmetryProcessor.h"
#include "T2_View.h"

#include <QImage>
#include <QMainWindow>
#include <QPoint>
#include <QString>

#include <array>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QJsonObject;
class QLabel;
class QRadioButton;
class QSlider;
class QSpinBox;

namespace Ui {
class MainWindow;
}

// The one window: owns the form, every view and the analysis objects, and runs
// each tab's workflow from the widgets' current values when a button is pressed.
// Its definition is split by workflow: MainWindow.cpp builds and wires, and each
// MainWindow<Workflow>.cpp holds one tab's slots.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

private slots:
    // The slot names follow Qt's on_object_signal pattern, which connectSlotsByName matches as
    // text, so a mismatch between a widget's name and its slot shows only at run time.
    void on_OverlayImgLoadT2_BMP_clicked();
    void on_OverlayImgLoadDWI_BMP_clicked();
    void on_OverlayImgLoadADC_BMP_clicked();
    void on_OverlayImgLoadT2_DICOM_clicked();
    void on_OverlayImgLoadDWI_DICOM_clicked();
    void on_OverlayImgLoadADC_DICOM_clicked();

    void on_OverlayImgDisplayT2_toggled(bool checked);
    void on_OverlayImgDisplayDWI_toggled(bool checked);
    void on_OverlayImgDisplayADC_toggled(bool checked);
    void on_OverlayT2Transparency_valueChanged(int value);
    void on_OverlayDWITransparency_valueChanged(int value);
    void on_OverlayADCTransparency_valueChanged(int value);
    void on_OverlayScaleT2_valueChanged(double value);
    void on_OverlayScaleDWI_valueChanged(double value);
    void on_OverlayScaleADC_valueChanged(double value);
    void on_OverlayZoomSlider_valueChanged(int value);
    void on_horizontalSlider_valueChanged(int value);
    void on_verticalSlider_valueChanged(int value);
    void on_HCells_valueChanged(int value);
    // Also resets the maximum of HCells to 256 / step, but not below 1: a step of 10 allows 25
    // cells, a half width of 250. The step is a divisor and must be at least 1.
    void on_HStep_valueChanged(int value);
    void on_VCells_valueChanged(int value);
    // The limit is 512 here because VCells spans the whole height, while HCells spans half the
    // width: a step of 10 allows 51 cells, a height of 510.
    void on_VStep_valueChanged(int value);
    void on_img1_crosshairCheckBox_toggled(bool checked);

    void on_FFTT2DisplayFFTButton_clicked();
    void on_FFTDWIDisplayFFTButton_clicked();
    void on_FFTADCDisplayFFTButton_clicked();
    void on_FFTT2DisplayResButton_clicked();
    void on_FFTDWIDisplayResButton_clicked();
    void on_FFTADCDisplayResButton_clicked();
    void on_FFTT2DisplayTreshButton_clicked();
    void on_FFTDWIDisplayTreshButton_clicked();
    void on_FFTADCDisplayTreshButton_clicked();
    void on_FFTTreshT2Zoom_valueChanged(int value);
    void on_FFTTreshDWIZoom_valueChanged(int value);
    void on_FFTTreshADCZoom_valueChanged(int value);
    void on_FFTZoomSlider_valueChanged(int value);
    void on_FFTZoomSliderDWI_valueChanged(int value);
    void on_FFTZoomSliderADC_valueChanged(int value);

    void on_DWI_IntervalLeft_valueChanged(int value);
    void on_DWI_IntervalRight_valueChanged(int value);
    void on_ADC_IntervalLeft_valueChanged(int value);
    void on_ADC_IntervalRight_valueChanged(int value);
    void on_DWIRecalculateMaskButton_clicked();
    void on_ADCRecalculateMaskButton_clicked();
    void on_DWIZoomSlider_valueChanged(int value);
    void on_ADCZoomSlider_valueChanged(int value);

    void on_T2FilterShapeComboBox_currentIndexChanged(int index);
    void on_DWIFilterShapeComboBox_currentIndexChanged(int index);
    void on_ADCFilterShapeComboBox_currentIndexChanged(int index);
    void on_T2RecalculateSymmetryButton_clicked();
    void on_DWIRecalculateSymmetryButton_clicked();
    void on_ADCRecalculateSymmetryButton_clicked();
    void on_SymmetryAOIT2RefreshButton_clicked();
    void on_SymmetryAOIDWIRefreshButton_clicked();
    void on_SymmetryAOIADCRefreshButton_clicked();
    void on_T2FilterSymmetryButton_clicked();
    void on_DWIFilterSymmetryButton_clicked();
    void on_ADCFilterSymmetryButton_clicked();
    void on_SymmetryAOIT2Zoom_valueChanged(int value);
    void on_SymmetryAOIDWIZoom_valueChanged(int value);
    void on_SymmetryAOIADCZoom_valueChanged(int value);
    void on_T2RawSymZoom_valueChanged(int value);
    void on_DWIRawSymZoom_valueChanged(int value);
    void on_ADCRawSymZoom_valueChanged(int value);
    void on_T2SmoothSymZoom_valueChanged(int value);
    void on_DWISmoothSymZoom_valueChanged(int value);
    void on_ADCSmoothSymZoom_valueChanged(int value);

    void on_ProductCalculateButton_clicked();
    void on_SymProdPreviewZoom_valueChanged(int value);

    void on_ResultAddImageButton_clicked();
    void on_ResultAddMaskButton_clicked();
    void on_ResultRemoveSelectedButton_clicked();
    void on_ResultClearButton_clicked();
    void on_ResultCalculateButton_clicked();
    void on_ResultAutoCorrectBaseCombo_activated(int index);
    void on_ResultOverlayZoom_valueChanged(int value);

    void on_determinePathologyButton_clicked();
    void on_evalViewZoom_valueChanged(int value);

    void on_loadSettingsButton_clicked();
    void on_SaveSettingsButton_clicked();

    void on_LoadProjectButton_clicked();
    void on_SaveProjectButton_clicked();

private:
    // Tests read the never-shown holders and the analysis objects through it.
    friend class MainWindowProbe;

    // The values index m_images, and loops run from T2 to ADC. The name and project key tables and
    // the entries of ResultAutoCorrectBaseCombo rely on the same order, so a change here must be
    // made there too.
    enum Image { T2 = 0, DWI = 1, ADC = 2 };
    // Numbered apart from Image: DWI is 1 there but 0 here, so a value of one enum must not stand
    // in for the other.
    enum MaskImage { MaskDWI = 0, MaskADC = 1 };

    // What one of the three images owns in the window: its file, its overlay
    // item and holder, its Fourier page and its symmetry pages.
    struct ImageRecord {
        // Written before the file is read, so a project saved after a failed load still names the
        // file that was asked for.
        QString* path;
        QString* type;
        // Source of the pixels for every computation; the overlay only shows the image and places
        // the box. Both must get the same image, scale and box, or the cut differs from what the
        // user sees.
        SingleImageView* holder;
        QDoubleSpinBox* scale;
        void (OverlayView::*showInOverlay)(QImage);
        void (OverlayView::*setOverlayScale)(double);
        // Takes opacity in percent, the reverse of the slider: a transparency of 30 is passed on
        // as 70.
        void (OverlayView::*setOverlayOpacity)(double);
        void (OverlayView::*setOverlayVisible)(bool);
        // Read again after each change of box or scale, because the holder keeps its own copy of
        // the position.
        QPointF (OverlayView::*aoiPosInImage)() const;
        // Gives the cut of the last extraction, so extractAOIImages has to run before it is
        // called.
        QImage (AOIExtractor::*aoiImage)() const;

        QComboBox* fftFilter;
        // Both cutoffs are fractions of half the cut's width, not pixels: 0.5 on a cut 80 wide
        // means a radius of 20.
        QDoubleSpinBox* cutoff1;
        QDoubleSpinBox* cutoff2;
        QDoubleSpinBox* tresholdXMin;
        QDoubleSpinBox* tresholdXMax;
        QDoubleSpinBox* tresholdYMin;
        QDoubleSpinBox* tresholdYMax;
        QRadioButton* logarithmicSpectrum;
        QLabel* tresholdLabel;
        QLabel* maskTresholdLabel; // the mask page's "Value"; none for T2
        T2_View* spectrumView;
        T2_View* filterView;
        // Points at the stored value, so a calculation can update it through a const record.
        double* fourierTreshold;

        // Index 1 selects the Fourier-filtered cut as symmetry input; other indexes leave the
        // plain cut.
        QComboBox* symmetryInput;
        QCheckBox* symmetryInverted;
        SingleImageView* symmetryAOIView;
        Dual2D3DView* rawSymmetryView;
        Dual2D3DView* smoothSymmetryView;
        QGroupBox* circleRadius;
        QGroupBox* rectangleDims;
        double** (SymmetryProcessor::*rawSymmetry)() const;
        QImage (SymmetryProcessor::*rawSymmetryImage)() const;
        double** (SymmetryProcessor::*smoothSymmetry)() const;
        QImage (SymmetryProcessor::*smoothSymmetryImage)() const;
    };

    // A page of the "Binary mask" tab (DWI or ADC).
    struct MaskRecord {
        // Links the page to its entry in m_images, since the two tables number the images
        // differently.
        Image image;
        QComboBox* input;
        QCheckBox* autoCorrect;
        QComboBox* autoCorrectBase;
        QDoubleSpinBox* autoCorrectFactor;
        QSpinBox* correctedBound; // the DWI lower bound, the ADC upper bound
        double (SymmetryProcessor::*imageAverage)() const;
        double (SymmetryProcessor::*maskAverage)() const;
        QImage (SymmetryProcessor::*maskImage)() const;
        QImage (SymmetryProcessor::*symMaskImage)() const;
        MaskView* aoiImageView;
        MaskView* maskView;
        MaskView* symMaskView;
        QLabel* imageAverageLabel;
        QLabel* maskAverageLabel;
    };

    // Construction phases.
    void buildRecords();
    void limitAOIToGrids();
    void attach2DViews();
    void attach2D3DViews();
    // Needs the records filled first, because it goes through the holder pointers, which start as
    // null.
    void setInitialGeometry();
    void hideCellSizeControls();

    // Images and geometry.
    void loadT2Image(QString path, QString type);
    void loadDWIImage(QString path, QString type);
    void loadADCImage(QString path, QString type);
    // Applies scale and box from the widgets even when reading failed, so overlay, holder and
    // processor agree whichever image is left in place.
    void loadImage(const ImageRecord& image, const QString& path, const QString& type);
    void askAndLoad(Image image, const QString& caption, const QString& filter, const QString& type);
    // Turns exceptions into a text in error, so the caller can still finish its geometry steps.
    // The caller must look at replace and not at the returned image, which may be null in either
    // case.
    QImage readImageFile(const QString& path, const QString& type, bool& replace, QString& error);
    void updateHolderPositions();
    void updateHolderPosition(const ImageRecord& image);
    // Takes the size from the T2 holder, so the box must be set there first: 10 cells with a step
    // of 4 give a half width of 40 and a width of 80.
    void updateProcessorSize();
    void applyHalfWidth(int halfWidth);
    void applyHeight(int height);
    // Leaves the processor's size and the extractor's changed mark to the caller; applyHalfWidth
    // does all three.
    void setBoxHalfWidth(double halfWidth);
    void setBoxHeight(double height);
    void applyOverlayScale(const ImageRecord& image, double value);
    // Reads the scale from the spin box and leaves the holder's box position stale until
    // updateHolderPosition runs.
    void applyOverlayScaleOnly(const ImageRecord& image);
    void scaleHolder(const ImageRecord& image, double scale);
    // Finds the name by the record's distance from the start of m_images, so it must be given an
    // element of that array, not a copy.
    QString imageName(const ImageRecord& image) const;
    // The one place that tells of memory that could not be had for an image.
    void reportImageMemoryShortage(const QString& message);
    void applyTransparency(const ImageRecord& image, int value);
    void refreshGeometry();
    // Can run several times for one button press: the chain calls it, and each Fourier-filtered
    // input calls it again.
    void extractAOIImages();

    // Fourier tab.
    QImage fftFilteredT2Image();
    QImage fftFilteredDWIImage();
    QImage fftFilteredADCImage();
    void calculateT2FourierTreshold();
    void calculateDWIFourierTreshold();
    void calculateADCFourierTreshold();
    QImage fftFilteredImage(const ImageRecord& image);
    void calculateFourierTreshold(const ImageRecord& image);
    void displaySpectrum(const ImageRecord& image);
    void displayFourierTreshold(Image image);

    // Analysis chain.
    QPoint gridOrigin() const;
    // Overwrites all three arguments. The plain cuts are read as they are, so extractAOIImages
    // must have run.
    void chooseSymmetryInputs(QImage& t2, QImage& dwi, QImage& adc);
    // Passes one grid origin for all three images, as they share one box size. The grids stay in
    // the processor.
    void calculateRawSymmetries(const QImage& t2, const QImage& dwi, const QImage& adc);
    // Takes no images: it works on what calculateRawSymmetries left in the processor, so it must
    // come after it.
    void smoothSymmetries();
    void runChainToSmoothing();

    // Binary masks.
    void recalculateMasks(QImage& dwi, QImage& adc);
    void applyMaskCorrection(const MaskRecord& mask);
    void showMasks(const MaskRecord& mask, const QImage& input);
    void zoomMaskPage(const MaskRecord& mask, int value);

    // Symmetry tab.
    void recalculateSymmetry();
    void filterSymmetry();
    void refreshSymmetryAOI();
    void showFilterShape(const ImageRecord& image, int index);
    void showSymmetrySurface(Dual2D3DView& view, double** grid, double yMax);

    // Result.
    void addProgramEntry(const QString& text, const QString& data);
    double resultCorrectionBase() const;

    // Settings and project files.
    void readDefaultSettings(bool atStartUp);
    // Ends with a geometry pass over the widgets, so callers set scales, cells and sliders before
    // calling it.
    void readParameterBlock(const QJsonObject& root);
    void writeParameterBlock(QJsonObject& root) const;
    void reportFileError(const QString& message);

    Ui::MainWindow* ui;
    Dual2D3DView m_rawSymmetryViewT2;
    Dual2D3DView m_rawSymmetryViewDWI;
    Dual2D3DView m_rawSymmetryViewADC;
    Dual2D3DView m_smoothSymmetryViewT2;
    Dual2D3DView m_smoothSymmetryViewDWI;
    Dual2D3DView m_smoothSymmetryViewADC;
    Dual2D3DView m_symmetryProductView;
    ResultView m_resultView;
    ResultView m_evaluationView;
    OverlayView m_overlayView;
    // Its box size serves for all three images in extraction, grid origin and processor, so the
    // holders' sizes must stay equal.
    T2_View m_t2ImageHolder;
    T2_View m_symmetryAOIViewT2;
    T2_View m_fftSpectrumViewT2;
    T2_View m_fftSpectrumViewDWI;
    T2_View m_fftSpectrumViewADC;
    T2_View m_fftFilterViewT2;
    T2_View m_fftFilterViewDWI;
    T2_View m_fftFilterViewADC;
    MaskView m_dwiImageHolder;
    MaskView m_dwiAOIImageView;
    MaskView m_symmetryAOIViewDWI;
    MaskView m_dwiMaskView;
    MaskView m_dwiSymMaskView;
    MaskView m_adcImageHolder;
    MaskView m_adcAOIImageView;
    MaskView m_symmetryAOIViewADC;
    MaskView m_adcMaskView;
    MaskView m_adcSymMaskView;
    SolutionGrid m_productGrid;
    SolutionGrid m_resultGrid;
    SolutionGrid m_nonMaskedResultGrid;
    DICOMUtil m_dicomUtil;
    SymmetryProcessor m_symmetryProcessor;
    QString m_t2Path;
    QString m_dwiPath;
    QString m_adcPath;
    // Must be exactly BMP or DICOM to load; other text is reported as unknown, and an empty one is
    // skipped silently.
    QString m_t2Type;
    QString m_dwiType;
    QString m_adcType;
    // Code that changes an image, its scale or the box must call setChanged(true), or the cuts may
    // be out of date.
    AOIExtractor m_aoiExtractor;
    // NaN until first computed, so a correction based on a value never computed
    // behaves like one based on an image without energy.
    double m_t2FourierTreshold;
    double m_dwiFourierTreshold;
    double m_adcFourierTreshold;
    double m_nonMaskedAverage;

    // Value-initialised, so its pointers are null until buildRecords has run.
    std::array<ImageRecord, 3> m_images{};
    std::array<MaskRecord, 2> m_masks{};
    // Which failure the status bar shows, so that a later success can take it back.
    StatusReport m_statusReport;
};
