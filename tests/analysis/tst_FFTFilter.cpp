/*
 * Checks FFTFilter's filtered images, magnitude spectra and treshold ratios against values worked
 * out by hand and against a plain OpenCV transform. Synthetic images with known spectra go through
 * the helpers filtered() and spectrum(), which set up a new FFTFilter, run it and return its
 * result image, so no settings leak from one run to the next. The treshold tests call FFTFilter
 * directly, because calculateTreshold returns a number and must leave the result image as it was.
 * Hand-worked cases allow no deviation in grey levels, while comparisons with the plain
 * computation allow a difference of 1 in a few pixels.
 */
#include <QtTest>

#include "FFTFilter.h"

#include <opencv2/core.hpp>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

namespace {

// Comparisons with NaN are false, so a range clamp written with < and > can let it through; one
// treshold row passes it as xMin.
const double NaN = std::numeric_limits<double>::quiet_NaN();

// The values go to setFilterType as plain ints, and referenceFilter tests the same numbers 0 to 3
// as literals, so renumbering here means changing that too.
enum FilterType { LowPass = 0, HighPass = 1, BandPass = 2, BandReject = 3 };

// Calls the function once per pixel, row by row with x running fastest. The noise generators rely
// on this order, since each call advances their sequence. A value outside 0 to 255 wraps in the
// cast instead of being clamped.
QImage greyImage(int width, int height, const std::function<int(int x, int y)>& grey)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y) {
        // The row address is fetched for each y because QImage aligns rows to 4 bytes: a row 5
        // pixels wide takes 8 bytes, so rows are not contiguous.
        uchar* line = image.scanLine(y);
        for (int x = 0; x < width; ++x)
            line[x] = static_cast<uchar>(grey(x, y));
    }
    return image;
}

// All the energy of such an image lies at the zero frequency, with magnitude grey × width ×
// height.
QImage constantImage(int width, int height, int grey)
{
    return greyImage(width, height, [grey](int, int) { return grey; });
}

// A single bright pixel has the same magnitude, its grey value, at every frequency; moving it
// changes only the phases.
QImage impulseImage(int x0, int y0, int grey)
{
    return greyImage(512, 512, [=](int x, int y) { return x == x0 && y == y0 ? grey : 0; });
}

// 100 + 50 cos(π x / 2): the exact period-4 sequence 150, 100, 50, 100 along x.
// Its spectrum holds 100 × 512² at the zero frequency and 25 × 512² at columns 128
// and 384 of row 0, nothing else.
QImage quarterCosineImage()
{
    // Static storage lets the lambda below read the array without capturing it.
    static const int period[] = {150, 100, 50, 100};
    return greyImage(512, 512, [](int x, int) { return period[x % 4]; });
}

// 100 + 50 cos(2π (kx x + ky y) / 512), rounded: the frequency (kx, ky) and its mirror
// lie at distance √(kx² + ky²) from the mask centre once the spectrum is shifted.
QImage cosineImage(int kx, int ky)
{
    return greyImage(512, 512, [=](int x, int y) {
        // Values stay between 50 and 150, so nothing clips. Truncating instead of rounding would
        // lower the mean by nearly half a grey level, close to tipping the integers that maskEdges
        // expects.
        return static_cast<int>(std::lround(100.0 + 50.0 * std::cos(2.0 * M_PI * (kx * x + ky * y) / 512.0)));
    });
}

// A texture of grey values 0 … 255 from a fixed linear congruential sequence.
QImage noiseImage(int width, int height, std::uint32_t seed)
{
    // The reference is to this function's own copy of the seed, so the sequence advances from
    // pixel to pixel while the caller's value stays as it was. The same seed and size give the
    // same image.
    return greyImage(width, height, [&seed](int, int) {
        // Unsigned 32-bit overflow is well defined and serves as the modulus of the sequence.
        seed = seed * 1664525u + 1013904223u;
        // Takes the top 8 bits, because the low bits of such a sequence repeat after short
        // periods. Seed 1 becomes 1015568748, whose top byte gives a first pixel of 60.
        return static_cast<int>(seed >> 24);
    });
}

// Reads one byte per pixel, so the image must have an 8-bit format, and x and y must lie inside
// it.
int grey(const QImage& image, int x, int y)
{
    return image.constScanLine(y)[x];
}

// The ideal filter computed the plain way, as a check on the half-spectrum transforms:
// the complex two-dimensional spectrum of the zero-padded image, each element
// multiplied by the real mask value at its place in the shifted spectrum (the root of
// its squared distance to the centre, compared in float), the scaled inverse and its
// magnitude.
QImage referenceFilter(const QImage& input, int type, float cutoff1, float cutoff2)
{
    // Rounds up to a size the transform handles quickly, a product of 2, 3 and 5: 509 becomes 512,
    // while 75 and 45 stay as they are.
    const int rows = cv::getOptimalDFTSize(input.height());
    const int cols = cv::getOptimalDFTSize(input.width());
    // The zeros left outside the input form the padding at the right and the bottom.
    cv::Mat image = cv::Mat::zeros(rows, cols, CV_32F);
    for (int r = 0; r < input.height(); ++r)
        for (int c = 0; c < input.width(); ++c)
            image.at<float>(r, c) = static_cast<float>(grey(input, c, r));
    cv::Mat spectrum;
    // Without the complex output flag a real input gives a packed one-channel spectrum, and the
    // Vec2f accesses below would read the wrong elements.
    cv::dft(image, spectrum, cv::DFT_COMPLEX_OUTPUT);
    const int hx = cols / 2;
    const int hy = rows / 2;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            // Signed frequency of column c, as its offset from the centre of the shifted spectrum.
            // With 512 columns, c = 0 gives 0, 256 gives -256 and 511 gives -1; with 5 columns, 0
            // to 4 give 0, 1, 2, -2, -1. The zero frequency thus has distance 0 for odd sizes as
            // well.
            const int dx = (c + hx) % cols - hx;
            const int dy = (r + hy) % rows - hy;
            // Rounding the root to float puts it in the same precision as the cut-offs, so a
            // distance that equals a cut-off compares as equal.
            const float d = static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
            // Both ends are excluded, and no distance qualifies when cutoff2 is not above cutoff1.
            // Band-reject is the exact negation, so it keeps both edges.
            const bool band = cutoff1 < d && d < cutoff2;
            // Low-pass includes its cut-off and high-pass excludes it, so the two split the
            // spectrum without overlap. A type outside 0 to 3 passes nothing.
            const bool pass = type == 0 ? d <= cutoff1 : type == 1 ? d > cutoff1 : type == 2 ? band
                : type == 3 ? !band : false;
            if (!pass)
                spectrum.at<cv::Vec2f>(r, c) = cv::Vec2f(0.0f, 0.0f);
        }
    // The scale flag divides by rows × cols; without it a 512 × 512 result would be 262144 times
    // too large.
    cv::dft(spectrum, spectrum, cv::DFT_INVERSE | cv::DFT_SCALE | cv::DFT_COMPLEX_OUTPUT);
    QImage result(cols, rows, QImage::Format_Grayscale8);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const cv::Vec2f value = spectrum.at<cv::Vec2f>(r, c);
            // The magnitude drops the sign: a filtered value of -30, possible once the zero
            // frequency is gone, shows as 30. The cast rounds to the nearest integer and clamps at
            // 255.
            result.scanLine(r)[c] = cv::saturate_cast<uchar>(std::sqrt(value[0] * value[0] + value[1] * value[1]));
        }
    return result;
}

// The largest difference between two grey images of one size, and how many pixels differ.
std::pair<int, int> difference(const QImage& a, const QImage& b)
{
    // The loops run over the size of a, so b must be at least as large.
    int largest = 0;
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const int d = std::abs(grey(a, x, y) - grey(b, x, y));
            largest = std::max(largest, d);
            count += d != 0 ? 1 : 0;
        }
    return {largest, count};
}

// Sets OpenCV's thread count for its lifetime.
class ThreadCount
{
public:
    // The initialiser list runs before the body, so the old count is saved before it is replaced.
    // The setting is global to OpenCV, not tied to this object.
    explicit ThreadCount(int threads) : m_saved(cv::getNumThreads()) { cv::setNumThreads(threads); }
    ~ThreadCount() { cv::setNumThreads(m_saved); }
    // A copy would restore the count a second time, possibly after another object had changed it.
    ThreadCount(const ThreadCount&) = delete;
    ThreadCount& operator=(const ThreadCount&) = delete;

private:
    int m_saved;
};

// Everything an FFTFilter computes from one image, for comparing runs.
struct AllResults
{
    QImage filtered;
    QImage spectrum;
    QImage logarithmicSpectrum;
    double treshold;
};

// Sets each parameter before filter() runs. Low-pass and high-pass use cutoff1 alone, so their
// callers may leave out cutoff2.
QImage filtered(const QImage& input, int type, float cutoff1, float cutoff2 = 0.0f)
{
    FFTFilter filter;
    filter.setImage(input);
    filter.setFilterType(type);
    filter.setCutoff1(cutoff1);
    filter.setCutoff2(cutoff2);
    filter.filter();
    return filter.resultImage();
}

// The returned spectrum is not shifted: the zero frequency is at the top left. Its size is the
// padded one, which can exceed the input's.
QImage spectrum(const QImage& input, bool logarithmic)
{
    FFTFilter filter;
    filter.setImage(input);
    filter.setLogarithmic(logarithmic);
    filter.calculateSpectrum();
    return filter.resultImage();
}

} // namespace

// Qt Test runs each private slot as a test, except those ending in _data, which supply the rows
// for the slot of the same name. The test then runs once per row.
class TestFFTFilter : public QObject
{
    Q_OBJECT

private slots:
    void impulseGivesAFlatSpectrum_data()
    {
        // The values streamed into a row must follow the order and types of the columns; QFETCH
        // then finds them by name and type.
        QTest::addColumn<int>("impulseX");
        QTest::addColumn<int>("impulseY");
        QTest::addColumn<int>("impulse");
        QTest::addColumn<bool>("logarithmic");
        QTest::addColumn<int>("expected");
        QTest::newRow("100 at the origin, direct") << 0 << 0 << 100 << false << 100;
        QTest::newRow("100 off the origin, direct: only the phase turns") << 100 << 37 << 100 << false << 100;
        // The factor 20 goes with the natural logarithm here; a base-10 logarithm would give 40
        // for a magnitude of 100.
        QTest::newRow("100, logarithmic: 20 ln 100 = 92.1") << 0 << 0 << 100 << true << 92;
        // 110.8 must round up to 111, so a truncating conversion would fail this row.
        QTest::newRow("255, logarithmic: 20 ln 255 = 110.8") << 3 << 500 << 255 << true << 111;
        QTest::newRow("2, logarithmic: 20 ln 2 = 13.9") << 0 << 0 << 2 << true << 14;
        QTest::newRow("1, logarithmic: ln 1 = 0") << 0 << 0 << 1 << true << 0;
    }

    void impulseGivesAFlatSpectrum()
    {
        QFETCH(int, impulseX);
        QFETCH(int, impulseY);
        QFETCH(int, impulse);
        QFETCH(bool, logarithmic);
        QFETCH(int, expected);
        const QImage result = spectrum(impulseImage(impulseX, impulseY, impulse), logarithmic);
        QCOMPARE(result.size(), QSize(512, 512));
        QCOMPARE(result.format(), QImage::Format_Grayscale8);
        QCOMPARE(grey(result, 0, 0), expected);
        QCOMPARE(grey(result, 256, 256), expected);
        // For a real image the columns past 256 mirror the lower ones, so this point and (511,
        // 511) test the half that a half-spectrum transform has to fill in.
        QCOMPARE(grey(result, 511, 0), expected);
        QCOMPARE(grey(result, 17, 300), expected);
        QCOMPARE(grey(result, 511, 511), expected);
    }

    void spectrumOriginShowsThePixelSum_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<int>("expected");
        QTest::newRow("three pixels of 40 sum to 120")
            << greyImage(512, 512, [](int x, int y) { return (x == 5 && y < 3) ? 40 : 0; }) << 120;
        // The sum is 512² = 262144, which must clamp to 255 and not wrap.
        QTest::newRow("a sum above 255 shows white") << constantImage(512, 512, 1) << 255;
        QTest::newRow("a black image shows black") << constantImage(512, 512, 0) << 0;
    }

    void spectrumOriginShowsThePixelSum()
    {
        QFETCH(QImage, image);
        QFETCH(int, expected);
        QCOMPARE(grey(spectrum(image, false), 0, 0), expected);
    }

    void logarithmicSpectrumOfZeroMagnitudeIsBlack()
    {
        // The logarithm of 0 is minus infinity, which has to end up as grey 0 at every sampled
        // point.
        const QImage result = spectrum(constantImage(512, 512, 0), true);
        QCOMPARE(result.size(), QSize(512, 512));
        QCOMPARE(grey(result, 0, 0), 0);
        QCOMPARE(grey(result, 256, 256), 0);
        QCOMPARE(grey(result, 511, 3), 0);
    }

    void cosinePutsItsEnergyInOneLine_data()
    {
        QTest::addColumn<bool>("alongX");
        QTest::newRow("cosine along x: row 0") << true;
        QTest::newRow("cosine along y: column 0") << false;
    }

    void cosinePutsItsEnergyInOneLine()
    {
        QFETCH(bool, alongX);
        static const int period[] = {150, 100, 50, 100};
        const QImage image = greyImage(512, 512, [alongX](int x, int y) { return period[(alongX ? x : y) % 4]; });
        const QImage result = spectrum(image, false);
        // The zero frequency stays at the top left; the peaks lie a quarter and three
        // quarters along the line through it.
        const int along = alongX ? 1 : 0;
        // One of the pair is 1 and the other 0, so the same checks serve both directions: for a
        // cosine along x the first peak is read at (128, 0), for one along y at (0, 128).
        const int across = alongX ? 0 : 1;
        // A peak of 25 × 512² lies far above the grey range, so it shows as white.
        QCOMPARE(grey(result, 128 * along, 128 * across), 255);
        QCOMPARE(grey(result, 384 * along, 384 * across), 255);
        // The same distance along the other axis must be empty; this catches swapped rows and
        // columns.
        QCOMPARE(grey(result, 128 * across, 128 * along), 0);
        QCOMPARE(grey(result, 128, 128), 0);
        // A shifted spectrum would have its zero frequency here, so black shows that the result is
        // not shifted.
        QCOMPARE(grey(result, 256, 256), 0);
    }

    void filterOfAConstantImage_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("expected");
        // At cut-off 0 the low-pass keeps d = 0 and the high-pass keeps everything else, so a
        // constant image comes back whole or vanishes.
        QTest::newRow("low-pass at 0 keeps the zero frequency: 100") << QSize(512, 512) << int(LowPass) << 100;
        QTest::newRow("high-pass at 0 removes it") << QSize(512, 512) << int(HighPass) << 0;
        QTest::newRow("odd 5 x 5: the zero frequency meets the mask centre") << QSize(5, 5) << int(LowPass) << 100;
        QTest::newRow("odd 5 x 5, high-pass") << QSize(5, 5) << int(HighPass) << 0;
        QTest::newRow("mixed 6 x 5") << QSize(6, 5) << int(LowPass) << 100;
        QTest::newRow("mixed 5 x 6") << QSize(5, 6) << int(LowPass) << 100;
        QTest::newRow("a single pixel") << QSize(1, 1) << int(LowPass) << 100;
        // 4 is one past the last filter type.
        QTest::newRow("an unknown type passes nothing") << QSize(512, 512) << 4 << 0;
    }

    void filterOfAConstantImage()
    {
        QFETCH(QSize, size);
        QFETCH(int, type);
        QFETCH(int, expected);
        const QImage result = filtered(constantImage(size.width(), size.height(), 100), type, 0.0f);
        // Input and output sizes agree because 1, 5, 6 and 512 are all sizes that need no padding;
        // a row with size 7 would come back as 8.
        QCOMPARE(result.size(), size);
        QCOMPARE(grey(result, 0, 0), expected);
        QCOMPARE(grey(result, size.width() - 1, size.height() - 1), expected);
        QCOMPARE(grey(result, size.width() / 2, size.height() / 2), expected);
    }

    void everyFrequencyPasses_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<float>("cutoff1");
        QTest::addColumn<float>("cutoff2");
        // The corner of the shifted spectrum lies at √(256² + 256²) = 362.04.
        QTest::newRow("low-pass beyond the farthest corner (362.04)") << int(LowPass) << 362.1f << 0.0f;
        // The high-pass comparison is strict, so a cut-off of 0 would still remove the zero
        // frequency; a negative one lets it through.
        QTest::newRow("high-pass below 0") << int(HighPass) << -1.0f << 0.0f;
        // No distance lies above 20 and below 10, so the band is empty and its complement is the
        // whole spectrum.
        QTest::newRow("band-reject with cutoff2 below cutoff1") << int(BandReject) << 20.0f << 10.0f;
    }

    void everyFrequencyPasses()
    {
        // Unit gain: the image comes back unchanged, the bright end included.
        QFETCH(int, type);
        QFETCH(float, cutoff1);
        QFETCH(float, cutoff2);
        // The lone pixels include both ends of the grey range. The way through the spectrum and
        // back in float can turn 255 into 254.99998, which rounding restores and truncation would
        // not.
        const QImage input = greyImage(512, 512, [](int x, int y) {
            if (x == 10 && y == 10)
                return 179;
            if (x == 20 && y == 10)
                return 180;
            if (x == 30 && y == 10)
                return 255;
            if (x == 40 && y == 10)
                return 0;
            return 100;
        });
        const QImage result = filtered(input, type, cutoff1, cutoff2);
        QCOMPARE(grey(result, 10, 10), 179);
        QCOMPARE(grey(result, 20, 10), 180);
        QCOMPARE(grey(result, 30, 10), 255);
        QCOMPARE(grey(result, 40, 10), 0);
        QCOMPARE(grey(result, 0, 0), 100);
        QCOMPARE(grey(result, 511, 511), 100);
    }

    void lowPassAtRadiusZeroGivesTheMean_data()
    {
        // Below radius 1 the low-pass keeps the zero frequency alone (the next ones lie
        // at distance 1). It holds the pixel sum, so every output pixel is the mean grey
        // level, taken to the nearest integer by the saturating conversion (not
        // truncated). The means are kept away from a half, where float rounding could tip them.
        QTest::addColumn<QImage>("image");
        QTest::addColumn<float>("cutoff1");
        QTest::addColumn<int>("expected");
        static const int up[] = {100, 100, 100, 103};
        static const int down[] = {100, 101, 100, 100};
        // The main window's defaults: both fractions 0 give cut-offs 0 and 25.6.
        QTest::newRow("columns 100, 100, 100, 103: mean 100.75 gives 101")
            << greyImage(512, 512, [](int x, int) { return up[x % 4]; }) << 0.0f << 101;
        QTest::newRow("rows 100, 101, 100, 100: mean 100.25 gives 100")
            << greyImage(512, 512, [](int, int y) { return down[y % 4]; }) << 0.0f << 100;
        // 128 of the 512 rows are white, so the mean is 255 / 4.
        QTest::newRow("top quarter white on black: mean 63.75 gives 64")
            << greyImage(512, 512, [](int, int y) { return y < 128 ? 255 : 0; }) << 0.0f << 64;
        QTest::newRow("one white pixel on black: mean 255 / 512² gives 0")
            << impulseImage(256, 256, 255) << 0.0f << 0;
        QTest::newRow("radius 0.9 keeps the zero frequency alone too")
            << greyImage(512, 512, [](int x, int) { return up[x % 4]; }) << 0.9f << 101;
    }

    void lowPassAtRadiusZeroGivesTheMean()
    {
        QFETCH(QImage, image);
        QFETCH(float, cutoff1);
        QFETCH(int, expected);
        // The second cut-off is not 0 here, yet it must have no effect on a low-pass.
        const QImage result = filtered(image, LowPass, cutoff1, 25.6f);
        QCOMPARE(result.size(), QSize(512, 512));
        // Starting from the opposite ends lets real pixels set both extremes. If both then equal
        // the expected value, so do all 262144 pixels.
        int lowest = 255;
        int highest = 0;
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 512; ++x) {
                lowest = qMin(lowest, grey(result, x, y));
                highest = qMax(highest, grey(result, x, y));
            }
        QCOMPARE(lowest, expected);
        QCOMPARE(highest, expected);
    }

    void filterMatchesThePlainComputation_data()
    {
        // The plain computation rounds differently in the last bits of a float, which
        // can tip a value lying within about 1e-4 of a half to the other integer: a
        // difference of 1 in a few pixels, never more.
        QTest::addColumn<QImage>("image");
        QTest::addColumn<int>("type");
        QTest::addColumn<float>("cutoff1");
        QTest::addColumn<float>("cutoff2");
        const QImage noise = noiseImage(512, 512, 1);
        QTest::newRow("512 x 512 noise, low-pass 40") << noise << int(LowPass) << 40.0f << 0.0f;
        // Elements at exactly 10, such as (6, 8), must be kept, which tests the inclusive
        // comparison away from the axes.
        QTest::newRow("512 x 512 noise, low-pass at the whole distance 10") << noise << int(LowPass) << 10.0f << 0.0f;
        QTest::newRow("512 x 512 noise, high-pass 3.5") << noise << int(HighPass) << 3.5f << 0.0f;
        QTest::newRow("512 x 512 noise, band-pass 10 to 20") << noise << int(BandPass) << 10.0f << 20.0f;
        QTest::newRow("512 x 512 noise, band-reject 40 to 90") << noise << int(BandReject) << 40.0f << 90.0f;
        // The upper cut-off lies beyond the corner distance of 362.04, so only the corner regions
        // past 300 remain.
        QTest::newRow("512 x 512 noise, band-pass reaching past the corners") << noise << int(BandPass) << 300.0f << 400.0f;
        // 75 = 3 × 5² and 45 = 3² × 5 need no padding, so these rows test odd sizes through the
        // whole path.
        QTest::newRow("odd 75 x 45 noise, band-pass 2 to 9") << noiseImage(75, 45, 2) << int(BandPass) << 2.0f << 9.0f;
        QTest::newRow("odd 45 x 75 noise, high-pass 5") << noiseImage(45, 75, 3) << int(HighPass) << 5.0f << 0.0f;
        // Keeps five elements: the zero frequency and its four neighbours at distance 1.
        QTest::newRow("mixed 6 x 5 noise, low-pass 1") << noiseImage(6, 5, 4) << int(LowPass) << 1.0f << 0.0f;
        QTest::newRow("509 x 509 noise padded to 512, band-reject 5 to 30")
            << noiseImage(509, 509, 5) << int(BandReject) << 5.0f << 30.0f;
        QTest::newRow("a single pixel, low-pass 0") << noiseImage(1, 1, 6) << int(LowPass) << 0.0f << 0.0f;
    }

    void filterMatchesThePlainComputation()
    {
        QFETCH(QImage, image);
        QFETCH(int, type);
        QFETCH(float, cutoff1);
        QFETCH(float, cutoff2);
        const QImage result = filtered(image, type, cutoff1, cutoff2);
        const QImage expected = referenceFilter(image, type, cutoff1, cutoff2);
        // QCOMPARE leaves the test on a mismatch, so difference() below gets two images of one
        // size.
        QCOMPARE(result.size(), expected.size());
        const auto [largest, count] = difference(result, expected);
        QVERIFY2(largest <= 1, qPrintable(QString("largest difference %1").arg(largest)));
        // Allows one pixel in a thousand plus one: 263 for 512 × 512, 4 for 75 × 45 and 1 for 6 ×
        // 5.
        QVERIFY2(count <= result.width() * result.height() / 1000 + 1,
                 qPrintable(QString("%1 pixels differ").arg(count)));
    }

    void spectrumMatchesThePlainComputation_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<bool>("logarithmic");
        // A dim noise keeps most magnitudes within the grey range.
        const QImage dim = greyImage(64, 48, [seed = 7u](int, int) mutable {
            seed = seed * 1664525u + 1013904223u;
            // The top 3 bits give grey values 0 to 7. Their deviation of about 2.3 over 3072
            // pixels makes a typical magnitude about 2.3 × √3072 ≈ 127, below 255.
            return static_cast<int>(seed >> 29);
        });
        QTest::newRow("64 x 48 dim noise, direct") << dim << false;
        // Full-range noise reaches magnitudes near 74 × 512 ≈ 38000, which would all show white
        // directly; 20 ln 38000 ≈ 211 still fits.
        QTest::newRow("512 x 512 noise, logarithmic") << noiseImage(512, 512, 8) << true;
        QTest::newRow("odd 75 x 45 noise, logarithmic") << noiseImage(75, 45, 9) << true;
    }

    void spectrumMatchesThePlainComputation()
    {
        QFETCH(QImage, image);
        QFETCH(bool, logarithmic);
        const QImage result = spectrum(image, logarithmic);
        // Nothing is padded here, so each image in the data must already have an optimal size, as
        // 64 × 48, 512 × 512 and 75 × 45 do.
        cv::Mat plain(image.height(), image.width(), CV_32F);
        for (int r = 0; r < image.height(); ++r)
            for (int c = 0; c < image.width(); ++c)
                plain.at<float>(r, c) = static_cast<float>(grey(image, c, r));
        // Turns the matrix from one channel into two, which is why the loop below reads Vec2f.
        cv::dft(plain, plain, cv::DFT_COMPLEX_OUTPUT);
        QImage expected(image.width(), image.height(), QImage::Format_Grayscale8);
        for (int r = 0; r < image.height(); ++r)
            for (int c = 0; c < image.width(); ++c) {
                const cv::Vec2f value = plain.at<cv::Vec2f>(r, c);
                const float magnitude = std::sqrt(value[0] * value[0] + value[1] * value[1]);
                expected.scanLine(r)[c] = cv::saturate_cast<uchar>(logarithmic ? 20.0f * std::log(magnitude) : magnitude);
            }
        const auto [largest, count] = difference(result, expected);
        QVERIFY2(largest <= 1, qPrintable(QString("largest difference %1").arg(largest)));
        QVERIFY2(count <= result.width() * result.height() / 1000 + 1,
                 qPrintable(QString("%1 pixels differ").arg(count)));
    }

    void resultsDoNotDependOnTheThreadCount_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<int>("type");
        QTest::addColumn<float>("cutoff1");
        QTest::addColumn<float>("cutoff2");
        QTest::newRow("512 x 512 noise, band-pass 40 to 90") << noiseImage(512, 512, 11) << int(BandPass) << 40.0f << 90.0f;
        QTest::newRow("512 x 512 noise, low-pass 25.6") << noiseImage(512, 512, 12) << int(LowPass) << 25.6f << 0.0f;
        QTest::newRow("odd 75 x 45 noise, high-pass 4") << noiseImage(75, 45, 13) << int(HighPass) << 4.0f << 0.0f;
        QTest::newRow("509 x 509 noise padded to 512, band-reject 5 to 30")
            << noiseImage(509, 509, 14) << int(BandReject) << 5.0f << 30.0f;
        // With 5 rows and 6 columns, most of the thread counts below exceed the number of strips
        // there are to share out.
        QTest::newRow("mixed 6 x 5 noise, band-pass 0.5 to 2") << noiseImage(6, 5, 15) << int(BandPass) << 0.5f << 2.0f;
    }

    void resultsDoNotDependOnTheThreadCount()
    {
        QFETCH(QImage, image);
        QFETCH(int, type);
        QFETCH(float, cutoff1);
        QFETCH(float, cutoff2);
        const auto run = [&](int threads) {
            // Needs a name: an unnamed temporary would restore the old count at the end of this
            // line. As a local it lasts until all four results have been computed.
            const ThreadCount count(threads);
            FFTFilter thresholdFilter;
            thresholdFilter.setImage(image);
            return AllResults{filtered(image, type, cutoff1, cutoff2), spectrum(image, false), spectrum(image, true),
                              thresholdFilter.calculateTreshold(0.1, 0.7, 0.2, 0.9)};
        };
        // The run on one thread is the baseline for all the others.
        const AllResults single = run(1);
        // More threads than rows or columns, and counts that split them unevenly.
        for (const int threads : {2, 3, 7, 16, 64}) {
            const AllResults several = run(threads);
            // Comparing QImages tests every pixel for equality, with no tolerance.
            QVERIFY2(several.filtered == single.filtered, qPrintable(QString("filter, %1 threads").arg(threads)));
            QVERIFY2(several.spectrum == single.spectrum, qPrintable(QString("spectrum, %1 threads").arg(threads)));
            QVERIFY2(several.logarithmicSpectrum == single.logarithmicSpectrum,
                     qPrintable(QString("logarithmic spectrum, %1 threads").arg(threads)));
            // For doubles QCOMPARE allows a relative difference of about 1e-12, so this is
            // slightly looser than the image comparisons.
            QCOMPARE(several.treshold, single.treshold);
        }
    }

    void bandPassWithReversedCutoffsIsBlack()
    {
        // The cosine lies at distance 15, inside 10 to 20. If the cut-offs were swapped into
        // order, the pixel at (0, 0) would show 50 instead of 0.
        const QImage result = filtered(cosineImage(15, 0), BandPass, 20.0f, 10.0f);
        QCOMPARE(grey(result, 0, 0), 0);
        QCOMPARE(grey(result, 300, 200), 0);
    }

    void maskEdges_data()
    {
        // At (0, 0) the image is 150: 100 of zero frequency and 50 of the cosine, so
        // the cosine alone shows 50, the zero frequency alone 100 and both 150.
        QTest::addColumn<int>("kx");
        QTest::addColumn<int>("ky");
        QTest::addColumn<int>("type");
        QTest::addColumn<float>("cutoff1");
        QTest::addColumn<float>("cutoff2");
        QTest::addColumn<int>("expected");
        QTest::newRow("band-pass drops d = 10 exactly") << 10 << 0 << int(BandPass) << 10.0f << 20.0f << 0;
        // 6² + 8² = 100, so the distance is exactly 10 off the axes as well; 12² + 16² = 400 does
        // the same for 20.
        QTest::newRow("band-pass drops d = 10 on the diagonal (6, 8)") << 6 << 8 << int(BandPass) << 10.0f << 20.0f << 0;
        QTest::newRow("band-pass drops d = 20 exactly, along y") << 0 << 20 << int(BandPass) << 10.0f << 20.0f << 0;
        QTest::newRow("band-pass drops d = 20 on the diagonal (12, 16)") << 12 << 16 << int(BandPass) << 10.0f << 20.0f << 0;
        // √101 ≈ 10.05 is just past the edge, so this row and the one for d = 10 enclose the
        // cut-off closely.
        QTest::newRow("band-pass keeps d = √101") << 10 << 1 << int(BandPass) << 10.0f << 20.0f << 50;
        QTest::newRow("band-pass keeps d = 15") << 0 << 15 << int(BandPass) << 10.0f << 20.0f << 50;
        // Band-reject keeps what band-pass drops at the edge, so both parts remain: 100 + 50.
        QTest::newRow("band-reject keeps d = 10 and the zero frequency") << 10 << 0 << int(BandReject) << 10.0f << 20.0f << 150;
        QTest::newRow("band-reject drops d = √101") << 10 << 1 << int(BandReject) << 10.0f << 20.0f << 100;
        QTest::newRow("low-pass keeps d equal to the cut-off") << 10 << 0 << int(LowPass) << 10.0f << 0.0f << 150;
        QTest::newRow("low-pass drops d = √101 above 10") << 10 << 1 << int(LowPass) << 10.0f << 0.0f << 100;
        // The zero frequency goes too, since 0 is not above 10, and nothing is left.
        QTest::newRow("high-pass drops d equal to the cut-off") << 10 << 0 << int(HighPass) << 10.0f << 0.0f << 0;
        QTest::newRow("high-pass keeps d = √101 above 10") << 10 << 1 << int(HighPass) << 10.0f << 0.0f << 50;
    }

    void maskEdges()
    {
        QFETCH(int, kx);
        QFETCH(int, ky);
        QFETCH(int, type);
        QFETCH(float, cutoff1);
        QFETCH(float, cutoff2);
        QFETCH(int, expected);
        // At (0, 0) the cosine is at its maximum, so the parts that pass simply add up.
        QCOMPARE(grey(filtered(cosineImage(kx, ky), type, cutoff1, cutoff2), 0, 0), expected);
    }

    void paddedToTheOptimalSize()
    {
        // 509 is padded with zeros to 512 at the bottom and the right.
        const QImage impulse = greyImage(509, 509, [](int x, int y) { return x == 0 && y == 0 ? 100 : 0; });
        // The spectrum covers the padded area, so it is larger than the input.
        const QImage flat = spectrum(impulse, false);
        QCOMPARE(flat.size(), QSize(512, 512));
        QCOMPARE(grey(flat, 0, 0), 100);
        QCOMPARE(grey(flat, 511, 511), 100);

        // All-pass: the image comes back, the padding stays black.
        const QImage allPass = filtered(constantImage(509, 509, 100), LowPass, 400.0f);
        QCOMPARE(allPass.size(), QSize(512, 512));
        // The last pixel of the input; columns and rows 509 to 511 are padding.
        QCOMPARE(grey(allPass, 508, 508), 100);
        QCOMPARE(grey(allPass, 510, 100), 0);
        QCOMPARE(grey(allPass, 100, 511), 0);

        // Only the zero frequency: the mean 100 × 509² / 512² = 98.83, to the nearest 99.
        const QImage mean = filtered(constantImage(509, 509, 100), LowPass, 0.0f);
        QCOMPARE(grey(mean, 0, 0), 99);
        // This pixel lies in the padding, yet it is grey too: the zero frequency alone spreads the
        // mean over the whole padded area.
        QCOMPARE(grey(mean, 511, 511), 99);
    }

    void treshold_data()
    {
        // The quarter cosine's first quadrant holds E = 100 × 512² at (0, 0) plus
        // 25 × 512² at row 0, column 128.
        QTest::addColumn<double>("xMin");
        QTest::addColumn<double>("xMax");
        QTest::addColumn<double>("yMin");
        QTest::addColumn<double>("yMax");
        QTest::addColumn<double>("expected");
        QTest::newRow("window equal to the quadrant") << 0.0 << 1.0 << 0.0 << 1.0 << 0.0;
        QTest::newRow("empty window (the form's defaults)") << 0.0 << 0.0 << 0.0 << 0.0 << 1.0;
        // The X fractions select rows and the Y fractions columns, so the peak in row 0 at column
        // 128 is found through Y.
        QTest::newRow("Y from 0.5 selects columns 128 to 255: the peak") << 0.0 << 1.0 << 0.5 << 1.0 << 0.8;
        QTest::newRow("X from 0.5 selects rows 128 to 255: nothing") << 0.5 << 1.0 << 0.0 << 1.0 << 1.0;
        QTest::newRow("Y below 0.5 selects columns 0 to 127: the zero frequency") << 0.0 << 1.0 << 0.0 << 0.5 << 0.2;
        QTest::newRow("X below 0.5 keeps row 0") << 0.0 << 0.5 << 0.0 << 1.0 << 0.0;
        // 0.004 × 256 = 1.024, just enough to take in the first row and column.
        QTest::newRow("window of the zero frequency alone") << 0.0 << 0.004 << 0.0 << 0.004 << 0.2;
        // Fractions are relative to the quadrant, so 2 spans all 512 columns and takes in the
        // mirrored peak at 384. The window then holds 150 against the quadrant's 125, and 1 - 1.2
        // = -0.2.
        QTest::newRow("fractions of 2 reach the whole spectrum") << 0.0 << 2.0 << 0.0 << 2.0 << -0.2;
        QTest::newRow("fractions beyond the spectrum are clamped to it") << 0.0 << 5.0 << -3.0 << 5.0 << -0.2;
        QTest::newRow("a reversed X range is empty") << 1.0 << 0.0 << 0.0 << 1.0 << 1.0;
        QTest::newRow("a reversed Y range is empty") << 0.0 << 1.0 << 0.9 << 0.1 << 1.0;
        QTest::newRow("negative lower fractions start at 0") << -1.0 << 1.0 << -1.0 << 1.0 << 0.0;
        QTest::newRow("a NaN fraction counts as 0") << NaN << 1.0 << 0.0 << 1.0 << 0.0;
    }

    void treshold()
    {
        QFETCH(double, xMin);
        QFETCH(double, xMax);
        QFETCH(double, yMin);
        QFETCH(double, yMax);
        QFETCH(double, expected);
        FFTFilter filter;
        filter.setImage(quarterCosineImage());
        // Uses an absolute tolerance, since QCOMPARE's relative one would demand an exact 0 in the
        // rows that expect 0.
        QVERIFY(qAbs(filter.calculateTreshold(xMin, xMax, yMin, yMax) - expected) < 1e-4);
    }

    void tresholdLeavesTheResultAlone()
    {
        FFTFilter filter;
        filter.setImage(impulseImage(0, 0, 100));
        QVERIFY(filter.resultImage().isNull());
        // Compared with 0.0, QCOMPARE accepts nothing but exactly 0, so the window sum and the
        // quadrant sum must be identical.
        QCOMPARE(filter.calculateTreshold(0.0, 1.0, 0.0, 1.0), 0.0);
        QVERIFY(filter.resultImage().isNull());
        filter.calculateSpectrum();
        // Runs after a spectrum has been stored; the 100 read below shows that it was not
        // overwritten.
        filter.calculateTreshold(0.0, 0.5, 0.0, 0.5);
        QCOMPARE(grey(filter.resultImage(), 0, 0), 100);
    }

    void tresholdOfABlackImageIsNaN()
    {
        FFTFilter filter;
        filter.setImage(constantImage(512, 512, 0));
        // Both sums are 0, and 0 / 0 gives NaN.
        QVERIFY(std::isnan(filter.calculateTreshold(0.0, 1.0, 0.0, 1.0)));
        // An empty window usually gives 1, but with no energy in the quadrant the quotient is
        // still undefined.
        QVERIFY(std::isnan(filter.calculateTreshold(0.0, 0.0, 0.0, 0.0)));
    }

    void tresholdOfANonSquareImage_data()
    {
        QTest::addColumn<QSize>("size");
        // A quadrant side of 256 exceeds the 100 rows here, and the 100 columns in the next row,
        // so an unlimited loop would leave the matrix.
        QTest::newRow("wide: 256 quadrant rows of 100") << QSize(512, 100);
        QTest::newRow("tall: 256 quadrant columns of 100") << QSize(100, 512);
    }

    void tresholdOfANonSquareImage()
    {
        // The quadrant is limited to the matrix; a constant image's energy lies at (0, 0).
        QFETCH(QSize, size);
        FFTFilter filter;
        filter.setImage(constantImage(size.width(), size.height(), 100));
        QVERIFY(qAbs(filter.calculateTreshold(0.0, 1.0, 0.0, 1.0)) < 1e-6);
        QVERIFY(qAbs(filter.calculateTreshold(0.0, 0.0, 0.0, 0.0) - 1.0) < 1e-6);
    }

    void nullImageGivesEmptyResults()
    {
        FFTFilter filter;
        filter.setImage(QImage());
        filter.calculateSpectrum();
        QVERIFY(filter.resultImage().isNull());
        filter.setFilterType(LowPass);
        filter.filter();
        QVERIFY(filter.resultImage().isNull());
        // With no image there is no energy to divide by, so the outcome is the same as for a black
        // image.
        QVERIFY(std::isnan(filter.calculateTreshold(0.0, 1.0, 0.0, 1.0)));
    }

    void otherFormatsAreConvertedToGrey_data()
    {
        QTest::addColumn<QImage>("image");
        QImage rgb(64, 64, QImage::Format_RGB32);
        rgb.fill(qRgb(100, 100, 100));
        QImage grey16(64, 64, QImage::Format_Grayscale16);
        // Filling with a plain integer would store it as the raw 16-bit pixel value; a QColor is
        // converted to the format.
        grey16.fill(QColor(100, 100, 100));
        QImage argb(64, 64, QImage::Format_ARGB32);
        argb.fill(qRgba(100, 100, 100, 255));
        QTest::newRow("RGB32 grey 100") << rgb;
        QTest::newRow("Grayscale16 grey 100") << grey16;
        QTest::newRow("ARGB32 opaque grey 100") << argb;
    }

    void otherFormatsAreConvertedToGrey()
    {
        QFETCH(QImage, image);
        // The low-pass at 0 returns the mean, so 100 everywhere shows that the pixels were read as
        // grey levels and not as raw bytes of the source format.
        const QImage result = filtered(image, LowPass, 0.0f);
        QCOMPARE(result.size(), QSize(64, 64));
        QCOMPARE(grey(result, 0, 0), 100);
        QCOMPARE(grey(result, 63, 63), 100);
    }
};

// Creates a QCoreApplication, so the tests run without a display; QImage does not need one. The
// moc output is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_GUILESS_MAIN(TestFFTFilter)
#include "tst_FFTFilter.moc"
