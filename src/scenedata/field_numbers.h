// Numbers in the fields of the scene-data files: whether a field is written
// as a plain number (the reader warns about the other forms, which the
// library still reads the C way), and the text the writers give a number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace shim {

// An optional sign and decimal digits, nothing else.
bool isPlainInteger(std::string_view field);

// An optional sign, digits with at most one point (at least one digit), and
// an optional exponent ("e", optional sign, digits).
bool isPlainReal(std::string_view field);

// Shortest text that reads back as the same number, C locale ("30", "0.75",
// "1e+20", "inf", "nan").
std::string realText(double value);
std::string integerText(std::int64_t value);

}  // namespace shim
