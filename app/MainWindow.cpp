/*
 * Builds the main window: it creates the form, gathers the widgets, views and accessors of each
 * image and mask into records, fills the combo boxes and connects the views to their widgets. The
 * records and the attachment tables let the same code serve T2, DWI and ADC. They hold plain
 * pointers into the form and the window itself, so the form must exist before they are filled. The
 * constructor fixes the order of these steps, because later ones rely on widgets, items and views
 * that earlier ones set up.
 */
#include "MainWindow.h"

#include "ComboBoxItems.h"
#include "ui_MainWindow.h"

#include <limits>

// The thresholds and the average start as NaN, which compares unequal to every number, so none of
// them starts out looking like a computed 0. m_statusReport gets a reference to a window whose
// widgets do not exist yet, since setupUi runs only in the body.
MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
    , m_dicomUtil(nullptr)
    , m_t2FourierTreshold(std::numeric_limits<double>::quiet_NaN())
    , m_dwiFourierTreshold(std::numeric_limits<double>::quiet_NaN())
    , m_adcFourierTreshold(std::numeric_limits<double>::quiet_NaN())
    , m_nonMaskedAverage(std::numeric_limits<double>::quiet_NaN())
    , m_statusReport(*this)
{
    // Creates the widgets; buildRecords copies their pointers and limitAOIToGrids reads their
    // values, so both must come after it.
    ui->setupUi(this);
    buildRecords();
    limitAOIToGrids();

    // The second batch runs the shape slots while it fills its boxes, and it does so with the 2D
    // views attached but the combined 2D/3D views not yet; keep these four calls in this order.
    ComboBoxItems::addFirstBatch(*ui);
    attach2DViews();
    ComboBoxItems::addShapesAndProgramChoices(*ui);
    attach2D3DViews();

    setInitialGeometry();
    hideCellSizeControls();
    // Comes last because a saved combo box index can be selected only once the items are there.
    readDefaultSettings(true);
}

MainWindow::~MainWindow()
{
    // Frees only the structure of widget pointers. The widgets are children of the window and are
    // deleted by the base class destructor, after the window's own members, so they still exist
    // while the views are destroyed.
    delete ui;
}

// Each record is filled by position, so the entries must keep the order of the record's fields.
// Two neighbours of the same type, such as the minimum and maximum spin boxes, can be swapped
// without a compile error. The accessors are pointers to member functions and need an object when
// they are called; the record does not hold one.
void MainWindow::buildRecords()
{
    // The nullptr stands where DWI and ADC have their autocorrect value widget. T2 has none, and
    // no mask record either, so code that runs over all images must check this field.
    m_images[T2] = ImageRecord{
        &m_t2Path, &m_t2Type, &m_t2ImageHolder, ui->OverlayScaleT2,
        &OverlayView::setT2Image, &OverlayView::setT2Scale, &OverlayView::setT2Opacity,
        &OverlayView::setT2Visible, &OverlayView::aoiPosInT2, &AOIExtractor::t2Image,
        ui->T2FFTFilterComboBox, ui->T2FFTCutoffSpinBox, ui->T2FFTCutoffSpinBox2,
        ui->T2FFTTreshXMin, ui->T2FFTTreshXMax, ui->T2FFTTreshYMin, ui->T2FFTTreshYMax,
        ui->T2DisplayFFTLog, ui->FFTT2TresholdLabel, nullptr,
        &m_fftSpectrumViewT2, &m_fftFilterViewT2, &m_t2FourierTreshold,
        ui->T2SymInputImgCombo, ui->T2SymInverted, &m_symmetryAOIViewT2,
        &m_rawSymmetryViewT2, &m_smoothSymmetryViewT2, ui->T2CircleRadius, ui->T2RectangleDims,
        &SymmetryProcessor::t2RawSymmetry, &SymmetryProcessor::t2RawSymmetryImage,
        &SymmetryProcessor::t2SmoothSymmetry, &SymmetryProcessor::t2SmoothSymmetryImage};
    m_images[DWI] = ImageRecord{
        &m_dwiPath, &m_dwiType, &m_dwiImageHolder, ui->OverlayScaleDWI,
        &OverlayView::setDWIImage, &OverlayView::setDWIScale, &OverlayView::setDWIOpacity,
        &OverlayView::setDWIVisible, &OverlayView::aoiPosInDWI, &AOIExtractor::dwiImage,
        ui->DWIFFTFilterComboBox, ui->DWIFFTCutoffSpinBox, ui->DWIFFTCutoffSpinBox2,
        ui->DWIFFTTreshXMin, ui->DWIFFTTreshXMax, ui->DWIFFTTreshYMin, ui->DWIFFTTreshYMax,
        ui->DWIDisplayFFTLog, ui->FFTDWITresholdLabel, ui->BinMaskDWIAutocorrectValue,
        &m_fftSpectrumViewDWI, &m_fftFilterViewDWI, &m_dwiFourierTreshold,
        ui->DWISymInputImgCombo, ui->DWISymInverted, &m_symmetryAOIViewDWI,
        &m_rawSymmetryViewDWI, &m_smoothSymmetryViewDWI, ui->DWICircleRadius, ui->DWIRectangleDims,
        &SymmetryProcessor::dwiRawSymmetry, &SymmetryProcessor::dwiRawSymmetryImage,
        &SymmetryProcessor::dwiSmoothSymmetry, &SymmetryProcessor::dwiSmoothSymmetryImage};
    m_images[ADC] = ImageRecord{
        &m_adcPath, &m_adcType, &m_adcImageHolder, ui->OverlayScaleADC,
        &OverlayView::setADCImage, &OverlayView::setADCScale, &OverlayView::setADCOpacity,
        &OverlayView::setADCVisible, &OverlayView::aoiPosInADC, &AOIExtractor::adcImage,
        ui->ADCFFTFilterComboBox, ui->ADCFFTCutoffSpinBox, ui->ADCFFTCutoffSpinBox2,
        ui->ADCFFTTreshXMin, ui->ADCFFTTreshXMax, ui->ADCFFTTreshYMin, ui->ADCFFTTreshYMax,
        ui->ADCDisplayFFTLog, ui->FFTADCTresholdLabel, ui->BinMaskADCAutocorrectValue,
        &m_fftSpectrumViewADC, &m_fftFilterViewADC, &m_adcFourierTreshold,
        ui->ADCSymInputImgCombo, ui->ADCSymInverted, &m_symmetryAOIViewADC,
        &m_rawSymmetryViewADC, &m_smoothSymmetryViewADC, ui->ADCCircleRadius, ui->ADCRectangleDims,
        &SymmetryProcessor::adcRawSymmetry, &SymmetryProcessor::adcRawSymmetryImage,
        &SymmetryProcessor::adcSmoothSymmetry, &SymmetryProcessor::adcSmoothSymmetryImage};

    // The first entry is the image's index in m_images and links the mask to its image; MaskDWI is
    // the index in m_masks, and the two must not be mixed up.
    m_masks[MaskDWI] = MaskRecord{
        DWI, ui->DWIBinMaskInputImgCombo, ui->BinMaskDWIAutoCorrectInterval,
        ui->BinMaskDWIAutoCorrectBaseCombo, ui->BinMaskDWIAutoCorrectFactor, ui->DWI_IntervalLeft,
        &SymmetryProcessor::dwiImageAverage, &SymmetryProcessor::dwiMaskAverage,
        &SymmetryProcessor::dwiMaskImage, &SymmetryProcessor::dwiSymMaskImage,
        &m_dwiAOIImageView, &m_dwiMaskView, &m_dwiSymMaskView, ui->DWI_AOI_ImgAvg, ui->DWI_AOI_MaskAvg};
    // The interval entry is the right-hand widget here and the left-hand one for DWI, so this
    // record is not a plain copy of the other with the names changed.
    m_masks[MaskADC] = MaskRecord{
        ADC, ui->ADCBinMaskInputImgCombo, ui->BinMaskADCAutoCorrectInterval,
        ui->BinMaskADCAutoCorrectBaseCombo, ui->BinMaskADCAutoCorrectFactor, ui->ADC_IntervalRight,
        &SymmetryProcessor::adcImageAverage, &SymmetryProcessor::adcMaskAverage,
        &SymmetryProcessor::adcMaskImage, &SymmetryProcessor::adcSymMaskImage,
        &m_adcAOIImageView, &m_adcMaskView, &m_adcSymMaskView, ui->ADC_AOI_ImgAvg, ui->ADC_AOI_MaskAvg};
}

// The grids hold 512 × 512 cells around their centre, so the box the user can
// set is the box that can be computed: 2 × half-width ≤ 512 and height ≤ 512.
void MainWindow::limitAOIToGrids()
{
    // Integer division rounds down, which keeps the box inside the grid: a step of 10 allows 25
    // cells to each side (500 wide) and 51 cells in height (510). The steps are divisors and must
    // not be 0. setMaximum also lowers a current value that is above the new limit.
    ui->HCells->setMaximum(std::max(1, 256 / ui->HStep->value()));
    ui->VCells->setMaximum(std::max(1, 512 / ui->VStep->value()));
}

void MainWindow::attach2DViews()
{
    m_overlayView.setView(ui->overlayImagesView, nullptr);

    // Set up like the mask views further down, with the mirror axis but no outline, and without a
    // save button.
    m_symmetryAOIViewT2.setView(ui->SymmetryAOIT2View, nullptr);
    m_symmetryAOIViewT2.setAOIVisible(false);
    m_symmetryAOIViewT2.setMidLineVisible(true);

    const std::array<std::pair<T2_View*, QGraphicsView*>, 6> fourierViews = {{
        {&m_fftSpectrumViewT2, ui->FFTTreshT2GraphicsView},
        {&m_fftSpectrumViewDWI, ui->FFTTreshDWIGraphicsView},
        {&m_fftSpectrumViewADC, ui->FFTTreshADCGraphicsView},
        {&m_fftFilterViewT2, ui->FFTFilterT2GraphicsView},
        {&m_fftFilterViewDWI, ui->FFTFilterDWIGraphicsView},
        {&m_fftFilterViewADC, ui->FFTFilterADCGraphicsView},
    }};
    // The bindings are const, but the views they point to are not, so these calls do change the
    // window's members.
    for (const auto& [view, graphicsView] : fourierViews) {
        view->setView(graphicsView, nullptr);
        view->setAOIVisible(false);
        view->setMidLineVisible(false);
    }

    // Area-of-interest pictures and masks show the mirror axis, never the outline.
    const std::array<std::tuple<MaskView*, QGraphicsView*, QPushButton*>, 8> maskViews = {{
        {&m_dwiAOIImageView, ui->DWI_AOI_Img_GraphicsView, nullptr},
        {&m_symmetryAOIViewDWI, ui->SymmetryAOIDWIView, nullptr},
        {&m_adcAOIImageView, ui->ADC_AOI_Img_GraphicsView, nullptr},
        {&m_symmetryAOIViewADC, ui->SymmetryAOIADCView, nullptr},
        {&m_dwiMaskView, ui->DWI_AOI_MaskImg_GraphicsView, ui->DWIBinaryMaskSaveButton},
        {&m_adcMaskView, ui->ADC_AOI_MaskImg_GraphicsView, ui->ADCBinaryMaskSaveButton},
        {&m_dwiSymMaskView, ui->DWI_AOI_SymMaskImg_GraphicsView, ui->DWIBinarySymMaskSaveButton},
        {&m_adcSymMaskView, ui->ADC_AOI_SymMaskImg_GraphicsView, ui->ADCBinarySymMaskSaveButton},
    }};
    for (const auto& [view, graphicsView, saveButton] : maskViews) {
        view->setView(graphicsView, saveButton);
        view->setAOIVisible(false);
        view->setMidLineVisible(true);
    }
}

void MainWindow::attach2D3DViews()
{
    // The table lives only for this call and owns nothing; the views and widgets in it belong to
    // the window and its form.
    struct Attachment {
        Dual2D3DView* view;
        QBoxLayout* graphLayout; // none: 2D only
        QComboBox* camera;
        QPushButton* save3D;
        QGraphicsView* graphicsView;
        QPushButton* save2D;
        bool midLine;
    };
    // The mirror axis is on for the raw and smooth symmetry views and off for the product, the
    // result and the evaluation.
    const std::array<Attachment, 9> attachments = {{
        {&m_rawSymmetryViewT2, ui->RawSymT2Graph, ui->T2View3DRawSymmetry, ui->T2SaveRawSymmetry3DButton,
         ui->T2_AOI_SymImg_GraphicsView, ui->T2SaveRawSymmetry2DButton, true},
        {&m_rawSymmetryViewDWI, ui->RawSymDWIGraph, ui->DWIView3DRawSymmetry, ui->DWISaveRawSymmetry3DButton,
         ui->DWI_AOI_SymImg_GraphicsView, ui->DWISaveRawSymmetry2DButton, true},
        {&m_rawSymmetryViewADC, ui->RawSymADCGraph, ui->ADCView3DRawSymmetry, ui->ADCSaveRawSymmetry3DButton,
         ui->ADC_AOI_SymImg_GraphicsView, ui->ADCSaveRawSymmetry2DButton, true},
        {&m_symmetryProductView, ui->SymProdGraph, ui->SymProdView3D, ui->SymProdSave3DImage,
         ui->SymProdPreview_GraphicsView, ui->SymProdSave2DButton, false},
        {&m_resultView, ui->Result3D, ui->ResultView3D, ui->ResultSave3DImage, ui->ResultOverlayView,
         ui->ResultSave2DButton, false},
        {&m_evaluationView, nullptr, nullptr, nullptr, ui->evaluationOverlay, ui->saveEvalImageButton, false},
        {&m_smoothSymmetryViewT2, ui->SmoothSymT2Graph, ui->T2View3DSmoothSymmetry,
         ui->T2SaveSmoothSymmetry3DButton, ui->T2_AOI_SymSmoothImg_GraphicsView,
         ui->T2SaveSmoothSymmetry2DButton, true},
        {&m_smoothSymmetryViewDWI, ui->SmoothSymDWIGraph, ui->DWIView3DSmoothSymmetry,
         ui->DWISaveSmoothSymmetry3DButton, ui->DWI_AOI_SymSmoothImg_GraphicsView,
         ui->DWISaveSmoothSymmetry2DButton, true},
        {&m_smoothSymmetryViewADC, ui->SmoothSymADCGraph, ui->ADCView3DSmoothSymmetry,
         ui->ADCSaveSmoothSymmetry3DButton, ui->ADC_AOI_SymSmoothImg_GraphicsView,
         ui->ADCSaveSmoothSymmetry2DButton, true},
    }};
    for (const Attachment& a : attachments) {
        // Only the evaluation row has no layout. Its camera box and 3D save button are null as
        // well, so this one test keeps all three from reaching init3DView.
        if (a.graphLayout)
            a.view->init3DView(this, a.graphLayout, a.camera, a.save3D);
        a.view->setView(a.graphicsView, a.save2D);
        a.view->setMidLineVisible(a.midLine);
        a.view->setAOIVisible(false);
    }
}

// Hiding the steps leaves their values in force. The user cannot change them on the form, which
// matters because limitAOIToGrids works out the cell limits from the steps as they are when it
// runs and does not follow later changes.
void MainWindow::hideCellSizeControls()
{
    ui->VStep->setVisible(false);
    ui->HStep->setVisible(false);
    ui->label_7->setVisible(false);
}
