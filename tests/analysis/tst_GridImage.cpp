/*
 * Compares the two functions that turn a grid of doubles into an RGB32 picture with a loop that
 * sets one pixel at a time. One function keeps the low eight bits of the scaled value, the other
 * limits it to 0 to 255, and random cells far outside that range make the two differ. The grids
 * are indexed [x][y], come from allocateGrid and are handed back to freeGrid.
 */
#include <QtTest>

#include "AOIGrid.h"
#include "GridImage.h"
#include "SafeConversion.h"

#include <algorithm>
#include <limits>
#include <random>

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// Greys in and beyond 0 to 255, fractions, infinities and NaN.
double** randomCells(int width, int height, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_real_distribution<double> value(-300.0, 600.0);
    const double specials[] = { NaN, Inf, -Inf, 1.0e300, -0.0 };
    // The caller owns the returned grid and releases it with freeGrid.
    double** grid = allocateGrid<double>(width, height, 0.0);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            // Kinds 0 to 4 pick the special of that index, so about half the cells are specials
            // and the others lie between -300 and 600.
            const int k = kind(random);
            grid[x][y] = k < 5 ? specials[k] : value(random);
        }
    return grid;
}

} // namespace

class TestGridImage : public QObject
{
    Q_OBJECT

private slots:
    // The pictures written in tiles against a plain pixel-by-pixel loop, for sizes
    // below, at and across the tile edges.
    void picturesMatchPlainLoop_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("factor");
        QTest::newRow("512 x 512, grey values") << QSize(512, 512) << 1.0;
        QTest::newRow("512 x 512, masks shown white") << QSize(512, 512) << 255.0;
        QTest::newRow("1 x 1") << QSize(1, 1) << 1.0;
        QTest::newRow("7 x 13") << QSize(7, 13) << 1.0;
        QTest::newRow("65 x 9") << QSize(65, 9) << 1.0;
        QTest::newRow("9 x 65") << QSize(9, 65) << 255.0;
        QTest::newRow("129 x 130") << QSize(129, 130) << 1.0;
        QTest::newRow("1 x 300") << QSize(1, 300) << 1.0;
        QTest::newRow("300 x 1") << QSize(300, 1) << 1.0;
    }

    void picturesMatchPlainLoop()
    {
        QFETCH(QSize, size);
        QFETCH(double, factor);
        const int width = size.width();
        const int height = size.height();
        // The seed follows from the size, so each run repeats its cells: 7 x 13 gives 7 * 7 + 13 =
        // 62.
        double** grid = randomCells(width, height, static_cast<unsigned>(width * 7 + height));
        QImage wrapped(width, height, QImage::Format_RGB32);
        QImage clamped(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // A scaled value of 300 gives 300 & 255 = 44 here and 255 in the clamped picture;
                // -1 gives 255 here and 0 there. For 1e300 safeInt returns 0, while clampedInt
                // returns the largest int, which is then limited to 255.
                const int w = safeInt(grid[x][y] * factor) & 0xff;
                const int c = std::clamp(clampedInt(grid[x][y] * factor), 0, 255);
                wrapped.setPixel(x, y, qRgb(w, w, w));
                clamped.setPixel(x, y, qRgb(c, c, c));
            }
        QVERIFY(greyImageFromGrid(grid, width, height, factor) == wrapped);
        QVERIFY(clampedGreyImageFromGrid(grid, width, height, factor) == clamped);
        freeGrid(grid);
    }

    void emptyGridGivesANullPicture_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("nullGrid");
        QTest::newRow("no grid") << 5 << 5 << true;
        QTest::newRow("width 0") << 0 << 5 << false;
        QTest::newRow("height 0") << 5 << 0 << false;
        QTest::newRow("negative width") << -3 << 5 << false;
    }

    void emptyGridGivesANullPicture()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, nullGrid);
        // The storage is a real 5 x 5 grid in each case, so the null picture has to follow from
        // the pointer or the size passed in, before any cell is read.
        double** grid = allocateGrid<double>(5, 5, 1.0);
        QVERIFY(greyImageFromGrid(nullGrid ? nullptr : grid, width, height, 1.0).isNull());
        QVERIFY(clampedGreyImageFromGrid(nullGrid ? nullptr : grid, width, height, 1.0).isNull());
        freeGrid(grid);
    }
};

QTEST_GUILESS_MAIN(TestGridImage)
#include "tst_GridImage.moc"
