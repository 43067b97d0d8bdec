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
        return;
    }
    for (int x = 0; x < m_width; ++x) {
        std::fill_n(m_values[x], m_height, 1.0);
        std::fill_n(m_interval[x], m_height, 0.0);
        std::fill_n(m_labels[x], m_height, 0);
    }
}

void SolutionGrid::multiplyImage(double** grid, double amplification)
{
    for (int x = 0; x < m_width; ++x)
        for (int y = 0; y < m_height; ++y)
            m_values[x][y] = m_values[x][y] * ((grid[x][y] / 255.0) * amplification);
}

void SolutionGrid::multiplyMask(double** mask)
{
    for (int x = 0; x < m_width; ++x)
        for (int y = 0; y < m_height; ++y)
            m_values[x][y] = m_values[x][y] * mask[x][y];
}

double SolutionGrid::averageSignal()
{
    double sum = 0.0;
    double count = 0.0;
    for (int x = 0; x < m_width; ++x)
        for (int y = 0; y < m_height; ++y)
            if (m_values[x][y] > 0.0) {
                sum += m_values[x][y];
                count += 1.0;
            }
    // Without a positive cell this is 0 / 0: the caller shows NaN.
    return sum / count;
}

void SolutionGrid::applyInterval(double low, double high)
{
    for (int x = 0; x < m_width; ++x)
        for (int y = 0; y < m_height; ++y) {
            // Amplified products can exceed 1; they count as full signal. A NaN
            // fails both comparisons and is never suspicious.
            const double value = m_values[x][y] > 1.0 ? 1.0 : m_values[x][y];
            m_interval[x][y] = (low <= value && value <= high) ? 1.0 : 0.0;
        }
}

int SolutionGrid::intervalPixelCount()
{
    int count = 0;
    for (int x = 0; x < m_width; ++x)
        for (int y = 0; y < m_height; ++y)
            count = safeInt(count + m_interval[x][y]);
    return count;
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
    // Selected without a branch, which scattered areas would keep mispredicting.
    for (int x = 0; x < width; ++x) {
        const int* component = components.ptr<int>(x);
        int* labels = m_labels[x];
        for (int y = 0; y < height; ++y) {
            const int unflagged = -static_cast<int>(component[y] == 0);
            labels[y] = (labels[y] & unflagged) | (areaLabel[static_cast<size_t>(component[y])] & ~unflagged);
        }
    }
}

bool SolutionGrid::isPathology(int minPixels)
{
    int count = 0;
    for (int x = 0; x < m_width; ++x)
        for (int y = 0; y < m_height; ++y)
            if (m_labels[x][y] == AreaLabel)
                ++count;
    return count >= minPixels;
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

bool SolutionGrid::isFlagged(int x, int y) const
{
    return m_interval[x][y] > 0.5;
}

bool SolutionGrid::isInKeptArea(int x, int y) const
{
    return m_labels[x][y] == AreaLabel;
}

// A transparent overlay with an opaque red pixel on every marked cell: the same
// pixels as a one-pixel solid red pen drawing a point per cell, without antialiasing.
QImage SolutionGrid::redPointsImage(bool (SolutionGrid::*marked)(int x, int y) const) const
{
    if (m_width <= 0 || m_height <= 0)
        return QImage();
    QImage image(m_width, m_height, QImage::Format_ARGB32);
    image.fill(QColor(0, 0, 0, 0));
    const QRgb red = QColor(Qt::red).rgba();
    for (int y = 0; y < m_height; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < m_width; ++x)
            if ((this->*marked)(x, y))
                line[x] = red;
    }
    return image;
}

QImage SolutionGrid::intervalImage()
{
    return redPointsImage(&SolutionGrid::isFlagged);
}

QImage SolutionGrid::pathologyImage()
{
    return redPointsImage(&SolutionGrid::isInKeptArea);
}
