/*
 * Checks the cells AOIEllipse assigns to an area of given width and height, and the grid helpers
 * of AOIGrid.h. Cells are addressed by their distance dx, dy from the centre cell, and adding
 * AOI_GRID_CENTER gives the grid column or row. The tests first pin contains() and the box to
 * counts and rim cells worked out by hand, then use both as the reference for rowsInColumn(). A
 * fault in contains() therefore shows in the first tests, not necessarily in the comparison.
 */
#include <QtTest>

#include "AOIEllipse.h"
#include "AOIGrid.h"

class TestAOIEllipse : public QObject
{
    Q_OBJECT

private slots:
    void cellCount_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("cells");
        // The box is dx -2 to 1 and dy -1 to 0. Row 0 holds all four cells; in row -1 only dx 0
        // stays within dx² / 2² + dy² / 1² <= 1.
        QTest::newRow("4 x 2: the row above the centre holds one cell") << 4 << 2 << 5;
        // Half of 5 counts as 2.5, not 2: cell (2, 1) gives 5 / 6.25 and is in, the corner (2, 2)
        // gives 8 / 6.25 and is out, so 25 - 4 = 21.
        QTest::newRow("5 x 5: a symmetric disc") << 5 << 5 << 21;
        QTest::newRow("2 x 1: the two cells beside the mirror axis") << 2 << 1 << 2;
        QTest::newRow("1 x 1: the centre only") << 1 << 1 << 1;
        QTest::newRow("0 x 5: an empty box") << 0 << 5 << 0;
    }

    void cellCount()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, cells);
        const AOIEllipse ellipse(width, height);
        int count = 0;
        // Both ends of the box belong to it, hence <= in the two loops.
        for (int dx = ellipse.firstDx(); dx <= ellipse.lastDx(); ++dx)
            for (int dy = ellipse.firstDy(); dy <= ellipse.lastDy(); ++dy)
                count += ellipse.contains(dx, dy) ? 1 : 0;
        QCOMPARE(count, cells);
    }

    void boxOfTheStartArea()
    {
        // 100 × 50 covers columns 206 to 305 and rows 231 to 280.
        const AOIEllipse ellipse(100, 50);
        // An even size is not centred evenly: 100 columns run from dx -50 to 49, one more before
        // the centre than after it.
        QCOMPARE(AOI_GRID_CENTER + ellipse.firstDx(), 206);
        QCOMPARE(AOI_GRID_CENTER + ellipse.lastDx(), 305);
        QCOMPARE(AOI_GRID_CENTER + ellipse.firstDy(), 231);
        QCOMPARE(AOI_GRID_CENTER + ellipse.lastDy(), 280);
        // (206, 256): 50² / 50² is exactly 1, on the rim; one row up it is 1 + 1/625.
        QVERIFY(ellipse.contains(-50, 0));
        QVERIFY(!ellipse.contains(-50, -1));
        // The same rim check on the top row: (0, -25) is exactly 1, and one column aside adds
        // 1/2500.
        QVERIFY(ellipse.contains(0, -25));
        QVERIFY(!ellipse.contains(1, -25));
    }

    void gridOrigin_data()
    {
        // 256 − size / 2 in integer division: an odd size starts on the same cell as
        // the even size one below it and reaches one cell further.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("originX");
        QTest::addColumn<int>("originY");
        QTest::newRow("100 x 50, the start area") << 100 << 50 << 206 << 231;
        QTest::newRow("100 x 51, odd height") << 100 << 51 << 206 << 231;
        QTest::newRow("101 x 51, both odd") << 101 << 51 << 206 << 231;
        QTest::newRow("4 x 2") << 4 << 2 << 254 << 255;
        QTest::newRow("5 x 5") << 5 << 5 << 254 << 254;
        QTest::newRow("1 x 1: the centre cell") << 1 << 1 << 256 << 256;
        // The same origin as for 1 x 1, so the origin does not tell an empty area from a single
        // cell.
        QTest::newRow("0 x 0: the centre cell") << 0 << 0 << 256 << 256;
        QTest::newRow("512 x 512: the whole grid") << 512 << 512 << 0 << 0;
        // 511 / 2 is 255, so the area starts at 1 and, 511 cells long, still ends on the last
        // column and row, 511.
        QTest::newRow("511 x 511") << 511 << 511 << 1 << 1;
    }

    void gridOrigin()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, originX);
        QFETCH(int, originY);
        const AOIEllipse ellipse(width, height);
        QCOMPARE(ellipse.gridOriginX(), originX);
        QCOMPARE(ellipse.gridOriginY(), originY);
    }

    // The run of a column holds exactly the cells contains() takes, for sizes
    // even and odd, thin and up to the whole grid; columns beside the box hold none.
    void rowsInColumnAreTheContainedCells_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        // A width of -1 is no size but a mark that makes the test build the whole list, 25 x 25
        // sizes with 0 included.
        QTest::newRow("every size up to 24 x 24") << -1 << -1;
        QTest::newRow("100 x 50, the start area") << 100 << 50;
        QTest::newRow("101 x 51") << 101 << 51;
        QTest::newRow("256 x 512, the largest area") << 256 << 512;
        QTest::newRow("512 x 512") << 512 << 512;
        QTest::newRow("511 x 1") << 511 << 1;
        QTest::newRow("1 x 511") << 1 << 511;
        QTest::newRow("0 x 7, no cell") << 0 << 7;
        QTest::newRow("7 x 0, no cell") << 7 << 0;
    }

    void rowsInColumnAreTheContainedCells()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QList<QSize> sizes;
        if (width < 0) {
            for (int w = 0; w <= 24; ++w)
                for (int h = 0; h <= 24; ++h)
                    sizes.append(QSize(w, h));
        } else {
            sizes.append(QSize(width, height));
        }
        for (const QSize& size : sizes) {
            const AOIEllipse ellipse(size.width(), size.height());
            // Two columns beyond the box on each side are asked for as well, where the run must be
            // empty.
            for (int dx = ellipse.firstDx() - 2; dx <= ellipse.lastDx() + 2; ++dx) {
                const AOIEllipse::Rows rows = ellipse.rowsInColumn(dx);
                const bool inBox = dx >= ellipse.firstDx() && dx <= ellipse.lastDx();
                for (int dy = ellipse.firstDy() - 2; dy <= ellipse.lastDy() + 2; ++dy) {
                    const bool inBoxRows = dy >= ellipse.firstDy() && dy <= ellipse.lastDy();
                    // The box is tested apart from contains(), since the formula alone does not
                    // bound an even size: at 100 x 50 the cell (50, 0) also gives exactly 1, yet
                    // the last column is dx 49.
                    const bool expected = inBox && inBoxRows && ellipse.contains(dx, dy);
                    // Both ends of a run are inclusive, so one whose first lies above its last
                    // holds no cell.
                    const bool inRun = dy >= rows.first && dy <= rows.last;
                    // QFAIL leaves the test at the first wrong cell. Its message names the size
                    // too, because one data row can cover 625 of them.
                    if (inRun != expected)
                        QFAIL(qPrintable(QStringLiteral("%1 x %2: cell (%3, %4)")
                                             .arg(size.width()).arg(size.height()).arg(dx).arg(dy)));
                }
            }
        }
    }

    void gridIsIndexedByColumnFirst()
    {
        // Three columns of two rows, filled with 7. Unequal sides matter: grid[2][1] exists only
        // if the column is the first index.
        int** grid = allocateGrid<int>(3, 2, 7);
        grid[2][1] = 5;
        QCOMPARE(grid[0][0], 7);
        QCOMPARE(grid[2][1], 5);
        QCOMPARE(grid[2][0], 7);
        // freeGrid also sets the caller's pointer to null, as the next check requires.
        freeGrid(grid);
        QVERIFY(grid == nullptr);
        // A grid without cells must go through allocation and release as well; there is nothing in
        // it to compare.
        int** empty = allocateGrid<int>(0, 0);
        freeGrid(empty);
    }
};

QTEST_GUILESS_MAIN(TestAOIEllipse)
#include "tst_AOIEllipse.moc"
