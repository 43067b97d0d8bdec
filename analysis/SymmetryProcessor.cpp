/*
 * Cuts an elliptical area of interest out of grey images into square grids indexed [column][row],
 * and derives left/right differences, smoothed symmetries, interval masks and means from them.
 * fillAOI writes an image's grid, which calculateSymmetry and calculateMasks then read.
 * filterSymmetries works on the grids calculateSymmetry left behind, so it has to run afterwards.
 * Symmetry and mask calculations share the DWI and ADC grids, so the filters and image averages
 * see whichever extraction ran last. A change of size replaces the grids with zeroed ones and
 * discards earlier results held in them.
 */
#include "SymmetryProcessor.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <future>
#include <limits>
#include <system_error>

#include "AOIEllipse.h"
#include "GreyColumnReader.h"
#include "GridImage.h"

namespace {

constexpr int N = AOI_GRID_SIZE;

// One column of a mask and of its symmetric mask: a cell is in the mask when its grey
// value lies in [low, high], in the symmetric mask when it or its mirror does.
void markColumn(const double* __restrict own, const double* __restrict mirror, double* __restrict mask,
                double* __restrict symMask, double low, double high)
{
    // __restrict promises that the output columns overlap neither the inputs nor each other;
    // passing overlapping columns would be undefined behaviour.
    for (int y = 0; y < N; ++y) {
        // Both bounds are inclusive, and low above high marks nothing. For the interval 50 to 100,
        // an own value of 30 with a mirror value of 70 gives mask 0 and symmetric mask 1.
        const bool inOwn = low <= own[y] && own[y] <= high;
        const bool inMirror = low <= mirror[y] && mirror[y] <= high;
        mask[y] = inOwn ? 1.0 : 0.0;
        symMask[y] = inOwn || inMirror ? 1.0 : 0.0;
    }
}

// Cells outside the ellipse hold 0, so an interval containing 0 marks them too. Column 0 is paired
// with column 511, column 255 with column 256.
void markInterval(double** aoi, double** mask, double** symMask, double low, double high)
{
    for (int x = 0; x < N; ++x)
        markColumn(aoi[x], aoi[N - 1 - x], mask[x], symMask[x], low, high);
}

} // namespace

// The ellipse starts at 0 by 0. Until the setters are called, the DWI interval spans 0 to 255 and
// the ADC interval accepts only the value 0.
SymmetryProcessor::SymmetryProcessor()
    : m_t2AOI(nullptr),
      m_t2RawSymmetry(nullptr),
      m_dwiRawSymmetry(nullptr),
      m_adcRawSymmetry(nullptr),
      m_dwiMask(nullptr),
      m_adcMask(nullptr),
      m_dwiSymMask(nullptr),
      m_adcSymMask(nullptr),
      m_dwiAOI(nullptr),
      m_adcAOI(nullptr),
      m_aoiWidth(0),
      m_aoiHeight(0),
      m_dwiIntervalLeft(0.0),
      m_dwiIntervalRight(255.0),
      m_adcIntervalLeft(0.0),
      m_adcIntervalRight(0.0)
{
    // The grids exist from the start, so a computation asked for before the
    // first area-of-interest size finds zeros rather than null rows.
    allocateGrids();
}

SymmetryProcessor::~SymmetryProcessor()
{
    freeGrids();
}

// Overwrites the pointers without releasing them, so existing grids must go through freeGrids
// first.
void SymmetryProcessor::allocateGrids()
{
    for (AOIGrid* grid : { &m_t2AOI, &m_t2RawSymmetry, &m_dwiRawSymmetry, &m_adcRawSymmetry,
                           &m_dwiMask, &m_adcMask, &m_dwiSymMask, &m_adcSymMask, &m_dwiAOI,
                           &m_adcAOI })
        *grid = allocateAOIGrid(0.0);
}

// A grid added to the class must join both this list and the one in allocateGrids, or it leaks or
// stays null.
void SymmetryProcessor::freeGrids()
{
    for (AOIGrid* grid : { &m_t2AOI, &m_t2RawSymmetry, &m_dwiRawSymmetry, &m_adcRawSymmetry,
                           &m_dwiMask, &m_adcMask, &m_dwiSymMask, &m_adcSymMask, &m_dwiAOI,
                           &m_adcAOI })
        freeGrid(*grid);
}

void SymmetryProcessor::setAOISize(int width, int height)
{
    width = std::clamp(width, 0, N);
    height = std::clamp(height, 0, N);
    // Comparing after the clamp makes a request for 600 equal to a current size of 512. An
    // unchanged size keeps the computed grids.
    if (width == m_aoiWidth && height == m_aoiHeight)
        return;
    // Grid pointers handed out earlier dangle from here on. The smoothed results live in the
    // filters and are not touched.
    freeGrids();
    m_aoiWidth = width;
    m_aoiHeight = height;
    allocateGrids();
}

void SymmetryProcessor::fillAOI(const QImage& image, double** aoi, int x0, int y0) const
{
    const AOIEllipse ellipse(m_aoiWidth, m_aoiHeight);
    const GreyColumnReader reader(image);
    // Cell (originX + i, originY + j) of the box reads pixel (x0 + i, y0 + j), as in the
    // extraction; every cell outside the ellipse holds 0.
    const long long left = static_cast<long long>(x0) - ellipse.gridOriginX();
    // Widening before the subtraction keeps extreme int positions from overflowing. With a grid
    // origin of 206 and a position of 40 the offset is -166, so cell 206 reads pixel 40.
    const long long top = static_cast<long long>(y0) - ellipse.gridOriginY();
    for (int x = 0; x < N; ++x) {
        double* column = aoi[x];
        const AOIEllipse::Rows rows = ellipse.rowsInColumn(x - AOI_GRID_CENTER);
        // Rows are inclusive offsets from the centre; first above last means the ellipse misses
        // this column.
        if (rows.first > rows.last) {
            std::fill(column, column + N, 0.0);
            continue;
        }
        const int first = AOI_GRID_CENTER + rows.first;
        const int last = AOI_GRID_CENTER + rows.last;
        // Zeros go above and below the rows read, so nothing survives from an earlier image. With
        // a centre of 256 and offsets -50 to 49, rows 206 to 305 are read, 100 in all.
        std::fill(column, column + first, 0.0);
        reader.read(left + x, top + first, last - first + 1, column + first);
        std::fill(column + last + 1, column + N, 0.0);
    }
}

void SymmetryProcessor::calculateSymmetries(const QImage& t2, const QImage& dwi,
                                            const QImage& adc, int t2X, int t2Y, int dwiX,
                                            int dwiY, int adcX, int adcY, bool t2Inverted,
                                            bool dwiInverted, bool adcInverted)
{
    calculateSymmetry(t2, m_t2RawSymmetry, m_t2AOI, t2X, t2Y, t2Inverted);
    calculateSymmetry(dwi, m_dwiRawSymmetry, m_dwiAOI, dwiX, dwiY, dwiInverted);
    calculateSymmetry(adc, m_adcRawSymmetry, m_adcAOI, adcX, adcY, adcInverted);
}

// The symmetry grid must differ from the area-of-interest grid: columns written in the first half
// would otherwise be read as mirrors in the second.
void SymmetryProcessor::calculateSymmetry(const QImage& image, double** symmetry, double** aoi,
                                          int x0, int y0, bool inverted)
{
    if (!symmetry || !aoi)
        return;
    fillAOI(image, aoi, x0, y0);
    // The mirror axis lies between columns 255 and 256.
    for (int x = 0; x < N; ++x) {
        const double* own = aoi[x];
        const double* mirror = aoi[N - 1 - x];
        double* out = symmetry[x];
        for (int y = 0; y < N; ++y) {
            const double d = std::fabs(own[y] - mirror[y]);
            // Grey values 200 and 140 give 60, or 195 when inverted. Where both cells lie outside
            // the ellipse the difference is 0, so inversion puts 255 there.
            out[y] = inverted ? 255.0 - d : d;
        }
    }
}

void SymmetryProcessor::filterSymmetries(int t2Approach, int dwiApproach, int adcApproach,
                                         int hStep, int vStep, int t2Shape, int dwiShape,
                                         int adcShape, int t2RectW, int t2RectH, int dwiRectW,
                                         int dwiRectH, int adcRectW, int adcRectH, int t2Radius,
                                         int dwiRadius, int adcRadius)
{
    struct Smoothing
    {
        SymmetryFilter& filter;
        int approach;
        int shape;
        int rectW;
        int rectH;
        int radius;
        double** aoi;
        double** rawSymmetry;
    };
    const Smoothing smoothings[] = {
        { m_t2Filter, t2Approach, t2Shape, t2RectW, t2RectH, t2Radius, m_t2AOI, m_t2RawSymmetry },
        { m_dwiFilter, dwiApproach, dwiShape, dwiRectW, dwiRectH, dwiRadius, m_dwiAOI,
          m_dwiRawSymmetry },
        { m_adcFilter, adcApproach, adcShape, adcRectW, adcRectH, adcRadius, m_adcAOI,
          m_adcRawSymmetry },
    };
    auto smooth = [hStep, vStep](const Smoothing& s) {
        s.filter.allocateResult();
        // Shape 0 selects the rectangle and ignores the radius; any other value selects the circle
        // and ignores the rectangle's sides.
        if (s.shape == 0)
            s.filter.setRectangle(s.rectW, s.rectH);
        else
            s.filter.setCircle(s.radius);
        s.filter.calculate(s.approach, s.aoi, s.rawSymmetry, hStep, vStep);
    };
    // Each filter has its own kernel, scratch space and result and only reads its
    // input grids, so the three run side by side: DWI and ADC on threads of their
    // own, joined before the return. Without a thread to be had they run here.
    auto start = [&smooth](const Smoothing& s) {
        try {
            // The task holds only a reference to its Smoothing, which stays valid because the
            // array outlives the futures. If T2 smoothing throws, the futures' destructors still
            // wait for running threads before the array goes away.
            return std::async(std::launch::async, smooth, std::cref(s));
        } catch (const std::system_error&) {
            return std::async(std::launch::deferred, smooth, std::cref(s));
        }
    };
    std::future<void> dwi = start(smoothings[1]);
    std::future<void> adc = start(smoothings[2]);
    smooth(smoothings[0]);
    // get waits for the thread, or runs the deferred task now, and rethrows an exception raised in
    // it.
    dwi.get();
    adc.get();
}

// Refills the grids without touching the masks, which is enough for the image averages.
void SymmetryProcessor::extractMaskAOI(const QImage& dwi, const QImage& adc, int dwiX, int dwiY,
                                       int adcX, int adcY)
{
    fillAOI(dwi, m_dwiAOI, dwiX, dwiY);
    fillAOI(adc, m_adcAOI, adcX, adcY);
}

void SymmetryProcessor::calculateMasks(const QImage& dwi, const QImage& adc, int dwiX, int dwiY,
                                       int adcX, int adcY)
{
    extractMaskAOI(dwi, adc, dwiX, dwiY, adcX, adcY);
    markInterval(m_dwiAOI, m_dwiMask, m_dwiSymMask, m_dwiIntervalLeft, m_dwiIntervalRight);
    markInterval(m_adcAOI, m_adcMask, m_adcSymMask, m_adcIntervalLeft, m_adcIntervalRight);
}

// Averages only cells inside the current ellipse, so the zero padding does not pull the mean down.
// For a mask the mean is the fraction marked: 300 of 1200 cells gives 0.25.
double SymmetryProcessor::ellipseAverage(double** grid) const
{
    const AOIEllipse ellipse(m_aoiWidth, m_aoiHeight);
    double sum = 0.0;
    double count = 0.0;
    for (int dx = ellipse.firstDx(); dx <= ellipse.lastDx(); ++dx) {
        const AOIEllipse::Rows rows = ellipse.rowsInColumn(dx);
        const double* column = grid[AOI_GRID_CENTER + dx];
        for (int dy = rows.first; dy <= rows.last; ++dy) {
            count += 1.0;
            sum += column[AOI_GRID_CENTER + dy];
        }
    }
    // An empty ellipse has no mean: NaN, as 0 / 0 gives.
    return count > 0.0 ? sum / count : std::numeric_limits<double>::quiet_NaN();
}

QImage SymmetryProcessor::t2RawSymmetryImage() const
{
    return greyImageFromGrid(m_t2RawSymmetry, N, N, 1.0);
}

QImage SymmetryProcessor::dwiRawSymmetryImage() const
{
    return greyImageFromGrid(m_dwiRawSymmetry, N, N, 1.0);
}

QImage SymmetryProcessor::adcRawSymmetryImage() const
{
    return greyImageFromGrid(m_adcRawSymmetry, N, N, 1.0);
}

// The size comes from the filter, as the smoothed grid is not assumed to be N by N.
QImage SymmetryProcessor::t2SmoothSymmetryImage() const
{
    return greyImageFromGrid(m_t2Filter.result(), m_t2Filter.resultWidth(),
                             m_t2Filter.resultHeight(), 1.0);
}

QImage SymmetryProcessor::dwiSmoothSymmetryImage() const
{
    return greyImageFromGrid(m_dwiFilter.result(), m_dwiFilter.resultWidth(),
                             m_dwiFilter.resultHeight(), 1.0);
}

QImage SymmetryProcessor::adcSmoothSymmetryImage() const
{
    return greyImageFromGrid(m_adcFilter.result(), m_adcFilter.resultWidth(),
                             m_adcFilter.resultHeight(), 1.0);
}

// Masks hold 0 or 1 and are shown black or white.
QImage SymmetryProcessor::dwiMaskImage() const
{
    return greyImageFromGrid(m_dwiMask, N, N, 255.0);
}

QImage SymmetryProcessor::adcMaskImage() const
{
    return greyImageFromGrid(m_adcMask, N, N, 255.0);
}

QImage SymmetryProcessor::dwiSymMaskImage() const
{
    return greyImageFromGrid(m_dwiSymMask, N, N, 255.0);
}

QImage SymmetryProcessor::adcSymMaskImage() const
{
    return greyImageFromGrid(m_adcSymMask, N, N, 255.0);
}
