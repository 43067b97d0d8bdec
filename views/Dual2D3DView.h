#pragma once

#include "T2_View.h"

#include <QtDataVisualization/QSurfaceDataProxy>

class Q3DSurface;
class QBoxLayout;
class QComboBox;
class QPushButton;
class QWidget;

// A result shown twice: as the 2D picture of a T2_View and as a 3D surface of
// the area-of-interest window of a grid, with camera presets and a graph save.
class Dual2D3DView : public T2_View
{
public:
    Dual2D3DView();
    ~Dual2D3DView() override;

    // Puts the graph into a window container in the given layout (the container
    // owns the graph from then on), fills the camera combo and wires both controls.
    void init3DView(QWidget* parent, QBoxLayout* layout, QComboBox* cameraCombo, QPushButton* save3DButton);

    // Index of the camera combo; any other index leaves the camera as it is.
    void setCameraView(int index);

    // Shows the box of 2 × halfWidth by height cells centred on the grid centre;
    // the grid's first index runs along Z, the second along X.
    void set3DData(double** data, int halfWidth, int height, double yMin, double yMax, bool clip,
                   double clipLow, double clipHigh);

    void save2DImage() override;
    void save3DImage();

protected:
    Q3DSurface* m_graph = nullptr;

private:
    // Until init3DView hands the graph to a container, the view is its owner.
    bool m_graphInContainer = false;
    // The surface last handed to the graph, which owns it.
    QSurfaceDataArray* m_surfaceData = nullptr;
};
