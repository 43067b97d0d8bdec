#include "SolutionGrid.h"

#include "AOIGrid.h"
#include "GridImage.h"
#include "SafeConversion.h"

#include <QColor>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <vector>

SolutionGrid::SolutionGrid() = default;

SolutionGrid::~SolutionGrid()
{
    freeGrids();
}

void SolutionGrid::freeGrids()
{
    freeGrid(m_values);
    freeGrid(m_interval);
    freeGrid(m_labels);
}

void SolutionGrid::reset(int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    // The main window resets before every computation with the same size, so the
    // storage is only rebuilt when the smoothed-symmetry size changes.
    if (!m_values || width != m_width || height != m_height) {
        freeGrids();
        m_width = width;
        m_height = height;
        m_values = allocateGrid<double>(m_width, m_height, 1.0);
        m_interval = allocateGrid<double>(m_width, m_height, 0.0);
        m_labels = allocateGrid<int>(m_width, m_height, 0);
        m_intervalCount = 0;
        m_keptCount = 0;
        return;
    }
    for (int x = 0; x < m_width; ++x) {
        std::fill_n(m_values[x], m_height, 1.0);
        std::fill_n(m_interval[x], m_height, 0.0);
        std::fill_n(m_labels[x], m_height, 0);
    }
    m_intervalCount = 0;
    m_keptCount = 0;
}

// The passes run column by column through row pointers taken once, so that the
// compiler can keep them in registers and vectorise the loops.
void SolutionGrid::multiplyImage(double** grid, double amplification)
{
    for (int x = 0; x < m_width; ++x) {
        double* values = m_values[x];
        const double* factors = grid[x];
        for (int y = 0; y < m_height; ++y)
            values[y] = values[y] * ((factors[y] / 255.0) * amplification);
    }
}

void SolutionGrid::multiplyMask(double** mask)
{
    for (int x = 0; x < m_width; ++x) {
        double* values = m_values[x];
        const double* factors = mask[x];
        for (int y = 0; y < m_height; ++y)
            values[y] = values[y] * factors[y];
    }
}

double SolutionGrid::averageSignal()
{
    // The cells are summed in their order, as the mean must not change in the last
    // bit. A cell that is not positive adds +0.0, which leaves a sum of positive
    // cells as it is: no branch for the processor to mispredict.
    double sum = 0.0;
    double count = 0.0;
    for (int x = 0; x < m_width; ++x) {
        const double* values = m_values[x];
        for (int y = 0; y < m_height; ++y) {
            const bool positive = values[y] > 0.0;
            sum += positive ? values[y] : 0.0;
            count += positive ? 1.0 : 0.0;
        }
    }
    // Without a positive cell this is 0 / 0: the caller shows NaN.
    return sum / count;
}

void SolutionGrid::applyInterval(double low, double high)
{
    // The flags are only ever 0 or 1, so their count is kept as they are set.
    int count = 0;
    for (int x = 0; x < m_width; ++x) {
        const double* values = m_values[x];
        double* interval = m_interval[x];
        for (int y = 0; y < m_height; ++y) {
            // Amplified products can exceed 1; they count as full signal. A NaN
            // fails both comparisons and is never suspicious.
            const double value = values[y] > 1.0 ? 1.0 : values[y];
            const bool inside = low <= value && value <= high;
            interval[y] = inside ? 1.0 : 0.0;
            count += inside ? 1 : 0;
        }
    }
    m_intervalCount = count;
}

int SolutionGrid::intervalPixelCount()
{
    return m_intervalCount;
}

void SolutionGrid::removeSmallAreas(int minSize)
{
    const int width = m_width;
    const int height = m_height;
    if (width <= 0 || height <= 0)
        return;
    // The flags as an image with one row per x, laid out like the grids. Transposing
    // changes no neighbourhood, so its 8-connected components are the areas.
    cv::Mat flagged(width, height, CV_8U);
    for (int x = 0; x < width; ++x) {
        const double* interval = m_interval[x];
        uchar* flags = flagged.ptr<uchar>(x);
        for (int y = 0; y < height; ++y)
            flags[y] = static_cast<uchar>(interval[y] > 0.5);
    }
    // The cell counts are taken here: OpenCV's statistics, spread over its threads,
    // cost more than the labelling itself on a grid of many small areas. Component 0
    // is the background of unflagged cells.
    cv::Mat components;
    const int areas = cv::connectedComponents(flagged, components, 8, CV_32S);
    std::vector<int> cells(static_cast<size_t>(areas), 0);
    for (int x = 0; x < width; ++x) {
        const int* component = components.ptr<int>(x);
        for (int y = 0; y < height; ++y)
            ++cells[static_cast<size_t>(component[y])];
    }
    std::vector<int> areaLabel(static_cast<size_t>(areas), 0);
    for (int area = 1; area < areas; ++area)
        areaLabel[static_cast<size_t>(area)] = cells[static_cast<size_t>(area)] < minSize ? 0 : AreaLabel;
    // A flagged cell ends in a kept area or in none; every other cell keeps its label.
    // Selected without a branch, which scattered areas would keep mispredicting. The
    // labels change nowhere else, so the cells of kept areas are counted here.
    int kept = 0;
    for (int x = 0; x < width; ++x) {
        const int* component = components.ptr<int>(x);
        int* labels = m_labels[x];
        for (int y = 0; y < height; ++y) {
            const int unflagged = -static_cast<int>(component[y] == 0);
            labels[y] = (labels[y] & unflagged) | (areaLabel[static_cast<size_t>(component[y])] & ~unflagged);
            kept += labels[y] == AreaLabel ? 1 : 0;
        }
    }
    m_keptCount = kept;
}

bool SolutionGrid::isPathology(int minPixels)
{
    return m_keptCount >= minPixels;
}

double** SolutionGrid::values()
{
    return m_values;
}

QImage SolutionGrid::valuesImage()
{
    // Amplified products above 1 are the most suspicious cells: they show white, as
    // the interval counts them as 1. Values below 0 and NaN show black.
    return clampedGreyImageFromGrid(m_values, m_width, m_height, 255.0);
}

// A transparent overlay with an opaque red pixel on every marked cell: the same
// pixels as a one-pixel solid red pen drawing a point per cell, without antialiasing.
template <typename Marked>
QImage SolutionGrid::redPointsImage(Marked marked) const
{
    if (m_width <= 0 || m_height <= 0)
        return QImage();
    QImage image(m_width, m_height, QImage::Format_ARGB32);
    const QRgb red = QColor(Qt::red).rgba();
    const QRgb transparent = QColor(0, 0, 0, 0).rgba();
    // Chosen by a mask, not a branch: scattered cells would keep mispredicting it.
    setPixelsByColumns(image, [&](int x, int y) {
        const QRgb all = 0u - static_cast<QRgb>(marked(x, y));
        return (red & all) | (transparent & ~all);
    });
    return image;
}

QImage SolutionGrid::intervalImage()
{
    return redPointsImage([this](int x, int y) { return m_interval[x][y] > 0.5; });
}

QImage SolutionGrid::pathologyImage()
{
    return redPointsImage([this](int x, int y) { return m_labels[x][y] == AreaLabel; });
}
