// The "Symmetry" tab: every button computes and shows all three images.

#include "MainWindow.h"

#include "ui_MainWindow.h"

#include <QGroupBox>

// Also runs when ParameterBlock::readSymmetry changes the combo, so loading parameters switches
// the size widgets too.
void MainWindow::on_T2FilterShapeComboBox_currentIndexChanged(int index)
{
    showFilterShape(m_images[T2], index);
}

void MainWindow::on_DWIFilterShapeComboBox_currentIndexChanged(int index)
{
    showFilterShape(m_images[DWI], index);
}

void MainWindow::on_ADCFilterShapeComboBox_currentIndexChanged(int index)
{
    showFilterShape(m_images[ADC], index);
}

// The three buttons do the same work: the symmetries of all images are recomputed together,
// whichever tab page the click came from.
void MainWindow::on_T2RecalculateSymmetryButton_clicked()
{
    recalculateSymmetry();
}

void MainWindow::on_DWIRecalculateSymmetryButton_clicked()
{
    recalculateSymmetry();
}

void MainWindow::on_ADCRecalculateSymmetryButton_clicked()
{
    recalculateSymmetry();
}

void MainWindow::on_SymmetryAOIT2RefreshButton_clicked()
{
    refreshSymmetryAOI();
}

void MainWindow::on_SymmetryAOIDWIRefreshButton_clicked()
{
    refreshSymmetryAOI();
}

void MainWindow::on_SymmetryAOIADCRefreshButton_clicked()
{
    refreshSymmetryAOI();
}

void MainWindow::on_T2FilterSymmetryButton_clicked()
{
    filterSymmetry();
}

void MainWindow::on_DWIFilterSymmetryButton_clicked()
{
    filterSymmetry();
}

void MainWindow::on_ADCFilterSymmetryButton_clicked()
{
    filterSymmetry();
}

// The zoom slots act on one view each and compute nothing, so they can run at any time.
void MainWindow::on_SymmetryAOIT2Zoom_valueChanged(int value)
{
    m_symmetryAOIViewT2.setZoom(value);
}

void MainWindow::on_SymmetryAOIDWIZoom_valueChanged(int value)
{
    m_symmetryAOIViewDWI.setZoom(value);
}

void MainWindow::on_SymmetryAOIADCZoom_valueChanged(int value)
{
    m_symmetryAOIViewADC.setZoom(value);
}

void MainWindow::on_T2RawSymZoom_valueChanged(int value)
{
    m_rawSymmetryViewT2.setZoom(value);
}

void MainWindow::on_DWIRawSymZoom_valueChanged(int value)
{
    m_rawSymmetryViewDWI.setZoom(value);
}

void MainWindow::on_ADCRawSymZoom_valueChanged(int value)
{
    m_rawSymmetryViewADC.setZoom(value);
}

void MainWindow::on_T2SmoothSymZoom_valueChanged(int value)
{
    m_smoothSymmetryViewT2.setZoom(value);
}

void MainWindow::on_DWISmoothSymZoom_valueChanged(int value)
{
    m_smoothSymmetryViewDWI.setZoom(value);
}

void MainWindow::on_ADCSmoothSymZoom_valueChanged(int value)
{
    m_smoothSymmetryViewADC.setZoom(value);
}

// Shows the inputs that a symmetry calculation would use, without running one. The extraction
// comes first so that the choice is made from the current area of interest.
void MainWindow::refreshSymmetryAOI()
{
    QImage inputs[3];
    extractAOIImages();
    chooseSymmetryInputs(inputs[T2], inputs[DWI], inputs[ADC]);
    for (int i = T2; i <= ADC; ++i)
        m_images[i].symmetryAOIView->setImage(inputs[i]);
}

// Stops at the raw maps: the smoothed views keep their old content until filterSymmetry runs.
void MainWindow::recalculateSymmetry()
{
    QImage inputs[3];
    extractAOIImages();
    chooseSymmetryInputs(inputs[T2], inputs[DWI], inputs[ADC]);
    calculateRawSymmetries(inputs[T2], inputs[DWI], inputs[ADC]);
    // Each record holds member pointers to the processor getters of its own image, so one loop
    // serves all three.
    for (const ImageRecord& image : m_images)
        image.rawSymmetryView->setImage((m_symmetryProcessor.*image.rawSymmetryImage)());
    // The raw and smoothed maps are drawn up to 255, whereas the product and result grids use 1.
    for (const ImageRecord& image : m_images)
        showSymmetrySurface(*image.rawSymmetryView, (m_symmetryProcessor.*image.rawSymmetry)(), 255.0);
}

// Recomputes the raw maps on the way but leaves their views as they were.
void MainWindow::filterSymmetry()
{
    runChainToSmoothing();
    for (const ImageRecord& image : m_images)
        image.smoothSymmetryView->setImage((m_symmetryProcessor.*image.smoothSymmetryImage)());
    for (const ImageRecord& image : m_images)
        showSymmetrySurface(*image.smoothSymmetryView, (m_symmetryProcessor.*image.smoothSymmetry)(), 255.0);
}

// The surface covers the area-of-interest box of the grid, unclipped.
void MainWindow::showSymmetrySurface(Dual2D3DView& view, double** grid, double yMax)
{
    // The false and the two zeros switch off the interval that the Result tab can show in its
    // graph. The grid size is left to the defaults here, while the product and result views pass
    // it explicitly.
    view.set3DData(grid, static_cast<int>(m_t2ImageHolder.aoiHalfWidth()),
                   static_cast<int>(m_t2ImageHolder.aoiHeight()), 0.0, yMax, false, 0.0, 0.0);
}

void MainWindow::showFilterShape(const ImageRecord& image, int index)
{
    // Entry 0 is the rectangle and entry 1 the circle, and just the matching size widgets are
    // visible. Any other index, such as -1 for an empty selection, leaves both as they were.
    if (index == 0) {
        image.circleRadius->setVisible(false);
        image.rectangleDims->setVisible(true);
    } else if (index == 1) {
        image.circleRadius->setVisible(true);
        image.rectangleDims->setVisible(false);
    }
}
