// UTF-8 <-> UTF-16 conversions on arbitrary bytes and code units.
//
// Both directions are lenient and must never read or write out of bounds.
// Well-formed UTF-8 round-trips exactly; any UTF-16 sequence (unpaired
// surrogates included) round-trips through the library's UTF-8 form.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_check.h"
#include "utf.h"

namespace {

// Whether the bytes are well-formed UTF-8 in the sense of the Unicode
// standard, except that encoded surrogates (ED A0..BF xx) are accepted: the
// library writes unpaired surrogates that way and reads them back.
bool wellFormedUtf8(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::size_t n;
        std::uint32_t cp;
        if (b < 0x80) {
            ++i;
            continue;
        }
        if (b >= 0xC2 && b <= 0xDF) {
            n = 1;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            n = 2;
            cp = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            n = 3;
            cp = b & 0x07;
        } else
            return false;
        if (i + n >= s.size()) return false;
        for (std::size_t k = 1; k <= n; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF))) return false;
        // A surrogate pair written as two three-byte forms would read back
        // as one code point and re-encode in four bytes: not an identity.
        if (n == 2 && cp >= 0xD800 && cp <= 0xDBFF && i + 5 < s.size() &&
            static_cast<unsigned char>(s[i + 3]) == 0xED &&
            (static_cast<unsigned char>(s[i + 4]) & 0xF0) == 0xB0)
            return false;
        i += n + 1;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    // Bytes as UTF-8.
    const std::u16string units = shim::utf8ToUtf16(bytes.data(), bytes.size());
    FUZZ_CHECK(units.size() <= bytes.size());
    const std::string back = shim::utf16ToUtf8(units);
    if (wellFormedUtf8(bytes)) FUZZ_CHECK(back == bytes);
    // What the library writes, it reads back unchanged.
    FUZZ_CHECK(shim::utf8ToUtf16(back) == units);

    // Bytes as UTF-16 code units.
    std::u16string raw(size / 2, u'\0');
    if (!raw.empty()) std::memcpy(&raw[0], data, raw.size() * 2);
    const std::string encoded = shim::utf16ToUtf8(raw.data(), raw.size());
    FUZZ_CHECK(encoded.size() <= raw.size() * 3);
    FUZZ_CHECK(shim::utf8ToUtf16(encoded) == raw);
    return 0;
}
