// Numbers as text, independent of the C runtime and of the process locale.
//
// The game may change the process locale (a German locale makes the C runtime
// write "2,5" and read "2.5" as 2), and the Windows C runtime reads hexadecimal
// text differently from the C99 rules the movies' data follow. Everything the
// library's behaviour depends on is therefore parsed and printed here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace shim {

// C `atof` / `strtod` in the "C" locale: leading white space, optional sign,
// the longest prefix in decimal, hexadecimal ("0x"), infinity or NaN form.
// Text without such a prefix gives 0.0. Overflow gives +-infinity.
double parseCDouble(std::string_view text);

// The value of a plain decimal of at most 15 digits, given as its digits read
// as one integer and the number of them after the point: the integer and
// 10^k are exact, so one division gives the correctly rounded value strtod
// gives. The quick path of parseCDouble and of reading a field in one pass.
inline double exactDecimal(std::int64_t digits, int digitsAfterPoint) {
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double whole = static_cast<double>(digits);
    // Whole numbers skip the division, which would wait on its result.
    return digitsAfterPoint == 0 ? whole : whole / kPowers[digitsAfterPoint];
}

// C `atoi` semantics: white space, optional sign, decimal digits up to the
// first non-digit; no digits gives 0; values beyond the 32-bit range saturate.
std::int32_t parseCInt32(std::string_view text);

// C `strtoul` with a 32-bit unsigned long (as on Windows), base 10 or 16.
// Base 16 accepts an optional 0x / 0X prefix. No digits gives 0; a magnitude
// beyond 4294967295 gives 4294967295; a leading minus negates modulo 2^32.
std::uint32_t parseCUnsigned32(std::string_view text, int base);

// "%lld" of a signed 64-bit integer.
std::string formatInt64(std::int64_t value);

// "%g" (six significant digits) in the "C" locale.
std::string formatGeneral6(double value);

// "%.<precision>f" in the "C" locale.
std::string formatFixed(double value, int precision);

}  // namespace shim
