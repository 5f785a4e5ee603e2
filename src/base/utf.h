// UTF-8 <-> UTF-16 conversion used for every name and text that crosses the
// interface. Both directions are lenient and never fail: malformed input is
// decoded bit by bit rather than rejected, exactly as the game's movies expect.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace shim {

// Decodes `size` bytes; zero bytes become zero units.
std::u16string utf8ToUtf16(const char* bytes, std::size_t size);
inline std::u16string utf8ToUtf16(const std::string& text) {
    return utf8ToUtf16(text.data(), text.size());
}

// Encodes `size` units; unpaired surrogates are written as three-byte forms.
std::string utf16ToUtf8(const char16_t* units, std::size_t size);
inline std::string utf16ToUtf8(std::u16string_view text) {
    return utf16ToUtf8(text.data(), text.size());
}

}  // namespace shim
