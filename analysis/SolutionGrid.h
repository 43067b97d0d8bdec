#pragma once

#include <QImage>

// The grid in which smoothed symmetries and masks are multiplied into a product or
// a solution, suspicious cells are marked by a value interval, gathered into
// 8-connected areas, small areas dropped and pathology decided by a cell count.
// All three grids are indexed [x][y] like every AOIGrid.
class SolutionGrid
{
public:
    SolutionGrid();
    ~SolutionGrid();

    SolutionGrid(const SolutionGrid&) = delete;
    SolutionGrid& operator=(const SolutionGrid&) = delete;

    void reset(int width, int height);
    void multiplyImage(double** grid, double amplification);
    void multiplyMask(double** mask);
    double averageSignal();
    void applyInterval(double low, double high);
    int intervalPixelCount();
    void removeSmallAreas(int minSize);
    bool isPathology(int minPixels);
    double** values();
    QImage valuesImage();
    QImage intervalImage();
    QImage pathologyImage();

private:
    // Label of a cell of a kept area.
    static constexpr int AreaLabel = 2;

    void freeGrids();
    template <typename Marked>
    QImage redPointsImage(Marked marked) const;

    int m_width = 0;
    int m_height = 0;
    double** m_values = nullptr;
    double** m_interval = nullptr;
    int** m_labels = nullptr;
    // The flagged cells and the cells of kept areas, counted where they are set.
    int m_intervalCount = 0;
    int m_keptCount = 0;
};
