#pragma once

#include <cstdint>
#include <vector>

#include "AOIGrid.h"

// Smooths one image's symmetry over the 512 × 512 grid with an averaging kernel,
// a rectangle or a disc. "Average symmetries" (approach 0) averages the raw
// symmetry under the kernel; "Average image" (approach 1) compares the kernel
// average of the grey values around a cell with that around the cell mirrored
// through the grid centre.
class SymmetryFilter
{
public:
    SymmetryFilter();
    ~SymmetryFilter();

    SymmetryFilter(const SymmetryFilter&) = delete;
    SymmetryFilter& operator=(const SymmetryFilter&) = delete;

    // Sizes beyond 0 to 512 are clamped into that range.
    void setRectangle(int width, int height);
    // Radii beyond 0 to 255 are clamped into that range.
    void setCircle(int radius);
    void allocateResult();

    // Fills the result, equal bit for bit to calculateDirect: a grid of whole
    // numbers (grey levels are) is summed with running sums, whose integer
    // sums are exact; any other grid falls back to the plain kernel sum.
    void calculate(int approach, double** aoi, double** rawSymmetry, int hStep, int vStep);
    // The plain kernel sum at every cell: the reference the running sums must match.
    void calculateDirect(int approach, double** aoi, double** rawSymmetry, int hStep, int vStep);

    double average(double** grid, int x, int y, int width, int height);
    double averagedDifference(double** grid, int x1, int y1, int x2, int y2, int width, int height);

    double** result() const { return m_result; }
    int resultWidth() const { return m_resultWidth; }
    int resultHeight() const { return m_resultHeight; }

private:
    // A run of kernel cells along one column: column x + dx, rows y + firstDy to y + lastDy.
    struct KernelColumn
    {
        int dx;
        int firstDy;
        int lastDy;
    };
    // A run along one row: row y + dy, columns x + firstDx to x + lastDx.
    struct KernelRow
    {
        int dy;
        int firstDx;
        int lastDx;
    };

    bool kernelIsEmpty() const { return m_kernelWidth == 0 || m_kernelHeight == 0; }
    bool decomposeKernel();
    bool loadSamples(double** grid);
    void fillResult(double value);
    void calculateRectangle(int approach, int hStep, int vStep);
    void calculateRuns(int approach, int hStep, int vStep);
    template <typename KernelSum>
    void writeResult(int approach, int hStep, int vStep, KernelSum kernelSum);

    int m_kernelWidth;
    int m_kernelHeight;
    double m_scale;
    double** m_kernel;
    AOIGrid m_result;
    int m_resultWidth;
    int m_resultHeight;

    // The kernel cut into a centred square (half side m_squareHalf, none when
    // negative), row runs above and below it and column runs beside it; a
    // rectangle is one block of full columns.
    std::vector<KernelColumn> m_columns;
    std::vector<KernelRow> m_rows;
    int m_squareHalf;
    bool m_rectangular;

    // Scratch space of the running sums, kept between smoothings so that a
    // smoothing allocates nothing once the largest kernel has been used. The
    // sums wrap modulo 2^32; every kernel sum itself fits in 31 bits.
    std::vector<std::uint32_t> m_samples;
    std::vector<std::uint32_t> m_columnPrefix;
    std::vector<std::uint32_t> m_rowPrefix;
    std::vector<std::uint32_t> m_areaPrefix;
    std::vector<std::uint32_t> m_sums;
    std::vector<const std::uint32_t*> m_runEnds;
    std::vector<const std::uint32_t*> m_runStarts;
    std::vector<int> m_rowIndexes;
    std::vector<int> m_mirrorRowIndexes;
};
