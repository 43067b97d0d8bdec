#pragma once

#include "MainWindow.h"

// What a user cannot see but a test must check: the never-shown image holders,
// the analysis objects and the values the window keeps between presses.
class MainWindowProbe
{
public:
    enum Image { T2 = MainWindow::T2, DWI = MainWindow::DWI, ADC = MainWindow::ADC };

    explicit MainWindowProbe(MainWindow& window)
        : m_window(window)
    {
    }

    const SingleImageView& holder(Image image) const { return *m_window.m_images[image].holder; }
    const OverlayView& overlay() const { return m_window.m_overlayView; }
    SymmetryProcessor& processor() const { return m_window.m_symmetryProcessor; }
    AOIExtractor& extractor() const { return m_window.m_aoiExtractor; }
    SolutionGrid& productGrid() const { return m_window.m_productGrid; }
    SolutionGrid& resultGrid() const { return m_window.m_resultGrid; }
    SolutionGrid& nonMaskedResultGrid() const { return m_window.m_nonMaskedResultGrid; }
    QPoint gridOrigin() const { return m_window.gridOrigin(); }
    QString path(Image image) const { return *m_window.m_images[image].path; }
    QString type(Image image) const { return *m_window.m_images[image].type; }
    double fourierTreshold(Image image) const { return *m_window.m_images[image].fourierTreshold; }
    double nonMaskedAverage() const { return m_window.m_nonMaskedAverage; }

    void loadImage(Image image, const QString& path, const QString& type)
    {
        m_window.loadImage(m_window.m_images[image], path, type);
    }
    void refreshGeometry() { m_window.refreshGeometry(); }
    void extractAOIImages() { m_window.extractAOIImages(); }

private:
    MainWindow& m_window;
};
