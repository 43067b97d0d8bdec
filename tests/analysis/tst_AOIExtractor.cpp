/*
 * Checks how AOIExtractor::extract cuts an elliptical area out of three source images and puts
 * each result on a black 512 x 512 grey canvas, centred on (256, 256). Sources of one grey serve
 * for counting lit pixels, and a position-coded pattern shows which source pixel was read. The
 * arguments run in a fixed order: T2, DWI and ADC images, their corner pairs, then the shared
 * width and height. Each slot makes its own extractor, as a second extract on one object leaves
 * the images alone until setChanged(true).
 */
#include <QtTest>

#include "AOIExtractor.h"

#include <limits>
#include <set>
#include <utility>

namespace {

using Cells = std::set<std::pair<int, int>>;

QImage greyImage(int width, int height, int grey)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    image.fill(grey);
    return image;
}

// Pixel (x, y) holds (x + 3y) mod 256, so a read at a wrong place shows.
int gradient(int x, int y)
{
    // (100, 80) gives 340 & 255 = 84. Some pixels of the pattern are 0 as well, so it suits
    // comparing values, not counting lit pixels.
    return (x + 3 * y) & 255;
}

QImage gradientImage(int width, int height)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < width; ++x)
            line[x] = static_cast<uchar>(gradient(x, y));
    }
    return image;
}

int grey(const QImage& image, int x, int y)
{
    return qGray(image.pixel(x, y));
}

// Being a set, the result compares with an expected one whatever the scan order. A black source
// pixel inside the ellipse is not listed, so counting needs white sources.
Cells litCells(const QImage& image)
{
    Cells cells;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (grey(image, x, y) != 0)
                cells.insert({ x, y });
    return cells;
}

} // namespace

class TestAOIExtractor : public QObject
{
    Q_OBJECT

private slots:
    void imagesAreNullBeforeTheFirstExtraction()
    {
        AOIExtractor extractor;
        QVERIFY(extractor.t2Image().isNull());
        QVERIFY(extractor.dwiImage().isNull());
        QVERIFY(extractor.adcImage().isNull());
    }

    void ellipseCells_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("count");
        // Half axes 2 and 1, columns 254..257, rows 255..256. Row 256 has all four cells, with dx
        // = -2 exactly on the rim; in row 255 dy = -1 uses up the whole limit and leaves only dx =
        // 0. 4 + 1 = 5.
        QTest::newRow("4 x 2: five cells") << 4 << 2 << 5;
        // Half axis 2.5, so dx² + dy² must not exceed 6.25: (2, 1) gives 5 and stays, the four
        // corners give 8 and go, 25 - 4 = 21.
        QTest::newRow("5 x 5: 21 cells") << 5 << 5 << 21;
        QTest::newRow("2 x 1: the two cells beside the axis") << 2 << 1 << 2;
        QTest::newRow("1 x 1: the centre") << 1 << 1 << 1;
        // Empty and negative sizes must still give 512 x 512 canvases, only with no lit cell.
        QTest::newRow("0 x 5: none") << 0 << 5 << 0;
        QTest::newRow("5 x 0: none") << 5 << 0 << 0;
        QTest::newRow("-3 x 4: none") << -3 << 4 << 0;
    }

    void ellipseCells()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, count);
        const QImage white = greyImage(600, 600, 255);
        AOIExtractor extractor;
        extractor.extract(white, white, white, 100, 100, 100, 100, 100, 100, width, height);
        for (const QImage& image : { extractor.t2Image(), extractor.dwiImage(), extractor.adcImage() }) {
            QCOMPARE(image.size(), QSize(512, 512));
            QCOMPARE(image.format(), QImage::Format_Grayscale8);
            QCOMPARE(static_cast<int>(litCells(image).size()), count);
        }
    }

    void fourByTwoCells()
    {
        const QImage white = greyImage(100, 100, 255);
        AOIExtractor extractor;
        extractor.extract(white, white, white, 10, 10, 10, 10, 10, 10, 4, 2);
        const Cells expected = { { 254, 256 }, { 255, 256 }, { 256, 256 }, { 257, 256 }, { 256, 255 } };
        QVERIFY(litCells(extractor.t2Image()) == expected);
    }

    // Mirroring about 256 maps x to 512 - x, for example 254 to 258. This holds for odd sizes,
    // where dx runs from -2 to 2; a box of even width has one more column before the centre than
    // after it.
    void fiveByFiveIsSymmetric()
    {
        const QImage white = greyImage(100, 100, 255);
        AOIExtractor extractor;
        extractor.extract(white, white, white, 10, 10, 10, 10, 10, 10, 5, 5);
        const Cells cells = litCells(extractor.dwiImage());
        for (const auto& [x, y] : cells) {
            QVERIFY(cells.count({ 512 - x, y }) == 1);
            QVERIFY(cells.count({ x, 512 - y }) == 1);
        }
    }

    // Each image is read at its own corner: pixel (x, y) of the area of
    // interest takes source pixel (corner + x - x0, corner + y - y0).
    void coordinateMapping_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("t2X");
        QTest::addColumn<int>("t2Y");
        QTest::addColumn<int>("adcX");
        QTest::addColumn<int>("adcY");
        QTest::newRow("5 x 5") << 5 << 5 << 20 << 30 << 0 << 0;
        QTest::newRow("4 x 2") << 4 << 2 << 7 << 3 << 50 << 60;
        QTest::newRow("100 x 50, the start size") << 100 << 50 << 100 << 80 << 3 << 200;
        QTest::newRow("100 x 51, odd height") << 100 << 51 << 100 << 80 << 3 << 200;
        QTest::newRow("101 x 51, both odd") << 101 << 51 << 9 << 8 << 70 << 60;
        // x0 and y0 become 0: the box covers the canvas from edge to edge, and the ADC reads end
        // at column 512 and row 513, inside the 700-pixel source.
        QTest::newRow("512 x 512") << 512 << 512 << 0 << 0 << 1 << 2;
    }

    void coordinateMapping()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, t2X);
        QFETCH(int, t2Y);
        QFETCH(int, adcX);
        QFETCH(int, adcY);
        const QImage source = gradientImage(700, 700);
        AOIExtractor extractor;
        extractor.extract(source, QImage(), source, t2X, t2Y, 0, 0, adcX, adcY, width, height);
        const int x0 = 256 - width / 2;
        const int y0 = 256 - height / 2;
        const QImage t2 = extractor.t2Image();
        const QImage adc = extractor.adcImage();
        // The half axes keep the .5 that x0 and y0 drop: height 51 gives b = 25.5 while the box
        // starts 25 rows above the centre.
        const double a = width * 0.5;
        const double b = height * 0.5;
        for (int x = x0; x < x0 + width; ++x) {
            for (int y = y0; y < y0 + height; ++y) {
                const int dx = x - 256;
                const int dy = y - 256;
                // Rim points count as inside. With width 100, dx = -50 at the centre row gives
                // 2500 / 2500 = 1 and is lit; dx = 50 would fit the ellipse too, but lies outside
                // the box.
                const bool inside = double(dy * dy) / (b * b) + double(dx * dx) / (a * a) <= 1.0;
                QCOMPARE(grey(t2, x, y), inside ? gradient(t2X + x - x0, t2Y + y - y0) : 0);
                QCOMPARE(grey(adc, x, y), inside ? gradient(adcX + x - x0, adcY + y - y0) : 0);
            }
        }
        // With no DWI image loaded, the whole DWI area of interest is black.
        QVERIFY(litCells(extractor.dwiImage()).empty());
    }

    // The first column of the box lies on the ellipse's rim at the centre row, and the
    // first row on it at the centre column: both read the corner's column or row.
    void boxStartsAtTheGridOrigin_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("originX");
        QTest::addColumn<int>("originY");
        QTest::newRow("100 x 50") << 100 << 50 << 206 << 231;
        QTest::newRow("100 x 51") << 100 << 51 << 206 << 231;
        QTest::newRow("101 x 51") << 101 << 51 << 206 << 231;
        QTest::newRow("5 x 5") << 5 << 5 << 254 << 254;
    }

    void boxStartsAtTheGridOrigin()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, originX);
        QFETCH(int, originY);
        const QImage source = gradientImage(300, 300);
        AOIExtractor extractor;
        extractor.extract(source, source, source, 40, 30, 40, 30, 40, 30, width, height);
        const QImage t2 = extractor.t2Image();
        // For 100 x 50 this is gradient(40, 55) = 205: the first box column reads source column
        // 40, 25 rows below the corner.
        QCOMPARE(grey(t2, originX, 256), gradient(40, 30 + 256 - originY));
        QCOMPARE(grey(t2, 256, originY), gradient(40 + 256 - originX, 30));
        // The source is not black one step outside the corner (204 for 100 x 50), so a 0 here
        // shows that the box ends, not that the source is dark.
        QCOMPARE(grey(t2, originX - 1, 256), 0);
        QCOMPARE(grey(t2, 256, originY - 1), 0);
        // The source pixel at the corner + (size / 2) lands on the centre cell (256, 256).
        QCOMPARE(grey(t2, 256, 256), gradient(40 + width / 2, 30 + height / 2));
    }

    void centreOfFiveByFive()
    {
        const QImage source = gradientImage(100, 100);
        AOIExtractor extractor;
        // Three different corners in one call: the centres must read 118, 198 and 278 & 255 = 22,
        // so a mixed-up pair shows.
        extractor.extract(source, source, source, 20, 30, 40, 50, 60, 70, 5, 5);
        QCOMPARE(grey(extractor.t2Image(), 256, 256), gradient(22, 32));
        QCOMPARE(grey(extractor.dwiImage(), 256, 256), gradient(42, 52));
        QCOMPARE(grey(extractor.adcImage(), 256, 256), gradient(62, 72));
    }

    // A box reaching past the source's edge reads black there.
    void sourceEdges_data()
    {
        QTest::addColumn<int>("cornerX");
        QTest::addColumn<int>("cornerY");
        QTest::addColumn<int>("litCount");
        // 3 x 1 box at columns 255..257 of row 256, read from source columns cornerX..cornerX + 2.
        QTest::newRow("inside the source") << 0 << 0 << 3;
        QTest::newRow("one column left of the source") << -1 << 0 << 2;
        QTest::newRow("two columns past the right edge") << 9 << 0 << 1;
        QTest::newRow("below the source") << 0 << 10 << 0;
        // Corner + 1 does not fit in an int, so this row covers the end of the range, where all
        // three cells must still be black.
        QTest::newRow("far to the right") << std::numeric_limits<int>::max() << 0 << 0;
        QTest::newRow("far to the left") << std::numeric_limits<int>::min() << 0 << 0;
        QTest::newRow("far below") << 0 << std::numeric_limits<int>::max() << 0;
    }

    void sourceEdges()
    {
        QFETCH(int, cornerX);
        QFETCH(int, cornerY);
        QFETCH(int, litCount);
        const QImage white = greyImage(10, 10, 255);
        AOIExtractor extractor;
        extractor.extract(white, white, white, cornerX, cornerY, cornerX, cornerY, cornerX, cornerY, 3, 1);
        QCOMPARE(static_cast<int>(litCells(extractor.t2Image()).size()), litCount);
    }

    void extractionIsCachedUntilChanged()
    {
        const QImage dark = greyImage(100, 100, 40);
        const QImage bright = greyImage(100, 100, 200);
        AOIExtractor extractor;
        extractor.extract(dark, dark, dark, 0, 0, 0, 0, 0, 0, 5, 5);
        QCOMPARE(grey(extractor.t2Image(), 256, 256), 40);
        // Without setChanged the new sources and the new size are both ignored. (260, 256) has dx
        // = 4, outside the 5 x 5 ellipse but inside the 9 x 9 one (16 / 20.25), so it tells the
        // two sizes apart.
        extractor.extract(bright, bright, bright, 0, 0, 0, 0, 0, 0, 9, 9);
        QCOMPARE(grey(extractor.t2Image(), 256, 256), 40);
        QCOMPARE(grey(extractor.t2Image(), 260, 256), 0);
        extractor.setChanged(true);
        extractor.extract(bright, bright, bright, 0, 0, 0, 0, 0, 0, 9, 9);
        QCOMPARE(grey(extractor.t2Image(), 256, 256), 200);
        QCOMPARE(grey(extractor.t2Image(), 260, 256), 200);
    }

    void emptyBoxClearsTheFlag()
    {
        const QImage white = greyImage(100, 100, 255);
        AOIExtractor extractor;
        // An empty box counts as a finished extraction, so the valid box that follows is ignored
        // too.
        extractor.extract(white, white, white, 0, 0, 0, 0, 0, 0, 0, 7);
        QCOMPARE(extractor.t2Image().size(), QSize(512, 512));
        QVERIFY(litCells(extractor.t2Image()).empty());
        extractor.extract(white, white, white, 0, 0, 0, 0, 0, 0, 5, 5);
        QVERIFY(litCells(extractor.t2Image()).empty());
    }

    // Boxes wider than the images are cut off at the image's edges.
    void wideBoxIsCutOff_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("edgeGrey");
        // x0 = 256 - 300 = -44, so canvas column 0 reads source column 44 and column 511 reads
        // 555.
        QTest::newRow("600 x 20") << 600 << 20 << 255;
        QTest::newRow("2000 x 1000, the form's largest") << 2000 << 1000 << 255;
        // Its centre lies about 2^30 pixels into the source, far off the image.
        QTest::newRow("the largest int") << std::numeric_limits<int>::max() << std::numeric_limits<int>::max() << 0;
    }

    void wideBoxIsCutOff()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, edgeGrey);
        const QImage white = greyImage(3000, 3000, 255);
        AOIExtractor extractor;
        extractor.extract(white, white, white, 0, 0, 0, 0, 0, 0, width, height);
        const QImage t2 = extractor.t2Image();
        QCOMPARE(t2.size(), QSize(512, 512));
        // Row 256 is inside the ellipse from the first column to the last.
        QCOMPARE(grey(t2, 0, 256), edgeGrey);
        QCOMPARE(grey(t2, 511, 256), edgeGrey);
    }
};

QTEST_GUILESS_MAIN(TestAOIExtractor)
#include "tst_AOIExtractor.moc"
