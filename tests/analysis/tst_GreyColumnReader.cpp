/*
 * Checks the columns of greys that GreyColumnReader::read delivers, first against values worked
 * out by hand and then against greyOrZero called cell by cell. Each test builds an image,
 * constructs a reader on it and lets it fill a buffer preset to -1, so that a cell left unwritten
 * cannot pass for a grey of 0. Positions travel as 64-bit integers, because some tests step past
 * the range of int on purpose.
 */
#include <QtTest>

#include "GreyColumnReader.h"
#include "ImagePixels.h"
#include "SameDouble.h"

#include <limits>
#include <random>
#include <vector>

namespace {

// Held as long long so that IntMax + 1 and IntMin - 1 in farPositions_data are computed in 64
// bits; the same sums on int would overflow.
constexpr long long IntMax = std::numeric_limits<int>::max();
constexpr long long IntMin = std::numeric_limits<int>::min();

// An image of the format with random pixels; Indexed8 gets a random table of
// 200 colours.
QImage randomImage(QImage::Format format, int width, int height, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    if (format == QImage::Format_Indexed8) {
        QImage image(width, height, format);
        QList<QRgb> table;
        for (int i = 0; i < 200; ++i)
            table.append(qRgba(byte(random), byte(random), byte(random), byte(random)));
        // The table is set before the pixels, and each byte is taken modulo 200 so that the index
        // stays within its 200 entries: a byte of 230 becomes index 30.
        image.setColorTable(table);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.scanLine(y)[x] = static_cast<uchar>(byte(random) % 200);
        return image;
    }
    // Colours are drawn in ARGB32 and converted at the end, so packed formats and formats with
    // padded lines need no writing code of their own.
    QImage argb(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            argb.setPixel(x, y, qRgba(byte(random), byte(random), byte(random), byte(random)));
    // Greys are written straight into the lines instead of going through a colour conversion. The
    // generator has already advanced past the ARGB pixels here, so moving this branch up would
    // change the greys a seed gives.
    if (format == QImage::Format_Grayscale8) {
        QImage grey(width, height, format);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                grey.scanLine(y)[x] = static_cast<uchar>(byte(random));
        return grey;
    }
    return argb.convertToFormat(format);
}

// What a column read must give: greyOrZero cell by cell, 0 beyond the range of int.
std::vector<double> referenceColumn(const QImage& image, long long x, long long y, int count)
{
    std::vector<double> out(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
        // The row is formed in long long and checked before the casts to int. With y = IntMax - 1
        // and k = 2 it is IntMax + 1, which must give 0 and not wrap to a negative row.
        const long long row = y + k;
        const bool inRange = x >= IntMin && x <= IntMax && row >= IntMin && row <= IntMax;
        out[static_cast<size_t>(k)] =
            inRange ? greyOrZero(image, static_cast<int>(x), static_cast<int>(row)) : 0.0;
    }
    return out;
}

} // namespace

// QtTest runs the private slots as tests. A slot ending in _data fills a table, and the slot of
// the same name then runs once per table row and reads it with QFETCH.
class TestGreyColumnReader : public QObject
{
    Q_OBJECT

private slots:
    // Values one can read off the pixel: the low byte of QImage::pixel, the blue.
    void knownPixels_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<double>("grey");
        QImage grey(3, 2, QImage::Format_Grayscale8);
        grey.fill(77);
        QTest::newRow("Grayscale8 77") << grey << 77.0;
        // Three different channels tell the blue from any mixture: qGray of (10, 20, 30) would be
        // (110 + 320 + 150) / 32 = 18, not 30.
        QImage rgb(3, 2, QImage::Format_RGB32);
        rgb.fill(qRgb(10, 20, 30));
        QTest::newRow("RGB32 (10, 20, 30) reads its blue") << rgb << 30.0;
        QImage argb(3, 2, QImage::Format_ARGB32);
        argb.fill(qRgba(10, 20, 30, 40));
        QTest::newRow("ARGB32 (10, 20, 30, 40) reads its blue") << argb << 30.0;
        QImage indexed(3, 2, QImage::Format_Indexed8);
        indexed.setColorTable({ qRgb(1, 2, 3), qRgb(4, 5, 6) });
        // For Indexed8 the fill value is an index, not a grey: 1 selects the second entry, (4, 5,
        // 6).
        indexed.fill(1);
        QTest::newRow("Indexed8 entry (4, 5, 6) reads 6") << indexed << 6.0;
    }

    void knownPixels()
    {
        QFETCH(QImage, image);
        QFETCH(double, grey);
        const GreyColumnReader reader(image);
        // Column 1 from row -1 to row 2: above, two pixels, below.
        std::vector<double> out(4, -1.0);
        reader.read(1, -1, 4, out.data());
        QCOMPARE(out, (std::vector<double> { 0.0, grey, grey, 0.0 }));
    }

    // Random pixels of every common format and some others, read through columns
    // that start above, inside and below the image and lie left, inside and right.
    void matchesPixelByPixel_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("Grayscale8 37 x 23") << int(QImage::Format_Grayscale8) << 37 << 23;
        QTest::newRow("Grayscale8 1 x 1") << int(QImage::Format_Grayscale8) << 1 << 1;
        QTest::newRow("Grayscale8 512 x 512") << int(QImage::Format_Grayscale8) << 512 << 512;
        QTest::newRow("RGB32 19 x 41") << int(QImage::Format_RGB32) << 19 << 41;
        QTest::newRow("ARGB32 19 x 41") << int(QImage::Format_ARGB32) << 19 << 41;
        QTest::newRow("ARGB32 premultiplied, through QImage::pixel") << int(QImage::Format_ARGB32_Premultiplied) << 19 << 41;
        QTest::newRow("Indexed8, through QImage::pixel") << int(QImage::Format_Indexed8) << 23 << 17;
        QTest::newRow("RGB888 with padded lines") << int(QImage::Format_RGB888) << 13 << 9;
        QTest::newRow("Grayscale16") << int(QImage::Format_Grayscale16) << 13 << 9;
        QTest::newRow("Mono") << int(QImage::Format_Mono) << 13 << 9;
    }

    void matchesPixelByPixel()
    {
        QFETCH(int, format);
        QFETCH(int, width);
        QFETCH(int, height);
        const QImage image = randomImage(static_cast<QImage::Format>(format), width, height, 7);
        // Makes sure the conversion produced the wanted format; otherwise the row would silently
        // test another one.
        QCOMPARE(image.format(), static_cast<QImage::Format>(format));
        const GreyColumnReader reader(image);
        // Just outside on both sides, both border columns and the middle. At width 1 the three
        // inner positions all fall on column 0.
        const long long xs[] = { -1, 0, width / 2, width - 1, width };
        const long long ys[] = { -5, 0, 1, height / 3, height - 1, height, height + 3 };
        // The longest count spans the image from above to below: at height 23, y = -5 with 33
        // cells covers rows -5 to 27.
        const int counts[] = { 1, 2, height, height + 10 };
        for (long long x : xs)
            for (long long y : ys)
                for (int count : counts) {
                    std::vector<double> out(static_cast<size_t>(count), -1.0);
                    reader.read(x, y, count, out.data());
                    QVERIFY2(sameDoubles(out, referenceColumn(image, x, y, count)),
                             qPrintable(QStringLiteral("x %1 y %2 count %3").arg(x).arg(y).arg(count)));
                }
    }

    // Positions far off, beyond what an int holds, read 0 like any outside pixel.
    void farPositions_data()
    {
        QTest::addColumn<qlonglong>("x");
        QTest::addColumn<qlonglong>("y");
        QTest::newRow("column beyond the largest int") << qlonglong(IntMax + 1) << qlonglong(0);
        QTest::newRow("column below the smallest int") << qlonglong(IntMin - 1) << qlonglong(0);
        QTest::newRow("column at the largest int") << qlonglong(IntMax) << qlonglong(0);
        QTest::newRow("rows from the smallest int") << qlonglong(2) << qlonglong(IntMin);
        // The four rows start at IntMax - 1, so the first two still fit in an int and the last two
        // do not.
        QTest::newRow("rows beyond the largest int") << qlonglong(2) << qlonglong(IntMax - 1);
        // The product is formed in 64 bits, -8589934592. Its low 32 bits are all zero, so a row
        // cut down to int too early would land on row 0, inside the image.
        QTest::newRow("rows far below the smallest int") << qlonglong(2) << qlonglong(IntMin) * 4;
    }

    void farPositions()
    {
        QFETCH(qlonglong, x);
        QFETCH(qlonglong, y);
        const QImage image = randomImage(QImage::Format_Grayscale8, 5, 5, 3);
        const GreyColumnReader reader(image);
        std::vector<double> out(4, -1.0);
        reader.read(x, y, 4, out.data());
        QCOMPARE(out, std::vector<double>(4, 0.0));
    }

    // A null image has no pixels: everything reads 0; a count of 0 writes nothing.
    void nullImageAndEmptyColumn()
    {
        const QImage null;
        const GreyColumnReader reader(null);
        std::vector<double> out(3, -1.0);
        reader.read(0, 0, 3, out.data());
        QCOMPARE(out, std::vector<double>(3, 0.0));
        const QImage image = randomImage(QImage::Format_Grayscale8, 5, 5, 3);
        const GreyColumnReader imageReader(image);
        // Column 1, row 1 lies inside the image, so nothing but the count can keep these cells at
        // -1. A negative count has to behave like 0.
        std::vector<double> untouched(2, -1.0);
        imageReader.read(1, 1, 0, untouched.data());
        imageReader.read(1, 1, -3, untouched.data());
        QCOMPARE(untouched, std::vector<double>(2, -1.0));
    }
};

// QImage needs no window system, so the main without a GUI is enough. The moc output is included
// below because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestGreyColumnReader)
#include "tst_GreyColumnReader.moc"
