// UTF-8 <-> UTF-16 conversion used for every name and text that crosses the
// interface. Both directions are lenient and never fail: malformed input is
// decoded bit by bit rather than rejected, exactly as the game's movies expect.
// The one UTF-8 decoder of the project: the library, the movie reader and
// the tools all read UTF-8 through readUtf8Sequence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace shim {

// One UTF-8 sequence at the start of `bytes` (`size` > 0).
struct Utf8Sequence {
    // The value and the byte count as the lenient rule takes them: the lead
    // byte says how many continuation bytes follow (1 for 0xC0 to 0xDF, 2 for
    // 0xE0 to 0xEF, 3 from 0xF0), their low six bits are gathered whatever
    // their top bits, and a sequence cut short by the end keeps what it has.
    // A byte below 0xC0 is a sequence of its own, value and all.
    std::uint32_t value = 0;
    std::size_t length = 1;
    // Whether the bytes are well-formed UTF-8: a lead byte 0xC2 to 0xF4,
    // every continuation byte present and 10xxxxxx, the shortest form, no
    // surrogate, nothing beyond U+10FFFF.
    bool wellFormed = false;
};

inline Utf8Sequence readUtf8Sequence(const unsigned char* bytes, std::size_t size) {
    const unsigned lead = bytes[0];
    Utf8Sequence out;
    if (lead < 0xC0) {
        out.value = lead;
        out.wellFormed = lead < 0x80;
        return out;
    }
    const std::size_t continuation = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
    std::uint32_t v = lead & (0x3Fu >> continuation);
    bool wellFormed = lead >= 0xC2 && lead <= 0xF4 && continuation < size;
    std::size_t i = 1;
    for (; i <= continuation && i < size; ++i) {
        wellFormed = wellFormed && (bytes[i] & 0xC0u) == 0x80u;
        v = (v << 6) | (bytes[i] & 0x3Fu);
    }
    static constexpr std::uint32_t kShortest[] = {0, 0x80, 0x800, 0x10000};
    out.value = v;
    out.length = i;
    out.wellFormed = wellFormed && v >= kShortest[continuation] && v <= 0x10FFFF &&
                     !(v >= 0xD800 && v <= 0xDFFF);
    return out;
}

// Stands for "the malformed byte itself" where a replacement is asked for.
constexpr char32_t kMalformedByteItself = 0xFFFFFFFFu;

// The code points of UTF-8 text, strictly: each byte that does not start a
// well-formed sequence gives `replacement` (or, for kMalformedByteItself, its
// own value) and reading goes on at the next byte.
std::u32string utf8ToCodePoints(std::string_view text, char32_t replacement);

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
