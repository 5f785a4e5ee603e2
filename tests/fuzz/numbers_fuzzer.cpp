// Number conversions against the C library of the host (glibc, C locale),
// which follows the C99 rules the library's own parsers and printers emulate
// independently of the process locale and of the Windows C runtime.
//
// Input: one selector byte, then the text (or the bytes of a double).
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_check.h"
#include "node_value.h"
#include "number_text.h"
#include "value_conversions.h"

namespace {

bool sameDouble(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

bool isCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// C strtoul with a 32-bit unsigned long, as on Windows.
std::uint32_t strtoul32(const std::string& text, int base) {
    std::size_t i = 0;
    while (i < text.size() && isCSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // After the one sign only digits (or the hex prefix) may follow.
    if (i >= text.size() || isCSpace(text[i]) || text[i] == '+' || text[i] == '-') return 0;
    errno = 0;
    const unsigned long long m = std::strtoull(text.c_str() + i, nullptr, base);
    if (errno == ERANGE || m > 0xFFFFFFFFull) return 0xFFFFFFFFu;
    const auto v = static_cast<std::uint32_t>(m);
    return negative ? static_cast<std::uint32_t>(0u - v) : v;
}

void checkParsers(const std::string& text) {
    // The reference parsers stop at a NUL, as the C functions do.
    const std::string c = text.substr(0, text.find('\0'));
    FUZZ_CHECK(sameDouble(shim::parseCDouble(text), std::strtod(c.c_str(), nullptr)));

    errno = 0;
    long long wide = std::strtoll(c.c_str(), nullptr, 10);
    if (wide > INT32_MAX) wide = INT32_MAX;
    if (wide < INT32_MIN) wide = INT32_MIN;
    FUZZ_CHECK(shim::parseCInt32(text) == wide);

    FUZZ_CHECK(shim::parseCUnsigned32(text, 10) == strtoul32(c, 10));
    FUZZ_CHECK(shim::parseCUnsigned32(text, 16) == strtoul32(c, 16));

    // A string value converts to a number as C atof does.
    // A string value converts to a number as C atof does (ASCII text reads
    // the same in UTF-16).
    std::u16string units;
    bool ascii = true;
    for (const char ch : text) {
        ascii = ascii && static_cast<unsigned char>(ch) < 0x80;
        units.push_back(static_cast<char16_t>(static_cast<unsigned char>(ch)));
    }
    const double number = shim::toNumber(shim::NodeValue::fromString(units));
    if (ascii) FUZZ_CHECK(sameDouble(number, shim::parseCDouble(text)));
}

void checkPrinters(double d, int precision) {
    char expected[512];
    if (std::isfinite(d)) {
        std::snprintf(expected, sizeof expected, "%g", d);
        FUZZ_CHECK(shim::formatGeneral6(d) == expected);
        std::snprintf(expected, sizeof expected, "%.*f", precision, d);
        FUZZ_CHECK(shim::formatFixed(d, precision) == expected);
        // What "%g" printed reads back within its six digits.
        const double back = shim::parseCDouble(shim::formatGeneral6(d));
        FUZZ_CHECK(back == d || std::fabs(back - d) <= std::fabs(d) * 1e-5);
    } else {
        (void)shim::formatGeneral6(d);
        (void)shim::formatFixed(d, precision);
    }
    std::int64_t i;
    std::memcpy(&i, &d, sizeof i);
    std::snprintf(expected, sizeof expected, "%lld", static_cast<long long>(i));
    FUZZ_CHECK(shim::formatInt64(i) == expected);

    const std::int32_t t32 = shim::truncateToInt32(d);
    if (d > -2147483649.0 && d < 2147483648.0)
        FUZZ_CHECK(t32 == static_cast<std::int32_t>(d));
    else
        FUZZ_CHECK(t32 == INT32_MIN);
    const std::int64_t t64 = shim::truncateToInt64(d);
    if (d >= -9223372036854775808.0 && d < 9223372036854775808.0)
        FUZZ_CHECK(t64 == static_cast<std::int64_t>(d));
    else
        FUZZ_CHECK(t64 == INT64_MIN);

    const shim::NodeValue value = shim::NodeValue::fromNumber(d);
    (void)shim::toDisplayString(value);
    FUZZ_CHECK(shim::toBoolean(value) == (d != 0.0 || std::isnan(d)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t selector = data[0];
    ++data;
    --size;
    if ((selector & 1) == 0) {
        checkParsers(std::string(reinterpret_cast<const char*>(data), size));
    } else if (size >= sizeof(double)) {
        double d;
        std::memcpy(&d, data, sizeof d);
        checkPrinters(d, (selector >> 1) % 40);
    }
    return 0;
}
