/*
 * Converts text between UTF-8 and UTF-16, and from UTF-8 to code points. Both readers of UTF-8
 * step through the bytes with readUtf8Sequence, but treat malformed input differently: utf8ToUtf16
 * takes the value and length it reports, while utf8ToCodePoints checks wellFormed and handles a
 * bad byte by itself. The functions share no state, and sizes are explicit, so zero units are
 * converted like others.
 */
#include "utf.h"

#include <cstdint>

namespace shim {

std::u16string utf8ToUtf16(const char* bytes, std::size_t size) {
    std::u16string out;
    if (bytes == nullptr) return out;
    out.reserve(size);
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    std::size_t i = 0;
    while (i < size) {
        // ASCII, stray continuation bytes and malformed sequences alike are
        // read the lenient way (the bits as they stand).
        const Utf8Sequence sequence = readUtf8Sequence(b + i, size - i);
        i += sequence.length;
        const std::uint32_t v = sequence.value;
        // Values above 0xFFFF need a surrogate pair: 0x1F600 gives 0xD83D, 0xDE00. The low half
        // can skip subtracting 0x10000, whose low ten bits are zero.
        if (v >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((v - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 | (v & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(v));
        }
    }
    return out;
}

std::string utf16ToUtf8(const char16_t* units, std::size_t size) {
    std::string out;
    if (units == nullptr) return out;
    out.reserve(size);
    std::size_t i = 0;
    while (i < size) {
        const std::uint32_t u = units[i];
        // The bound on i + 1 keeps a high surrogate in the last unit from reading past the end; it
        // then takes the three-byte branch below.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < size && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            const std::uint32_t cp = 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00u);
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
            i += 2;
            continue;
        }
        if (u < 0x80) {
            out.push_back(static_cast<char>(u));
        } else if (u < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (u >> 6)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        } else {
            // Includes unpaired surrogates, which are written as they stand.
            out.push_back(static_cast<char>(0xE0 | (u >> 12)));
            out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        }
        ++i;
    }
    return out;
}

std::u32string utf8ToCodePoints(std::string_view text, char32_t replacement) {
    std::u32string out;
    out.reserve(text.size());
    const auto* b = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = 0;
    while (i < text.size()) {
        const Utf8Sequence sequence = readUtf8Sequence(b + i, text.size() - i);
        if (sequence.wellFormed) {
            out.push_back(static_cast<char32_t>(sequence.value));
            i += sequence.length;
        } else {
            // The byte is read as unsigned, so 0xE9 becomes U+00E9 rather than a sign-extended
            // value.
            out.push_back(replacement == kMalformedByteItself ? static_cast<char32_t>(b[i])
                                                              : replacement);
            // Steps one byte, not sequence.length, so the bytes after a bad lead are decoded
            // afresh and not swallowed.
            ++i;
        }
    }
    return out;
}

}  // namespace shim
