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

// Truncates toward zero; a value beyond the int range gives the nearest int, NaN gives 0.
inline int clampedInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}
