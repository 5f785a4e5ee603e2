/*
 * Tests whether a field is a plain decimal number, and formats numbers with std::to_chars, which
 * ignores the locale. The tests move one position along the field and accept only if it reaches
 * the end.
 */
#include "field_numbers.h"

#include <charconv>

namespace shim {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Skips an optional sign and the digits after it; the count of digits.
std::size_t skipDigits(std::string_view text, std::size_t& at) {
    const std::size_t start = at;
    while (at < text.size() && isDigit(text[at])) ++at;
    return at - start;
}

}  // namespace

bool isPlainInteger(std::string_view field) {
    // The sign is passed here because skipDigits takes digits only; "-" alone has none and fails.
    std::size_t at = !field.empty() && (field[0] == '-' || field[0] == '+') ? 1 : 0;
    return skipDigits(field, at) > 0 && at == field.size();
}

bool isPlainReal(std::string_view field) {
    std::size_t at = !field.empty() && (field[0] == '-' || field[0] == '+') ? 1 : 0;
    // Digits on both sides of the point are added up, so "5." and ".5" pass and "." fails.
    std::size_t digits = skipDigits(field, at);
    if (at < field.size() && field[at] == '.') {
        ++at;
        digits += skipDigits(field, at);
    }
    if (digits == 0) return false;
    if (at < field.size() && (field[at] == 'e' || field[at] == 'E')) {
        ++at;
        if (at < field.size() && (field[at] == '-' || field[at] == '+')) ++at;
        if (skipDigits(field, at) == 0) return false;
    }
    return at == field.size();
}

std::string realText(double value) {
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

std::string integerText(std::int64_t value) {
    // The longest 64-bit value takes 20 characters, so the conversion cannot run out of room.
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

}  // namespace shim
