#include "SymmetryFilter.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int N = AOI_GRID_SIZE;

// No kernel reaches further than 512 cells, so a sampled cell more than
// 2048 cells away from the grid sees only zeros, wherever it lies exactly.
// Pulling such cells in to 2048 keeps every average and keeps i × step from
// overflowing for any step.
constexpr long long FAR_OFF = 4 * AOI_GRID_SIZE;

// The running sums use 32-bit integers; whole values of at most this size keep
// every sum over the grid (512 × 512 × 4096 = 2^30) exact and within range.
constexpr double LARGEST_EXACT_SAMPLE = 4096.0;

int sampledCoordinate(int index, int step)
{
    const long long c = static_cast<long long>(index) * step;
    return static_cast<int>(std::clamp(c, -FAR_OFF, FAR_OFF));
}

struct Range
{
    int first;
    int last;
    bool empty() const { return first > last; }
};

// The coordinates sampled along one axis by count cells at the given step,
// together with their mirror images 511 − c when the approach needs them.
Range sampledRange(int count, int step, bool withMirror)
{
    if (count <= 0)
        return { 1, 0 };
    const int a = sampledCoordinate(0, step);
    const int b = sampledCoordinate(count - 1, step);
    Range range { std::min(a, b), std::max(a, b) };
    if (withMirror) {
        const int mirrorFirst = N - 1 - range.last;
        const int mirrorLast = N - 1 - range.first;
        range.first = std::min(range.first, mirrorFirst);
        range.last = std::max(range.last, mirrorLast);
    }
    return range;
}

Range intersect(Range range, int first, int last)
{
    return { std::max(range.first, first), std::min(range.last, last) };
}

// sums[t] = the sum over the runs k of ends[k][t] − starts[k][t]: the kernel
// sums of one column of cells, cut from prefix sums. The smoothing spends its
// time here, so this is built for AVX2 as well, used where the processor has it.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
void addRuns(std::uint32_t* __restrict sums, int count, const std::uint32_t* const* ends,
             const std::uint32_t* const* starts, int runs)
{
    int k = 0;
    if (runs == 0) {
        std::fill(sums, sums + count, 0u);
    } else {
        const std::uint32_t* __restrict e = ends[0];
        const std::uint32_t* __restrict s = starts[0];
        for (int t = 0; t < count; ++t)
            sums[t] = e[t] - s[t];
        k = 1;
    }
    for (; k + 4 <= runs; k += 4) {
        const std::uint32_t* __restrict e0 = ends[k];
        const std::uint32_t* __restrict e1 = ends[k + 1];
        const std::uint32_t* __restrict e2 = ends[k + 2];
        const std::uint32_t* __restrict e3 = ends[k + 3];
        const std::uint32_t* __restrict s0 = starts[k];
        const std::uint32_t* __restrict s1 = starts[k + 1];
        const std::uint32_t* __restrict s2 = starts[k + 2];
        const std::uint32_t* __restrict s3 = starts[k + 3];
        for (int t = 0; t < count; ++t)
            sums[t] += (e0[t] - s0[t]) + (e1[t] - s1[t]) + (e2[t] - s2[t]) + (e3[t] - s3[t]);
    }
    for (; k < runs; ++k) {
        const std::uint32_t* __restrict e = ends[k];
        const std::uint32_t* __restrict s = starts[k];
        for (int t = 0; t < count; ++t)
            sums[t] += e[t] - s[t];
    }
}

// A kernel sum read back from the wrapped 32-bit sums.
double wholeSum(std::uint32_t sum)
{
    return static_cast<double>(static_cast<std::int32_t>(sum));
}

bool insideGrid(long long u, long long v, int width, int height)
{
    return u >= 0 && u < width && v >= 0 && v < height;
}

} // namespace

SymmetryFilter::SymmetryFilter()
    : m_kernelWidth(1),
      m_kernelHeight(1),
      m_scale(1.0),
      m_kernel(allocateGrid<double>(N, N, 1.0)),
      m_result(nullptr),
      m_resultWidth(0),
      m_resultHeight(0),
      m_squareHalf(-1),
      m_rectangular(false)
{
}

SymmetryFilter::~SymmetryFilter()
{
    freeGrid(m_kernel);
    freeGrid(m_result);
}

void SymmetryFilter::setRectangle(int width, int height)
{
    width = std::clamp(width, 0, N);
    height = std::clamp(height, 0, N);
    if (width == 0) {
        m_kernelWidth = 0;
        m_kernelHeight = height;
        return;
    }
    int count = 0;
    for (int i = 0; i < width; ++i) {
        for (int j = 0; j < height; ++j) {
            m_kernel[i][j] = 1.0;
            ++count;
        }
    }
    // A height of 0 leaves the kernel empty; its scale is never read then.
    if (count > 0)
        m_scale = 1.0 / count;
    m_kernelWidth = width;
    m_kernelHeight = height;
}

void SymmetryFilter::setCircle(int radius)
{
    const int r = std::clamp(radius, 0, (N - 1) / 2);
    const int s = 2 * r + 1;
    int count = 0;
    for (int i = 0; i < s; ++i) {
        for (int j = 0; j < s; ++j) {
            const bool inside = (i - r) * (i - r) + (j - r) * (j - r) <= r * r;
            m_kernel[i][j] = inside ? 1.0 : 0.0;
            count += inside ? 1 : 0;
        }
    }
    m_scale = 1.0 / count;
    m_kernelWidth = s;
    m_kernelHeight = s;
}

void SymmetryFilter::allocateResult()
{
    if (m_result && m_resultWidth == N && m_resultHeight == N)
        return;
    freeGrid(m_result);
    m_resultWidth = N;
    m_resultHeight = N;
    m_result = allocateGrid<double>(N, N, 0.0);
}

double SymmetryFilter::average(double** grid, int x, int y, int width, int height)
{
    if (kernelIsEmpty())
        return insideGrid(x, y, width, height) ? grid[x][y] : 0.0;
    // Samples outside the grid add exactly +0.0 to a sum that starts at +0.0,
    // which leaves its bits alone, so the loops skip them.
    const long long left = static_cast<long long>(x) - m_kernelWidth / 2;
    const long long top = static_cast<long long>(y) - m_kernelHeight / 2;
    const int firstI = static_cast<int>(std::clamp(-left, 0LL, static_cast<long long>(m_kernelWidth)));
    const int lastI = static_cast<int>(std::clamp(width - left, 0LL, static_cast<long long>(m_kernelWidth)));
    const int firstJ = static_cast<int>(std::clamp(-top, 0LL, static_cast<long long>(m_kernelHeight)));
    const int lastJ = static_cast<int>(std::clamp(height - top, 0LL, static_cast<long long>(m_kernelHeight)));
    double sum = 0.0;
    for (int i = firstI; i < lastI; ++i) {
        const double* column = grid[left + i];
        const double* kernel = m_kernel[i];
        for (int j = firstJ; j < lastJ; ++j)
            sum += column[top + j] * kernel[j];
    }
    return sum * m_scale;
}

double SymmetryFilter::averagedDifference(double** grid, int x1, int y1, int x2, int y2,
                                          int width, int height)
{
    return std::fabs(average(grid, x1, y1, width, height) - average(grid, x2, y2, width, height));
}

void SymmetryFilter::fillResult(double value)
{
    for (int i = 0; i < m_resultWidth; ++i)
        std::fill(m_result[i], m_result[i] + m_resultHeight, value);
}

void SymmetryFilter::calculateDirect(int approach, double** aoi, double** rawSymmetry,
                                     int hStep, int vStep)
{
    if (!m_result)
        return;
    double** grid = approach == 0 ? rawSymmetry : approach == 1 ? aoi : nullptr;
    if (!grid) {
        fillResult(0.0);
        return;
    }
    for (int i = 0; i < m_resultWidth; ++i) {
        const int x = sampledCoordinate(i, hStep);
        for (int j = 0; j < m_resultHeight; ++j) {
            const int y = sampledCoordinate(j, vStep);
            m_result[i][j] = approach == 0
                ? average(grid, x, y, N, N)
                : averagedDifference(grid, x, y, N - 1 - x, N - 1 - y, N, N);
        }
    }
}

void SymmetryFilter::calculate(int approach, double** aoi, double** rawSymmetry,
                               int hStep, int vStep)
{
    if (!m_result)
        return;
    double** grid = approach == 0 ? rawSymmetry : approach == 1 ? aoi : nullptr;
    // An empty kernel costs one read per cell anyway; a kernel that cannot be cut
    // into runs, or a grid with fractions, keeps the plain sum.
    if (!grid || kernelIsEmpty() || !decomposeKernel() || !loadSamples(grid)) {
        calculateDirect(approach, aoi, rawSymmetry, hStep, vStep);
        return;
    }
    if (m_rectangular)
        calculateRectangle(approach, hStep, vStep);
    else
        calculateRuns(approach, hStep, vStep);
}

bool SymmetryFilter::decomposeKernel()
{
    m_columns.clear();
    m_rows.clear();
    m_squareHalf = -1;
    m_rectangular = false;
    const int ox = m_kernelWidth / 2;
    const int oy = m_kernelHeight / 2;
    for (int i = 0; i < m_kernelWidth; ++i) {
        const double* column = m_kernel[i];
        int first = -1;
        int last = -1;
        for (int j = 0; j < m_kernelHeight; ++j) {
            if (column[j] == 1.0) {
                if (first >= 0 && last != j - 1)
                    return false;
                if (first < 0)
                    first = j;
                last = j;
            } else if (column[j] != 0.0) {
                return false;
            }
        }
        if (first >= 0)
            m_columns.push_back({ i - ox, first - oy, last - oy });
    }
    if (m_columns.empty())
        return true;
    m_rectangular = static_cast<int>(m_columns.size()) == m_kernelWidth;
    for (const KernelColumn& c : m_columns) {
        if (c.firstDy != m_columns.front().firstDy || c.lastDy != m_columns.front().lastDy)
            m_rectangular = false;
    }
    if (m_rectangular)
        return true;

    // A disc holds a large centred square, which a summed-area table covers
    // in two runs; what is left above and below it is short row runs.
    auto inKernel = [&](int dx, int dy) {
        const int i = dx + ox;
        const int j = dy + oy;
        return i >= 0 && i < m_kernelWidth && j >= 0 && j < m_kernelHeight && m_kernel[i][j] == 1.0;
    };
    int half = -1;
    for (bool ringFull = true; ringFull;) {
        const int t = half + 1;
        for (int d = -t; d <= t && ringFull; ++d)
            ringFull = inKernel(d, -t) && inKernel(d, t) && inKernel(-t, d) && inKernel(t, d);
        if (ringFull)
            half = t;
    }
    if (half < 1)
        return true;
    for (int dy = -oy; dy < m_kernelHeight - oy; ++dy) {
        if (dy >= -half && dy <= half)
            continue;
        int first = 0;
        int last = -1;
        bool found = false;
        for (int dx = -half; dx <= half; ++dx) {
            if (!inKernel(dx, dy))
                continue;
            if (found && last != dx - 1) {
                m_rows.clear();
                return true;
            }
            if (!found)
                first = dx;
            found = true;
            last = dx;
        }
        if (found)
            m_rows.push_back({ dy, first, last });
    }
    size_t sideColumns = 0;
    for (const KernelColumn& c : m_columns)
        sideColumns += c.dx < -half || c.dx > half ? 1 : 0;
    if (2 + m_rows.size() + sideColumns >= m_columns.size()) {
        m_rows.clear();
        return true;
    }
    std::erase_if(m_columns, [half](const KernelColumn& c) { return c.dx >= -half && c.dx <= half; });
    m_squareHalf = half;
    return true;
}

bool SymmetryFilter::loadSamples(double** grid)
{
    m_samples.resize(static_cast<size_t>(N) * N);
    constexpr double L = LARGEST_EXACT_SAMPLE;
    for (int x = 0; x < N; ++x) {
        const double* column = grid[x];
        std::uint32_t* samples = m_samples.data() + static_cast<size_t>(x) * N;
        // Without an early exit the test vectorises; a NaN or a value out of
        // range is pulled in before the conversion and then fails the comparison.
        bool whole = true;
        for (int y = 0; y < N; ++y) {
            const double v = column[y];
            const double inRange = v >= -L ? (v <= L ? v : L) : -L;
            const std::int32_t w = static_cast<std::int32_t>(inRange);
            whole &= static_cast<double>(w) == v;
            samples[y] = static_cast<std::uint32_t>(w);
        }
        if (!whole)
            return false;
    }
    return true;
}

template <typename KernelSum>
void SymmetryFilter::writeResult(int approach, int hStep, int vStep, KernelSum kernelSum)
{
    for (int i = 0; i < m_resultWidth; ++i) {
        const int x = sampledCoordinate(i, hStep);
        double* out = m_result[i];
        for (int j = 0; j < m_resultHeight; ++j) {
            const int y = sampledCoordinate(j, vStep);
            const double a = wholeSum(kernelSum(x, y)) * m_scale;
            if (approach == 0) {
                out[j] = a;
            } else {
                const double b = wholeSum(kernelSum(N - 1 - x, N - 1 - y)) * m_scale;
                out[j] = std::fabs(a - b);
            }
        }
    }
}

void SymmetryFilter::calculateRectangle(int approach, int hStep, int vStep)
{
    // Summed-area table: table[a][b] holds the sum of the cells u < a, v < b.
    constexpr int T = N + 1;
    m_areaPrefix.resize(static_cast<size_t>(T) * T);
    std::uint32_t* table = m_areaPrefix.data();
    std::fill(table, table + T, 0u);
    for (int a = 1; a <= N; ++a) {
        const std::uint32_t* samples = m_samples.data() + static_cast<size_t>(a - 1) * N;
        std::uint32_t* row = table + static_cast<size_t>(a) * T;
        const std::uint32_t* previous = row - T;
        std::uint32_t running = 0;
        row[0] = 0;
        for (int b = 1; b <= N; ++b) {
            running += samples[b - 1];
            row[b] = previous[b] + running;
        }
    }

    const int firstDx = m_columns.front().dx;
    const int lastDx = m_columns.back().dx;
    const int firstDy = m_columns.front().firstDy;
    const int lastDy = m_columns.front().lastDy;
    writeResult(approach, hStep, vStep, [&](int x, int y) -> std::uint32_t {
        const int u0 = std::clamp(x + firstDx, 0, N);
        const int u1 = std::clamp(x + lastDx + 1, 0, N);
        const int v0 = std::clamp(y + firstDy, 0, N);
        const int v1 = std::clamp(y + lastDy + 1, 0, N);
        if (u0 >= u1 || v0 >= v1)
            return 0;
        const std::uint32_t* r0 = table + static_cast<size_t>(u0) * T;
        const std::uint32_t* r1 = table + static_cast<size_t>(u1) * T;
        return r1[v1] - r0[v1] - r1[v0] + r0[v0];
    });
}

void SymmetryFilter::calculateRuns(int approach, int hStep, int vStep)
{
    const int half = m_squareHalf;
    int firstDx = half >= 0 ? -half : N;
    int lastDx = half >= 0 ? half : -N;
    int firstDy = firstDx;
    int lastDy = lastDx;
    for (const KernelColumn& c : m_columns) {
        firstDx = std::min(firstDx, c.dx);
        lastDx = std::max(lastDx, c.dx);
        firstDy = std::min(firstDy, c.firstDy);
        lastDy = std::max(lastDy, c.lastDy);
    }
    for (const KernelRow& r : m_rows) {
        firstDy = std::min(firstDy, r.dy);
        lastDy = std::max(lastDy, r.dy);
    }

    // The kernel sums are needed at the sampled cells (and their mirrors); only
    // cells from which the kernel reaches into the grid can be other than 0.
    const bool mirrored = approach == 1;
    const Range xs = intersect(sampledRange(m_resultWidth, hStep, mirrored), -lastDx, N - 1 - firstDx);
    const Range ys = intersect(sampledRange(m_resultHeight, vStep, mirrored), -lastDy, N - 1 - firstDy);
    if (xs.empty() || ys.empty()) {
        fillResult(0.0);
        return;
    }

    // Every prefix column is padded beyond both ends of the grid, so that the
    // runs can be cut out at every sampled row without testing the edges.
    const int firstK = ys.first + firstDy;
    const int lastK = ys.last + lastDy + 1;
    const size_t length = static_cast<size_t>(lastK - firstK + 1);
    auto at = [&](const std::vector<std::uint32_t>& table, int column, int k) {
        return table.data() + static_cast<size_t>(column) * length + (k - firstK);
    };

    // Column prefix sums: entry k of column u holds the cells v < k of column u.
    m_columnPrefix.resize(N * length);
    for (int u = 0; u < N; ++u) {
        const std::uint32_t* samples = m_samples.data() + static_cast<size_t>(u) * N;
        std::uint32_t* prefix = m_columnPrefix.data() + static_cast<size_t>(u) * length;
        std::uint32_t running = 0;
        int k = firstK;
        for (; k <= std::min(lastK, 0); ++k)
            prefix[k - firstK] = 0;
        for (; k <= std::min(lastK, N); ++k) {
            running += samples[k - 1];
            prefix[k - firstK] = running;
        }
        for (; k <= lastK; ++k)
            prefix[k - firstK] = running;
    }
    if (half >= 0) {
        // Row prefix sums, held by column: entry v of column k holds the cells
        // u < k of row v. Area prefix sums: the column prefix sums of all u < k.
        m_rowPrefix.resize((N + 1) * length);
        m_areaPrefix.resize((N + 1) * length);
        std::fill(m_rowPrefix.begin(), m_rowPrefix.begin() + length, 0u);
        std::fill(m_areaPrefix.begin(), m_areaPrefix.begin() + length, 0u);
        const int firstV = std::max(0, firstK);
        const int lastV = std::min(N - 1, lastK);
        for (int k = 1; k <= N; ++k) {
            const std::uint32_t* samples = m_samples.data() + static_cast<size_t>(k - 1) * N;
            std::uint32_t* rows = m_rowPrefix.data() + static_cast<size_t>(k) * length;
            const std::uint32_t* previousRows = rows - length;
            std::copy(previousRows, previousRows + length, rows);
            for (int v = firstV; v <= lastV; ++v)
                rows[v - firstK] += samples[v];
            std::uint32_t* area = m_areaPrefix.data() + static_cast<size_t>(k) * length;
            const std::uint32_t* previousArea = area - length;
            const std::uint32_t* columnPrefix = m_columnPrefix.data() + static_cast<size_t>(k - 1) * length;
            for (size_t t = 0; t < length; ++t)
                area[t] = previousArea[t] + columnPrefix[t];
        }
    }

    // Each field column ends in one extra 0, read for every sampled row that
    // lies outside the field; one further column of zeros stands for every
    // sampled column outside it.
    const int fieldHeight = ys.last - ys.first + 1;
    const int fieldWidth = xs.last - xs.first + 1;
    const size_t stride = static_cast<size_t>(fieldHeight) + 1;
    m_sums.resize((static_cast<size_t>(fieldWidth) + 1) * stride);
    std::fill(m_sums.end() - static_cast<std::ptrdiff_t>(stride), m_sums.end(), 0u);
    m_runEnds.resize(m_columns.size() + m_rows.size() + 2);
    m_runStarts.resize(m_runEnds.size());
    for (int x = xs.first; x <= xs.last; ++x) {
        int runs = 0;
        auto addRun = [&](const std::uint32_t* end, const std::uint32_t* start) {
            m_runEnds[runs] = end;
            m_runStarts[runs] = start;
            ++runs;
        };
        if (half >= 0) {
            const int k0 = std::clamp(x - half, 0, N);
            const int k1 = std::clamp(x + half + 1, 0, N);
            if (k0 < k1) {
                addRun(at(m_areaPrefix, k1, ys.first + half + 1), at(m_areaPrefix, k0, ys.first + half + 1));
                addRun(at(m_areaPrefix, k0, ys.first - half), at(m_areaPrefix, k1, ys.first - half));
            }
        }
        for (const KernelRow& r : m_rows) {
            const int k0 = std::clamp(x + r.firstDx, 0, N);
            const int k1 = std::clamp(x + r.lastDx + 1, 0, N);
            if (k0 < k1)
                addRun(at(m_rowPrefix, k1, ys.first + r.dy), at(m_rowPrefix, k0, ys.first + r.dy));
        }
        for (const KernelColumn& c : m_columns) {
            const int u = x + c.dx;
            if (u >= 0 && u < N)
                addRun(at(m_columnPrefix, u, ys.first + c.lastDy + 1), at(m_columnPrefix, u, ys.first + c.firstDy));
        }
        std::uint32_t* sums = m_sums.data() + static_cast<size_t>(x - xs.first) * stride;
        addRuns(sums, fieldHeight, m_runEnds.data(), m_runStarts.data(), runs);
        sums[fieldHeight] = 0;
    }

    auto fieldColumn = [&](int x) {
        const int column = x < xs.first || x > xs.last ? fieldWidth : x - xs.first;
        return m_sums.data() + static_cast<size_t>(column) * stride;
    };
    auto fieldRow = [&](int y) { return y < ys.first || y > ys.last ? fieldHeight : y - ys.first; };
    m_rowIndexes.resize(static_cast<size_t>(m_resultHeight));
    m_mirrorRowIndexes.resize(static_cast<size_t>(m_resultHeight));
    for (int j = 0; j < m_resultHeight; ++j) {
        const int y = sampledCoordinate(j, vStep);
        m_rowIndexes[j] = fieldRow(y);
        m_mirrorRowIndexes[j] = fieldRow(N - 1 - y);
    }
    const int* rows = m_rowIndexes.data();
    const int* mirrorRows = m_mirrorRowIndexes.data();
    for (int i = 0; i < m_resultWidth; ++i) {
        const int x = sampledCoordinate(i, hStep);
        const std::uint32_t* own = fieldColumn(x);
        const std::uint32_t* mirror = fieldColumn(N - 1 - x);
        double* out = m_result[i];
        if (approach == 0) {
            for (int j = 0; j < m_resultHeight; ++j)
                out[j] = wholeSum(own[rows[j]]) * m_scale;
        } else {
            for (int j = 0; j < m_resultHeight; ++j)
                out[j] = std::fabs(wholeSum(own[rows[j]]) * m_scale
                                   - wholeSum(mirror[mirrorRows[j]]) * m_scale);
        }
    }
}
