#pragma once

#include "AOIGrid.h"

// The cells of the ellipse inscribed in a width × height area-of-interest box
// centred on the grid centre. The box covers offsets dx from firstDx() to lastDx()
// and dy from firstDy() to lastDy(); for an even size the box reaches one cell
// further towards lower indexes. The extractor and the symmetry processor must
// agree on this cell set to the last cell, so both use this class.
class AOIEllipse
{
public:
    AOIEllipse(int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }

    int firstDx() const { return -(m_width / 2); }
    int lastDx() const { return m_width - m_width / 2 - 1; }
    int firstDy() const { return -(m_height / 2); }
    int lastDy() const { return m_height - m_height / 2 - 1; }

    // The box's top-left cell in the AOI_GRID_SIZE grid: the extraction places the
    // box's first column and row there, and the main window maps the grids back to
    // the box from it, so both take it from here.
    int gridOriginX() const { return AOI_GRID_CENTER + firstDx(); }
    int gridOriginY() const { return AOI_GRID_CENTER + firstDy(); }

    // Integer squares, each quotient in double, the dy term first; the rim is inside.
    bool contains(int dx, int dy) const;

    // The rows dy of column dx that contains() takes, first to last (none when
    // first > last), within the box. Its test grows with |dy| in every rounding,
    // so they are one run and a column can be read whole.
    struct Rows
    {
        int first;
        int last;
    };
    Rows rowsInColumn(int dx) const;

private:
    int m_width;
    int m_height;
    double m_a2;
    double m_b2;
};
