#include "SolutionGrid.h"

#include "AOIGrid.h"
#include "GridImage.h"
#include "SafeConversion.h"

#include <QColor>
#include <QPoint>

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
    for (int x = 0; x < m_width; ++x)
        for (int y = 0; y < m_height; ++y)
            if (m_interval[x][y] > 0.5)
                m_labels[x][y] = UnassignedLabel;

    // The area list doubles as the work list: cells are appended when first reached
    // and their neighbours examined in list order, so every cell of the grid is
    // looked at a bounded number of times. It keeps its capacity between areas, so a
    // grid of many small areas does not allocate once per area.
    std::vector<QPoint> area;
    area.reserve(1024);
    for (int x = 0; x < m_width; ++x)
        for (int y = 0; y < m_height; ++y) {
            if (m_labels[x][y] != UnassignedLabel)
                continue;
            m_labels[x][y] = AreaLabel;
            area.clear();
            area.push_back(QPoint(x, y));
            for (size_t next = 0; next < area.size(); ++next) {
                const QPoint p = area[next];
                // Neighbours by side or corner; the grid does not wrap around its edges.
                const int firstX = std::max(p.x() - 1, 0);
                const int lastX = std::min(p.x() + 1, m_width - 1);
                const int firstY = std::max(p.y() - 1, 0);
                const int lastY = std::min(p.y() + 1, m_height - 1);
                for (int nx = firstX; nx <= lastX; ++nx) {
                    int* column = m_labels[nx];
                    for (int ny = firstY; ny <= lastY; ++ny)
                        if (column[ny] == UnassignedLabel) {
                            column[ny] = AreaLabel;
                            area.push_back(QPoint(nx, ny));
                        }
                }
            }
            if (static_cast<qsizetype>(area.size()) < minSize)
                for (const QPoint& cell : area)
                    m_labels[cell.x()][cell.y()] = 0;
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
