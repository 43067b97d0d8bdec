#pragma once

#include "MainWindow.h"

#include <QtDataVisualization/Q3DSurface>
#include <QtDataVisualization/QSurface3DSeries>
#include <QtDataVisualization/QSurfaceDataProxy>
#include <QtDataVisualization/QValue3DAxis>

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

    // The 3D surfaces of the product and of the result.
    Q3DSurface* productGraph() const { return graphOf(m_window.m_symmetryProductView); }
    Q3DSurface* resultGraph() const { return graphOf(m_window.m_resultView); }
    static QSurfaceDataProxy* surface(Q3DSurface* graph) { return graph->seriesList().at(0)->dataProxy(); }

    void loadImage(Image image, const QString& path, const QString& type)
    {
        m_window.loadImage(m_window.m_images[image], path, type);
    }
    void refreshGeometry() { m_window.refreshGeometry(); }
    void extractAOIImages() { m_window.extractAOIImages(); }
    // Gives a holder another picture without telling the extractor, as no slot would.
    void replaceHolderImage(Image image, const QImage& picture)
    {
        m_window.m_images[image].holder->setImage(picture);
    }

    // The data of the 3D surfaces that the symmetry views show.
    QSurfaceDataProxy* rawSymmetrySurface(Image image) const
    {
        return surface(*m_window.m_images[image].rawSymmetryView);
    }
    QSurfaceDataProxy* smoothSymmetrySurface(Image image) const
    {
        return surface(*m_window.m_images[image].smoothSymmetryView);
    }

private:
    // Reaches the graph that a combined view keeps to itself.
    struct GraphReach : Dual2D3DView {
        static Q3DSurface* graph(const Dual2D3DView& view) { return view.*(&GraphReach::m_graph); }
    };
    static QSurfaceDataProxy* surface(const Dual2D3DView& view)
    {
        return GraphReach::graph(view)->seriesList().at(0)->dataProxy();
    }
    static Q3DSurface* graphOf(Dual2D3DView& view) { return GraphReach::graph(view); }

    MainWindow& m_window;
};
