#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

// Whether two doubles are the same value to the last bit (0.0 and -0.0 differ),
// except that any NaN matches any NaN. Which NaN operand a product or sum passes
// on, and so the sign and payload of a NaN result, depends on the operand order
// the compiler picks; gcc and clang pick differently, and neither promises one.
inline bool sameDouble(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

inline bool sameDoubles(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!sameDouble(a[i], b[i]))
            return false;
    return true;
}
