#include "FFTFilter.h"

#include "SafeConversion.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Moves element (r, c) to ((r + dy) mod rows, (c + dx) mod columns) with four block
// copies. For even sizes and a shift of half the size in each direction this is the
// exchange of the diagonal quadrants, which is its own inverse.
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
            const int targetRow = (sourceRow + dy) % rows;
            const int targetCol = (sourceCol + dx) % cols;
            spectrum(cv::Rect(sourceCol, sourceRow, blockCols, blockRows))
                .copyTo(rolled(cv::Rect(targetCol, targetRow, blockCols, blockRows)));
        }
    spectrum = rolled;
}

// Sum of a float matrix over rows [firstRow, endRow) and columns [firstCol, endCol),
// accumulated in double; bounds are limited to the matrix and a reversed range is empty.
double blockSum(const cv::Mat& magnitude, int firstRow, int endRow, int firstCol, int endCol)
{
    firstRow = std::clamp(firstRow, 0, magnitude.rows);
    endRow = std::clamp(endRow, 0, magnitude.rows);
    firstCol = std::clamp(firstCol, 0, magnitude.cols);
    endCol = std::clamp(endCol, 0, magnitude.cols);
    double sum = 0.0;
    for (int r = firstRow; r < endRow; ++r) {
        const float* row = magnitude.ptr<float>(r);
        for (int c = firstCol; c < endCol; ++c)
            sum += row[c];
    }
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

cv::Mat FFTFilter::forwardTransform() const
{
    const cv::Mat planes[] = {m_image, cv::Mat::zeros(m_image.size(), CV_32F)};
    cv::Mat complex;
    cv::merge(planes, 2, complex);
    cv::dft(complex, complex, cv::DFT_COMPLEX_OUTPUT);
    return complex;
}

void FFTFilter::calculateSpectrum()
{
    m_result.release();
    if (m_image.empty())
        return;
    cv::Mat planes[2];
    cv::split(forwardTransform(), planes);
    cv::Mat magnitude;
    cv::magnitude(planes[0], planes[1], magnitude);
    cv::Mat shown;
    if (m_logarithmic) {
        cv::log(magnitude, shown);
        shown *= 20.0;
        // The logarithm of a zero magnitude is undefined; such frequencies show black,
        // like every magnitude below 1.
        shown.setTo(0.0, magnitude <= 0.0f);
    } else {
        shown = magnitude;
    }
    // The zero frequency stays at the top-left pixel.
    shown.convertTo(m_result, CV_8U, 1.0, 0.0);
}

void FFTFilter::createFilterMask()
{
    const int hx = m_image.cols / 2;
    const int hy = m_image.rows / 2;
    const cv::Mat planes[] = {cv::Mat::zeros(m_image.size(), CV_32F),
                              cv::Mat::zeros(m_image.size(), CV_32F)};
    cv::merge(planes, 2, m_filterMask);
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
            // Both parts carry the value: a kept frequency is multiplied by 1 + i,
            // which gives the filtered image a gain of √2.
            const float m = pass ? 1.0f : 0.0f;
            row[c] = cv::Vec2f(m, m);
        }
    }
}

// The zero frequency moves from (0, 0) to (columns / 2, rows / 2), the centre of the mask.
void FFTFilter::shiftQuadrants(cv::Mat& spectrum)
{
    rollSpectrum(spectrum, spectrum.cols / 2, spectrum.rows / 2);
}

void FFTFilter::unshiftQuadrants(cv::Mat& spectrum)
{
    rollSpectrum(spectrum, -(spectrum.cols / 2), -(spectrum.rows / 2));
}

void FFTFilter::filter()
{
    m_result.release();
    if (m_image.empty())
        return;
    createFilterMask();
    cv::Mat spectrum = forwardTransform();
    shiftQuadrants(spectrum);
    cv::Mat filtered;
    cv::mulSpectrums(spectrum, m_filterMask, filtered, 0, false);
    unshiftQuadrants(filtered);
    cv::idft(filtered, filtered, cv::DFT_SCALE | cv::DFT_COMPLEX_OUTPUT);
    cv::Mat planes[2];
    cv::split(filtered, planes);
    cv::Mat magnitude;
    cv::magnitude(planes[0], planes[1], magnitude);
    magnitude.convertTo(m_result, CV_8U, 1.0, 0.0);
}

double FFTFilter::calculateTreshold(double xMin, double xMax, double yMin, double yMax) const
{
    if (m_image.empty())
        return std::nan("");
    cv::Mat planes[2];
    cv::split(forwardTransform(), planes);
    cv::Mat magnitude;
    cv::magnitude(planes[0], planes[1], magnitude);
    // The quadrant's row count comes from the columns and its column count from the
    // rows; for the square area-of-interest images both are half the size.
    const int hx = magnitude.cols / 2;
    const int hy = magnitude.rows / 2;
    const double total = blockSum(magnitude, 0, hx, 0, hy);
    // The X fractions select rows of the spectrum, the Y fractions columns.
    const double window = blockSum(magnitude, safeInt(hx * xMin), safeInt(hx * xMax),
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
