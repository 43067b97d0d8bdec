#include "FFTFilter.h"

#include "SafeConversion.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The two-dimensional transform into a two-channel spectrum. A real input gives
// the same spectrum as a complex one with a zero imaginary plane, at half the work.
void transform2D(const cv::Mat& src, cv::Mat& dst, int flags)
{
    cv::dft(src, dst, flags | cv::DFT_COMPLEX_OUTPUT);
}

// |re + i im| in float, as cv::magnitude of the two planes.
inline float magnitudeOf(const cv::Vec2f& value)
{
    return std::sqrt(value[0] * value[0] + value[1] * value[1]);
}

// Sum of the magnitudes over rows [firstRow, endRow) and columns [firstCol, endCol),
// accumulated in double; the bounds are limited to the spectrum and a reversed range
// is empty.
double magnitudeSum(const cv::Mat& spectrum, int firstRow, int endRow, int firstCol, int endCol)
{
    firstRow = std::clamp(firstRow, 0, spectrum.rows);
    endRow = std::clamp(endRow, 0, spectrum.rows);
    firstCol = std::clamp(firstCol, 0, spectrum.cols);
    endCol = std::clamp(endCol, 0, spectrum.cols);
    double sum = 0.0;
    for (int r = firstRow; r < endRow; ++r) {
        const cv::Vec2f* line = spectrum.ptr<cv::Vec2f>(r);
        for (int c = firstCol; c < endCol; ++c)
            sum += magnitudeOf(line[c]);
    }
    return sum;
}

// Moves element (r, c) to ((r + dy) mod rows, (c + dx) mod columns) by block copies.
void rollSpectrum(cv::Mat& spectrum, int dx, int dy)
{
    const int rows = spectrum.rows;
    const int cols = spectrum.cols;
    if (rows == 0 || cols == 0)
        return;
    dx = ((dx % cols) + cols) % cols;
    dy = ((dy % rows) + rows) % rows;
    cv::Mat rolled(spectrum.size(), spectrum.type());
    const int sourceCols[2][2] = {{0, cols - dx}, {cols - dx, dx}};
    const int sourceRows[2][2] = {{0, rows - dy}, {rows - dy, dy}};
    for (const auto& [sourceRow, blockRows] : sourceRows)
        for (const auto& [sourceCol, blockCols] : sourceCols) {
            if (blockRows == 0 || blockCols == 0)
                continue;
            spectrum(cv::Rect(sourceCol, sourceRow, blockCols, blockRows))
                .copyTo(rolled(cv::Rect((sourceCol + dx) % cols, (sourceRow + dy) % rows, blockCols, blockRows)));
        }
    spectrum = rolled;
}

// Brings the zero frequency from (0, 0) to (columns / 2, rows / 2) and back. For even
// sizes both directions are the exchange of the diagonal quadrants, done in place;
// an odd size, which the area-of-interest images never have, is rolled by half its
// length (rounded down) forward and the same back.
void exchangeQuadrants(cv::Mat& spectrum, bool forward)
{
    const int hx = spectrum.cols / 2;
    const int hy = spectrum.rows / 2;
    if (spectrum.cols % 2 != 0 || spectrum.rows % 2 != 0) {
        rollSpectrum(spectrum, forward ? hx : -hx, forward ? hy : -hy);
        return;
    }
    if (hx == 0 || hy == 0)
        return;
    cv::Mat q0 = spectrum(cv::Rect(0, 0, hx, hy));
    cv::Mat q1 = spectrum(cv::Rect(hx, 0, hx, hy));
    cv::Mat q2 = spectrum(cv::Rect(0, hy, hx, hy));
    cv::Mat q3 = spectrum(cv::Rect(hx, hy, hx, hy));
    cv::Mat temporary;
    q0.copyTo(temporary);
    q3.copyTo(q0);
    temporary.copyTo(q3);
    q1.copyTo(temporary);
    q2.copyTo(q1);
    temporary.copyTo(q2);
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

// The unscaled complex spectrum of the image (real part the image, imaginary part 0).
cv::Mat FFTFilter::forwardTransform() const
{
    cv::Mat spectrum;
    transform2D(m_image, spectrum, 0);
    return spectrum;
}

void FFTFilter::calculateSpectrum()
{
    m_result.release();
    if (m_image.empty())
        return;
    const cv::Mat spectrum = forwardTransform();
    m_result.create(spectrum.size(), CV_8U);
    for (int r = 0; r < spectrum.rows; ++r) {
        const cv::Vec2f* in = spectrum.ptr<cv::Vec2f>(r);
        uchar* out = m_result.ptr<uchar>(r);
        for (int c = 0; c < spectrum.cols; ++c) {
            const float magnitude = magnitudeOf(in[c]);
            // The logarithm of a zero magnitude is undefined; it shows black, like
            // every magnitude below 1. The zero frequency stays at the top-left pixel.
            const float shown = !m_logarithmic ? magnitude
                : magnitude > 0.0f ? 20.0f * std::log(magnitude) : 0.0f;
            out[c] = cv::saturate_cast<uchar>(shown);
        }
    }
}

void FFTFilter::createFilterMask()
{
    const int hx = m_image.cols / 2;
    const int hy = m_image.rows / 2;
    m_filterMask.create(m_image.size(), CV_32FC2);
    for (int r = 0; r < m_filterMask.rows; ++r) {
        cv::Vec2f* row = m_filterMask.ptr<cv::Vec2f>(r);
        for (int c = 0; c < m_filterMask.cols; ++c) {
            const int squared = (c - hx) * (c - hx) + (r - hy) * (r - hy);
            const float d = static_cast<float>(std::sqrt(static_cast<double>(squared)));
            bool pass = false;
            switch (m_filterType) {
            case 0:
                pass = d <= m_cutoff1;
                break;
            case 1:
                pass = d > m_cutoff1;
                break;
            case 2:
                pass = m_cutoff1 < d && d < m_cutoff2;
                break;
            case 3:
                pass = !(m_cutoff1 < d && d < m_cutoff2);
                break;
            default:
                break;
            }
            // A real mask: a kept frequency passes unchanged (unit gain).
            row[c] = cv::Vec2f(pass ? 1.0f : 0.0f, 0.0f);
        }
    }
}

void FFTFilter::shiftQuadrants(cv::Mat& spectrum)
{
    exchangeQuadrants(spectrum, true);
}

void FFTFilter::unshiftQuadrants(cv::Mat& spectrum)
{
    exchangeQuadrants(spectrum, false);
}

void FFTFilter::filter()
{
    m_result.release();
    if (m_image.empty())
        return;
    createFilterMask();
    cv::Mat spectrum = forwardTransform();
    // The mask is centred: bring the zero frequency to its centre and back.
    shiftQuadrants(spectrum);
    cv::mulSpectrums(spectrum, m_filterMask, spectrum, 0, false);
    unshiftQuadrants(spectrum);
    // Scaled, so that an unfiltered spectrum gives the image back.
    transform2D(spectrum, spectrum, cv::DFT_INVERSE | cv::DFT_SCALE);
    m_result.create(spectrum.size(), CV_8U);
    for (int r = 0; r < spectrum.rows; ++r) {
        const cv::Vec2f* in = spectrum.ptr<cv::Vec2f>(r);
        uchar* out = m_result.ptr<uchar>(r);
        for (int c = 0; c < spectrum.cols; ++c)
            out[c] = cv::saturate_cast<uchar>(magnitudeOf(in[c]));
    }
}

double FFTFilter::calculateTreshold(double xMin, double xMax, double yMin, double yMax) const
{
    if (m_image.empty())
        return std::nan("");
    const cv::Mat spectrum = forwardTransform();
    // The quadrant's row count comes from the columns and its column count from the
    // rows; for the square area-of-interest images both are half the size.
    const int hx = spectrum.cols / 2;
    const int hy = spectrum.rows / 2;
    const double total = magnitudeSum(spectrum, 0, hx, 0, hy);
    // The X fractions select rows of the spectrum, the Y fractions columns.
    const double window = magnitudeSum(spectrum, safeInt(hx * xMin), safeInt(hx * xMax),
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
