/*
 * Exercises SolutionGrid, which multiplies image and mask grids into one product per cell, flags
 * cells whose value lies in an interval, drops small connected areas of flagged cells and draws
 * each stage as a picture. The calls build on one another: reset, the multiplications,
 * applyInterval, removeSmallAreas, then isPathology and the overlays. Cases worked by hand come
 * with plain versions of the same computations, which are compared with the class on random grids.
 * Grids are indexed [x][y], and the flat vectors beside them use x * height + y.
 */
#include <QtTest>

#include "AOIGrid.h"
#include "SafeConversion.h"
#include "SameDouble.h"
#include "SolutionGrid.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();
// QImage::pixel returns the alpha as well, so both constants spell it out: a flagged cell is
// opaque red, any other one fully transparent black.
const QRgb Red = qRgba(255, 0, 0, 255);
const QRgb Transparent = qRgba(0, 0, 0, 0);

// A 512 × 512 solution whose values are 1.0 on the given cells and 0.0 elsewhere,
// with exactly those cells flagged.
void flagCells(SolutionGrid& grid, const QList<QPoint>& cells)
{
    // After a reset the product is 1.0 in each cell, so multiplying by the mask leaves exactly the
    // mask's values in the grid.
    grid.reset(AOI_GRID_SIZE, AOI_GRID_SIZE);
    AOIGrid mask = allocateAOIGrid(0.0);
    for (const QPoint& cell : cells)
        mask[cell.x()][cell.y()] = 1.0;
    grid.multiplyMask(mask);
    freeGrid(mask);
    // The interval takes in the 1.0 of the listed cells and leaves out the 0.0 of the others. This
    // replaces the flags but removes nothing; callers do that themselves.
    grid.applyInterval(0.5, 1.0);
}

// The small-area removal written the plain way, on a label grid [x][y] kept by the
// caller: flagged cells become 1, each area is filled from its first cell with an
// explicit stack, visiting the eight neighbours, and an area of fewer than minSize
// cells goes back to 0, the others stay 2. Unflagged cells keep their label.
void referenceRemoval(const std::vector<std::vector<bool>>& flagged, std::vector<std::vector<int>>& labels,
                      int minSize)
{
    const int width = static_cast<int>(flagged.size());
    // The first column gives the height, so it may be looked at only when there is a column at
    // all.
    const int height = width > 0 ? static_cast<int>(flagged[0].size()) : 0;
    // A cell kept as 2 by an earlier call goes back to 1 if it is flagged again and is judged
    // anew. An unflagged 2 stays as it is, and since the fill crosses only cells labelled 1, it
    // neither joins an area nor adds to its size.
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            if (flagged[x][y])
                labels[x][y] = 1;
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            // Cells of areas already filled are 2 or 0 by now, so an area is handled once, from
            // the first of its cells in scan order.
            if (labels[x][y] != 1)
                continue;
            labels[x][y] = 2;
            std::vector<QPoint> stack{QPoint(x, y)};
            std::vector<QPoint> area{QPoint(x, y)};
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                // The loops pass over the cell itself too, but it is already labelled 2 and fails
                // the test. The bounds are checked before labels is indexed, so cells at the
                // border have fewer neighbours and nothing wraps round.
                for (int nx = p.x() - 1; nx <= p.x() + 1; ++nx)
                    for (int ny = p.y() - 1; ny <= p.y() + 1; ++ny)
                        if (nx >= 0 && nx < width && ny >= 0 && ny < height && labels[nx][ny] == 1) {
                            // The label changes when the cell is pushed, not when it is popped.
                            // Otherwise a cell reached from two neighbours would be pushed twice
                            // and counted twice in the area.
                            labels[nx][ny] = 2;
                            stack.push_back(QPoint(nx, ny));
                            area.push_back(QPoint(nx, ny));
                        }
            }
            // The area must be complete before its size can decide: three cells stay at minSize 3
            // and go at minSize 4.
            if (static_cast<int>(area.size()) < minSize)
                for (const QPoint& cell : area)
                    labels[cell.x()][cell.y()] = 0;
        }
}

// A grid of random cells in which every kind of value a product can meet occurs:
// ordinary symmetries and mask values, zeros of both signs, negatives, values
// above 255, infinities and NaN.
double** randomCells(int width, int height, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> kind(0, 19);
    std::uniform_real_distribution<double> grey(0.0, 255.0);
    const double specials[] = { 0.0, -0.0, 1.0, 255.0, -3.5, 700.0, Inf, -Inf, NaN, 1.0e300 };
    double** grid = allocateGrid<double>(width, height, 0.0);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            // Kinds 0 to 9 pick the special of that index and 10 to 19 an ordinary grey, so each
            // special takes about one cell in twenty.
            const int k = kind(random);
            grid[x][y] = k < 10 ? specials[k] : grey(random);
        }
    return grid;
}

// The overlay of the flagged cells drawn the plain way: a transparent picture
// with a red pixel set on each of them, line by line.
QImage referenceRedPoints(const std::vector<bool>& marked, int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so the fill is needed before single pixels are set.
    image.fill(QColor(0, 0, 0, 0));
    // The picture is walked row by row but marked is stored column by column: at height 5, cell
    // (2, 3) is entry 2 * 5 + 3 = 13.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (marked[static_cast<size_t>(x) * height + y])
                image.setPixel(x, y, QColor(Qt::red).rgba());
    return image;
}

} // namespace

class TestSolutionGrid : public QObject
{
    Q_OBJECT

private slots:
    void freshProductIsOneEverywhere()
    {
        SolutionGrid grid;
        grid.reset(512, 512);
        // The product starts at 1.0 because that leaves the first factor unchanged. The first and
        // the last cell stand for the whole grid.
        QCOMPARE(grid.values()[0][0], 1.0);
        QCOMPARE(grid.values()[511][511], 1.0);
        QCOMPARE(grid.averageSignal(), 1.0);
        QCOMPARE(grid.intervalPixelCount(), 0);
        const QImage image = grid.valuesImage();
        QCOMPARE(image.size(), QSize(512, 512));
        QCOMPARE(image.format(), QImage::Format_RGB32);
        QCOMPARE(image.pixel(0, 0), qRgb(255, 255, 255));
        QCOMPARE(image.pixel(300, 17), qRgb(255, 255, 255));
    }

    void resetWithTheSameSizeRestoresTheStartValues()
    {
        SolutionGrid grid;
        grid.reset(512, 512);
        // Kept so that the check after the second reset can compare pointers: the same size must
        // reuse the storage, and a pointer held by a caller stays usable.
        double** storage = grid.values();
        AOIGrid zeros = allocateAOIGrid(0.0);
        // Moves every kind of state away from its start: the values to 0, then all cells flagged
        // by the interval [0, 0], then all of them kept as areas of at least 1. Anything the next
        // reset forgot would show.
        grid.multiplyImage(zeros, 1.0);
        grid.applyInterval(0.0, 0.0);
        grid.removeSmallAreas(1);
        QCOMPARE(grid.intervalPixelCount(), 512 * 512);
        QVERIFY(grid.isPathology(512 * 512));

        grid.reset(512, 512);
        QCOMPARE(grid.values(), storage);
        QCOMPARE(grid.values()[100][200], 1.0);
        QCOMPARE(grid.intervalPixelCount(), 0);
        QVERIFY(!grid.isPathology(1));
        QCOMPARE(grid.intervalImage().pixel(100, 200), Transparent);
        freeGrid(zeros);
    }

    void resetWithAnotherSizeRebuildsTheGrids()
    {
        SolutionGrid grid;
        grid.reset(512, 512);
        // Flags and kept cells are set at the old size first, so that a count carried over to the
        // new grids would be noticed.
        grid.applyInterval(1.0, 1.0);
        grid.removeSmallAreas(1);
        grid.reset(3, 7);
        QCOMPARE(grid.valuesImage().size(), QSize(3, 7));
        QCOMPARE(grid.intervalImage().size(), QSize(3, 7));
        // Column 2, row 6 is the last cell of a 3 x 7 grid; with width and height swapped it would
        // not exist.
        QCOMPARE(grid.values()[2][6], 1.0);
        QCOMPARE(grid.intervalPixelCount(), 0);
        QVERIFY(!grid.isPathology(1));
        // All 21 cells of the new size take part.
        grid.applyInterval(1.0, 1.0);
        QCOMPARE(grid.intervalPixelCount(), 21);
    }

    void emptyGrid()
    {
        // An object that was never reset must answer too: a null picture, a count of 0, and NaN
        // for a mean over no cells.
        SolutionGrid neverReset;
        QVERIFY(neverReset.valuesImage().isNull());
        QVERIFY(std::isnan(neverReset.averageSignal()));
        QCOMPARE(neverReset.intervalPixelCount(), 0);

        SolutionGrid grid;
        grid.reset(0, 0);
        QVERIFY(std::isnan(grid.averageSignal()));
        grid.applyInterval(0.0, 1.0);
        grid.removeSmallAreas(2);
        QCOMPARE(grid.intervalPixelCount(), 0);
        // The kept count of 0 reaches a threshold of 0, so even a grid without cells is pathology
        // there.
        QVERIFY(grid.isPathology(0));
        QVERIFY(!grid.isPathology(1));
        QVERIFY(grid.valuesImage().isNull());
        QVERIFY(grid.intervalImage().isNull());
        QVERIFY(grid.pathologyImage().isNull());
    }

    void multiplyImage_data()
    {
        QTest::addColumn<double>("symmetry");
        QTest::addColumn<double>("amplification");
        QTest::addColumn<double>("expected");
        QTest::newRow("full symmetry at amplification 1 keeps the value") << 255.0 << 1.0 << 1.0;
        QTest::newRow("no symmetry gives 0") << 0.0 << 1.0 << 0.0;
        QTest::newRow("half symmetry doubled gives 1") << 127.5 << 2.0 << 1.0;
        // A cell is multiplied by symmetry / 255 * amplification, here 51 / 255 * 1 = 0.2.
        QTest::newRow("51 of 255 is a fifth") << 51.0 << 1.0 << 0.2;
        QTest::newRow("amplification 3 pushes above 1") << 255.0 << 3.0 << 3.0;
    }

    void multiplyImage()
    {
        QFETCH(double, symmetry);
        QFETCH(double, amplification);
        QFETCH(double, expected);
        SolutionGrid grid;
        grid.reset(512, 512);
        // The other cells hold 255 and so receive the bare amplification, which is checked on the
        // neighbour in column 255. A wrong cell or a shifted column would show there.
        AOIGrid smoothed = allocateAOIGrid(255.0);
        smoothed[256][100] = symmetry;
        grid.multiplyImage(smoothed, amplification);
        QCOMPARE(grid.values()[256][100], expected);
        QCOMPARE(grid.values()[255][100], amplification);
        freeGrid(smoothed);
    }

    void productOfSeveralGrids()
    {
        // 1.0 × (204 / 255 × 1.0) × (127.5 / 255 × 2.0) × mask 0.5 = 0.8 × 1.0 × 0.5.
        SolutionGrid grid;
        grid.reset(512, 512);
        AOIGrid t2 = allocateAOIGrid(204.0);
        AOIGrid dwi = allocateAOIGrid(127.5);
        AOIGrid mask = allocateAOIGrid(0.5);
        mask[10][20] = 0.0;
        grid.multiplyImage(t2, 1.0);
        grid.multiplyImage(dwi, 2.0);
        grid.multiplyMask(mask);
        // Compared with a tolerance, since 204 / 255 has no exact binary form and the product
        // carries rounding.
        QVERIFY(qFuzzyCompare(grid.values()[0][0], 0.4));
        QCOMPARE(grid.values()[10][20], 0.0);
        // The zero cell is left out of the mean of the positive values (the sum of
        // 262143 equal terms carries some rounding).
        QVERIFY(qAbs(grid.averageSignal() - 0.4) < 1e-9);
        freeGrid(t2);
        freeGrid(dwi);
        freeGrid(mask);
    }

    void averageSignal_data()
    {
        QTest::addColumn<QList<double>>("cells");
        QTest::addColumn<double>("expected");
        QTest::newRow("all zero is NaN") << QList<double>{0.0, 0.0, 0.0, 0.0} << NaN;
        QTest::newRow("negatives are not signal") << QList<double>{-1.0, 0.0, -0.5, 0.0} << NaN;
        QTest::newRow("mean of the positive cells only")
            << QList<double>{0.0, 0.25, 0.75, -2.0} << 0.5;
        // The mean is (3 + 1) / 2 = 2. Counting values above 1 as 1 belongs to applyInterval and
        // must not leak into the mean.
        QTest::newRow("values above 1 count in full") << QList<double>{3.0, 1.0, 0.0, 0.0} << 2.0;
    }

    void averageSignal()
    {
        QFETCH(QList<double>, cells);
        QFETCH(double, expected);
        SolutionGrid grid;
        grid.reset(2, 2);
        AOIGrid mask = allocateGrid<double>(2, 2, 0.0);
        // The list is laid out as [0][0], [0][1], [1][0], [1][1]; entry 2 goes to [2 / 2][2 % 2] =
        // [1][0].
        for (int i = 0; i < 4; ++i)
            mask[i / 2][i % 2] = cells[i];
        grid.multiplyMask(mask);
        freeGrid(mask);
        if (std::isnan(expected))
            QVERIFY(std::isnan(grid.averageSignal()));
        else
            QCOMPARE(grid.averageSignal(), expected);
    }

    void applyInterval_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<bool>("flagged");
        QTest::newRow("3.7 counts as 1 inside [0.2, 1]") << 3.7 << 0.2 << 1.0 << true;
        QTest::newRow("3.7 counts as 1 outside [0.2, 0.9]") << 3.7 << 0.2 << 0.9 << false;
        QTest::newRow("lower bound is inside") << 0.2 << 0.2 << 0.9 << true;
        QTest::newRow("upper bound is inside") << 0.9 << 0.2 << 0.9 << true;
        QTest::newRow("just below the lower bound") << 0.19 << 0.2 << 0.9 << false;
        QTest::newRow("just above the upper bound") << 0.91 << 0.2 << 0.9 << false;
        QTest::newRow("zero in an interval from 0") << 0.0 << 0.0 << 0.5 << true;
        // Comparisons with NaN are false, so it passes neither bound, even with the full interval.
        QTest::newRow("NaN is never flagged") << NaN << 0.0 << 1.0 << false;
        QTest::newRow("infinity counts as 1") << Inf << 0.5 << 1.0 << true;
        // No value can be at least 0.9 and at most 0.2, so reversed bounds give an empty selection
        // and are not swapped.
        QTest::newRow("low above high flags nothing") << 0.5 << 0.9 << 0.2 << false;
    }

    void applyInterval()
    {
        QFETCH(double, value);
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(bool, flagged);
        SolutionGrid grid;
        grid.reset(512, 512);
        // -1.0 lies below each low bound in the table, so the one cell set next decides alone
        // whether the count is 0 or 1.
        AOIGrid mask = allocateAOIGrid(-1.0);
        mask[40][300] = value;
        grid.multiplyMask(mask);
        freeGrid(mask);
        grid.applyInterval(low, high);
        QCOMPARE(grid.intervalPixelCount(), flagged ? 1 : 0);
        const QImage overlay = grid.intervalImage();
        QCOMPARE(overlay.format(), QImage::Format_ARGB32);
        QCOMPARE(overlay.pixel(40, 300), flagged ? Red : Transparent);
        // The mirrored position must stay clear; it would turn red if x and y were exchanged in
        // the overlay.
        QCOMPARE(overlay.pixel(300, 40), Transparent);
    }

    void applyIntervalReplacesTheFlags()
    {
        SolutionGrid grid;
        grid.reset(512, 512);
        grid.applyInterval(0.0, 1.0);
        QCOMPARE(grid.intervalPixelCount(), 512 * 512);
        // The values are still 1.0, outside [0, 0.5]. The count falls from 262144 to 0 only if the
        // second call replaces the flags instead of adding to them.
        grid.applyInterval(0.0, 0.5);
        QCOMPARE(grid.intervalPixelCount(), 0);
    }

    void removeSmallAreas_data()
    {
        QTest::addColumn<QList<QPoint>>("flagged");
        QTest::addColumn<int>("minSize");
        QTest::addColumn<QList<QPoint>>("kept");
        const QList<QPoint> none;
        const QList<QPoint> diagonal{{100, 100}, {101, 101}};
        const QList<QPoint> antiDiagonal{{100, 101}, {101, 100}};
        const QList<QPoint> ell{{10, 10}, {10, 11}, {11, 11}};
        const QList<QPoint> single{{200, 300}};
        // These pairs would be joined only if a neighbour's coordinate wrapped round at the edge.
        // Taken as two single cells, both go at minSize 2.
        const QList<QPoint> acrossX{{511, 5}, {0, 5}};
        const QList<QPoint> acrossY{{5, 511}, {5, 0}};
        // The neighbours of (511, 511) reach to 512 in both directions, so the fill must stop at
        // the border and still find (510, 510).
        const QList<QPoint> cornerPair{{511, 511}, {510, 510}};
        // Column 51 is empty between the two cells, and connection reaches one cell in each
        // direction.
        const QList<QPoint> gapped{{50, 50}, {52, 50}};
        QTest::newRow("corner-touching pair is one area, kept at 2") << diagonal << 2 << diagonal;
        QTest::newRow("corner-touching pair is removed at 3") << diagonal << 3 << none;
        QTest::newRow("the other diagonal is one area too") << antiDiagonal << 2 << antiDiagonal;
        QTest::newRow("an L of three survives 3") << ell << 3 << ell;
        QTest::newRow("an L of three is removed at 4") << ell << 4 << none;
        QTest::newRow("a single cell is removed at 2") << single << 2 << none;
        QTest::newRow("a single cell survives 1") << single << 1 << single;
        QTest::newRow("a single cell survives 0") << single << 0 << single;
        QTest::newRow("x = 511 and x = 0 are not neighbours") << acrossX << 2 << none;
        QTest::newRow("y = 511 and y = 0 are not neighbours") << acrossY << 2 << none;
        QTest::newRow("a diagonal pair in the last corner") << cornerPair << 2 << cornerPair;
        QTest::newRow("one empty cell apart is two areas") << gapped << 2 << none;

        // A 2 × 2 block, a pair beside it (two cells away) and a lone cell: only the block
        // reaches 3.
        const QList<QPoint> block{{300, 300}, {300, 301}, {301, 300}, {301, 301}};
        QList<QPoint> mixed = block;
        // The block ends in column 301 and the pair stands in column 303, so column 302 separates
        // them. The pair has 2 cells and the lone one 1, both short of 3.
        mixed << QPoint(303, 300) << QPoint(303, 301) << QPoint(0, 0);
        QTest::newRow("only the area of four reaches 3") << mixed << 3 << block;

        // A ring of 8 cells around an empty centre is one area.
        QList<QPoint> ring;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (dx != 0 || dy != 0)
                    ring << QPoint(400 + dx, 20 + dy);
        QTest::newRow("a ring of 8 survives 8") << ring << 8 << ring;
        QTest::newRow("a ring of 8 is removed at 9") << ring << 9 << none;

        // A staircase that turns back on itself: the fill has to follow every branch.
        const QList<QPoint> zigzag{{60, 60}, {61, 61}, {62, 60}, {63, 61}, {64, 60}, {63, 59}, {62, 58}};
        QTest::newRow("a zigzag of 7 survives 7") << zigzag << 7 << zigzag;
        QTest::newRow("a zigzag of 7 is removed at 8") << zigzag << 8 << none;
    }

    void removeSmallAreas()
    {
        QFETCH(QList<QPoint>, flagged);
        QFETCH(int, minSize);
        QFETCH(QList<QPoint>, kept);
        SolutionGrid grid;
        flagCells(grid, flagged);
        // Confirms the setup before the removal is judged: exactly the listed cells are flagged.
        QCOMPARE(grid.intervalPixelCount(), int(flagged.size()));
        grid.removeSmallAreas(minSize);

        const QImage overlay = grid.pathologyImage();
        QCOMPARE(overlay.size(), QSize(512, 512));
        QCOMPARE(overlay.format(), QImage::Format_ARGB32);
        for (const QPoint& cell : flagged)
            QCOMPARE(overlay.pixel(cell), kept.contains(cell) ? Red : Transparent);
        QCOMPARE(overlay.pixel(256, 256), Transparent);
        // Exactly the kept cells count towards pathology.
        QVERIFY(grid.isPathology(int(kept.size())));
        // The two checks pin the count from both sides: it is at least kept.size() and below
        // kept.size() + 1.
        QVERIFY(!grid.isPathology(int(kept.size()) + 1));
        // Removing areas leaves the flags alone.
        QCOMPARE(grid.intervalPixelCount(), int(flagged.size()));
    }

    void removeSmallAreasOnAWholeGrid()
    {
        // Every cell flagged: one area of 512 × 512 cells, which the explicit stack
        // handles without recursion.
        SolutionGrid grid;
        grid.reset(512, 512);
        grid.applyInterval(1.0, 1.0);
        // The area has exactly minSize cells, and an area is removed only when it is smaller than
        // that.
        grid.removeSmallAreas(512 * 512);
        QVERIFY(grid.isPathology(512 * 512));
        // Works on the same flags again: the cells kept a moment ago are still flagged, so they
        // are judged anew and now miss the size by one cell.
        grid.removeSmallAreas(512 * 512 + 1);
        QVERIFY(grid.isPathology(0));
        QVERIFY(!grid.isPathology(1));
    }

    void removeSmallAreasMatchesAPlainFloodFill_data()
    {
        // Random values in [0, 1), flagged by two intervals in turn without a reset:
        // the second removal meets cells that the first kept and that are no longer
        // flagged. Densities below, near and above the point (about 0.41) where
        // 8-connected cells start to form one area spanning the grid.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("density");
        QTest::addColumn<int>("minSize");
        QTest::addColumn<double>("secondDensity");
        QTest::addColumn<int>("secondMinSize");
        QTest::newRow("512 x 512, sparse 5 %, areas of 2") << QSize(512, 512) << 0.05 << 2 << 0.1 << 3;
        QTest::newRow("512 x 512, 20 %, areas of 5") << QSize(512, 512) << 0.2 << 5 << 0.3 << 10;
        QTest::newRow("512 x 512, 40 %, near the spanning point") << QSize(512, 512) << 0.4 << 30 << 0.42 << 200;
        QTest::newRow("512 x 512, 60 %, one large area and islands") << QSize(512, 512) << 0.6 << 4 << 0.15 << 2;
        QTest::newRow("512 x 512, 90 %, minSize 1 keeps everything") << QSize(512, 512) << 0.9 << 1 << 0.5 << 0;
        QTest::newRow("512 x 512, 97 %, an area larger than minSize 100000") << QSize(512, 512) << 0.97 << 100000 << 0.3 << 6;
        QTest::newRow("37 x 91, 30 %") << QSize(37, 91) << 0.3 << 3 << 0.5 << 8;
        QTest::newRow("91 x 37, 45 %") << QSize(91, 37) << 0.45 << 7 << 0.25 << 2;
        QTest::newRow("1 x 300, a single column") << QSize(1, 300) << 0.5 << 3 << 0.7 << 4;
        QTest::newRow("300 x 1, a single row") << QSize(300, 1) << 0.5 << 3 << 0.7 << 4;
    }

    void removeSmallAreasMatchesAPlainFloodFill()
    {
        QFETCH(QSize, size);
        QFETCH(double, density);
        QFETCH(int, minSize);
        QFETCH(double, secondDensity);
        QFETCH(int, secondMinSize);
        const int width = size.width();
        const int height = size.height();
        // The density goes into the seed as well, because the size alone would give all the 512 x
        // 512 rows the same values.
        std::mt19937 generator(static_cast<unsigned>(width * 1000 + height) ^ static_cast<unsigned>(density * 1e6));
        std::uniform_real_distribution<double> uniform(0.0, 1.0);
        double** values = allocateGrid<double>(width, height, 0.0);
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y)
                values[x][y] = uniform(generator);
        SolutionGrid grid;
        grid.reset(width, height);
        // Multiplying the 1.0 of a fresh grid by a value returns that value exactly, so the flags
        // can be worked out from values below without any rounding difference.
        grid.multiplyMask(values);

        // Lives outside the lambda so that the second round starts from the labels of the first,
        // just as the grid does when removals follow each other without a reset.
        std::vector<std::vector<int>> labels(width, std::vector<int>(height, 0));
        const auto removeAndCompare = [&](double low, double high, int areaSize) {
            grid.applyInterval(low, high);
            std::vector<std::vector<bool>> flagged(width, std::vector<bool>(height, false));
            for (int x = 0; x < width; ++x)
                for (int y = 0; y < height; ++y)
                    flagged[x][y] = low <= values[x][y] && values[x][y] <= high;
            grid.removeSmallAreas(areaSize);
            referenceRemoval(flagged, labels, areaSize);
            const QImage overlay = grid.pathologyImage();
            // Differences are counted and compared once at the end, which spares a QtTest check
            // for each of up to 262144 cells.
            int kept = 0;
            int mismatches = 0;
            for (int x = 0; x < width; ++x)
                for (int y = 0; y < height; ++y) {
                    kept += labels[x][y] == 2 ? 1 : 0;
                    mismatches += (overlay.pixel(x, y) == Red) != (labels[x][y] == 2) ? 1 : 0;
                }
            QCOMPARE(mismatches, 0);
            QVERIFY(grid.isPathology(kept));
            QVERIFY(!grid.isPathology(kept + 1));
        };
        // The first round flags the low end of the values and the second the high end. With 0.05
        // and 0.1 these are [0, 0.05] and [0.9, 1], which do not overlap, so areas kept first are
        // unflagged in the second removal. With 0.9 and 0.5 they share [0.5, 0.9], and those cells
        // are judged again.
        removeAndCompare(0.0, density, minSize);
        // A failed check returns only from the lambda, so the failure is asked for here before
        // going on. The grid is then freed in either case.
        if (!QTest::currentTestFailed())
            removeAndCompare(1.0 - secondDensity, 1.0, secondMinSize);
        freeGrid(values);
    }

    void keptCellsStayKeptWhenNoLongerFlagged()
    {
        // Removal relabels only flagged cells: a kept area whose cells are no longer
        // flagged stays in the count and the picture until the next reset.
        SolutionGrid grid;
        // The three cells touch only at their corners and form one area of exactly 3.
        flagCells(grid, {{10, 10}, {11, 11}, {12, 12}});
        grid.removeSmallAreas(3);
        QVERIFY(grid.isPathology(3));
        // Values above 1 count as 1 in the interval, so no value can reach [2, 3] and all flags
        // are dropped.
        grid.applyInterval(2.0, 3.0);
        QCOMPARE(grid.intervalPixelCount(), 0);
        // With nothing flagged there is nothing to relabel, and the count must stay at 3 instead
        // of being built from this call's areas alone.
        grid.removeSmallAreas(3);
        QVERIFY(grid.isPathology(3));
        QVERIFY(!grid.isPathology(4));
        QCOMPARE(grid.pathologyImage().pixel(11, 11), Red);
        grid.reset(512, 512);
        QVERIFY(!grid.isPathology(1));
    }

    void isPathology_data()
    {
        QTest::addColumn<QList<QPoint>>("flagged");
        QTest::addColumn<int>("minPixels");
        QTest::addColumn<bool>("pathology");
        const QList<QPoint> none;
        const QList<QPoint> three{{10, 10}, {11, 10}, {12, 10}};
        QTest::newRow("0 is pathology even without a flagged cell") << none << 0 << true;
        QTest::newRow("1 without a flagged cell") << none << 1 << false;
        QTest::newRow("exactly the threshold") << three << 3 << true;
        QTest::newRow("one cell short") << three << 4 << false;
    }

    void isPathology()
    {
        QFETCH(QList<QPoint>, flagged);
        QFETCH(int, minPixels);
        QFETCH(bool, pathology);
        SolutionGrid grid;
        flagCells(grid, flagged);
        // A minSize of 1 removes nothing, so the count compared with the threshold is the number
        // of flagged cells.
        grid.removeSmallAreas(1);
        QCOMPARE(grid.isPathology(minPixels), pathology);
    }

    void valuesImage_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("grey");
        QTest::newRow("1.0 is white") << 1.0 << 255;
        // The grey is the value times 255 with the fraction cut off: 0.999 * 255 = 254.745 gives
        // 254, where rounding would give 255.
        QTest::newRow("0.999 truncates to 254") << 0.999 << 254;
        QTest::newRow("0.5 truncates to 127") << 0.5 << 127;
        QTest::newRow("0 is black") << 0.0 << 0;
        QTest::newRow("1.5 is above 1: white") << 1.5 << 255;
        QTest::newRow("2.0 is above 1: white") << 2.0 << 255;
        QTest::newRow("just above 1: white") << 1.0000001 << 255;
        QTest::newRow("99.99, the largest amplification: white") << 99.99 << 255;
        QTest::newRow("-0.5 is below 0: black") << -0.5 << 0;
        // The product is -0.255, which truncation alone already brings to 0; the row with -0.5,
        // giving -127.5, is the one that needs the lower limit.
        QTest::newRow("-0.001 is below 0: black") << -0.001 << 0;
        QTest::newRow("a huge value shows white") << 1.0e300 << 255;
        QTest::newRow("infinity shows white") << Inf << 255;
        QTest::newRow("minus infinity shows black") << -Inf << 0;
        QTest::newRow("NaN shows black") << NaN << 0;
    }

    void valuesImage()
    {
        QFETCH(double, value);
        QFETCH(int, grey);
        SolutionGrid grid;
        grid.reset(512, 512);
        AOIGrid mask = allocateAOIGrid(1.0);
        // A cell in a corner off the diagonal, so that exchanged axes would colour pixel (0, 511),
        // which is checked to be white.
        mask[511][0] = value;
        grid.multiplyMask(mask);
        freeGrid(mask);
        const QImage image = grid.valuesImage();
        QCOMPARE(image.pixel(511, 0), qRgb(grey, grey, grey));
        QCOMPARE(image.pixel(0, 511), qRgb(255, 255, 255));
    }

    void hugeAmplificationsStayDefined()
    {
        // 255 / 255 × 1e200, twice: the product overflows to infinity; a zero symmetry
        // multiplied in afterwards turns its cell into infinity × 0 = NaN.
        SolutionGrid grid;
        grid.reset(512, 512);
        AOIGrid smoothed = allocateAOIGrid(255.0);
        grid.multiplyImage(smoothed, 1.0e200);
        // The exact product would be 1e400, beyond the largest double of about 1.8e308, so each
        // cell becomes infinity.
        grid.multiplyImage(smoothed, 1.0e200);
        // Set only after the overflow. A zero from the start would have kept the cell at 0, since
        // 0 times a finite factor is 0.
        smoothed[7][8] = 0.0;
        grid.multiplyImage(smoothed, 1.0);
        freeGrid(smoothed);
        QVERIFY(std::isinf(grid.values()[0][0]));
        QVERIFY(std::isnan(grid.values()[7][8]));
        const QImage image = grid.valuesImage();
        QCOMPARE(image.pixel(0, 0), qRgb(255, 255, 255));
        QCOMPARE(image.pixel(7, 8), qRgb(0, 0, 0));
        // Infinity counts as 1 in the interval, NaN never.
        grid.applyInterval(1.0, 1.0);
        // One cell fewer than the grid has: the NaN at (7, 8) fails the comparison while infinity
        // is taken as 1.
        QCOMPARE(grid.intervalPixelCount(), 512 * 512 - 1);
    }

    // What the passes below are checked with: every bit counts, zeros of both signs
    // included, but a NaN matches any NaN whatever its sign or payload.
    void cellComparison_data()
    {
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<bool>("same");
        // NaN differs from itself under ==, so the comparison needs a case of its own for two
        // NaNs. copysign changes nothing but the sign bit.
        QTest::newRow("NaN against the NaN of the other sign") << NaN << std::copysign(NaN, -1.0) << true;
        QTest::newRow("NaN against a NaN with another payload")
            << NaN << std::bit_cast<double>(std::uint64_t{0x7ff8000000000123}) << true;
        QTest::newRow("NaN against a number") << NaN << 1.0 << false;
        QTest::newRow("zero against NaN") << 0.0 << NaN << false;
        // The operator == would call these zeros equal, so the comparison has to look at the bits.
        QTest::newRow("zeros of both signs differ") << 0.0 << -0.0 << false;
        // nextafter gives the very next double, about 2.2e-16 further on, which a comparison with
        // a tolerance would let through.
        QTest::newRow("neighbouring doubles differ") << 1.0 << std::nextafter(1.0, 2.0) << false;
        QTest::newRow("equal infinities") << Inf << Inf << true;
        QTest::newRow("infinities of both signs differ") << Inf << -Inf << false;
    }

    void cellComparison()
    {
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(bool, same);
        QCOMPARE(sameDouble(a, b), same);
        // The second elements are equal, so the first pair alone decides the result for the
        // vectors.
        QCOMPARE(sameDoubles({a, 2.0}, {b, 2.0}), same);
    }

    // The passes over the grids against the plain computation, cell by cell and in
    // the same order, on random cells with NaN, infinities and negatives, for grids
    // of odd and thin shapes: values, mean, flags, count and pictures bit for bit
    // (a NaN only as a NaN, its sign being the compiler's choice).
    void passesMatchPlainComputation_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("512 x 512") << QSize(512, 512);
        QTest::newRow("37 x 91") << QSize(37, 91);
        QTest::newRow("91 x 37") << QSize(91, 37);
        QTest::newRow("65 x 9, across the picture's tiles") << QSize(65, 9);
        QTest::newRow("1 x 300, a single column") << QSize(1, 300);
        QTest::newRow("300 x 1, a single row") << QSize(300, 1);
        QTest::newRow("1 x 1") << QSize(1, 1);
    }

    void passesMatchPlainComputation()
    {
        QFETCH(QSize, size);
        const int width = size.width();
        const int height = size.height();
        const size_t cells = static_cast<size_t>(width) * height;
        // Different seeds give grids with their special values in different cells, so that zeros,
        // infinities and NaN of one meet ordinary values of the other.
        double** smoothed[] = { randomCells(width, height, 1), randomCells(width, height, 2) };
        double** mask = randomCells(width, height, 3);
        const double amplifications[] = { 1.0, 2.5, 99.99, 1.0e200 };

        SolutionGrid grid;
        grid.reset(width, height);
        // Starts at 1.0 like the grid after its reset.
        std::vector<double> values(cells, 1.0);
        // Step 0 uses the first grid at 1.0, step 1 the second at 2.5, step 2 the mask, step 3 the
        // second grid at 1e200 and step 4 the first again at 1.0. The large factor comes before
        // the last step, so overflowed cells are multiplied once more.
        for (int step = 0; step < 5; ++step) {
            if (step == 2) {
                grid.multiplyMask(mask);
                for (int x = 0; x < width; ++x)
                    for (int y = 0; y < height; ++y)
                        values[static_cast<size_t>(x) * height + y] *= mask[x][y];
                continue;
            }
            double** factors = smoothed[step % 2];
            const double amplification = amplifications[step % 4];
            grid.multiplyImage(factors, amplification);
            for (int x = 0; x < width; ++x)
                for (int y = 0; y < height; ++y) {
                    double& v = values[static_cast<size_t>(x) * height + y];
                    // The grouping matters: divide by 255, apply the amplification, then multiply
                    // into the value. Floating-point products depend on their order in the last
                    // bits, and the comparison below is bit by bit.
                    v = v * ((factors[x][y] / 255.0) * amplification);
                }
        }
        int mismatches = 0;
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y)
                mismatches += sameDouble(grid.values()[x][y], values[static_cast<size_t>(x) * height + y]) ? 0 : 1;
        QCOMPARE(mismatches, 0);

        double sum = 0.0;
        double count = 0.0;
        // The sum runs column by column, since its rounding depends on the order of the terms.
        // Without a positive cell 0.0 / 0.0 gives NaN, which averageSignal has to match.
        for (double v : values)
            if (v > 0.0) {
                sum += v;
                count += 1.0;
            }
        QVERIFY(sameDouble(grid.averageSignal(), sum / count));

        QImage expectedValues(width, height, QImage::Format_RGB32);
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y) {
                // clampedInt comes first because converting NaN or an infinity to int directly is
                // undefined. It makes them 0 or a limit of int, and std::clamp then brings the
                // number into 0 to 255.
                const int g = std::clamp(clampedInt(values[static_cast<size_t>(x) * height + y] * 255.0), 0, 255);
                expectedValues.setPixel(x, y, qRgb(g, g, g));
            }
        QVERIFY(grid.valuesImage() == expectedValues);

        // The whole range, a part of it and the single value 1.0, which also takes in all larger
        // values; then reversed bounds and a NaN bound, both of which must flag nothing.
        for (const auto& [low, high] : { std::pair { 0.0, 1.0 }, std::pair { 0.3, 0.9 }, std::pair { 1.0, 1.0 },
                                         std::pair { 0.9, 0.3 }, std::pair { NaN, 1.0 } }) {
            grid.applyInterval(low, high);
            std::vector<bool> flagged(cells);
            int flaggedCount = 0;
            for (size_t i = 0; i < cells; ++i) {
                // NaN > 1.0 is false, so a NaN passes through unchanged and then fails the
                // interval test. Written the other way round, the choice could turn it into 1.
                const double value = values[i] > 1.0 ? 1.0 : values[i];
                flagged[i] = low <= value && value <= high;
                flaggedCount += flagged[i] ? 1 : 0;
            }
            QCOMPARE(grid.intervalPixelCount(), flaggedCount);
            QVERIFY(grid.intervalImage() == referenceRedPoints(flagged, width, height));

            // Reset labels each round: the removal keeps those of unflagged cells.
            std::vector<std::vector<bool>> areas(width, std::vector<bool>(height));
            for (int x = 0; x < width; ++x)
                for (int y = 0; y < height; ++y)
                    areas[x][y] = flagged[static_cast<size_t>(x) * height + y];
            std::vector<std::vector<int>> labels(width, std::vector<int>(height, 0));
            // A fresh grid for each interval, so that areas kept in an earlier round cannot add to
            // this count.
            SolutionGrid areaGrid;
            areaGrid.reset(width, height);
            // Carries the flags over as 1.0 and 0.0, from which applyInterval(0.5, 1.0) restores
            // exactly the same set of cells.
            double** flags = allocateGrid<double>(width, height, 0.0);
            for (int x = 0; x < width; ++x)
                for (int y = 0; y < height; ++y)
                    flags[x][y] = areas[x][y] ? 1.0 : 0.0;
            areaGrid.multiplyMask(flags);
            freeGrid(flags);
            areaGrid.applyInterval(0.5, 1.0);
            areaGrid.removeSmallAreas(3);
            referenceRemoval(areas, labels, 3);
            std::vector<bool> kept(cells);
            int keptCount = 0;
            for (int x = 0; x < width; ++x)
                for (int y = 0; y < height; ++y) {
                    // Back to the flat layout that referenceRedPoints expects.
                    kept[static_cast<size_t>(x) * height + y] = labels[x][y] == 2;
                    keptCount += labels[x][y] == 2 ? 1 : 0;
                }
            QVERIFY(areaGrid.pathologyImage() == referenceRedPoints(kept, width, height));
            QVERIFY(areaGrid.isPathology(keptCount));
            QVERIFY(!areaGrid.isPathology(keptCount + 1));
        }
        for (double** g : smoothed)
            freeGrid(g);
        freeGrid(mask);
    }

    // The counts kept beside the grids start again at every reset.
    void resetClearsTheCounts()
    {
        SolutionGrid grid;
        flagCells(grid, { { 1, 1 }, { 2, 2 }, { 3, 3 } });
        grid.removeSmallAreas(1);
        QCOMPARE(grid.intervalPixelCount(), 3);
        QVERIFY(grid.isPathology(3));
        grid.reset(AOI_GRID_SIZE, AOI_GRID_SIZE);
        QCOMPARE(grid.intervalPixelCount(), 0);
        QVERIFY(!grid.isPathology(1));
        // Sets a flag again, since the reset that follows changes the size and may take another
        // path than the one with the same size above.
        flagCells(grid, { { 1, 1 } });
        grid.reset(7, 5);
        QCOMPARE(grid.intervalPixelCount(), 0);
        QVERIFY(grid.isPathology(0));
        QVERIFY(!grid.isPathology(1));
    }

    void imagesAreColumnFirst()
    {
        // Cell [x][y] is pixel (x, y) in every picture of a non-square grid.
        SolutionGrid grid;
        grid.reset(4, 2);
        AOIGrid mask = allocateGrid<double>(4, 2, 0.0);
        // The last cell of a 4 x 2 grid. With the axes exchanged it would be pixel (1, 3), which
        // such a picture does not have.
        mask[3][1] = 1.0;
        grid.multiplyMask(mask);
        freeGrid(mask);
        // The other seven cells are 0.0, so one cell is flagged, and the removal at minSize 1
        // keeps it for the third picture.
        grid.applyInterval(1.0, 1.0);
        grid.removeSmallAreas(1);
        QCOMPARE(grid.valuesImage().size(), QSize(4, 2));
        QCOMPARE(grid.valuesImage().pixel(3, 1), qRgb(255, 255, 255));
        QCOMPARE(grid.valuesImage().pixel(1, 1), qRgb(0, 0, 0));
        QCOMPARE(grid.intervalImage().pixel(3, 1), Red);
        QCOMPARE(grid.pathologyImage().pixel(3, 1), Red);
        QCOMPARE(grid.pathologyImage().pixel(0, 0), Transparent);
    }
};

QTEST_GUILESS_MAIN(TestSolutionGrid)
#include "tst_SolutionGrid.moc"
