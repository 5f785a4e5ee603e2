#include "number_text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace shim {
namespace {

bool isCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

// Decides overflow against underflow for a decimal or hexadecimal number that
// std::from_chars reported as out of range: compares the position of the
// leading significant digit with the exponent.
bool magnitudeIsLarge(std::string_view digits, bool hex) {
    long long leadPower = 0;  // power of the base of the first nonzero digit
    bool seenDot = false, seenNonzero = false;
    long long position = 0;  // digits before the dot so far, or minus zeros after it
    std::size_t i = 0;
    for (; i < digits.size(); ++i) {
        const char c = digits[i];
        if (c == '.') {
            if (seenDot) break;  // a second point ends the number
            seenDot = true;
            continue;
        }
        if (!(hex ? isHexDigit(c) : (c >= '0' && c <= '9'))) break;
        if (!seenNonzero && c != '0') {
            seenNonzero = true;
            leadPower = seenDot ? -(position + 1) : 0;
        }
        if (seenNonzero && !seenDot) ++leadPower;
        if (!seenNonzero && seenDot) ++position;
    }
    long long exponent = 0;
    if (i < digits.size() &&
        (digits[i] == 'e' || digits[i] == 'E' || digits[i] == 'p' || digits[i] == 'P')) {
        std::size_t j = i + 1;
        bool negative = false;
        if (j < digits.size() && (digits[j] == '+' || digits[j] == '-'))
            negative = digits[j++] == '-';
        for (; j < digits.size() && digits[j] >= '0' && digits[j] <= '9'; ++j) {
            if (exponent < 100000000) exponent = exponent * 10 + (digits[j] - '0');
        }
        if (negative) exponent = -exponent;
    }
    // Hexadecimal exponents are binary; four bits per digit.
    return hex ? (leadPower * 4 + exponent) > 0 : (leadPower + exponent) > 0;
}

// The length of the hexadecimal number (after "0x") at the start of `s`, as
// strtod reads it: digits, an optional point and digits, and a binary
// exponent only when a digit follows its "p" and optional sign. The
// standard library's hexadecimal from_chars (GCC 12) also takes a second
// sign ("0x3p+-2" as 3 * 2^-2), so it is given exactly this much.
std::size_t hexNumberLength(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && isHexDigit(s[i])) ++i;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isHexDigit(s[i])) ++i;
    }
    if (i < s.size() && (s[i] == 'p' || s[i] == 'P')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < s.size() && s[j] >= '0' && s[j] <= '9') {
            while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
            i = j;
        }
    }
    return i;
}

}  // namespace

double parseCDouble(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isCSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::string_view rest = text.substr(i);
    // One sign only: std::from_chars would accept a second minus ("+-1").
    if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) return 0.0;

    // Plain decimals ("540", "0.75") that fill the rest of the text, with at
    // most 15 digits, are read exactly at once.
    if (rest.size() <= 16) {
        std::int64_t mantissa = 0;
        int digits = 0, fraction = 0;
        bool dot = false, plain = !rest.empty();
        for (const char c : rest) {
            if (c >= '0' && c <= '9') {
                mantissa = mantissa * 10 + (c - '0');
                ++digits;
                fraction += dot;
            } else if (c == '.' && !dot) {
                dot = true;
            } else {
                plain = false;
                break;
            }
        }
        if (plain && digits > 0 && digits <= 15) {
            const double value = exactDecimal(mantissa, fraction);
            return negative ? -value : value;
        }
    }

    double value = 0.0;
    bool hex = false;
    if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
        // "0x" counts as a hexadecimal prefix only when a hex digit follows,
        // directly or after the point; otherwise "0" alone is the number.
        std::string_view after = rest.substr(2);
        if (!after.empty() && (isHexDigit(after[0]) ||
                               (after[0] == '.' && after.size() > 1 && isHexDigit(after[1])))) {
            hex = true;
            rest = after;
        }
    }
    const char* first = rest.data();
    const char* last = rest.data() + (hex ? hexNumberLength(rest) : rest.size());
    const auto result = std::from_chars(first, last, value,
                                        hex ? std::chars_format::hex : std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Only the text that forms the number counts: "4e400x1e-999" is large.
        const std::string_view number =
            rest.substr(0, static_cast<std::size_t>(result.ptr - first));
        value = magnitudeIsLarge(number, hex) ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (result.ec != std::errc()) {
        // No number at all: C gives a positive zero whatever sign came first.
        return 0.0;
    }
    return negative ? -value : value;
}

std::int32_t parseCInt32(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isCSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long magnitude = 0;
    const long long limit = negative ? 2147483648LL : 2147483647LL;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > limit) magnitude = limit;  // saturate, keep consuming digits
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::uint32_t parseCUnsigned32(std::string_view text, int base) {
    std::size_t i = 0;
    while (i < text.size() && isCSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // The 0x prefix counts only when a hex digit follows it; "0x" alone reads as 0.
    if (base == 16 && i + 2 < text.size() && text[i] == '0' &&
        (text[i + 1] == 'x' || text[i + 1] == 'X') && isHexDigit(text[i + 2])) {
        i += 2;
    }
    std::uint64_t magnitude = 0;
    bool overflow = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (base == 16 && isHexDigit(c)) {
            digit = hexValue(c);
        } else {
            break;
        }
        magnitude = magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        if (magnitude > 0xFFFFFFFFull) {
            overflow = true;
            magnitude = 0xFFFFFFFFull;
        }
    }
    if (overflow) return 0xFFFFFFFFu;
    const auto value = static_cast<std::uint32_t>(magnitude);
    return negative ? static_cast<std::uint32_t>(0u - value) : value;
}

std::string formatInt64(std::int64_t value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string formatGeneral6(double value) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return std::string(buffer, result.ptr);
}

std::string formatFixed(double value, int precision) {
    if (precision < 0) precision = 6;
    if (precision > 60) precision = 60;
    // Large magnitudes need up to 309 integer digits plus the fraction.
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    if (result.ec != std::errc()) return std::string();
    return std::string(buffer, result.ptr);
}

}  // namespace shim
