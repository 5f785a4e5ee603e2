/*
 * Turns the game's argument records into node values and prepares the records that go back. Each
 * typed reader of CallArguments goes through value(), which does the bounds check, and then
 * applies one conversion, so missing arguments and unknown type codes both arrive there as
 * Undefined.
 */
#include "call_value.h"

#include <cstring>

#include "utf.h"
#include "value_conversions.h"

namespace shim {

NodeValue nodeValueOfCall(const CallValue& value) {
    switch (value.type) {
        case YOXI_TYPE_BOOLEAN: return NodeValue::fromBoolean(value.value.boolean != 0);
        case YOXI_TYPE_NUMBER: return NodeValue::fromNumber(value.value.number);
        case YOXI_TYPE_STRING_UTF8: {
            const char* text = value.value.utf8;
            if (text == nullptr) return NodeValue::fromString(std::u16string());
            // The length comes from the zero byte; the record's `length` field is not consulted
            // for UTF-8.
            return NodeValue::fromString(utf8ToUtf16(text, std::strlen(text)));
        }
        case YOXI_TYPE_STRING_UTF16: {
            const std::uint16_t* units = value.value.utf16;
            // Tested before the cast below, where a negative length would become a huge size.
            if (units == nullptr || value.length <= 0)
                return NodeValue::fromString(std::u16string());
            // Copied unit by unit: the game's buffer need not be aligned for char16_t.
            std::u16string text(static_cast<std::size_t>(value.length), u'\0');
            std::memcpy(&text[0], units, text.size() * sizeof(char16_t));
            return NodeValue::fromString(std::move(text));
        }
        default: return NodeValue();
    }
}

void clearCallResult(CallValue* result) {
    if (result == nullptr) return;
    std::memset(result, 0, sizeof *result);
    result->type = YOXI_TYPE_UNDEFINED;
}

CallValue numberCallValue(double number) {
    CallValue value;
    // Clears the whole record first, so the bytes the number does not use hold no leftover stack
    // contents.
    std::memset(&value, 0, sizeof value);
    value.type = YOXI_TYPE_NUMBER;
    value.value.number = number;
    return value;
}

NodeValue CallArguments::value(std::int32_t k) const {
    // With a negative count, k = 0 already satisfies k >= count_, so the array is not read.
    if (values_ == nullptr || k < 0 || k >= count_) return NodeValue();
    return nodeValueOfCall(values_[k]);
}

std::u16string CallArguments::text(std::int32_t k) const { return toDisplayString(value(k)); }

double CallArguments::number(std::int32_t k) const { return toNumber(value(k)); }

bool CallArguments::boolean(std::int32_t k) const { return toBoolean(value(k)); }

std::int32_t CallArguments::index(std::int32_t k) const { return truncateToInt32(number(k)); }

}  // namespace shim
