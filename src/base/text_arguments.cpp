/*
 * Turns the text arguments of callers into owned strings, so that nothing returned refers to the
 * caller's memory. The UTF-16 readers first find or copy the units before a zero and leave
 * conversion to the utf.h functions; the UTF-8 readers settle the byte count first.
 */
#include "text_arguments.h"

#include <cstring>

#include "utf.h"

namespace shim {

std::u16string textFromUtf16Units(const std::uint16_t* units, std::int32_t length) {
    std::u16string text;
    if (units == nullptr) return text;
    // With a negative length the bound drops out and the zero unit alone ends the loop, hence the
    // 64-bit index, which cannot overflow however far that unit is.
    for (std::int64_t i = 0; length < 0 || i < length; ++i) {
        if (units[i] == 0) break;
        text.push_back(static_cast<char16_t>(units[i]));
    }
    return text;
}

std::u16string textFromUtf8Bytes(const char* text, std::int32_t length) {
    if (text == nullptr) return std::u16string();
    const std::size_t size = length < 0 ? std::strlen(text) : static_cast<std::size_t>(length);
    return utf8ToUtf16(text, size);
}

std::string fontNameFromUtf8(const char* text, std::int32_t length) {
    if (length < 1) return std::string(text);
    return std::string(text, static_cast<std::size_t>(length));
}

std::string fontNameFromUtf16(const std::uint16_t* units, std::int32_t length) {
    std::u16string text;
    if (units != nullptr) {
        for (std::int32_t i = 0; i < length && units[i] != 0; ++i) {
            text.push_back(static_cast<char16_t>(units[i]));
        }
    }
    return utf16ToUtf8(text);
}

std::string utf8FromZeroTerminatedUtf16(const char16_t* units) {
    if (units == nullptr) return std::string();
    std::size_t length = 0;
    while (units[length] != 0) ++length;
    return utf16ToUtf8(units, length);
}

}  // namespace shim
