/*
 * Checks that ScaledImage hands out areas of a scaled picture with the same pixels QImage::scaled
 * gives for the whole. A scaled picture within a pixel budget is kept whole; above it, areas are
 * computed on request. The budget is the last constructor argument, and several tests pass 0 to
 * force the second way. The early tests settle the budget, the size and the borders, and the last
 * one compares random boxes at many scales.
 */
#include <QtTest>

#include "ScaledImage.h"

#include <QRandomGenerator>

namespace {

// Random grey noise, so that a pixel taken from a wrong place or blended with
// other weights shows.
QImage noiseImage(QRandomGenerator& random, int width, int height)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < width; ++x)
            line[x] = static_cast<uchar>(random.bounded(256));
    }
    return image;
}

// Where the two differ: the count and the first pixel, as a readable message.
QString difference(const QImage& actual, const QImage& expected, const QRect& rect)
{
    // The sizes must agree before the loops start, since they index both images by the bounds of
    // the first.
    if (actual.size() != expected.size())
        return QStringLiteral("size %1x%2, expected %3x%4")
            .arg(actual.width()).arg(actual.height()).arg(expected.width()).arg(expected.height());
    qint64 count = 0;
    QString first;
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            // Reads one byte per pixel, so both images have to be in an 8-bit format.
            const int a = actual.constScanLine(y)[x];
            const int e = expected.constScanLine(y)[x];
            // The post-increment runs only for pixels that differ, so count grows with each of
            // them while the message is made for the first alone. Adding the corner of rect turns
            // area positions into scaled ones: pixel 3 of a box at x = 40 is reported as 43.
            if (a != e && count++ == 0)
                first = QStringLiteral("first at scaled (%1, %2): %3, expected %4")
                            .arg(rect.x() + x).arg(rect.y() + y).arg(a).arg(e);
        }
    }
    // An empty string means equal, which is what the caller tests for.
    return count == 0 ? QString() : QStringLiteral("%1 pixels differ, %2").arg(count).arg(first);
}

} // namespace

class TestScaledImage : public QObject
{
    Q_OBJECT

private slots:
    void keptWholeWithinTheBudget_data()
    {
        QTest::addColumn<double>("factor");
        QTest::addColumn<bool>("whole");
        // 100 x 80 pixels at factor 4 are 400 x 320 = 128000 pixels.
        QTest::newRow("exactly the budget is kept whole") << 4.0 << true;
        // The width becomes 401 while 80 x 4.01 = 320.8 is cut to 320, which makes 401 x 320 =
        // 128320 pixels and exceeds the budget of 128000.
        QTest::newRow("one pixel row more is not") << 4.01 << false;
        QTest::newRow("shrinking is kept whole") << 0.5 << true;
    }

    void keptWholeWithinTheBudget()
    {
        QFETCH(double, factor);
        QFETCH(bool, whole);
        QRandomGenerator random(7);
        const QImage original = noiseImage(random, 100, 80);
        const ScaledImage scaled(original, factor, Qt::IgnoreAspectRatio, Qt::FastTransformation, 128000);
        QCOMPARE(scaled.isWhole(), whole);
        // whole() has a picture just when isWhole() says so, while size() is right in both cases.
        QCOMPARE(scaled.whole().isNull(), !whole);
        QCOMPARE(scaled.size(), QSize(int(100 * factor), int(80 * factor)));
    }

    void sizeFollowsTheAspectMode_data()
    {
        QTest::addColumn<int>("aspect");
        QTest::addColumn<QSize>("expected");
        // 5 x 3 at 1.5 asks for 7 x 4 (7.5 and 4.5 truncated).
        QTest::newRow("ignoring the aspect") << int(Qt::IgnoreAspectRatio) << QSize(7, 4);
        // Height 4 allows a width of 4 x 5 / 3 = 6.67, cut to 6. That fits within 7, so the height
        // decides and the result is 6 x 4.
        QTest::newRow("keeping the aspect") << int(Qt::KeepAspectRatio) << QSize(6, 4);
    }

    void sizeFollowsTheAspectMode()
    {
        QFETCH(int, aspect);
        QFETCH(QSize, expected);
        QImage original(5, 3, QImage::Format_Grayscale8);
        original.fill(9);
        QCOMPARE(ScaledImage(original, 1.5, Qt::AspectRatioMode(aspect), Qt::SmoothTransformation, 0).size(),
                 expected);
    }

    // A scaled image of 200000 x 200000 pixels is never built; its areas still come.
    void aHugeScaleNeedsNoWholeImage()
    {
        QRandomGenerator random(11);
        const QImage original = noiseImage(random, 2000, 2000);
        // No budget is passed, so the default of the class applies. The whole picture would have
        // 199980 x 199980, about 40 thousand million pixels.
        const ScaledImage scaled(original, 99.99, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        QVERIFY(!scaled.isWhole());
        QCOMPARE(scaled.size(), QSize(199980, 199980));
        // The corner lies far from the origin in both directions, so rounding errors would have
        // room to add up. Its row falls at 120000 / 99.99 = 1200.12, which is source row 1200.
        const QImage area = scaled.area(QRect(150000, 120000, 512, 512));
        QCOMPARE(area.size(), QSize(512, 512));
        // Nearest neighbour: scaled pixel 150000 lies in source column 150000 / 99.99 = 1500.15.
        QCOMPARE(qGray(area.pixel(0, 0)), qGray(original.pixel(1500, 1200)));
    }

    void areasOutsideAreBlack()
    {
        QImage original(10, 10, QImage::Format_Grayscale8);
        original.fill(200);
        // The scaled picture covers columns and rows 0 to 499. The source is a uniform 200, so
        // smoothing cannot change the grey inside.
        const ScaledImage scaled(original, 50.0, Qt::KeepAspectRatio, Qt::SmoothTransformation, 0);
        // Area pixel (0, 0) is scaled column -5, (10, 5) is scaled (5, 495) and (10, 15) is scaled
        // row 505.
        const QImage area = scaled.area(QRect(-5, 490, 20, 20));
        QCOMPARE(qGray(area.pixel(0, 0)), 0);      // left of the image
        QCOMPARE(qGray(area.pixel(10, 5)), 200);   // inside
        QCOMPARE(qGray(area.pixel(10, 15)), 0);    // below it (rows 500 on)
        // A default-constructed ScaledImage has no pixels, and its areas still come back black.
        QCOMPARE(qGray(ScaledImage().area(QRect(0, 0, 4, 4)).pixel(1, 1)), 0);
    }

    // The areas of an image too large to keep whole against QImage::scaled of the
    // whole image, at sizes where the whole image still fits.
    void areasEqualTheWholeScaledImage_data()
    {
        QTest::addColumn<int>("aspect");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QSize>("smallest");
        QTest::addColumn<QSize>("largest");
        QTest::addColumn<double>("lowestFactor");
        QTest::addColumn<double>("highestFactor");
        QTest::addColumn<bool>("integerFactors");
        const int ignore = Qt::IgnoreAspectRatio;
        const int keep = Qt::KeepAspectRatio;
        const int fast = Qt::FastTransformation;
        const int smooth = Qt::SmoothTransformation;
        QTest::newRow("T2 holder, fractional scales")
            << ignore << fast << QSize(20, 20) << QSize(300, 300) << 1.1 << 40.0 << false;
        QTest::newRow("T2 holder, integer scales")
            << ignore << fast << QSize(20, 20) << QSize(300, 300) << 2.0 << 30.0 << true;
        // Widths of 150 to 250 at factors of 140 to 250 reach between 21000 and 62500 pixels, on
        // both sides of 32767. The few source rows keep the whole picture small enough to build
        // for comparison.
        QTest::newRow("T2 holder, wider than the painter's 16-bit range")
            << ignore << fast << QSize(150, 2) << QSize(250, 4) << 140.0 << 250.0 << false;
        QTest::newRow("DWI holder, small image, fractional scales")
            << keep << smooth << QSize(20, 20) << QSize(300, 300) << 1.1 << 40.0 << false;
        QTest::newRow("DWI holder, small image, integer scales")
            << keep << smooth << QSize(20, 20) << QSize(300, 300) << 2.0 << 30.0 << true;
        QTest::newRow("DWI holder, small image, wider than the painter's 16-bit range")
            << keep << smooth << QSize(150, 2) << QSize(250, 4) << 140.0 << 250.0 << false;
        QTest::newRow("DWI holder, image of a million pixels, fractional scales")
            << keep << smooth << QSize(1024, 1024) << QSize(1100, 1100) << 1.05 << 2.6 << false;
        QTest::newRow("DWI holder, wide image of a million pixels, fractional scales")
            << keep << smooth << QSize(1800, 590) << QSize(2200, 700) << 1.01 << 3.3 << false;
        // Both bounds are 2.0, so each round uses exactly factor 2.
        QTest::newRow("DWI holder, image of a million pixels, integer scales")
            << keep << smooth << QSize(1024, 1024) << QSize(1100, 1100) << 2.0 << 2.0 << true;
    }

    void areasEqualTheWholeScaledImage()
    {
        QFETCH(int, aspect);
        QFETCH(int, mode);
        QFETCH(QSize, smallest);
        QFETCH(QSize, largest);
        QFETCH(double, lowestFactor);
        QFETCH(double, highestFactor);
        QFETCH(bool, integerFactors);
        // A fixed seed repeats the same images, factors and boxes, so a reported difference can be
        // reproduced.
        QRandomGenerator random(1234);
        for (int round = 0; round < 5; ++round) {
            // bounded leaves out its upper end, hence the + 1 to let the largest size occur.
            const int width = random.bounded(smallest.width(), largest.width() + 1);
            const int height = random.bounded(smallest.height(), largest.height() + 1);
            // generateDouble stays below 1, so the highest factor is not reached when the bounds
            // differ: between 2.0 and 30.0 the floor below gives whole factors from 2 to 29.
            double factor = lowestFactor + random.generateDouble() * (highestFactor - lowestFactor);
            if (integerFactors)
                factor = std::floor(factor);
            const QImage original = noiseImage(random, width, height);
            const QImage whole = original.scaled(int(width * factor), int(height * factor),
                                                 Qt::AspectRatioMode(aspect), Qt::TransformationMode(mode));
            // The budget of 0 forces the area-by-area way even though the whole picture would fit.
            const ScaledImage scaled(original, factor, Qt::AspectRatioMode(aspect), Qt::TransformationMode(mode), 0);
            QVERIFY(!scaled.isWhole());
            QCOMPARE(scaled.size(), whole.size());
            for (int box = 0; box < 12; ++box) {
                // Boxes up to the largest area of interest, some reaching past an edge.
                const int w = random.bounded(1, 513);
                const int h = random.bounded(1, 513);
                // The start may lie more than a box width outside, so some boxes can miss the
                // picture altogether.
                int x = random.bounded(-w - 20, whole.width() + 20);
                int y = random.bounded(-h - 20, whole.height() + 20);
                // Every other box reaches one of the four edges, where the scalers clamp.
                switch (box % 8) {
                // Left edge: the box starts between -w + 1 and 19, so at least one of its columns
                // lies inside. With 12 boxes, cases 1 and 3 come up twice and cases 5 and 7 once.
                case 1: x = random.bounded(-w + 1, 20); break;
                // Right edge: with a picture 500 wide and w = 100, x runs from 400 - 20 = 380 to
                // 400 + 99 = 499, from a box fully inside to one with a single column left inside.
                case 3: x = whole.width() - w + random.bounded(-20, w); break;
                case 5: y = random.bounded(-h + 1, 20); break;
                case 7: y = whole.height() - h + random.bounded(-20, h); break;
                default: break;
                }
                const QRect rect(x, y, w, h);
                // QImage::copy fills what lies beyond the image with 0, so it also gives the
                // expected black for boxes that reach past an edge.
                const QString diff = difference(scaled.area(rect), whole.copy(rect), rect);
                QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("%1x%2 at %3: %4")
                                                        .arg(width).arg(height).arg(factor, 0, 'g', 10).arg(diff)));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestScaledImage)
#include "tst_ScaledImage.moc"
