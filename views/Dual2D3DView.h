#pragma once

#include "AOIGrid.h"
#include "T2_View.h"

#include <QtDataVisualization/QSurfaceDataProxy>

class Q3DSurface;
class QBoxLayout;
class QComboBox;
class QPushButton;
class QWidget;

// A result shown twice: as the 2D picture of a T2_View and as a 3D surface of
// the area-of-interest window of a grid, with camera presets and a graph save.
// Without OpenGL there is no graph: the 2D side works alone and every 3D
// operation does nothing.
class Dual2D3DView : public T2_View
{
public:
    Dual2D3DView();
    ~Dual2D3DView() override;

    // Puts the graph into a window container in the given layout (the container
    // owns the graph from then on), fills the camera combo and wires both controls.
    // Without OpenGL a label saying so takes the container's place. Only the first
    // call with a parent does anything.
    void init3DView(QWidget* parent, QBoxLayout* layout, QComboBox* cameraCombo, QPushButton* save3DButton);

    // Index of the camera combo; any other index leaves the camera as it is.
    void setCameraView(int index);

    // Shows the box of 2 × halfWidth by height cells centred on the grid centre;
    // the grid's first index runs along Z, the second along X. The grid is
    // gridWidth × gridHeight cells; one that does not hold the box shows nothing.
    void set3DData(double** data, int halfWidth, int height, double yMin, double yMax, bool clip,
                   double clipLow, double clipHigh, int gridWidth = AOI_GRID_SIZE,
                   int gridHeight = AOI_GRID_SIZE);

    void save2DImage() override;
    // A write that fails is reported in a message box.
    void save3DImage();

protected:
    // Null without OpenGL.
    Q3DSurface* m_graph = nullptr;

private:
    // Set by the first init3DView with a parent. Until then the view owns the
    // graph; from then on the container does, and init3DView does nothing.
    bool m_3DViewInitialised = false;
    // The surface last handed to the graph, which owns it.
    QSurfaceDataArray* m_surfaceData = nullptr;
};
