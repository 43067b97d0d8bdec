#pragma once

#include <QImage>

#include <opencv2/core.hpp>

// The Fourier operations on one 8-bit grey image: a displayable magnitude spectrum,
// an ideal low-pass, high-pass, band-pass or band-reject filter, and the share of
// the first quadrant's spectral magnitude that lies outside a frequency window.
// One object serves one operation: set the image and what the operation reads, run it.
// The transforms run on OpenCV's worker threads and are joined before an operation
// returns; the results are the same for any number of threads.
class FFTFilter
{
public:
    FFTFilter();

    FFTFilter(const FFTFilter&) = delete;
    FFTFilter& operator=(const FFTFilter&) = delete;

    void setImage(QImage image);
    void setLogarithmic(bool logarithmic);
    void setFilterType(int type);
    void setCutoff1(float radius);
    void setCutoff2(float radius);

    void calculateSpectrum();
    void filter();
    double calculateTreshold(double xMin, double xMax, double yMin, double yMax) const;
    QImage resultImage() const;

private:
    void createFilterMask();

    float m_cutoff1 = 0.0f;
    float m_cutoff2 = 0.0f;
    int m_filterType = 0;
    cv::Mat m_filterMask; // real, 0 or 1 for each frequency of the half spectrum, in its layout
    cv::Mat m_image;
    cv::Mat m_result;
    bool m_logarithmic = false;
};
