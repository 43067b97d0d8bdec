#pragma once

#include <cmath>
#include <limits>

// Truncates toward zero like a C cast, but a NaN or a value outside the int range
// (reachable through large amplifications or odd window texts) gives 0 instead of
// undefined behaviour.
inline int safeInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<double>(std::numeric_limits<int>::min()) - 1.0
        || value >= static_cast<double>(std::numeric_limits<int>::max()) + 1.0)
        return 0;
    return static_cast<int>(value);
}

// Truncates toward zero like a C cast; a value beyond the int range gives the nearest
// int (INT_MIN or INT_MAX) and a NaN gives 0. For bounds read from outside, where
// 1e300 means "as large as possible" rather than "nothing".
inline int clampedInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<double>(std::numeric_limits<int>::min()) - 1.0)
        return std::numeric_limits<int>::min();
    if (value >= static_cast<double>(std::numeric_limits<int>::max()) + 1.0)
        return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}
