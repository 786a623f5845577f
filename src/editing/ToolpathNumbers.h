#pragma once

#include <cstdint>

// Numbers as NC programs write them: an optional sign, digits with an optional decimal
// point ("10", "-.5", "+10.25", "3."), no exponent.
namespace ToolpathNumbers {

// Reads a number at `p`, moving `p` behind it; false (and `p` unmoved) when none is there.
inline bool parse(const char *&p, const char *end, double &value)
{
    const char *q = p;
    bool negative = false;
    if (q < end && (*q == '+' || *q == '-'))
        negative = *q++ == '-';
    std::int64_t mantissa = 0;
    int digits = 0;
    int decimals = 0;
    bool point = false;
    for (; q < end; ++q) {
        const char c = *q;
        if (c >= '0' && c <= '9') {
            if (digits < 18) { // further digits are below any machine's resolution
                mantissa = mantissa * 10 + (c - '0');
                if (point)
                    ++decimals;
            }
            ++digits;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0)
        return false;
    static constexpr double Powers[] = {1,    1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                        1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
    value = double(mantissa) / Powers[decimals];
    if (negative)
        value = -value;
    p = q;
    return true;
}

} // namespace ToolpathNumbers
