#include "FFTFilter.h"

#include "SafeConversion.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The image is real, so its spectrum is conjugate-symmetric: the element at
// ((R − r) mod R, (C − c) mod C) of an R × C spectrum is the conjugate of the one at
// (r, c), and the columns 0 … C / 2 hold all of it. Every operation works on this half
// spectrum, kept transposed (row c holds the R values of column c) so that the column
// transforms run along contiguous memory: real row transforms, then complex transforms
// of the C / 2 + 1 columns, about half the work of a complex two-dimensional transform.

namespace {

// Runs work(begin, end) on [0, count) split into one contiguous stripe per OpenCV
// worker thread, and returns when every stripe is done. Each cv::dft call prepares its
// twiddle factors anew, so a few large calls are much cheaper than many small ones.
// Every row and column is computed by the same code whichever stripe holds it, so
// the results do not depend on the number of threads.
template <typename Work>
void forEachStripe(int count, const Work& work)
{
    const int stripes = std::clamp(cv::getNumThreads(), 1, std::max(count, 1));
    cv::parallel_for_(cv::Range(0, stripes), [&](const cv::Range& range) {
        for (int s = range.start; s < range.end; ++s)
            work(static_cast<int>(static_cast<long long>(count) * s / stripes),
                 static_cast<int>(static_cast<long long>(count) * (s + 1) / stripes));
    }, stripes);
}

// Transposing walks the rows in tiles of this many, so that the reads of one side and
// the writes of the other each stay within a few cache lines.
constexpr int TileRows = 32;

// |re + i im| in float, as cv::magnitude of the two planes.
inline float magnitudeOf(const cv::Vec2f& value)
{
    return std::sqrt(value[0] * value[0] + value[1] * value[1]);
}

int halfColumns(int cols)
{
    return cols / 2 + 1;
}

// Column c of a row transform in OpenCV's packed layout (CCS): the zero frequency
// first, then real and imaginary parts in turn, and for an even length the real
// frequency C / 2 last.
inline cv::Vec2f packedValue(const float* row, int cols, int c)
{
    if (c == 0)
        return cv::Vec2f(row[0], 0.0f);
    if (2 * c == cols)
        return cv::Vec2f(row[cols - 1], 0.0f);
    return cv::Vec2f(row[2 * c - 1], row[2 * c]);
}

// The inverse of packedValue. Columns 0 and C / 2 of a real row's transform are real;
// an imaginary part there is dropped.
inline void storePacked(float* row, int cols, int c, const cv::Vec2f& value)
{
    if (c == 0) {
        row[0] = value[0];
    } else if (2 * c == cols) {
        row[cols - 1] = value[0];
    } else {
        row[2 * c - 1] = value[0];
        row[2 * c] = value[1];
    }
}

// The unscaled half spectrum of a real one-channel float image: real row transforms
// into `packed`, then the complex transforms of columns 0 … C / 2.
cv::Mat halfSpectrum(const cv::Mat& image, cv::Mat& packed)
{
    const int rows = image.rows;
    const int cols = image.cols;
    packed.create(rows, cols, CV_32F);
    forEachStripe(rows, [&](int begin, int end) {
        cv::Mat block = packed.rowRange(begin, end);
        cv::dft(image.rowRange(begin, end), block, cv::DFT_ROWS);
    });
    cv::Mat half(halfColumns(cols), rows, CV_32FC2);
    forEachStripe(half.rows, [&](int begin, int end) {
        for (int firstRow = 0; firstRow < rows; firstRow += TileRows) {
            const int endRow = std::min(rows, firstRow + TileRows);
            for (int c = begin; c < end; ++c) {
                cv::Vec2f* column = half.ptr<cv::Vec2f>(c);
                for (int r = firstRow; r < endRow; ++r)
                    column[r] = packedValue(packed.ptr<float>(r), cols, c);
            }
        }
        cv::Mat block = half.rowRange(begin, end);
        cv::dft(block, block, cv::DFT_ROWS);
    });
    return half;
}

// The spectrum element at (r, c), read from the half spectrum; only its magnitude is
// used, so the conjugation of the mirrored half is left out.
inline const cv::Vec2f& spectrumAt(const cv::Mat& half, int cols, int r, int c)
{
    if (c < half.rows)
        return half.ptr<cv::Vec2f>(c)[r];
    return half.ptr<cv::Vec2f>(cols - c)[(half.cols - r) % half.cols];
}

// Sum of the spectrum's magnitudes over rows [firstRow, endRow) and columns
// [firstCol, endCol), accumulated in double; the bounds are limited to the spectrum
// and a reversed range is empty.
double magnitudeSum(const cv::Mat& half, int rows, int cols, int firstRow, int endRow, int firstCol, int endCol)
{
    firstRow = std::clamp(firstRow, 0, rows);
    endRow = std::clamp(endRow, 0, rows);
    firstCol = std::clamp(firstCol, 0, cols);
    endCol = std::clamp(endCol, 0, cols);
    double sum = 0.0;
    // Column by column: each column of the half spectrum lies in one row of memory.
    for (int c = firstCol; c < endCol; ++c)
        for (int r = firstRow; r < endRow; ++r)
            sum += magnitudeOf(spectrumAt(half, cols, r, c));
    return sum;
}

} // namespace

FFTFilter::FFTFilter() = default;

void FFTFilter::setImage(QImage image)
{
    m_image.release();
    if (image.isNull())
        return;
    if (image.format() != QImage::Format_Grayscale8)
        image.convertTo(QImage::Format_Grayscale8);
    // Wraps the pixel bytes without copying; convertTo makes the float copy.
    const cv::Mat grey(image.height(), image.width(), CV_8UC1,
                       const_cast<uchar*>(image.constBits()),
                       static_cast<size_t>(image.bytesPerLine()));
    cv::Mat floatImage;
    grey.convertTo(floatImage, CV_32F, 1.0, 0.0);
    const int rows = cv::getOptimalDFTSize(floatImage.rows);
    const int cols = cv::getOptimalDFTSize(floatImage.cols);
    if (rows == floatImage.rows && cols == floatImage.cols)
        m_image = floatImage;
    else
        cv::copyMakeBorder(floatImage, m_image, 0, rows - floatImage.rows, 0, cols - floatImage.cols,
                           cv::BORDER_CONSTANT, cv::Scalar::all(0));
}

void FFTFilter::setLogarithmic(bool logarithmic)
{
    m_logarithmic = logarithmic;
}

void FFTFilter::setFilterType(int type)
{
    m_filterType = type;
}

void FFTFilter::setCutoff1(float radius)
{
    m_cutoff1 = radius;
}

void FFTFilter::setCutoff2(float radius)
{
    m_cutoff2 = radius;
}

void FFTFilter::calculateSpectrum()
{
    m_result.release();
    if (m_image.empty())
        return;
    cv::Mat packed;
    const cv::Mat half = halfSpectrum(m_image, packed);
    const int cols = m_image.cols;
    m_result.create(m_image.size(), CV_8U);
    // Eight rows at a time: one cache line of each column of the half spectrum.
    const int tiles = (m_result.rows + 7) / 8;
    forEachStripe(tiles, [&](int beginTile, int endTile) {
        const int endRow = std::min(m_result.rows, 8 * endTile);
        for (int firstRow = 8 * beginTile; firstRow < endRow; firstRow += 8) {
            for (int c = 0; c < cols; ++c)
                for (int r = firstRow; r < std::min(endRow, firstRow + 8); ++r) {
                    const float magnitude = magnitudeOf(spectrumAt(half, cols, r, c));
                    // The logarithm of a zero magnitude is undefined; it shows black, like
                    // every magnitude below 1. The zero frequency stays at the top-left pixel.
                    const float shown = !m_logarithmic ? magnitude
                        : magnitude > 0.0f ? 20.0f * std::log(magnitude) : 0.0f;
                    m_result.ptr<uchar>(r)[c] = cv::saturate_cast<uchar>(shown);
                }
        }
    });
}

void FFTFilter::createFilterMask()
{
    const int rows = m_image.rows;
    const int cols = m_image.cols;
    const int hx = cols / 2;
    const int hy = rows / 2;
    const int farthest = hx * hx + hy * hy;
    // The distance grows with the squared distance, so each comparison with a cut-off
    // changes its answer once along the squared distances 0 … farthest: finding where,
    // with the very comparison of each element, saves a root per element.
    const auto firstWhere = [farthest](auto holds) {
        int low = 0;
        int high = farthest + 1;
        while (low < high) {
            const int middle = low + (high - low) / 2;
            if (holds(static_cast<float>(std::sqrt(static_cast<double>(middle)))))
                high = middle;
            else
                low = middle + 1;
        }
        return low;
    };
    // A NaN cut-off fails every comparison, as in a direct test of each element.
    const int aboveCutoff1 = firstWhere([this](float d) { return d > m_cutoff1; });
    const int notWithinCutoff1 = firstWhere([this](float d) { return !(d <= m_cutoff1); });
    const int notBelowCutoff2 = firstWhere([this](float d) { return !(d < m_cutoff2); });

    // A frequency passes when its squared distance lies in [first, end), or outside it
    // for the band-reject.
    int first = 0;
    int end = 0;
    bool passInside = true;
    switch (m_filterType) {
    case 0:
        end = notWithinCutoff1;
        break;
    case 1:
        first = aboveCutoff1;
        end = farthest + 1;
        break;
    case 2:
        first = aboveCutoff1;
        end = notBelowCutoff2;
        break;
    case 3:
        first = aboveCutoff1;
        end = notBelowCutoff2;
        passInside = false;
        break;
    default:
        break;
    }

    // The mask is centred on (hx, hy) of the shifted spectrum, where the frequency
    // (r, c) lies at ((r + hy) mod rows, (c + hx) mod columns); it is stored for the
    // frequencies of the half spectrum, in its layout. A real mask: a kept frequency
    // passes unchanged (unit gain).
    m_filterMask.create(halfColumns(cols), rows, CV_32F);
    forEachStripe(m_filterMask.rows, [&](int begin, int endColumn) {
        for (int c = begin; c < endColumn; ++c) {
            const int dx = (c + hx) % cols - hx;
            float* line = m_filterMask.ptr<float>(c);
            for (int r = 0; r < rows; ++r) {
                const int dy = (r + hy) % rows - hy;
                const int squared = dx * dx + dy * dy;
                const bool inside = first <= squared && squared < end;
                line[r] = inside == passInside ? 1.0f : 0.0f;
            }
        }
    });
}

void FFTFilter::filter()
{
    m_result.release();
    if (m_image.empty())
        return;
    createFilterMask();
    const int rows = m_image.rows;
    const int cols = m_image.cols;
    cv::Mat packed;
    cv::Mat half = halfSpectrum(m_image, packed);
    // Scaled here, so that an unfiltered spectrum gives the image back.
    const float scale = static_cast<float>(1.0 / (static_cast<double>(rows) * cols));
    forEachStripe(half.rows, [&](int begin, int end) {
        for (int c = begin; c < end; ++c) {
            cv::Vec2f* column = half.ptr<cv::Vec2f>(c);
            const float* mask = m_filterMask.ptr<float>(c);
            for (int r = 0; r < rows; ++r)
                column[r] *= mask[r] * scale;
        }
        cv::Mat block = half.rowRange(begin, end);
        cv::dft(block, block, cv::DFT_ROWS | cv::DFT_INVERSE);
        for (int firstRow = 0; firstRow < rows; firstRow += TileRows) {
            const int endRow = std::min(rows, firstRow + TileRows);
            for (int c = begin; c < end; ++c) {
                const cv::Vec2f* column = half.ptr<cv::Vec2f>(c);
                for (int r = firstRow; r < endRow; ++r)
                    storePacked(packed.ptr<float>(r), cols, c, column[r]);
            }
        }
    });
    // The mask is even about the zero frequency, so the filtered spectrum stays
    // conjugate-symmetric and the filtered image real: its magnitude is its absolute
    // value. The row transforms turn `packed` into the image in place.
    m_result.create(rows, cols, CV_8U);
    forEachStripe(rows, [&](int begin, int end) {
        cv::Mat block = packed.rowRange(begin, end);
        cv::dft(block, block, cv::DFT_ROWS | cv::DFT_INVERSE | cv::DFT_REAL_OUTPUT);
        for (int r = begin; r < end; ++r) {
            const float* in = packed.ptr<float>(r);
            uchar* out = m_result.ptr<uchar>(r);
            for (int c = 0; c < cols; ++c)
                out[c] = cv::saturate_cast<uchar>(std::abs(in[c]));
        }
    });
}

double FFTFilter::calculateTreshold(double xMin, double xMax, double yMin, double yMax) const
{
    if (m_image.empty())
        return std::nan("");
    cv::Mat packed;
    const cv::Mat half = halfSpectrum(m_image, packed);
    const int rows = m_image.rows;
    const int cols = m_image.cols;
    // The quadrant's row count comes from the columns and its column count from the
    // rows; for the square area-of-interest images both are half the size.
    const int hx = cols / 2;
    const int hy = rows / 2;
    const double total = magnitudeSum(half, rows, cols, 0, hx, 0, hy);
    // The X fractions select rows of the spectrum, the Y fractions columns.
    const double window = magnitudeSum(half, rows, cols, safeInt(hx * xMin), safeInt(hx * xMax),
                                       safeInt(hy * yMin), safeInt(hy * yMax));
    // An entirely black image has no energy: 0 / 0 gives NaN, which the caller shows.
    return (total - window) / total;
}

QImage FFTFilter::resultImage() const
{
    if (m_result.empty())
        return QImage();
    QImage image(m_result.cols, m_result.rows, QImage::Format_Grayscale8);
    for (int r = 0; r < m_result.rows; ++r)
        std::memcpy(image.scanLine(r), m_result.ptr<uchar>(r), static_cast<size_t>(m_result.cols));
    return image;
}
