// The three conversions of a node value that every reader of the tree uses.
#pragma once

#include <string>

#include "node_value.h"

namespace shim {

// Boolean 1/0, Number itself, String parsed like C atof in the "C" locale,
// Undefined and Object 0.
double toNumber(const NodeValue& value);

// Number: true unless equal to zero (NaN is true); String: non-empty;
// Object: non-empty reference; Undefined: false.
bool toBoolean(const NodeValue& value);

// Boolean "true"/"false"; whole numbers as "%lld", others as "%g"; String
// itself; Undefined and Object the empty string.
std::u16string toDisplayString(const NodeValue& value);

// Truncation toward zero to a signed 32-bit integer; NaN and values outside
// the range give -2147483648 (the x86 conversion's "integer indefinite").
std::int32_t truncateToInt32(double d);

// Truncation toward zero to a signed 64-bit integer; NaN and values outside
// the range give -9223372036854775808.
std::int64_t truncateToInt64(double d);

}  // namespace shim
