/*
 * Expands a printf format in one pass from left to right. For each directive, formatTextV fills a
 * Spec, takes the argument from the va_list, has integerBody or floatBody build sign, prefix and
 * digits where the value is a number, and lets pad append the result at the field width. Arguments
 * must be taken in exactly the order and size the directives name, a `*` width before a `*`
 * precision before the value, or every later directive would read the wrong one.
 */
#include "text_format.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "number_text.h"

namespace shim {
namespace {

struct Spec {
    bool left = false, plus = false, space = false, zero = false, alt = false;
    int width = 0;
    // -1 means no precision was given, which is not the same as 0: for the value 0, "%d" gives "0"
    // but "%.0d" gives nothing.
    int precision = -1;
};

// Appends `body` widened to the field width; a body already that long goes out whole, never cut.
// The left flag is tested first and so overrides the zero flag. `numeric` tells whether zero
// padding is allowed at all.
void pad(std::string& out, const std::string& body, const Spec& spec, bool numeric) {
    const int fill = spec.width - static_cast<int>(body.size());
    if (fill <= 0) {
        out += body;
    } else if (spec.left) {
        out += body;
        out.append(static_cast<std::size_t>(fill), ' ');
    } else if (spec.zero && numeric) {
        // Zeros go after the sign or the 0x prefix.
        std::size_t prefix = 0;
        // For "%08.2f" of -3.14159 the body "-3.14" has a fill of 3 and becomes "-0003.14"; for
        // "%#08x" of 255 the body "0xff" has a fill of 4 and becomes "0x0000ff".
        if (!body.empty() && (body[0] == '-' || body[0] == '+' || body[0] == ' ')) prefix = 1;
        if (body.size() >= prefix + 2 && body[prefix] == '0' &&
            (body[prefix + 1] == 'x' || body[prefix + 1] == 'X'))
            prefix += 2;
        out.append(body, 0, prefix);
        out.append(static_cast<std::size_t>(fill), '0');
        out.append(body, prefix, std::string::npos);
    } else {
        out.append(static_cast<std::size_t>(fill), ' ');
        out += body;
    }
}

std::string unsignedDigits(std::uint64_t v, unsigned base, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char buffer[72];
    int n = 0;
    // The digits come out lowest first and are reversed below. Testing at the end of the loop
    // makes 0 give "0". The longest case, 64 bits in base 8, needs 22 digits, well within the
    // buffer.
    do {
        buffer[n++] = digits[v % base];
        v /= base;
    } while (v != 0);
    std::string s;
    while (n > 0) s.push_back(buffer[--n]);
    return s;
}

// Builds the number from the inside out: digits, zeros up to the precision, base prefix, sign. The
// order matters because the prefix does not count towards the precision: "%#.4x" of 255 goes from
// "ff" to "00ff" to "0x00ff".
std::string integerBody(std::uint64_t magnitude, bool negative, unsigned base, bool upper,
                        const Spec& spec, bool isSigned) {
    std::string digits = (spec.precision == 0 && magnitude == 0)
                             ? std::string()
                             : unsignedDigits(magnitude, base, upper);
    if (spec.precision > static_cast<int>(digits.size()))
        digits.insert(0, static_cast<std::size_t>(spec.precision) - digits.size(), '0');
    // The octal form only has to begin with a zero, so one already supplied by the precision is
    // enough. "%#.0o" of 0 has no digits at this point and still gives "0".
    if (spec.alt && base == 8 && (digits.empty() || digits[0] != '0')) digits.insert(0, "0");
    if (spec.alt && base == 16 && magnitude != 0) digits.insert(0, upper ? "0X" : "0x");
    if (negative) return "-" + digits;
    if (isSigned && spec.plus) return "+" + digits;
    if (isSigned && spec.space) return " " + digits;
    return digits;
}

std::string floatBody(double d, char conversion, const Spec& spec) {
    const bool upper = conversion == 'F' || conversion == 'E' || conversion == 'G';
    std::string body;
    // The sign bit is read instead of comparing with zero, so that -0.0 keeps its minus. The
    // digits are then made from the magnitude and the sign is put back at the end, except for NaN,
    // which never shows a minus.
    const bool negative = std::signbit(d);
    const double magnitude = std::fabs(d);
    if (std::isnan(d)) {
        body = upper ? "NAN" : "nan";
    } else if (std::isinf(d)) {
        body = upper ? "INF" : "inf";
    } else {
        const int precision = spec.precision < 0 ? 6 : spec.precision;
        if (conversion == 'f' || conversion == 'F') {
            body = formatFixed(magnitude, precision);
        } else {
            char buffer[400];
            const auto format = (conversion == 'e' || conversion == 'E')
                                    ? std::chars_format::scientific
                                    : std::chars_format::general;
            // C treats a precision of 0 as 1 for the general form, since it counts significant
            // digits.
            const int p = (format == std::chars_format::general && precision == 0) ? 1 : precision;
            // The cap of 60 keeps the text well inside the buffer. to_chars writes no terminating
            // zero, so the result is taken as the range up to `result.ptr`.
            const auto result =
                std::to_chars(buffer, buffer + sizeof buffer, magnitude, format, p > 60 ? 60 : p);
            body.assign(buffer, result.ptr);
            if (upper)
                for (char& c : body)
                    if (c == 'e') c = 'E';
        }
    }
    if (negative && !std::isnan(d)) return "-" + body;
    if (spec.plus) return "+" + body;
    if (spec.space) return " " + body;
    return body;
}

}  // namespace

std::string formatTextV(const char* format, va_list args) {
    std::string out;
    if (format == nullptr) return out;
    // Each directive leaves `p` on its conversion character, and the loop's own increment steps
    // past it.
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') {
            out.push_back(*p);
            continue;
        }
        const char* start = p;
        ++p;
        Spec spec;
        // Flags may come in any order and may repeat. A leading 0 is consumed here, so "%08d" sets
        // the zero flag and leaves 8 as the width.
        for (;; ++p) {
            if (*p == '-')
                spec.left = true;
            else if (*p == '+')
                spec.plus = true;
            else if (*p == ' ')
                spec.space = true;
            else if (*p == '0')
                spec.zero = true;
            else if (*p == '#')
                spec.alt = true;
            else
                break;
        }
        if (*p == '*') {
            spec.width = va_arg(args, int);
            // A negative `*` width means left alignment in the absolute width: -6 acts like
            // "%-6d".
            if (spec.width < 0) {
                spec.left = true;
                spec.width = -spec.width;
            }
            ++p;
        } else {
            while (*p >= '0' && *p <= '9') spec.width = spec.width * 10 + (*p++ - '0');
        }
        if (*p == '.') {
            ++p;
            spec.precision = 0;
            if (*p == '*') {
                // A negative value is kept as it is: the tests for a precision below 0 further
                // down then treat it as not given.
                spec.precision = va_arg(args, int);
                ++p;
            } else {
                while (*p >= '0' && *p <= '9') spec.precision = spec.precision * 10 + (*p++ - '0');
            }
        }
        // Bounds the padding one directive can ask for. For strings the precision cap also limits
        // the text: "%.5000s" writes at most 4096 bytes.
        if (spec.width > 4096) spec.width = 4096;
        if (spec.precision > 4096) spec.precision = 4096;
        int size = 0;  // 0 int, -2 char, -1 short, 1 long, 2 long long / 64-bit
        if (*p == 'h') {
            size = -1;
            if (*++p == 'h') {
                size = -2;
                ++p;
            }
        } else if (*p == 'l') {
            // `long` is 8 bytes on some platforms and 4 on Windows, so its size decides how the
            // argument is fetched.
            size = sizeof(long) == 8 ? 2 : 1;
            if (*++p == 'l') {
                size = 2;
                ++p;
            }
        } else if (*p == 'z' || *p == 'j' || *p == 't') {
            size = 2;
            ++p;
        } else if (*p == 'L') {
            ++p;
        } else if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
            // The comparisons stop at the first mismatch, so a format ending in "%I" is not read
            // beyond its zero byte.
            size = 2;
            p += 3;
        }
        const char conversion = *p;
        switch (conversion) {
            case 'd':
            case 'i': {
                std::int64_t v;
                if (size == 2)
                    v = va_arg(args, long long);
                else if (size == 1)
                    v = va_arg(args, long);
                else
                    v = va_arg(args, int);
                // Variadic calls promote short and char to int, so the value is fetched as int and
                // narrowed here: "%hhd" of 300 gives 44.
                if (size == -1) v = static_cast<short>(v);
                if (size == -2) v = static_cast<signed char>(v);
                const bool negative = v < 0;
                // Negating in unsigned arithmetic also works for the lowest 64-bit value, whose
                // magnitude 9223372036854775808 does not fit the signed type.
                const std::uint64_t magnitude =
                    negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
                // A given precision switches off zero padding, as in C: "%08.3d" of 5 gives five
                // spaces and "005".
                pad(out, integerBody(magnitude, negative, 10, false, spec, true), spec,
                    spec.precision < 0);
                break;
            }
            case 'u':
            case 'o':
            case 'x':
            case 'X': {
                std::uint64_t v;
                if (size == 2)
                    v = va_arg(args, unsigned long long);
                else if (size == 1)
                    v = va_arg(args, unsigned long);
                else
                    v = va_arg(args, unsigned int);
                if (size == -1) v = static_cast<unsigned short>(v);
                if (size == -2) v = static_cast<unsigned char>(v);
                const unsigned base = conversion == 'u' ? 10 : conversion == 'o' ? 8 : 16;
                pad(out, integerBody(v, false, base, conversion == 'X', spec, false), spec,
                    spec.precision < 0);
                break;
            }
            case 'c':
                pad(out, std::string(1, static_cast<char>(va_arg(args, int))), spec, false);
                break;
            case 's': {
                const char* s = va_arg(args, const char*);
                if (s == nullptr) s = "(null)";
                // With a precision, at most that many bytes are read: the
                // argument need not be zero-terminated within them.
                std::size_t n = 0;
                if (spec.precision >= 0) {
                    const auto limit = static_cast<std::size_t>(spec.precision);
                    const void* zero = std::memchr(s, '\0', limit);
                    n = zero != nullptr
                            ? static_cast<std::size_t>(static_cast<const char*>(zero) - s)
                            : limit;
                } else {
                    n = std::strlen(s);
                }
                pad(out, std::string(s, n), spec, false);
                break;
            }
            case 'p': {
                const auto v = reinterpret_cast<std::uintptr_t>(va_arg(args, void*));
                std::string digits = unsignedDigits(v, 16, true);
                // A pointer has at most 16 hex digits, so the subtraction cannot wrap. Any wider
                // field is filled with spaces.
                digits.insert(0, 16 - digits.size(), '0');
                pad(out, digits, spec, false);
                break;
            }
            case 'f':
            case 'F':
            case 'e':
            case 'E':
            case 'g':
            case 'G':
                pad(out, floatBody(va_arg(args, double), conversion, spec), spec, true);
                break;
            case '%': out.push_back('%'); break;
            // The argument is still consumed, so that the directives after it stay in step.
            case 'n':
                // Never write through a pointer taken from the argument list.
                (void)va_arg(args, void*);
                break;
            // Returning here is required: the loop's increment would otherwise carry `p` past the
            // terminating zero.
            case '\0':
                // A lone '%' at the end is written as it stands.
                out.append(start);
                return out;
            // The copy runs from the '%' through the unknown character, so "%5y" appears as "%5y",
            // and no value is taken for it.
            default: out.append(start, static_cast<std::size_t>(p - start + 1)); break;
        }
    }
    return out;
}

std::string formatText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = formatTextV(format, args);
    va_end(args);
    return text;
}

}  // namespace shim
