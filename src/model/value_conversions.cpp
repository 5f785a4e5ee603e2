/*
 * Turns a node value into a number, a truth value or display text by switching on its kind; kinds
 * without a meaningful result fall out of the switch to a zero, false or empty default. The
 * truncation helpers serve the integer getters, and toDisplayString also uses one to recognise
 * whole numbers.
 */
#include "value_conversions.h"

#include <cmath>
#include <cstdint>

#include "number_text.h"
#include "object_node.h"
#include "utf.h"

namespace shim {

std::int32_t truncateToInt32(double d) {
    // The range check is done in double, so no out-of-range conversion is
    // ever evaluated (that would be undefined behaviour in C++).
    if (!(d > -2147483649.0 && d < 2147483648.0)) return INT32_MIN;
    return static_cast<std::int32_t>(d);
}

std::int64_t truncateToInt64(double d) {
    // NaN fails both comparisons, so the negated test catches it. The lower bound is inclusive
    // because doubles of that size have no fraction.
    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return INT64_MIN;
    return static_cast<std::int64_t>(d);
}

double toNumber(const NodeValue& value) {
    switch (value.kind) {
        case ValueKind::Boolean: return value.boolean ? 1.0 : 0.0;
        case ValueKind::Number: return value.number;
        case ValueKind::String: return parseCDouble(utf16ToUtf8(value.string));
        case ValueKind::Undefined:
        case ValueKind::Object: break;
    }
    return 0.0;
}

bool toBoolean(const NodeValue& value) {
    switch (value.kind) {
        case ValueKind::Boolean: return value.boolean;
        case ValueKind::Number: return !(value.number == 0.0);
        case ValueKind::String: return !value.string.empty();
        case ValueKind::Object: return value.object != nullptr;
        case ValueKind::Undefined: break;
    }
    return false;
}

std::u16string toDisplayString(const NodeValue& value) {
    switch (value.kind) {
        case ValueKind::Boolean: return value.boolean ? u"true" : u"false";
        case ValueKind::Number: {
            const double d = value.number;
            const std::int64_t t = truncateToInt64(d);
            // 2.5 truncates to 2, differs and takes the general format. NaN and 1e300 truncate to
            // INT64_MIN, which also differs, so they go there too.
            std::string text = d == static_cast<double>(t) ? formatInt64(t) : formatGeneral6(d);
            // The runtime printed into a 32-byte buffer; nothing we print is longer.
            if (text.size() > 31) text.resize(31);
            return utf8ToUtf16(text);
        }
        case ValueKind::String: return value.string;
        case ValueKind::Undefined:
        case ValueKind::Object: break;
    }
    return std::u16string();
}

}  // namespace shim
