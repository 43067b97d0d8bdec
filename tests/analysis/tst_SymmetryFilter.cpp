/*
 * Tests SymmetryFilter by smoothing 512 x 512 grids with rectangular and circular kernels and
 * comparing the cells with known values. Approach 0 averages the raw grid; approach 1 averages
 * differences between grey values mirrored through the centre. Small cases worked out by hand fix
 * the kernel shape, the border rule and the steps. The later tests take calculateDirect, or
 * average and averagedDifference for single cells, as the reference that calculate has to match
 * bit for bit. A filter needs allocateResult before calculate can store anything, and a kernel set
 * before the calculation that is to use it.
 */
#include <QtTest>

#include "AOIGrid.h"
#include "SameDouble.h"
#include "SymmetryFilter.h"

#include <cmath>
#include <random>
#include <vector>

namespace {

// The loops follow N, but many rows below spell out 511, 256 and 512, as in the mirrored pair (10,
// 20) and (501, 491). Those rows hold only while AOI_GRID_SIZE is 512.
constexpr int N = AOI_GRID_SIZE;

enum Shape { Rectangle, Circle };

// Has to stay brace-initialisable, since the rows write Kernel { Circle, 5, 0 }, and default
// constructible and copyable, since Qt's metatype system stores it in the test table. For a circle
// the height is ignored; the rows pass 0.
struct Kernel
{
    Shape shape;
    int width;  // rectangle width, or circle radius
    int height; // rectangle height
};

// Hands the sizes on unchanged, negative and oversized ones included, so that the clamping tests
// exercise the filter's own limits and not a check made here.
void setKernel(SymmetryFilter& filter, const Kernel& kernel)
{
    if (kernel.shape == Rectangle)
        filter.setRectangle(kernel.width, kernel.height);
    else
        filter.setCircle(kernel.width);
}

// A grid that frees itself.
class Grid
{
public:
    // The default fill of 0.0 matters: tests that set one or two cells count on all the others
    // being zero.
    explicit Grid(double fill = 0.0) : m_grid(allocateAOIGrid(fill)) {}
    // Also runs when a failing QVERIFY or QCOMPARE returns early from a test, so no test has to
    // free its grids by hand. Copying is deleted because two copies would free the same grid.
    ~Grid() { freeGrid(m_grid); }
    Grid(const Grid&) = delete;
    Grid& operator=(const Grid&) = delete;
    // Lets a Grid be passed where a double** is expected and be indexed as raw[10][10]. The
    // pointer is borrowed: it is valid only as long as the Grid lives.
    operator double**() const { return m_grid; }

private:
    double** m_grid;
};

// Fills the grid with whole numbers from lowest to highest, both ends included; lowest must not
// exceed highest. Whole values matter to the callers, because fractions are covered by a test of
// their own.
void fillRandom(double** grid, unsigned seed, int lowest, int highest)
{
    // A fixed seed repeats the same grid on every run with the same standard library, so a
    // reported cell can be looked at again. Callers that need two unlike grids pass different
    // seeds.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> value(lowest, highest);
    for (int x = 0; x < N; ++x)
        for (int y = 0; y < N; ++y)
            grid[x][y] = value(random);
}

// The first cell at which two grids differ (in any bit, or one NaN and the other
// not), or an empty text.
QString firstDifference(double** a, double** b)
{
    // Goes through x first, then y, and stops at the first mismatch, so of differences at (3, 400)
    // and (4, 0) it reports (3, 400). The 17 significant digits are enough to tell any two unequal
    // doubles apart in the message.
    for (int x = 0; x < N; ++x) {
        for (int y = 0; y < N; ++y) {
            if (!sameDouble(a[x][y], b[x][y]))
                return QStringLiteral("cell (%1, %2): %3 against %4")
                    .arg(x).arg(y).arg(a[x][y], 0, 'g', 17).arg(b[x][y], 0, 'g', 17);
        }
    }
    return QString();
}

} // namespace

// Needed for addColumn<Kernel> and QFETCH(Kernel, ...). The macro specialises a Qt template, so it
// has to stand outside the unnamed namespace and before the first use.
Q_DECLARE_METATYPE(Kernel)

class TestSymmetryFilter : public QObject
{
    Q_OBJECT

private slots:
    void startsWithoutResult()
    {
        SymmetryFilter filter;
        QVERIFY(filter.result() == nullptr);
        QCOMPARE(filter.resultWidth(), 0);
        QCOMPARE(filter.resultHeight(), 0);
        // Without a result grid there is nothing to fill.
        Grid grid(1.0);
        // Calling calculate before allocateResult must do nothing: it neither fails nor allocates
        // a grid by itself, as the null check after it confirms.
        filter.calculate(0, grid, grid, 1, 1);
        QVERIFY(filter.result() == nullptr);
    }

    // A repeated allocateResult must keep both the pointer and the contents, so a pointer taken
    // from result() earlier stays usable.
    void allocateResultKeepsTheGrid()
    {
        SymmetryFilter filter;
        filter.allocateResult();
        QCOMPARE(filter.resultWidth(), N);
        QCOMPARE(filter.resultHeight(), N);
        double** first = filter.result();
        first[3][4] = 7.5;
        // The pointer comparison alone would miss a grid that was kept but cleared; the 7.5
        // written at (3, 4) would reveal that.
        filter.allocateResult();
        QVERIFY(filter.result() == first);
        QCOMPARE(filter.result()[3][4], 7.5);
    }

    // A grid holding one 1.0 at (10, 10), smoothed under "Average symmetries".
    void singleCell_data()
    {
        // Qt Test runs a slot named with _data first, then runs the slot of the same name once per
        // row. The column names must match the QFETCH names, and each value's type must match its
        // column.
        QTest::addColumn<Kernel>("kernel");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<double>("expected");
        // An even width reaches one cell further back than forward: the kernel starts at x - width
        // / 2. Width 2 covers x - 1 to x, width 4 covers x - 2 to x + 1. So the 1.0 at x 10
        // reaches results 10 and 11 for width 2, and 9 to 12 for width 4.
        const Kernel twoByOne { Rectangle, 2, 1 };
        QTest::newRow("2 x 1 reaches back: x 10 covers 9 and 10") << twoByOne << 10 << 10 << 0.5;
        QTest::newRow("2 x 1 reaches back: x 11 covers 10 and 11") << twoByOne << 11 << 10 << 0.5;
        QTest::newRow("2 x 1 reaches back: x 9 covers 8 and 9") << twoByOne << 9 << 10 << 0.0;
        QTest::newRow("2 x 1 stays in its row") << twoByOne << 10 << 11 << 0.0;
        const Kernel fourByOne { Rectangle, 4, 1 };
        QTest::newRow("4 x 1 covers x - 2 to x + 1: x 8") << fourByOne << 8 << 10 << 0.0;
        QTest::newRow("4 x 1 covers x - 2 to x + 1: x 9") << fourByOne << 9 << 10 << 0.25;
        QTest::newRow("4 x 1 covers x - 2 to x + 1: x 12") << fourByOne << 12 << 10 << 0.25;
        QTest::newRow("4 x 1 covers x - 2 to x + 1: x 13") << fourByOne << 13 << 10 << 0.0;
        // A cell belongs to the disc when dx * dx + dy * dy is at most the radius squared. For
        // radius 1, (1, 1) gives 2 and is out, which leaves 5 cells and a share of 1 / 5.
        const Kernel plus { Circle, 1, 0 };
        QTest::newRow("radius 1 is a plus: centre") << plus << 10 << 10 << 0.2;
        QTest::newRow("radius 1 is a plus: left neighbour") << plus << 11 << 10 << 0.2;
        QTest::newRow("radius 1 is a plus: upper neighbour") << plus << 10 << 9 << 0.2;
        QTest::newRow("radius 1 is a plus: diagonal is out") << plus << 11 << 11 << 0.0;
        // With the limit at 4, (1, 1) gives 2 and is in, while (2, 1) gives 5 and is out. That
        // makes the centre, 4 direct neighbours, 4 diagonals and 4 tips: 13 cells.
        const Kernel disc2 { Circle, 2, 0 };
        QTest::newRow("radius 2 has 13 cells: centre") << disc2 << 10 << 10 << 1.0 / 13;
        QTest::newRow("radius 2 has 13 cells: diagonal (1, 1) is in") << disc2 << 11 << 11 << 1.0 / 13;
        QTest::newRow("radius 2 has 13 cells: (2, 1) is out") << disc2 << 12 << 11 << 0.0;
        QTest::newRow("radius 0 is the cell itself") << Kernel { Circle, 0, 0 } << 10 << 10 << 1.0;
    }

    void singleCell()
    {
        QFETCH(Kernel, kernel);
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(double, expected);
        Grid raw;
        raw[10][10] = 1.0;
        // Stays all zero, so approach 0 reading this grid instead of raw would miss the non-zero
        // expectations.
        Grid aoi;
        for (bool direct : { false, true }) {
            SymmetryFilter filter;
            filter.allocateResult();
            setKernel(filter, kernel);
            if (direct)
                filter.calculateDirect(0, aoi, raw, 1, 1);
            else
                filter.calculate(0, aoi, raw, 1, 1);
            // QCOMPARE allows doubles a tiny relative error, which suits expected values such as
            // 1.0 / 13. The tests that demand equal bits use sameDouble instead.
            QCOMPARE(filter.result()[x][y], expected);
        }
    }

    // Samples outside the grid count as 0 but still count in the divisor.
    void borderOfOnes_data()
    {
        QTest::addColumn<Kernel>("kernel");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<double>("expected");
        // At corner (0, 0) the square covers -1 to 1 both ways, and only 0 and 1 are inside: 2 * 2
        // = 4 ones over the full divisor 9. On an edge 2 * 3 = 6 remain.
        const Kernel square { Rectangle, 3, 3 };
        QTest::newRow("3 x 3 inside") << square << 100 << 200 << 1.0;
        QTest::newRow("3 x 3 corner (0, 0)") << square << 0 << 0 << 4.0 / 9;
        QTest::newRow("3 x 3 corner (511, 511)") << square << 511 << 511 << 4.0 / 9;
        QTest::newRow("3 x 3 left edge") << square << 0 << 100 << 6.0 / 9;
        QTest::newRow("3 x 3 lower edge") << square << 300 << 511 << 6.0 / 9;
        const Kernel plus { Circle, 1, 0 };
        QTest::newRow("plus at the corner: 3 of 5 cells") << plus << 0 << 0 << 0.6;
        QTest::newRow("plus on the edge: 4 of 5 cells") << plus << 0 << 7 << 0.8;
        const Kernel disc { Circle, 100, 0 };
        QTest::newRow("radius 100 inside") << disc << 256 << 256 << 1.0;
    }

    void borderOfOnes()
    {
        QFETCH(Kernel, kernel);
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(double, expected);
        Grid ones(1.0);
        SymmetryFilter filter;
        filter.allocateResult();
        setKernel(filter, kernel);
        filter.calculate(0, ones, ones, 1, 1);
        QCOMPARE(filter.result()[x][y], expected);
        // With steps of 1, result cell (x, y) is centred on grid cell (x, y), so average can be
        // asked for the same coordinates and has to follow the same border rule.
        QCOMPARE(filter.average(ones, x, y, N, N), expected);
    }

    // An empty kernel, and a 1 x 1 kernel, give the plain values: the raw
    // symmetry itself, or |g(x, y) - g(511 - x, 511 - y)| of the grey values.
    void plainValues_data()
    {
        QTest::addColumn<Kernel>("kernel");
        // Empty kernels have no cells to divide by, so they must fall back to the plain value
        // instead of computing 0 / 0. One dimension of 0 is enough to make a rectangle empty.
        QTest::newRow("0 x 0, the form's start") << Kernel { Rectangle, 0, 0 };
        QTest::newRow("3 x 0 is empty") << Kernel { Rectangle, 3, 0 };
        QTest::newRow("0 x 5 is empty") << Kernel { Rectangle, 0, 5 };
        QTest::newRow("1 x 1 sums one cell") << Kernel { Rectangle, 1, 1 };
        QTest::newRow("radius 0 sums one cell") << Kernel { Circle, 0, 0 };
        QTest::newRow("negative width is clamped to empty") << Kernel { Rectangle, -3, 4 };
    }

    void plainValues()
    {
        QFETCH(Kernel, kernel);
        Grid aoi;
        Grid raw;
        // 511 - 10 = 501 and 511 - 20 = 491, so these two cells are mirror partners, and approach
        // 1 must give |200 - 50| = 150 at both.
        aoi[10][20] = 200.0;
        aoi[501][491] = 50.0;
        raw[10][20] = 17.0;
        raw[0][511] = 255.0;
        for (int approach : { 0, 1 }) {
            for (bool direct : { false, true }) {
                SymmetryFilter filter;
                filter.allocateResult();
                setKernel(filter, kernel);
                if (direct)
                    filter.calculateDirect(approach, aoi, raw, 1, 1);
                else
                    filter.calculate(approach, aoi, raw, 1, 1);
                double** r = filter.result();
                if (approach == 0) {
                    QCOMPARE(r[10][20], 17.0);
                    QCOMPARE(r[0][511], 255.0);
                    // The grey value here is 50 but the raw one is 0, so this shows that approach
                    // 0 leaves the grey values out.
                    QCOMPARE(r[501][491], 0.0);
                } else {
                    // (10, 20) and (501, 491) mirror each other through the centre.
                    QCOMPARE(r[10][20], 150.0);
                    // Seen from this side the difference is 50 - 200; the 150 shows that its
                    // absolute value is taken.
                    QCOMPARE(r[501][491], 150.0);
                    // Raw holds 255 here, while both grey values of the pair (0, 511) and (511, 0)
                    // are 0: approach 1 does not read the raw grid.
                    QCOMPARE(r[0][511], 0.0);
                }
            }
        }
    }

    // Steps of 2 sample cell (2i, 2j); from i = 256 on that lies outside the grid.
    void stepsOfTwo_data()
    {
        QTest::addColumn<Kernel>("kernel");
        QTest::addColumn<int>("i");
        QTest::addColumn<int>("j");
        QTest::addColumn<double>("expected");
        const Kernel empty { Rectangle, 0, 0 };
        // Cell (10, 14) holds 10 + 14 = 24. The factor 1.0 makes the value a double, because Qt
        // Test rejects an int in a double column.
        QTest::newRow("empty kernel samples (2i, 2j)") << empty << 5 << 7 << 1.0 * (10 + 14);
        QTest::newRow("empty kernel outside the grid") << empty << 256 << 7 << 0.0;
        QTest::newRow("empty kernel far outside") << empty << 511 << 511 << 0.0;
        const Kernel square { Rectangle, 3, 3 };
        // At (512, 2) only column 511, rows 1 to 3, fall inside: 512 + 513 + 514 = 1539.
        QTest::newRow("3 x 3 half outside") << square << 256 << 1 << 1539.0 / 9;
        // i = 257 is centred on x 514, so the square covers columns 513 to 515 and no longer
        // touches column 511.
        QTest::newRow("3 x 3 wholly outside") << square << 257 << 1 << 0.0;
    }

    void stepsOfTwo()
    {
        QFETCH(Kernel, kernel);
        QFETCH(int, i);
        QFETCH(int, j);
        QFETCH(double, expected);
        // Cell (x, y) holds x + y.
        Grid raw;
        for (int x = 0; x < N; ++x)
            for (int y = 0; y < N; ++y)
                raw[x][y] = x + y;
        for (bool direct : { false, true }) {
            SymmetryFilter filter;
            filter.allocateResult();
            setKernel(filter, kernel);
            if (direct)
                filter.calculateDirect(0, raw, raw, 2, 2);
            else
                filter.calculate(0, raw, raw, 2, 2);
            QCOMPARE(filter.result()[i][j], expected);
        }
    }

    void unknownApproach_data()
    {
        QTest::addColumn<int>("approach");
        QTest::newRow("approach 2") << 2;
        QTest::newRow("approach -1") << -1;
    }

    void unknownApproach()
    {
        QFETCH(int, approach);
        Grid ones(1.0);
        for (bool direct : { false, true }) {
            SymmetryFilter filter;
            filter.allocateResult();
            filter.setCircle(3);
            // The planted 9.0 shows that an unknown approach clears the result: a calculation that
            // merely returned early would leave it in place.
            filter.result()[100][100] = 9.0;
            if (direct)
                filter.calculateDirect(approach, ones, ones, 1, 1);
            else
                filter.calculate(approach, ones, ones, 1, 1);
            QCOMPARE(filter.result()[100][100], 0.0);
            QCOMPARE(filter.result()[0][0], 0.0);
            QCOMPARE(filter.result()[511][511], 0.0);
        }
    }

    // The running sums against the plain kernel sum, bit for bit, over the
    // whole grid, for kernels small enough to sum directly in a test.
    void runningSumsMatchTheKernelSum_data()
    {
        QTest::addColumn<Kernel>("kernel");
        QTest::addColumn<int>("hStep");
        QTest::addColumn<int>("vStep");
        QTest::addColumn<int>("lowest");
        QTest::addColumn<int>("highest");
        QTest::newRow("rectangle 3 x 3") << Kernel { Rectangle, 3, 3 } << 1 << 1 << 0 << 255;
        QTest::newRow("rectangle 2 x 1") << Kernel { Rectangle, 2, 1 } << 1 << 1 << 0 << 255;
        QTest::newRow("rectangle 4 x 7, even and odd") << Kernel { Rectangle, 4, 7 } << 1 << 1 << 0 << 255;
        QTest::newRow("rectangle 1 x 1") << Kernel { Rectangle, 1, 1 } << 1 << 1 << 0 << 255;
        QTest::newRow("rectangle 0 x 0") << Kernel { Rectangle, 0, 0 } << 1 << 1 << 0 << 255;
        QTest::newRow("rectangle 5 x 0") << Kernel { Rectangle, 5, 0 } << 1 << 1 << 0 << 255;
        QTest::newRow("radius 0") << Kernel { Circle, 0, 0 } << 1 << 1 << 0 << 255;
        QTest::newRow("radius 1") << Kernel { Circle, 1, 0 } << 1 << 1 << 0 << 255;
        QTest::newRow("radius 2") << Kernel { Circle, 2, 0 } << 1 << 1 << 0 << 255;
        QTest::newRow("radius 4, by columns") << Kernel { Circle, 4, 0 } << 1 << 1 << 0 << 255;
        QTest::newRow("radius 5, square and runs") << Kernel { Circle, 5, 0 } << 1 << 1 << 0 << 255;
        QTest::newRow("radius 7") << Kernel { Circle, 7, 0 } << 1 << 1 << 0 << 255;
        QTest::newRow("radius 5, steps 2 x 3") << Kernel { Circle, 5, 0 } << 2 << 3 << 0 << 255;
        QTest::newRow("radius 2, steps 3 x 1") << Kernel { Circle, 2, 0 } << 3 << 1 << 0 << 255;
        QTest::newRow("rectangle 3 x 3, steps 2 x 2") << Kernel { Rectangle, 3, 3 } << 2 << 2 << 0 << 255;
        // A step of 0 centres every i on x 0, so all columns of the result are equal. Vertically,
        // j = 103 is already at y 515, beyond the grid and the kernel's reach.
        QTest::newRow("rectangle 6 x 2, steps 0 x 5") << Kernel { Rectangle, 6, 2 } << 0 << 5 << 0 << 255;
        // With a step of -1, column i is centred on x = -i, so radius 5 touches the grid only for
        // i from 0 to 5; everything after that must be 0.
        QTest::newRow("radius 5, negative steps") << Kernel { Circle, 5, 0 } << -1 << -2 << 0 << 255;
        QTest::newRow("rectangle 3 x 5, negative steps") << Kernel { Rectangle, 3, 5 } << -1 << 1 << 0 << 255;
        // From i = 2 on the position is 4000000000 or more, beyond a 32-bit int. A product
        // computed in int would overflow, and a wrapped position could land inside the grid again.
        // The huge negative step below tests the other end.
        QTest::newRow("radius 5, huge steps") << Kernel { Circle, 5, 0 } << 2000000000 << 7 << 0 << 255;
        QTest::newRow("rectangle 2 x 2, huge negative step") << Kernel { Rectangle, 2, 2 } << 1 << -2000000000 << 0 << 255;
        // Values of both signs let sums cancel, and a mirrored difference can reach 4096 + 4096 =
        // 8192, twice the largest single value.
        QTest::newRow("radius 5, negative whole numbers") << Kernel { Circle, 5, 0 } << 1 << 1 << -4096 << 4096;
        QTest::newRow("rectangle 4 x 4, negative whole numbers") << Kernel { Rectangle, 4, 4 } << 1 << 1 << -4096 << 4096;
        QTest::newRow("radius 2, numbers beyond the exact range") << Kernel { Circle, 2, 0 } << 1 << 1 << 0 << 100000;
    }

    void runningSumsMatchTheKernelSum()
    {
        QFETCH(Kernel, kernel);
        QFETCH(int, hStep);
        QFETCH(int, vStep);
        QFETCH(int, lowest);
        QFETCH(int, highest);
        Grid aoi;
        Grid raw;
        fillRandom(aoi, 11, lowest, highest);
        fillRandom(raw, 12, lowest, highest);
        for (int approach : { 0, 1 }) {
            SymmetryFilter fast;
            SymmetryFilter direct;
            fast.allocateResult();
            direct.allocateResult();
            setKernel(fast, kernel);
            setKernel(direct, kernel);
            // Both filters get the same kernel, grids and steps, so the method of summing is all
            // that differs between them.
            fast.calculate(approach, aoi, raw, hStep, vStep);
            direct.calculateDirect(approach, aoi, raw, hStep, vStep);
            const QString difference = firstDifference(fast.result(), direct.result());
            QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("approach %1, %2").arg(approach).arg(difference)));
        }
    }

    // Grids with fractions or NaN are summed directly: still the same bits.
    void gridsThatAreNotWhole_data()
    {
        QTest::addColumn<double>("odd");
        // Sums of fractions are rounded, so their last bits depend on the order of the additions.
        // Adding and subtracting along a row could end in other bits than a plain kernel sum.
        QTest::newRow("a fraction") << 0.3;
        // NaN and infinity cannot be taken out of a running sum again: NaN - NaN and infinity -
        // infinity are both NaN. They would spoil cells whose kernel does not even reach (40, 60).
        QTest::newRow("NaN") << std::nan("");
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
    }

    void gridsThatAreNotWhole()
    {
        QFETCH(double, odd);
        Grid grid;
        fillRandom(grid, 5, 0, 255);
        grid[40][60] = odd;
        for (int approach : { 0, 1 }) {
            SymmetryFilter fast;
            SymmetryFilter direct;
            fast.allocateResult();
            direct.allocateResult();
            fast.setCircle(3);
            direct.setCircle(3);
            fast.calculate(approach, grid, grid, 1, 1);
            direct.calculateDirect(approach, grid, grid, 1, 1);
            const QString difference = firstDifference(fast.result(), direct.result());
            QVERIFY2(difference.isEmpty(), qPrintable(difference));
        }
    }

    // Kernels too large to sum over the whole grid in a test: the running sums
    // against the cell's own kernel sum at the corners, the edges, the centre
    // and cells drawn at random.
    void largeKernelsMatchTheKernelSum_data()
    {
        QTest::addColumn<Kernel>("kernel");
        QTest::addColumn<int>("step");
        // Radius 100 covers roughly 31400 cells; summing them for each of the 262144 results would
        // take over 8 billion additions. That is why only selected cells are checked here.
        QTest::newRow("radius 30") << Kernel { Circle, 30, 0 } << 1;
        QTest::newRow("radius 100, the form's largest") << Kernel { Circle, 100, 0 } << 1;
        QTest::newRow("radius 100, steps of 2") << Kernel { Circle, 100, 0 } << 2;
        QTest::newRow("radius 255, the largest") << Kernel { Circle, 255, 0 } << 1;
        QTest::newRow("rectangle 100 x 100") << Kernel { Rectangle, 100, 100 } << 1;
        // Width 512 covers x - 256 to x + 255, so at (256, 256) the kernel takes in the whole
        // grid, and at (0, 0) a quarter of it.
        QTest::newRow("rectangle 512 x 512") << Kernel { Rectangle, 512, 512 } << 1;
        QTest::newRow("rectangle 512 x 1") << Kernel { Rectangle, 512, 1 } << 2;
    }

    void largeKernelsMatchTheKernelSum()
    {
        QFETCH(Kernel, kernel);
        QFETCH(int, step);
        Grid aoi;
        Grid raw;
        fillRandom(aoi, 21, 0, 255);
        fillRandom(raw, 22, 0, 255);
        std::vector<std::pair<int, int>> cells = { { 0, 0 }, { 0, 511 }, { 511, 0 }, { 511, 511 },
                                                   { 256, 256 }, { 255, 0 }, { 0, 300 }, { 511, 17 },
                                                   { 100, 511 }, { 300, 400 } };
        std::mt19937 random(3);
        std::uniform_int_distribution<int> index(0, N - 1);
        // Adds 30 cells to the 10 fixed ones. Values in braces are evaluated left to right, so the
        // fixed seed gives the pairs in a defined order.
        for (int k = 0; k < 30; ++k)
            cells.push_back({ index(random), index(random) });
        SymmetryFilter filter;
        filter.allocateResult();
        setKernel(filter, kernel);
        for (int approach : { 0, 1 }) {
            filter.calculate(approach, aoi, raw, step, step);
            for (const auto& [i, j] : cells) {
                // The single-cell methods take grid positions, not result indices, so the step is
                // applied here. With steps of 2 the position goes up to 1022, which also checks
                // centres outside the grid.
                const int x = i * step;
                const int y = j * step;
                const double expected = approach == 0
                    ? filter.average(raw, x, y, N, N)
                    : filter.averagedDifference(aoi, x, y, N - 1 - x, N - 1 - y, N, N);
                QVERIFY2(sameDouble(filter.result()[i][j], expected),
                         qPrintable(QStringLiteral("approach %1 cell (%2, %3): %4 against %5")
                                        .arg(approach).arg(i).arg(j)
                                        .arg(filter.result()[i][j], 0, 'g', 17).arg(expected, 0, 'g', 17)));
            }
        }
    }

    // Sizes beyond the kernel storage act as the largest size.
    void kernelSizesAreClamped_data()
    {
        QTest::addColumn<Kernel>("requested");
        QTest::addColumn<Kernel>("clamped");
        QTest::newRow("width 600") << Kernel { Rectangle, 600, 3 } << Kernel { Rectangle, 512, 3 };
        QTest::newRow("height 100000") << Kernel { Rectangle, 2, 100000 } << Kernel { Rectangle, 2, 512 };
        // Radius 255 spans 2 * 255 + 1 = 511 cells; radius 256 would span 513, more than the 512
        // at which rectangles are capped.
        QTest::newRow("radius 300") << Kernel { Circle, 300, 0 } << Kernel { Circle, 255, 0 };
        QTest::newRow("radius -4") << Kernel { Circle, -4, 0 } << Kernel { Circle, 0, 0 };
    }

    void kernelSizesAreClamped()
    {
        QFETCH(Kernel, requested);
        QFETCH(Kernel, clamped);
        Grid grid;
        fillRandom(grid, 9, 0, 255);
        SymmetryFilter a;
        SymmetryFilter b;
        a.allocateResult();
        b.allocateResult();
        setKernel(a, requested);
        setKernel(b, clamped);
        a.calculate(1, grid, grid, 1, 1);
        b.calculate(1, grid, grid, 1, 1);
        const QString difference = firstDifference(a.result(), b.result());
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        // (508, 507) is the mirror partner of (3, 4). This checks that the single-cell method
        // obeys the clamped size too, not just calculate.
        QVERIFY(sameDouble(a.averagedDifference(grid, 3, 4, 508, 507, N, N), a.result()[3][4]));
    }

    // A kernel set after another replaces it: the cells the new one leaves
    // unset are never read.
    void smallerKernelAfterALargerOne()
    {
        Grid ones(1.0);
        SymmetryFilter filter;
        filter.allocateResult();
        filter.setCircle(50);
        filter.setRectangle(3, 3);
        // In a grid of ones, cells left over from the radius 50 disc would change the sum or the
        // divisor, and the corner would no longer give 4 / 9. The second change goes from a
        // rectangle back to a circle, with the same result grid reused.
        filter.calculate(0, ones, ones, 1, 1);
        QCOMPARE(filter.result()[0][0], 4.0 / 9);
        filter.setCircle(1);
        filter.calculate(0, ones, ones, 1, 1);
        QCOMPARE(filter.result()[0][0], 0.6);
    }

    void averageOutsideTheGrid()
    {
        Grid ones(1.0);
        SymmetryFilter filter;
        // No allocateResult here: average and averagedDifference return their value directly and
        // need only a kernel.
        filter.setRectangle(0, 0);
        QCOMPARE(filter.average(ones, -1, 0, N, N), 0.0);
        QCOMPARE(filter.average(ones, 511, 511, N, N), 1.0);
        filter.setRectangle(3, 3);
        // The square's right column would be at the largest int plus 1. The position has to be
        // handled without int overflow and count as outside.
        QCOMPARE(filter.average(ones, std::numeric_limits<int>::max(), 0, N, N), 0.0);
        // Around (0, 0) only 4 of the 9 cells are inside, around (256, 256) all 9 are. The 5
        // missing ones make a difference of 5, over the full divisor 9.
        QCOMPARE(filter.averagedDifference(ones, 0, 0, 256, 256, N, N), 5.0 / 9);
    }
};

// Builds a main with a QCoreApplication, so the test runs without a display. The .moc file has to
// be included after the class, because a class with Q_OBJECT declared in a .cpp file gets its
// meta-object code that way.
QTEST_GUILESS_MAIN(TestSymmetryFilter)
#include "tst_SymmetryFilter.moc"
