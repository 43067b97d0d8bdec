/*
 * Tests cells against the normalised ellipse equation and finds a column's run by trimming the
 * box's rows with that same test.
 */
#include "AOIEllipse.h"

AOIEllipse::AOIEllipse(int width, int height)
    : m_width(width), m_height(height)
{
    const double a = width * 0.5;
    const double b = height * 0.5;
    m_a2 = a * a;
    m_b2 = b * b;
}

bool AOIEllipse::contains(int dx, int dy) const
{
    // Widened before multiplying: an int square overflows from |dx| = 46341.
    const long long dx2 = static_cast<long long>(dx) * dx;
    const long long dy2 = static_cast<long long>(dy) * dy;
    const double t = static_cast<double>(dy2) / m_b2 + static_cast<double>(dx2) / m_a2;
    return t <= 1.0;
}

AOIEllipse::Rows AOIEllipse::rowsInColumn(int dx) const
{
    Rows rows { firstDy(), lastDy() };
    if (dx < firstDx() || dx > lastDx())
        return { 1, 0 };
    // In a 4 × 4 box, column -2 shrinks from rows -2 to 1 to row 0 alone, where the sum is exactly
    // 1.
    while (rows.first <= rows.last && !contains(dx, rows.first))
        ++rows.first;
    while (rows.last >= rows.first && !contains(dx, rows.last))
        --rows.last;
    return rows;
}
