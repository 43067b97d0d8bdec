#include "Dual2D3DView.h"

#include "AOIGrid.h"
#include "DialogProvider.h"
#include "MidLinePixmapItem.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLinearGradient>
#include <QPushButton>
#include <QVector3D>
#include <QWidget>
#include <QtDataVisualization/Q3DCamera>
#include <QtDataVisualization/Q3DScene>
#include <QtDataVisualization/Q3DSurface>
#include <QtDataVisualization/Q3DTheme>
#include <QtDataVisualization/QSurface3DSeries>
#include <QtDataVisualization/QSurfaceDataProxy>
#include <QtDataVisualization/QValue3DAxis>

#include <algorithm>
#include <cmath>

namespace {

// A damped ripple, sin(R) / R over a 100 × 100 lattice on [−10, 10]², shown until
// the first result arrives.
QSurfaceDataArray* placeholderSurface()
{
    constexpr int count = 100;
    const float step = 0.2020202f;
    auto* array = new QSurfaceDataArray;
    array->reserve(count);
    for (int i = 0; i < count; ++i) {
        auto* row = new QSurfaceDataRow(count);
        const float z = std::min(i * step - 10.0f, 10.0f);
        for (int j = 0; j < count; ++j) {
            const float x = std::min(j * step - 10.0f, 10.0f);
            const float r = std::sqrt(x * x + z * z) + 0.01f;
            const float y = (std::sin(r) / r + 0.24f) * 1.61f;
            (*row)[j].setPosition(QVector3D(x, y, z));
        }
        array->append(row);
    }
    return array;
}

} // namespace

Dual2D3DView::Dual2D3DView()
    : m_graph(new Q3DSurface)
{
    // Without OpenGL (the offscreen platform, a remote display without GLX) the
    // graph cannot draw, and giving it a series would crash the program.
    if (!m_graph->hasContext()) {
        delete m_graph;
        m_graph = nullptr;
        return;
    }

    auto* series = new QSurface3DSeries;
    QLinearGradient gradient;
    gradient.setColorAt(0.0, Qt::blue);
    gradient.setColorAt(0.2, Qt::green);
    gradient.setColorAt(0.67, Qt::red);
    gradient.setColorAt(1.0, Qt::yellow);

    series->dataProxy()->resetArray(placeholderSurface());
    series->setBaseGradient(gradient);
    series->setColorStyle(Q3DTheme::ColorStyleRangeGradient);

    m_graph->addSeries(series);
    m_graph->setShadowQuality(QAbstract3DGraph::ShadowQualityNone);
    m_graph->activeTheme()->setGridEnabled(false);
    m_graph->activeTheme()->setGridLineColor(Qt::blue);

    m_graph->axisX()->setLabelFormat(QString());
    m_graph->axisY()->setLabelFormat(QString());
    m_graph->axisZ()->setLabelFormat(QString());
}

Dual2D3DView::~Dual2D3DView()
{
    // A graph in a window container dies with the form; one that never got
    // there (the evaluation view's) would otherwise be lost.
    if (!m_3DViewInitialised)
        delete m_graph;
}

void Dual2D3DView::init3DView(QWidget* parent, QBoxLayout* layout, QComboBox* cameraCombo,
                              QPushButton* save3DButton)
{
    // A container without a parent would be nobody's, and a second call would
    // stack a second container and a second set of camera entries.
    if (!parent || m_3DViewInitialised)
        return;
    m_3DViewInitialised = true;

    QWidget* graphArea = nullptr;
    if (m_graph)
        graphArea = QWidget::createWindowContainer(m_graph, parent);
    else
        graphArea = new QLabel(QStringLiteral("3D view not available: no OpenGL"), parent);
    if (layout)
        layout->addWidget(graphArea);

    if (cameraCombo) {
        cameraCombo->addItem(QStringLiteral("Camera Front"));
        cameraCombo->addItem(QStringLiteral("Camera Left"));
        cameraCombo->addItem(QStringLiteral("Camera Right"));
        cameraCombo->addItem(QStringLiteral("Camera Behind"));
        cameraCombo->addItem(QStringLiteral("Camera Isometric Behind"));
        cameraCombo->addItem(QStringLiteral("Camera Isometric Front"));
        cameraCombo->addItem(QStringLiteral("Camera Directly Above"));
        cameraCombo->setCurrentIndex(6);
        connect(cameraCombo, &QComboBox::activated, this, &Dual2D3DView::setCameraView);
    }
    if (save3DButton)
        connect(save3DButton, &QPushButton::clicked, this, &Dual2D3DView::save3DImage);

    setCameraView(6);
    if (m_graph)
        m_graph->show();
}

void Dual2D3DView::setCameraView(int index)
{
    // The entry names describe the view of the image, the presets that of the
    // graph, whose X axis carries the image row.
    static const Q3DCamera::CameraPreset presets[] = {
        Q3DCamera::CameraPresetRight,         Q3DCamera::CameraPresetFront,
        Q3DCamera::CameraPresetBehind,        Q3DCamera::CameraPresetLeft,
        Q3DCamera::CameraPresetIsometricLeft, Q3DCamera::CameraPresetIsometricRight,
        Q3DCamera::CameraPresetDirectlyAbove,
    };
    if (!m_graph || index < 0 || index > 6)
        return;

    Q3DCamera* camera = m_graph->scene()->activeCamera();
    camera->setCameraPreset(presets[index]);
    if (index == 6) {
        // Looking straight down with the image upright, without perspective.
        camera->setXRotation(-90);
        m_graph->setOrthoProjection(true);
    } else {
        m_graph->setOrthoProjection(false);
    }
}

void Dual2D3DView::set3DData(double** data, int halfWidth, int height, double yMin, double yMax, bool clip,
                             double clipLow, double clipHigh, int gridWidth, int gridHeight)
{
    if (!m_graph)
        return;
    // A box beyond the analysis grid is cut to it; a grid that does not hold the
    // whole box around the centre (an empty solution grid) shows nothing.
    const int halfColumns = std::min(halfWidth, AOI_GRID_CENTER);
    const int halfRows = std::min(height / 2, AOI_GRID_CENTER);
    const bool gridHoldsBox = gridWidth >= AOI_GRID_CENTER + halfColumns && gridHeight >= AOI_GRID_CENTER + halfRows;
    const int rows = data && gridHoldsBox && halfRows > 0 ? 2 * std::max(halfColumns, 0) : 0;
    const int columns = 2 * std::max(halfRows, 0);

    // A surface of the same shape as the last one is rewritten in place: building
    // and freeing a quarter of a million items at the largest area of interest
    // costs more than the rest of a result's display.
    QSurfaceDataProxy* proxy = m_graph->seriesList().at(0)->dataProxy();
    QSurfaceDataArray* array = m_surfaceData;
    if (!array || proxy->array() != array || array->size() != rows
        || (rows > 0 && array->at(0)->size() != columns)) {
        array = new QSurfaceDataArray;
        array->reserve(rows);
        for (int row = 0; row < rows; ++row)
            array->append(new QSurfaceDataRow(columns));
    }
    for (int row = 0; row < rows; ++row) {
        const int first = AOI_GRID_CENTER - halfColumns + row;
        const double* cells = data[first];
        QSurfaceDataItem* items = (*array)[row]->data();
        for (int column = 0; column < columns; ++column) {
            const int second = AOI_GRID_CENTER - halfRows + column;
            float value = static_cast<float>(cells[second]);
            if (clip && (value < clipLow || value > clipHigh))
                value = 0.0f;
            items[column].setPosition(QVector3D(static_cast<float>(second), value, static_cast<float>(first)));
        }
    }
    // Given the array it already holds, the proxy keeps it and only reports the change.
    proxy->resetArray(array);
    m_surfaceData = array;
    m_graph->axisY()->setRange(static_cast<float>(yMin), static_cast<float>(yMax));
}

void Dual2D3DView::save2DImage()
{
    saveImageWithDialog(m_pixmapItem->toImage());
}

void Dual2D3DView::save3DImage()
{
    if (!m_graph)
        return;
    const QString name = DialogProvider::instance()->getSaveFileName(
        nullptr, QStringLiteral("Save graph"), QStringLiteral("."), QStringLiteral("PNG files (*.png)"));
    if (name.isEmpty())
        return;
    writeImage(name, m_graph->renderToImage(0, QSize()), QStringLiteral("Save graph"));
}
