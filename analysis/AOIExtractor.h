#pragma once

#include <QImage>
#include <QRect>

// Cuts the area of interest out of the T2, DWI and ADC images into three
// 512 × 512 grey images centred on pixel (256, 256): the ellipse inscribed in the
// area-of-interest box carries the image, everything else is black. The images
// are rebuilt only after setChanged(true).
class AOIExtractor
{
public:
    AOIExtractor();

    void extract(QImage t2, QImage dwi, QImage adc, int t2X, int t2Y, int dwiX, int dwiY,
                 int adcX, int adcY, int width, int height);

    QImage t2Image() const { return m_t2Image; }
    QImage dwiImage() const { return m_dwiImage; }
    QImage adcImage() const { return m_adcImage; }

    void setChanged(bool changed) { m_changed = changed; }

    // The source pixels that extract reads for a box of width × height whose
    // top-left corner is (x, y): the box, cut to the part that reaches the grid.
    // Empty when nothing is read, or when the box lies beyond the int range.
    static QRect sourceArea(int x, int y, int width, int height);

private:
    bool m_changed;
    QImage m_t2Image;
    QImage m_dwiImage;
    QImage m_adcImage;
};
