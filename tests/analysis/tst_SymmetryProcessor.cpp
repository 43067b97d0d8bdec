/*
 * Checks how the processor cuts an elliptical area of interest out of T2, DWI and ADC pictures,
 * compares it with its left-right mirror, masks it by a grey interval and smooths the result.
 * Small pictures with greys worked out by hand pin single cells, while random pictures are
 * compared bit for bit with slow, plain reference loops in the unnamed namespace. In these tests
 * the area size is set first, then symmetries or masks are calculated, and filtering comes after
 * the symmetries it smooths. Grids are indexed [x][y], with the mirror of column x at N - 1 - x in
 * the same row.
 */
#include <QtTest>

#include "AOIEllipse.h"
#include "AOIGrid.h"
#include "SameDouble.h"
#include "SymmetryFilter.h"
#include "SymmetryProcessor.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

// fill gets an int here, which selects the overload for a raw pixel value, so in this 8-bit format
// grey itself becomes the byte of each pixel.
QImage greyImage(int width, int height, int grey)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    image.fill(grey);
    return image;
}

// A black image with the given grey values at the given pixels.
QImage imageWith(int width, int height, std::initializer_list<std::tuple<int, int, int>> pixels)
{
    // Starting from black matters, because the expected averages count the pixels not listed as 0.
    QImage image = greyImage(width, height, 0);
    // Positions are not checked, so a caller must keep x and y inside the image.
    for (const auto& [x, y, g] : pixels)
        image.scanLine(y)[x] = static_cast<uchar>(g);
    return image;
}

// Column x holds grey x / 2, so the raw symmetry of a row shows the mirror.
QImage halfColumnImage()
{
    // Columns 2k and 2k + 1 share grey k, and the greys of x and 511 - x add up to 255: column 300
    // has 150, column 211 has 105.
    QImage image(512, 1, QImage::Format_Grayscale8);
    for (int x = 0; x < 512; ++x)
        image.scanLine(0)[x] = static_cast<uchar>(x / 2);
    return image;
}

// pixel() returns an RGB value for greyscale and RGB32 images alike, so one channel is enough for
// both kinds. That the channels agree is checked separately in imagesTruncateAndWrap.
int grey(const QImage& image, int x, int y)
{
    return qRed(image.pixel(x, y));
}

// The tests also write 256, 511 and 512 as plain numbers, so they hold only for a grid of 512 x
// 512 centred on 256.
constexpr int N = AOI_GRID_SIZE;
// NaN equals nothing under ==, itself included, so results that may be NaN are checked with
// std::isnan or the sameDouble helpers.
const double NaN = std::numeric_limits<double>::quiet_NaN();

// A grid copied cell by cell, [x * N + y].
using Cells = std::vector<double>;

// Each grid[x] is one column of N adjacent doubles, so a column can be copied as a block. No such
// adjacency is assumed between columns. The copy is independent of the grid, which may then be
// recalculated or freed.
Cells cellsOf(double** grid)
{
    Cells cells(static_cast<size_t>(N) * N);
    for (int x = 0; x < N; ++x)
        std::memcpy(cells.data() + static_cast<size_t>(x) * N, grid[x], N * sizeof(double));
    return cells;
}

// The area-of-interest grid filled the plain way: every cell 0, then each cell of
// the ellipse reads the low byte of QImage::pixel at its image position, 0 where
// that lies off the image (or beyond the range of int).
Cells referenceFill(const QImage& image, int boxWidth, int boxHeight, int x0, int y0)
{
    // Cells outside the ellipse keep this 0, and the symmetry and the masks read them as grey 0.
    Cells aoi(static_cast<size_t>(N) * N, 0.0);
    const AOIEllipse ellipse(boxWidth, boxHeight);
    for (int dx = ellipse.firstDx(); dx <= ellipse.lastDx(); ++dx)
        for (int dy = ellipse.firstDy(); dy <= ellipse.lastDy(); ++dy) {
            // The dx and dy ranges span the bounding box, whose corners may lie outside the
            // ellipse.
            if (!ellipse.contains(dx, dy))
                continue;
            // The first column of the box reads pixel column x0. The sum is made in long long
            // because x0 may be the largest int, where adding 1 would overflow an int.
            const long long px = static_cast<long long>(x0) + (dx - ellipse.firstDx());
            const long long py = static_cast<long long>(y0) + (dy - ellipse.firstDy());
            // Tested before the narrowing casts below, so px and py fit an int by then. A null
            // image has width and height 0 and fails here for each cell, so pixel() is not called
            // on it.
            const bool onImage = px >= 0 && py >= 0 && px < image.width() && py < image.height();
            // The low byte is the blue channel, which for a greyscale picture equals the grey. For
            // the colour formats this defines the expected value as blue, not as a brightness.
            aoi[static_cast<size_t>(AOI_GRID_CENTER + dx) * N + (AOI_GRID_CENTER + dy)] =
                onImage ? image.pixel(static_cast<int>(px), static_cast<int>(py)) & 0xff : 0.0;
        }
    return aoi;
}

// The difference is absolute, so a cell and its mirror get the same value. With two cells outside
// the ellipse it is 0, or 255 when inverted.
Cells referenceSymmetry(const Cells& aoi, bool inverted)
{
    Cells symmetry(aoi.size());
    for (int x = 0; x < N; ++x)
        for (int y = 0; y < N; ++y) {
            // With greys 40 and 50 in a pair, both cells get 10, or 245 when inverted.
            const double d = std::fabs(aoi[static_cast<size_t>(x) * N + y] - aoi[static_cast<size_t>(N - 1 - x) * N + y]);
            symmetry[static_cast<size_t>(x) * N + y] = inverted ? 255.0 - d : d;
        }
    return symmetry;
}

// The mean over the ellipse cells, summed column by column from the top.
double referenceAverage(const Cells& grid, int boxWidth, int boxHeight)
{
    // Built from the same box as the fill, so cells outside the ellipse do not count, while
    // ellipse cells that lie off the image count as 0 and lower the mean.
    const AOIEllipse ellipse(boxWidth, boxHeight);
    double sum = 0.0;
    double count = 0.0;
    for (int dx = ellipse.firstDx(); dx <= ellipse.lastDx(); ++dx)
        for (int dy = ellipse.firstDy(); dy <= ellipse.lastDy(); ++dy)
            if (ellipse.contains(dx, dy)) {
                // Greys and mask values are whole numbers, so the sum is exact and only the
                // division can round. That is what makes a bit-for-bit comparison of averages
                // reasonable.
                sum += grid[static_cast<size_t>(AOI_GRID_CENTER + dx) * N + (AOI_GRID_CENTER + dy)];
                count += 1.0;
            }
    // A box without cells, such as 0 x 5, has no mean and gives NaN, not 0.
    return count > 0.0 ? sum / count : NaN;
}

// A mask and its symmetric mask the plain way.
void referenceMasks(const Cells& aoi, double low, double high, Cells& mask, Cells& symMask)
{
    // assign sets the size and clears old values, so one pair of vectors can serve for DWI and
    // then for ADC.
    mask.assign(aoi.size(), 0.0);
    symMask.assign(aoi.size(), 0.0);
    // Both bounds are inclusive. Reversed bounds admit no value, and neither does a NaN bound,
    // because a comparison with NaN is false.
    auto inside = [&](double v) { return low <= v && v <= high; };
    for (int x = 0; x < N; ++x)
        for (int y = 0; y < N; ++y) {
            const bool own = inside(aoi[static_cast<size_t>(x) * N + y]);
            const bool mirror = inside(aoi[static_cast<size_t>(N - 1 - x) * N + y]);
            mask[static_cast<size_t>(x) * N + y] = own ? 1.0 : 0.0;
            // The symmetric mask is the union of the mask and its mirror image. If only the cell
            // in column 256 is in the interval, columns 255 and 256 are both 1 here.
            symMask[static_cast<size_t>(x) * N + y] = own || mirror ? 1.0 : 0.0;
        }
}

// A fixed seed repeats the picture from run to run. The order of the four byte() calls inside
// qRgba is up to the compiler, so greys of these pictures must not be written into a test as
// constants; compare two results from the same picture instead.
QImage randomImage(QImage::Format format, int width, int height, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba(byte(random), byte(random), byte(random), byte(random)));
    // The greys are drawn directly instead of converted from the colours, which spreads them
    // evenly over 0 to 255. The generator simply continues after the colour loop.
    if (format == QImage::Format_Grayscale8) {
        QImage grey(width, height, format);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                grey.scanLine(y)[x] = static_cast<uchar>(byte(random));
        return grey;
    }
    return image.convertToFormat(format);
}

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data supplies rows to
// the slot of the same name without it. Each test builds its own processor, so no state passes
// between rows or tests.
class TestSymmetryProcessor : public QObject
{
    Q_OBJECT

private slots:
    // Before the first area-of-interest size the grids exist already, and the
    // area of interest is empty.
    void gridsExistFromConstruction()
    {
        SymmetryProcessor processor;
        for (double** grid : { processor.t2RawSymmetry(), processor.dwiRawSymmetry(),
                               processor.adcRawSymmetry(), processor.dwiMask(), processor.adcMask(),
                               processor.dwiSymMask(), processor.adcSymMask() })
            QVERIFY(grid != nullptr);
        const QImage white = greyImage(512, 512, 255);
        // The last three flags invert T2, DWI and ADC in that order. No white pixel is read, as
        // there is no cell to hold it, so the difference is 0 throughout and the inverted DWI
        // shows 255.
        processor.calculateSymmetries(white, white, white, 0, 0, 0, 0, 0, 0, false, true, false);
        QCOMPARE(processor.t2RawSymmetry()[256][256], 0.0);
        QCOMPARE(processor.dwiRawSymmetry()[256][256], 255.0);
        // The start intervals are [0, 255] for DWI and [0, 0] for ADC. Both contain the 0 of an
        // empty area, hence the 1 in both masks.
        processor.calculateMasks(white, white, 0, 0, 0, 0);
        QCOMPARE(processor.dwiMask()[256][256], 1.0);
        QCOMPARE(processor.adcMask()[256][256], 1.0);
        QVERIFY(std::isnan(processor.dwiImageAverage()));
        QVERIFY(std::isnan(processor.adcMaskAverage()));
        // Arguments come as three approaches, two steps, three shapes, three rectangle sizes as
        // width and height, and three radii, each group in the order T2, DWI, ADC.
        processor.filterSymmetries(0, 1, 0, 1, 1, 0, 1, 1, 3, 3, 0, 0, 0, 0, 1, 5, 2);
        QCOMPARE(processor.t2SmoothSymmetry()[0][0], 0.0);
        QCOMPARE(processor.dwiSmoothSymmetryImage().size(), QSize(512, 512));
    }

    // Callers must expect a null grid, a null image and sizes of 0 from the smoothing getters
    // until filterSymmetries has run. Setting the area size alone does not create the smoothed
    // grids.
    void smoothingAppearsWithTheFirstFiltering()
    {
        SymmetryProcessor processor;
        processor.setAOISize(100, 50);
        QVERIFY(processor.t2SmoothSymmetry() == nullptr);
        QVERIFY(processor.adcSmoothSymmetryImage().isNull());
        QCOMPARE(processor.t2SmoothSymmetryImage().size(), QSize(0, 0));
        QCOMPARE(processor.smoothSymmetryWidth(), 0);
        QCOMPARE(processor.smoothSymmetryHeight(), 0);
        const QImage image = greyImage(512, 512, 30);
        processor.calculateSymmetries(image, image, image, 0, 0, 0, 0, 0, 0, false, false, false);
        // Steps of 1 and empty 0 x 0 rectangles: even with nothing to average over, filtering
        // creates the grids at full size.
        processor.filterSymmetries(0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1);
        QCOMPARE(processor.smoothSymmetryWidth(), 512);
        QCOMPARE(processor.smoothSymmetryHeight(), 512);
        QVERIFY(processor.dwiSmoothSymmetry() != nullptr);
        QCOMPARE(processor.t2SmoothSymmetryImage().size(), QSize(512, 512));
    }

    // The start area of interest 100 x 50 over a picture of grey 90: the raw
    // symmetry is 0 where a cell and its mirror are both in or both out of the
    // ellipse, and 90 on the rim where only one of them is in.
    void uniformPicture_data()
    {
        // Column names must match those in QFETCH, and the values of each row follow the order in
        // which the columns were added.
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<double>("raw");
        // The single top cell is at dx = 0, dy = -25. Column 256 mirrors to 511 - 256 = 255, which
        // is dx = -1 and already outside, so |90 - 0| = 90.
        QTest::newRow("top cell (256, 231), mirror out") << 256 << 231 << 90.0;
        QTest::newRow("(255, 231) outside, mirror in") << 255 << 231 << 90.0;
        // Row 256 runs from dx = -50 to dx = 49, that is columns 206 to 305, and these two ends
        // mirror each other.
        QTest::newRow("left rim (206, 256), mirror (305, 256) in") << 206 << 256 << 0.0;
        QTest::newRow("centre") << 256 << 256 << 0.0;
        QTest::newRow("(206, 255) outside, mirror (305, 255) in") << 206 << 255 << 90.0;
        QTest::newRow("(100, 100) and its mirror outside") << 100 << 100 << 0.0;
        QTest::newRow("grid corner") << 0 << 0 << 0.0;
    }

    void uniformPicture()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(double, raw);
        SymmetryProcessor processor;
        processor.setAOISize(100, 50);
        const QImage image = greyImage(512, 512, 90);
        // The corner (206, 231) is (256 - 50, 256 - 25), so cell and pixel coordinates coincide
        // for T2 and ADC. DWI is read from (0, 0) instead, which changes nothing on a uniform
        // picture as long as the box stays on it.
        processor.calculateSymmetries(image, image, image, 206, 231, 0, 0, 206, 231, false, true, false);
        QCOMPARE(processor.t2RawSymmetry()[x][y], raw);
        QCOMPARE(processor.dwiRawSymmetry()[x][y], 255.0 - raw);
        QCOMPARE(processor.adcRawSymmetry()[x][y], raw);
        QCOMPARE(processor.t2RawSymmetry()[511 - x][y], raw);
        // The images show cell [x][y] at pixel (x, y), without swapping the axes.
        QCOMPARE(grey(processor.t2RawSymmetryImage(), x, y), static_cast<int>(raw));
        QCOMPARE(grey(processor.dwiRawSymmetryImage(), x, y), 255 - static_cast<int>(raw));
    }

    // An area of interest 512 x 1 over columns of grey x / 2: row 256 of the
    // grid holds column c's grey c / 2, compared with that of column 511 - c.
    void rowMirroring_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<double>("raw");
        QTest::newRow("first column: |0 - 255|") << 0 << 255.0;
        QTest::newRow("column 255: |127 - 128|") << 255 << 1.0;
        QTest::newRow("column 300: |150 - 105|") << 300 << 45.0;
        QTest::newRow("last column: |255 - 0|") << 511 << 255.0;
    }

    void rowMirroring()
    {
        QFETCH(int, x);
        QFETCH(double, raw);
        SymmetryProcessor processor;
        // A height of 1 leaves only dy = 0, so the ellipse is the whole of row 256 and grid column
        // x reads image column x.
        processor.setAOISize(512, 1);
        const QImage image = halfColumnImage();
        processor.calculateSymmetries(image, image, image, 0, 0, 0, 0, 0, 0, false, false, false);
        QCOMPARE(processor.t2RawSymmetry()[x][256], raw);
        // The row above lies outside the ellipse and must stay 0.
        QCOMPARE(processor.t2RawSymmetry()[x][255], 0.0);
        // The averages belong to the area taken for the masks, so it is extracted here in addition
        // to the symmetries.
        processor.extractMaskAOI(image, image, 0, 0, 0, 0);
        // Each column and its mirror add up to 255, which makes the mean 255 / 2.
        QCOMPARE(processor.dwiImageAverage(), 127.5);
    }

    // The area of interest's top-left corner (x0, y0) in the image: cell
    // (256 + dx, 256 + dy) takes pixel (x0 + w / 2 + dx, y0 + h / 2 + dy).
    void aoiPlacement_data()
    {
        // The average serves as a probe for the position: a shift by one pixel would bring in
        // another of the three greys or a black pixel.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("x0");
        QTest::addColumn<int>("y0");
        QTest::addColumn<double>("average");
        // The image is black but for 40 at (10, 5), 50 at (11, 5) and 60 at (12, 6).
        QTest::newRow("1 x 1 at (10, 5)") << 1 << 1 << 10 << 5 << 40.0;
        QTest::newRow("1 x 1 at (12, 6)") << 1 << 1 << 12 << 6 << 60.0;
        QTest::newRow("2 x 1 at (10, 5): pixels 10 and 11") << 2 << 1 << 10 << 5 << 45.0;
        // The corner shifts by one to the left, so the cells read 0 and 40, and the mean is 20.
        QTest::newRow("2 x 1 at (9, 5): pixels 9 and 10") << 2 << 1 << 9 << 5 << 20.0;
        // 4 x 2 has five cells; only its centre reads (x0 + 2, y0 + 1) = (12, 6).
        QTest::newRow("4 x 2 at (10, 5): zeros count") << 4 << 2 << 10 << 5 << 12.0;
        // A cell off the image still counts as a cell of grey 0. The result is 0 / 1 = 0, not NaN.
        QTest::newRow("1 x 1 left of the image") << 1 << 1 << -1 << 5 << 0.0;
        QTest::newRow("1 x 1 below the image") << 1 << 1 << 10 << 20 << 0.0;
        // The first column is off the image already, and the next would overflow an int, so the
        // position has to be worked out or clipped without int overflow.
        QTest::newRow("5 x 5 far off the image") << 5 << 5 << std::numeric_limits<int>::max() << 0 << 0.0;
        QTest::newRow("5 x 5 far above the image") << 5 << 5 << 0 << std::numeric_limits<int>::min() << 0.0;
    }

    void aoiPlacement()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, x0);
        QFETCH(int, y0);
        QFETCH(double, average);
        SymmetryProcessor processor;
        processor.setAOISize(width, height);
        const QImage image = imageWith(20, 20, { { 10, 5, 40 }, { 11, 5, 50 }, { 12, 6, 60 } });
        processor.extractMaskAOI(image, image, x0, y0, x0, y0);
        QCOMPARE(processor.dwiImageAverage(), average);
        QCOMPARE(processor.adcImageAverage(), average);
        // Extracting again from null images must overwrite the greys read before; otherwise the
        // earlier average would still show.
        processor.extractMaskAOI(QImage(), QImage(), x0, y0, x0, y0);
        QCOMPARE(processor.dwiImageAverage(), 0.0);
    }

    // 2 x 1 has exactly the two cells (255, 256) and (256, 256), each other's mirror.
    void twoCellsBesideTheAxis()
    {
        SymmetryProcessor processor;
        processor.setAOISize(2, 1);
        const QImage image = imageWith(20, 20, { { 10, 5, 40 }, { 11, 5, 50 } });
        // Column 255 reads pixel 10 and column 256 reads pixel 11, so both differ by |40 - 50| =
        // 10. Only ADC is inverted, giving 255 - 10 = 245 inside and 255 - 0 = 255 outside.
        processor.calculateSymmetries(image, image, image, 10, 5, 10, 5, 10, 5, false, false, true);
        QCOMPARE(processor.t2RawSymmetry()[255][256], 10.0);
        QCOMPARE(processor.t2RawSymmetry()[256][256], 10.0);
        QCOMPARE(processor.t2RawSymmetry()[254][256], 0.0);
        QCOMPARE(processor.t2RawSymmetry()[257][256], 0.0);
        QCOMPARE(processor.adcRawSymmetry()[255][256], 245.0);
        QCOMPARE(processor.adcRawSymmetry()[100][100], 255.0);
    }

    // Each image's smoothing follows its own shape, sizes and approach; the raw
    // symmetry is 10 at (255, 256) and (256, 256) and 0 elsewhere.
    void filtering_data()
    {
        QTest::addColumn<int>("approach");
        QTest::addColumn<int>("shape");
        QTest::addColumn<int>("rectW");
        QTest::addColumn<int>("rectH");
        QTest::addColumn<int>("radius");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<double>("expected");
        // The window holds nine cells, two of them with 10, so the mean is 20 / 9. The radius of 9
        // must have no effect on a rectangle.
        QTest::newRow("3 x 3 rectangle") << 0 << 0 << 3 << 3 << 9 << 255 << 256 << 20.0 / 9;
        // The window at column 257 takes in column 256 as well, giving (10 + 0) / 2. The next row
        // turns the window upright, where it stays in column 257 and finds only zeros.
        QTest::newRow("2 x 1 spans x") << 0 << 0 << 2 << 1 << 9 << 257 << 256 << 5.0;
        QTest::newRow("1 x 2 spans y") << 0 << 0 << 1 << 2 << 9 << 257 << 256 << 0.0;
        // A circle of radius 1 is a plus of five cells. Around (255, 256) it holds both tens, so
        // 20 / 5 = 4, whereas the 3 x 3 rectangle in the same row would give 20 / 9.
        QTest::newRow("shape 1 is the circle") << 0 << 1 << 3 << 3 << 1 << 255 << 256 << 4.0;
        // One row higher the plus reaches only the ten at (255, 256), so 10 / 5 = 2.
        QTest::newRow("shape 5 is the circle too") << 0 << 5 << 3 << 3 << 1 << 255 << 255 << 2.0;
        QTest::newRow("empty rectangle gives the raw symmetry") << 0 << 0 << 0 << 0 << 9 << 256 << 256 << 10.0;
        // Grey 40 at (255, 256), 50 at (256, 256); the partners (256, 255) and (255, 255) are 0.
        QTest::newRow("Average image mirrors through the centre") << 1 << 0 << 0 << 0 << 9 << 255 << 256 << 40.0;
        QTest::newRow("Average image at the other cell") << 1 << 0 << 0 << 0 << 9 << 256 << 256 << 50.0;
        // (40 + 50) / 5 around (255, 256) against 50 / 5 around (256, 255).
        QTest::newRow("Average image under a plus") << 1 << 1 << 0 << 0 << 1 << 255 << 256 << 8.0;
        // Only approaches 0 and 1 calculate something; other numbers give 0 rather than the raw
        // symmetry.
        QTest::newRow("approach 2 gives 0") << 2 << 0 << 0 << 0 << 9 << 256 << 256 << 0.0;
        QTest::newRow("approach -1 gives 0") << -1 << 1 << 0 << 0 << 3 << 255 << 256 << 0.0;
    }

    void filtering()
    {
        QFETCH(int, approach);
        QFETCH(int, shape);
        QFETCH(int, rectW);
        QFETCH(int, rectH);
        QFETCH(int, radius);
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(double, expected);
        SymmetryProcessor processor;
        processor.setAOISize(2, 1);
        const QImage image = imageWith(20, 20, { { 10, 5, 40 }, { 11, 5, 50 } });
        const QImage black = greyImage(20, 20, 0);
        // T2 gets the case; DWI and ADC run a fixed smoothing of another picture beside it.
        processor.calculateSymmetries(image, black, image, 10, 5, 10, 5, 10, 5, false, false, false);
        // DWI gets a 3 x 3 rectangle and ADC a plus of radius 1 under approach 1, whatever the row
        // says. Settings leaking from one image to another would therefore show in the checks
        // below.
        processor.filterSymmetries(approach, 0, 1, 1, 1, shape, 0, 1, rectW, rectH, 3, 3, 0, 0,
                                   radius, 0, 1);
        // QCOMPARE allows doubles a tiny relative error, so 20 / 9 need not match in the last bit.
        // Against an expected 0 that tolerance vanishes.
        QCOMPARE(processor.t2SmoothSymmetry()[x][y], expected);
        QCOMPARE(processor.dwiSmoothSymmetry()[255][256], 0.0);
        // ADC: "Average image" under a plus at (255, 256): (40 + 50) / 5 against 50 / 5.
        QCOMPARE(processor.adcSmoothSymmetry()[255][256], 8.0);
    }

    void masks_data()
    {
        QTest::addColumn<double>("dwiLeft");
        QTest::addColumn<double>("dwiRight");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<double>("mask");
        QTest::addColumn<double>("symMask");
        // The start area of interest over grey 90.
        QTest::newRow("start interval: inside") << 0.0 << 255.0 << 256 << 256 << 1.0 << 1.0;
        // Masks cover the whole grid, and cells outside the ellipse are judged as grey 0. Since 0
        // lies in [0, 255], they are marked too.
        QTest::newRow("start interval: outside, grey 0") << 0.0 << 255.0 << 0 << 0 << 1.0 << 1.0;
        QTest::newRow("bounds are inclusive") << 90.0 << 90.0 << 256 << 256 << 1.0 << 1.0;
        QTest::newRow("outside is 0, not in [90, 90]") << 90.0 << 90.0 << 0 << 0 << 0.0 << 0.0;
        // Cell (255, 231) is outside and holds 0, so it is not in the mask itself, but its mirror
        // (256, 231) holds 90.
        QTest::newRow("mirror of the top cell is in the symmetric mask") << 90.0 << 90.0 << 255 << 231 << 0.0 << 1.0;
        QTest::newRow("left bound above the right") << 200.0 << 100.0 << 256 << 256 << 0.0 << 0.0;
        QTest::newRow("left bound above the right, outside") << 200.0 << 100.0 << 0 << 0 << 0.0 << 0.0;
        QTest::newRow("just above the right bound") << 0.0 << 89.0 << 256 << 256 << 0.0 << 0.0;
    }

    void masks()
    {
        QFETCH(double, dwiLeft);
        QFETCH(double, dwiRight);
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(double, mask);
        QFETCH(double, symMask);
        SymmetryProcessor processor;
        processor.setAOISize(100, 50);
        // The interval has to be set before calculateMasks, which applies it.
        processor.setDWIIntervalLeft(dwiLeft);
        processor.setDWIIntervalRight(dwiRight);
        const QImage image = greyImage(512, 512, 90);
        processor.calculateMasks(image, image, 206, 231, 206, 231);
        QCOMPARE(processor.dwiMask()[x][y], mask);
        QCOMPARE(processor.dwiSymMask()[x][y], symMask);
        // The mask holds 0 and 1 while its image shows 0 and 255.
        QCOMPARE(grey(processor.dwiMaskImage(), x, y), mask > 0 ? 255 : 0);
        QCOMPARE(grey(processor.dwiSymMaskImage(), x, y), symMask > 0 ? 255 : 0);
        // Columns 200 to 311 map onto themselves under 511 - cx, and with rows 225 to 286 they
        // enclose the ellipse, which spans columns 206 to 305 and rows 231 to 280.
        for (int cx = 200; cx < 312; ++cx)
            for (int cy = 225; cy < 287; ++cy)
                QCOMPARE(processor.dwiSymMask()[cx][cy], processor.dwiSymMask()[511 - cx][cy]);
    }

    // The ADC start interval [0, 0] marks the cells of grey 0, the outside included.
    void adcStartInterval()
    {
        SymmetryProcessor processor;
        processor.setAOISize(100, 50);
        const QImage image = greyImage(512, 512, 90);
        processor.calculateMasks(image, image, 206, 231, 206, 231);
        QCOMPARE(processor.adcMask()[0][0], 1.0);
        QCOMPARE(processor.adcMask()[256][256], 0.0);
        QCOMPARE(processor.adcSymMask()[256][256], 0.0);
        // The top cell's mirror lies outside, at grey 0.
        QCOMPARE(processor.adcSymMask()[256][231], 1.0);
        QCOMPARE(processor.adcSymMask()[255][231], 1.0);
        QCOMPARE(grey(processor.adcMaskImage(), 0, 0), 255);
        QCOMPARE(grey(processor.adcSymMaskImage(), 256, 256), 0);
        // The average counts ellipse cells only. They are all grey 90 and unmarked, so it is 0
        // although the mask is 1 around them.
        QCOMPARE(processor.adcMaskAverage(), 0.0);
        // Raising the right bound first keeps the interval in order between the two calls, as it
        // passes through [0, 90].
        processor.setADCIntervalRight(90.0);
        processor.setADCIntervalLeft(90.0);
        processor.calculateMasks(image, image, 206, 231, 206, 231);
        QCOMPARE(processor.adcMaskAverage(), 1.0);
    }

    // A mask average is the fraction of ellipse cells in the interval.
    void maskAverage()
    {
        SymmetryProcessor processor;
        processor.setAOISize(2, 1);
        processor.setDWIIntervalLeft(0.0);
        processor.setDWIIntervalRight(45.0);
        const QImage image = imageWith(20, 20, { { 10, 5, 40 }, { 11, 5, 50 } });
        processor.calculateMasks(image, image, 10, 5, 10, 5);
        // Of the two cells, 40 lies in [0, 45] and 50 does not, so the fraction is 1 / 2. The
        // marked cells outside the ellipse do not enter.
        QCOMPARE(processor.dwiMaskAverage(), 0.5);
        QCOMPARE(processor.dwiImageAverage(), 45.0);
        // ADC still has its start interval [0, 0], which neither 40 nor 50 meets.
        QCOMPARE(processor.adcMaskAverage(), 0.0);
        // With no cells left the averages turn to NaN at once, without calculating the masks
        // again.
        processor.setAOISize(0, 0);
        QVERIFY(std::isnan(processor.dwiMaskAverage()));
        QVERIFY(std::isnan(processor.adcImageAverage()));
    }

    // Setting an unchanged size must neither reallocate nor clear: a pointer taken earlier stays
    // valid and the calculated values remain.
    void sameSizeKeepsTheGrids()
    {
        SymmetryProcessor processor;
        processor.setAOISize(100, 50);
        const QImage image = greyImage(512, 512, 90);
        processor.calculateSymmetries(image, image, image, 206, 231, 206, 231, 206, 231, false, false, false);
        double** raw = processor.t2RawSymmetry();
        QCOMPARE(raw[256][231], 90.0);
        processor.setAOISize(100, 50);
        QVERIFY(processor.t2RawSymmetry() == raw);
        QCOMPARE(processor.t2RawSymmetry()[256][231], 90.0);
    }

    // Sizes beyond the grids act as 512 x 512: its ellipse covers column 0 to
    // 511 on row 256, each cell reading the grey of the picture.
    void oversizedAreaIsClamped_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("600 x 700") << 600 << 700;
        QTest::newRow("2000 x 1000, the form's largest") << 2000 << 1000;
        // Guards against arithmetic on the size before it is limited, where adding to the largest
        // int would overflow.
        QTest::newRow("the largest int") << std::numeric_limits<int>::max() << std::numeric_limits<int>::max();
    }

    void oversizedAreaIsClamped()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        SymmetryProcessor processor;
        processor.setAOISize(width, height);
        const QImage image = greyImage(512, 512, 80);
        processor.calculateSymmetries(image, image, image, 0, 0, 0, 0, 0, 0, false, false, false);
        processor.extractMaskAOI(image, image, 0, 0, 0, 0);
        // The clamped size must also decide which pixel a cell reads. With half of 600 as the
        // offset, the right-hand cells would fall off the picture, read 0 and pull the mean below
        // 80.
        QCOMPARE(processor.dwiImageAverage(), 80.0);
        QCOMPARE(processor.t2RawSymmetry()[0][256], 0.0);
        // (0, 0) lies outside the ellipse, its mirror (511, 0) too.
        QCOMPARE(processor.t2RawSymmetry()[0][0], 0.0);
        // (0, 255) lies just outside the 512 × 512 ellipse, its mirror (511, 255) inside.
        QCOMPARE(processor.t2RawSymmetry()[0][255], 80.0);
    }

    // The area of interest read by columns from the scan lines against the plain
    // cell-by-cell fill, on random pictures: every cell of the grids given is
    // rewritten, whatever they held, and the raw symmetry follows bit for bit.
    void fillMatchesPlainReading_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QSize>("imageSize");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<int>("x0");
        QTest::addColumn<int>("y0");
        // The format travels through the table as an int so that -1, which is no format used here,
        // can stand for a null image.
        const int grey8 = QImage::Format_Grayscale8;
        const int intMax = std::numeric_limits<int>::max();
        const int intMin = std::numeric_limits<int>::min();
        QTest::newRow("start area 100 x 50 on 512 x 512") << grey8 << QSize(512, 512) << QSize(100, 50) << 206 << 231;
        QTest::newRow("largest area 256 x 512") << grey8 << QSize(512, 512) << QSize(256, 512) << 128 << 0;
        QTest::newRow("whole grid 512 x 512") << grey8 << QSize(512, 512) << QSize(512, 512) << 0 << 0;
        QTest::newRow("odd box 101 x 51 on an odd image") << grey8 << QSize(331, 217) << QSize(101, 51) << 17 << 9;
        // This box hangs over all four edges: columns run from -5 to 94 on a width of 37, and rows
        // from -7 to 42 on a height of 23.
        QTest::newRow("image smaller than the box") << grey8 << QSize(37, 23) << QSize(100, 50) << -5 << -7;
        QTest::newRow("box hanging over the right and lower edges") << grey8 << QSize(120, 90) << QSize(80, 60) << 90 << 70;
        QTest::newRow("box left of and above the image") << grey8 << QSize(120, 90) << QSize(80, 60) << -70 << -50;
        QTest::newRow("box right of the image") << grey8 << QSize(120, 90) << QSize(80, 60) << 600 << 10;
        QTest::newRow("box at the largest int") << grey8 << QSize(120, 90) << QSize(80, 60) << intMax << intMax;
        QTest::newRow("box at the smallest int") << grey8 << QSize(120, 90) << QSize(80, 60) << intMin << intMin;
        QTest::newRow("1 x 1 box") << grey8 << QSize(20, 20) << QSize(1, 1) << 3 << 4;
        QTest::newRow("2 x 1 box") << grey8 << QSize(20, 20) << QSize(2, 1) << 3 << 4;
        // There is no cell to fill, so the grid must be all 0 and both averages NaN.
        QTest::newRow("0 x 5 box, no cell") << grey8 << QSize(20, 20) << QSize(0, 5) << 3 << 4;
        QTest::newRow("511 x 3 box") << grey8 << QSize(600, 30) << QSize(511, 3) << 40 << 10;
        QTest::newRow("3 x 511 box") << grey8 << QSize(30, 600) << QSize(3, 511) << 10 << 40;
        QTest::newRow("null image") << -1 << QSize(0, 0) << QSize(100, 50) << 0 << 0;
        // From here on a pixel is not a single grey byte, so a fill that reads scan lines must
        // still agree with the low byte of QImage::pixel.
        QTest::newRow("RGB32") << int(QImage::Format_RGB32) << QSize(150, 130) << QSize(100, 50) << 20 << 30;
        QTest::newRow("ARGB32") << int(QImage::Format_ARGB32) << QSize(150, 130) << QSize(100, 50) << 20 << 30;
        QTest::newRow("ARGB32 premultiplied") << int(QImage::Format_ARGB32_Premultiplied) << QSize(150, 130) << QSize(100, 50) << 20 << 30;
        QTest::newRow("RGB888") << int(QImage::Format_RGB888) << QSize(150, 130) << QSize(101, 51) << 20 << 30;
        QTest::newRow("Grayscale16") << int(QImage::Format_Grayscale16) << QSize(150, 130) << QSize(101, 51) << 20 << 30;
    }

    void fillMatchesPlainReading()
    {
        QFETCH(int, format);
        QFETCH(QSize, imageSize);
        QFETCH(QSize, box);
        QFETCH(int, x0);
        QFETCH(int, y0);
        const QImage image = format < 0 ? QImage()
                                        : randomImage(static_cast<QImage::Format>(format), imageSize.width(),
                                                      imageSize.height(), 11);
        SymmetryProcessor processor;
        processor.setAOISize(box.width(), box.height());
        const Cells expectedAOI = referenceFill(image, box.width(), box.height(), x0, y0);
        for (bool inverted : { false, true }) {
            // NaN cannot occur in the expected area, so one cell left unwritten makes the
            // comparison fail. The 7 in the symmetry grid plays the same part outside the ellipse,
            // where 0 or 255 is expected.
            AOIGrid aoi = allocateAOIGrid(NaN);
            AOIGrid symmetry = allocateAOIGrid(7.0);
            // This call writes into the two grids passed in, symmetry before area. The test
            // allocates them and frees them itself.
            processor.calculateSymmetry(image, symmetry, aoi, x0, y0, inverted);
            QVERIFY(sameDoubles(cellsOf(aoi), expectedAOI));
            QVERIFY(sameDoubles(cellsOf(symmetry), referenceSymmetry(expectedAOI, inverted)));
            freeGrid(aoi);
            freeGrid(symmetry);
        }
        // The path used for the masks reads the same picture separately, so its average is checked
        // against the same reference area.
        processor.extractMaskAOI(image, image, x0, y0, x0, y0);
        const double average = referenceAverage(expectedAOI, box.width(), box.height());
        QVERIFY(sameDouble(processor.dwiImageAverage(), average));
        QVERIFY(sameDouble(processor.adcImageAverage(), average));
    }

    // The masks computed column by column against the plain loop, for intervals
    // that are ordinary, a single grey, reversed, or open on a NaN bound.
    void masksMatchPlainComputation_data()
    {
        QTest::addColumn<double>("dwiLow");
        QTest::addColumn<double>("dwiHigh");
        QTest::addColumn<double>("adcLow");
        QTest::addColumn<double>("adcHigh");
        QTest::newRow("start intervals") << 0.0 << 255.0 << 0.0 << 0.0;
        // The fractional bound falls between two greys: 180 is in the interval and 181 is out, so
        // bounds may not be rounded.
        QTest::newRow("middle greys") << 60.0 << 180.5 << 20.0 << 90.0;
        QTest::newRow("a single grey") << 128.0 << 128.0 << 7.0 << 7.0;
        QTest::newRow("reversed bounds") << 200.0 << 100.0 << 90.0 << 20.0;
        // A NaN on either side must leave the mask empty, even though the other bound alone would
        // admit some greys.
        QTest::newRow("NaN lower bound") << NaN << 100.0 << 0.0 << NaN;
        // The DWI interval takes in each possible grey, while the ADC one starts at 256, just
        // above the largest, and takes in none.
        QTest::newRow("bounds beyond the greys") << -1e300 << 1e300 << 256.0 << 1e300;
    }

    void masksMatchPlainComputation()
    {
        QFETCH(double, dwiLow);
        QFETCH(double, dwiHigh);
        QFETCH(double, adcLow);
        QFETCH(double, adcHigh);
        const QImage dwi = randomImage(QImage::Format_Grayscale8, 512, 512, 21);
        // Smaller than the DWI picture on purpose of the test: a box of 201 x 151 at (120, 90)
        // reaches past its right and lower edges, so off-image zeros take part in the ADC mask.
        const QImage adc = randomImage(QImage::Format_Grayscale8, 300, 200, 22);
        SymmetryProcessor processor;
        processor.setAOISize(201, 151);
        processor.setDWIIntervalLeft(dwiLow);
        processor.setDWIIntervalRight(dwiHigh);
        processor.setADCIntervalLeft(adcLow);
        processor.setADCIntervalRight(adcHigh);
        processor.calculateMasks(dwi, adc, 150, 180, 120, 90);
        Cells mask, symMask;
        const Cells dwiAOI = referenceFill(dwi, 201, 151, 150, 180);
        referenceMasks(dwiAOI, dwiLow, dwiHigh, mask, symMask);
        QVERIFY(sameDoubles(cellsOf(processor.dwiMask()), mask));
        QVERIFY(sameDoubles(cellsOf(processor.dwiSymMask()), symMask));
        QVERIFY(sameDouble(processor.dwiMaskAverage(), referenceAverage(mask, 201, 151)));
        const Cells adcAOI = referenceFill(adc, 201, 151, 120, 90);
        // mask and symMask are reused from DWI, whose checks must be finished before this call
        // overwrites them.
        referenceMasks(adcAOI, adcLow, adcHigh, mask, symMask);
        QVERIFY(sameDoubles(cellsOf(processor.adcMask()), mask));
        QVERIFY(sameDoubles(cellsOf(processor.adcSymMask()), symMask));
        QVERIFY(sameDouble(processor.adcMaskAverage(), referenceAverage(mask, 201, 151)));
    }

    // The three smoothings run side by side; each must equal one filter run on its
    // own with the same settings, bit for bit, also when the settings change
    // between two runs of the same processor.
    void smoothingsMatchSingleFilters_data()
    {
        QTest::addColumn<QList<int>>("first");
        QTest::addColumn<QList<int>>("second");
        // Per image: approach, shape, rectangle width and height, radius; then the steps.
        const QList<int> bench { 1, 1, 0, 0, 100, 1, 1, 0, 0, 100, 1, 1, 0, 0, 100, 1, 1 };
        // T2 takes a 30 x 12 rectangle and the others circles of radius 40 and 17. The numbers a
        // shape does not use are partly filled in, to show that they are ignored.
        const QList<int> mixed { 0, 0, 30, 12, 5, 1, 1, 3, 3, 40, 0, 1, 0, 0, 17, 1, 1 };
        const QList<int> stepped { 1, 0, 7, 9, 0, 0, 1, 0, 0, 3, 1, 1, 0, 0, 60, 2, 3 };
        // T2 and ADC have unknown approaches, 2 and -1, and DWI has an empty 0 x 0 rectangle.
        const QList<int> odd { 2, 0, 3, 3, 3, 0, 0, 0, 0, 3, -1, 1, 0, 0, 0, 1, 1 };
        QTest::newRow("three circles of radius 100, Average image") << bench << bench;
        QTest::newRow("rectangles and circles, both approaches") << mixed << bench;
        QTest::newRow("steps 2 and 3, then the circles") << stepped << mixed;
        QTest::newRow("unknown approaches and empty kernels") << odd << stepped;
    }

    void smoothingsMatchSingleFilters()
    {
        QFETCH(QList<int>, first);
        QFETCH(QList<int>, second);
        const QImage images[] = { randomImage(QImage::Format_Grayscale8, 512, 512, 31),
                                  randomImage(QImage::Format_Grayscale8, 512, 512, 32),
                                  randomImage(QImage::Format_Grayscale8, 400, 300, 33) };
        SymmetryProcessor processor;
        processor.setAOISize(300, 250);
        processor.calculateSymmetries(images[0], images[1], images[2], 100, 120, 90, 110, 50, 25, false, true,
                                      false);
        const bool inverted[] = { false, true, false };
        const int x0[] = { 100, 90, 50 };
        const int y0[] = { 120, 110, 25 };
        // The symmetries are not calculated again between the runs, so the first filtering must
        // leave the area and the raw symmetry intact for the second.
        for (const QList<int>& p : { first, second }) {
            // The lists are grouped by image, but the parameters by kind, which is why the indices
            // jump in fives.
            processor.filterSymmetries(p[0], p[5], p[10], p[15], p[16], p[1], p[6], p[11], p[2], p[3], p[7], p[8],
                                       p[12], p[13], p[4], p[9], p[14]);
            double** results[] = { processor.t2SmoothSymmetry(), processor.dwiSmoothSymmetry(),
                                   processor.adcSmoothSymmetry() };
            for (int i = 0; i < 3; ++i) {
                AOIGrid aoi = allocateAOIGrid();
                AOIGrid raw = allocateAOIGrid();
                // Area and raw symmetry are rebuilt in separate grids, so the smoothed results
                // under test are compared with an independent calculation from the same picture,
                // corner and inversion.
                processor.calculateSymmetry(images[i], raw, aoi, x0[i], y0[i], inverted[i]);
                // A new filter for each image and run carries no kernel over from earlier
                // settings. Its result has to be allocated before calculate writes to it.
                SymmetryFilter filter;
                filter.allocateResult();
                // Points at the five settings of image i; the steps at 15 and 16 are common to the
                // three images.
                const int* s = p.constData() + 5 * i;
                // Shape 0 is the rectangle and any other number the circle, the same rule that
                // filtering_data pins with shape 5.
                if (s[1] == 0)
                    filter.setRectangle(s[2], s[3]);
                else
                    filter.setCircle(s[4]);
                filter.calculate(s[0], aoi, raw, p[15], p[16]);
                // The message gives the index of the failing image: 0 for T2, 1 for DWI, 2 for
                // ADC.
                QVERIFY2(sameDoubles(cellsOf(results[i]), cellsOf(filter.result())), qPrintable(QString::number(i)));
                freeGrid(aoi);
                freeGrid(raw);
            }
        }
    }

    void imagesTruncateAndWrap_data()
    {
        // The fraction is dropped and the whole number taken modulo 256: 300 - 256 = 44, and -1 +
        // 256 = 255. Values are not limited to the range 0 to 255.
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("254.9 truncates") << 254.9 << 254;
        QTest::newRow("256 wraps to 0") << 256.0 << 0;
        QTest::newRow("300 wraps to 44") << 300.0 << 44;
        QTest::newRow("NaN shows black") << std::nan("") << 0;
        QTest::newRow("-1 shows 255") << -1.0 << 255;
    }

    void imagesTruncateAndWrap()
    {
        QFETCH(double, value);
        QFETCH(int, expected);
        SymmetryProcessor processor;
        processor.setAOISize(10, 10);
        const QImage image = greyImage(64, 64, 0);
        processor.calculateSymmetries(image, image, image, 0, 0, 0, 0, 0, 0, false, false, false);
        // Needed before the write below, because the smoothed grid is null until a filtering has
        // run.
        processor.filterSymmetries(0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1);
        // Values are put into the grids directly, since pictures of greys would not produce them.
        // The images are requested afterwards and must show the changed cell.
        processor.t2SmoothSymmetry()[3][4] = value;
        processor.dwiRawSymmetry()[3][4] = value;
        const QImage smooth = processor.t2SmoothSymmetryImage();
        QCOMPARE(smooth.format(), QImage::Format_RGB32);
        QCOMPARE(grey(smooth, 3, 4), expected);
        // Green must equal red and alpha be full, so the value appears as an opaque grey.
        QCOMPARE(qGreen(smooth.pixel(3, 4)), expected);
        QCOMPARE(qAlpha(smooth.pixel(3, 4)), 255);
        QCOMPARE(grey(processor.dwiRawSymmetryImage(), 3, 4), expected);
    }
};

// QImage works without a window system, so a core application is enough. The moc output is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSymmetryProcessor)
#include "tst_SymmetryProcessor.moc"
