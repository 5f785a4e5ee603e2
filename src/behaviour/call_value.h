// Call values: the 32-byte records in which the game passes method arguments
// and receives results, read into node values.
#pragma once

#include <cstdint>
#include <string>

#include "node_value.h"
#include "yoxi_shim.h"

namespace shim {

// The value a record carries, by its type code: boolean, number, UTF-8 text
// (up to its zero byte), UTF-16 text (exactly `length` units, zeros
// included); a null text pointer gives the empty string, an unknown code
// Undefined.
NodeValue nodeValueOfCall(const CallValue& value);

// Sets a result record to undefined: 32 zero bytes, then the type code.
void clearCallResult(CallValue* result);

// A number record as the library writes it (every other byte zero).
CallValue numberCallValue(double number);

// The arguments of one call. Argument k is missing when k is not below the
// count; a missing argument reads as the empty text, 0 or false. A null array
// or a negative count makes every argument missing.
class CallArguments {
public:
    CallArguments(const CallValue* values, std::int32_t count) : values_(values), count_(count) {}

    // The game's count as it was passed, negative included: the method table
    // chooses by it and the unhandled-call line shows it.
    std::int32_t count() const { return count_; }

    NodeValue value(std::int32_t k) const;
    std::u16string text(std::int32_t k) const;
    double number(std::int32_t k) const;
    bool boolean(std::int32_t k) const;
    // The number truncated toward zero; NaN and values outside the 32-bit
    // range come back negative, so they are rejected like any negative index.
    std::int32_t index(std::int32_t k) const;

private:
    const CallValue* values_;
    std::int32_t count_;
};

}  // namespace shim
