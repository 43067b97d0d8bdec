/*
 * Keeps the grids and filter results of one T2, DWI and ADC set between calls and hands them out
 * as raw pointers, images or averages. Set the size first, then run calculateSymmetries followed
 * by filterSymmetries for the smoothed grids. The masks need only the size, the intervals and
 * calculateMasks. Accessors compute no symmetry or mask themselves; they show what the last
 * calculation stored.
 */
#pragma once

#include <QImage>

#include "AOIGrid.h"
#include "SymmetryFilter.h"

// Turns the T2, DWI and ADC area-of-interest images into grids: the grey values
// inside the area-of-interest ellipse, the raw left/right symmetry of each image,
// its smoothed symmetry, and for DWI and ADC the masks of a grey-value interval.
class SymmetryProcessor
{
public:
    SymmetryProcessor();
    ~SymmetryProcessor();

    // The destructor frees the grids by hand, so a member-wise copy would release the same memory
    // twice.
    SymmetryProcessor(const SymmetryProcessor&) = delete;
    SymmetryProcessor& operator=(const SymmetryProcessor&) = delete;

    // Sizes beyond 0 to 512 are clamped into that range.
    void setAOISize(int width, int height);
    int aoiWidth() const { return m_aoiWidth; }
    int aoiHeight() const { return m_aoiHeight; }

    void calculateSymmetries(const QImage& t2, const QImage& dwi, const QImage& adc, int t2X,
                             int t2Y, int dwiX, int dwiY, int adcX, int adcY, bool t2Inverted,
                             bool dwiInverted, bool adcInverted);
    // Both grids come from the caller and must have 512 columns of 512 rows; a null one makes the
    // call do nothing.
    void calculateSymmetry(const QImage& image, double** symmetry, double** aoi, int x0, int y0,
                           bool inverted);
    void filterSymmetries(int t2Approach, int dwiApproach, int adcApproach, int hStep, int vStep,
                          int t2Shape, int dwiShape, int adcShape, int t2RectW, int t2RectH,
                          int dwiRectW, int dwiRectH, int adcRectW, int adcRectH, int t2Radius,
                          int dwiRadius, int adcRadius);

    void extractMaskAOI(const QImage& dwi, const QImage& adc, int dwiX, int dwiY, int adcX,
                        int adcY);
    void calculateMasks(const QImage& dwi, const QImage& adc, int dwiX, int dwiY, int adcX,
                        int adcY);

    // These use the ellipse of the current size and return NaN while it is empty, as it is before
    // setAOISize.
    double dwiImageAverage() const { return ellipseAverage(m_dwiAOI); }
    double adcImageAverage() const { return ellipseAverage(m_adcAOI); }
    double dwiMaskAverage() const { return ellipseAverage(m_dwiMask); }
    double adcMaskAverage() const { return ellipseAverage(m_adcMask); }

    // Interval bounds are inclusive and take effect at the next calculateMasks; existing masks
    // stay as they are.
    void setDWIIntervalLeft(double value) { m_dwiIntervalLeft = value; }
    void setDWIIntervalRight(double value) { m_dwiIntervalRight = value; }
    void setADCIntervalLeft(double value) { m_adcIntervalLeft = value; }
    void setADCIntervalRight(double value) { m_adcIntervalRight = value; }

    // The grids remain owned by this object. Fetch the pointers again after setAOISize changes the
    // size.
    double** t2RawSymmetry() const { return m_t2RawSymmetry; }
    double** dwiRawSymmetry() const { return m_dwiRawSymmetry; }
    double** adcRawSymmetry() const { return m_adcRawSymmetry; }
    double** dwiMask() const { return m_dwiMask; }
    double** adcMask() const { return m_adcMask; }
    double** dwiSymMask() const { return m_dwiSymMask; }
    double** adcSymMask() const { return m_adcSymMask; }
    double** t2SmoothSymmetry() const { return m_t2Filter.result(); }
    double** dwiSmoothSymmetry() const { return m_dwiFilter.result(); }
    double** adcSmoothSymmetry() const { return m_adcFilter.result(); }

    // The T2 filter answers for all three, which filterSymmetries runs with the same steps.
    int smoothSymmetryWidth() const { return m_t2Filter.resultWidth(); }
    int smoothSymmetryHeight() const { return m_t2Filter.resultHeight(); }

    QImage t2RawSymmetryImage() const;
    QImage dwiRawSymmetryImage() const;
    QImage adcRawSymmetryImage() const;
    QImage t2SmoothSymmetryImage() const;
    QImage dwiSmoothSymmetryImage() const;
    QImage adcSmoothSymmetryImage() const;
    QImage dwiMaskImage() const;
    QImage adcMaskImage() const;
    QImage dwiSymMaskImage() const;
    QImage adcSymMaskImage() const;

private:
    void allocateGrids();
    void freeGrids();
    // Can be const because it writes through the grid pointer passed in and only reads the ellipse
    // size.
    void fillAOI(const QImage& image, double** aoi, int x0, int y0) const;
    double ellipseAverage(double** grid) const;

    SymmetryFilter m_t2Filter;
    SymmetryFilter m_dwiFilter;
    SymmetryFilter m_adcFilter;
    AOIGrid m_t2AOI;
    AOIGrid m_t2RawSymmetry;
    AOIGrid m_dwiRawSymmetry;
    AOIGrid m_adcRawSymmetry;
    AOIGrid m_dwiMask;
    AOIGrid m_adcMask;
    AOIGrid m_dwiSymMask;
    AOIGrid m_adcSymMask;
    AOIGrid m_dwiAOI;
    AOIGrid m_adcAOI;
    // Kept within 0 to 512, so the ellipse is never asked to be larger than the grid.
    int m_aoiWidth;
    int m_aoiHeight;
    double m_dwiIntervalLeft;
    double m_dwiIntervalRight;
    double m_adcIntervalLeft;
    double m_adcIntervalRight;
};
