#include "text_encoding.h"

#include <algorithm>

#include "utf.h"

namespace authoring {
namespace {

// Bytes looked at to tell UTF-16 without a byte-order mark.
constexpr std::size_t kSniffedBytes = 4096;

unsigned char byteAt(std::string_view bytes, std::size_t i) {
    return static_cast<unsigned char>(bytes[i]);
}

}  // namespace

std::string utf16Description(std::string_view bytes) {
    if (bytes.size() >= 2) {
        const unsigned char a = byteAt(bytes, 0), b = byteAt(bytes, 1);
        if (a == 0xFF && b == 0xFE) return "UTF-16 (little-endian, with a byte-order mark)";
        if (a == 0xFE && b == 0xFF) return "UTF-16 (big-endian, with a byte-order mark)";
    }
    // Without a mark: text in a Latin script has a zero byte in every second
    // position (the high byte of each unit), and UTF-8 text has none.
    const std::size_t pairs = std::min(bytes.size(), kSniffedBytes) / 2;
    if (pairs == 0) return {};
    std::size_t zeroEven = 0, zeroOdd = 0;
    for (std::size_t i = 0; i < pairs; ++i) {
        zeroEven += byteAt(bytes, 2 * i) == 0;
        zeroOdd += byteAt(bytes, 2 * i + 1) == 0;
    }
    const auto mostly = [pairs](std::size_t zeros, std::size_t other) {
        return zeros * 2 >= pairs && other * 8 <= zeros;
    };
    if (mostly(zeroOdd, zeroEven)) return "UTF-16 (little-endian, without a byte-order mark)";
    if (mostly(zeroEven, zeroOdd)) return "UTF-16 (big-endian, without a byte-order mark)";
    return {};
}

std::size_t firstNonUtf8Byte(std::string_view text) {
    // The library's own UTF-8 reader tells whether each sequence is well formed.
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        const shim::Utf8Sequence sequence = shim::readUtf8Sequence(bytes + i, text.size() - i);
        if (!sequence.wellFormed) return i;
        i += sequence.length;
    }
    return std::string_view::npos;
}

}  // namespace authoring
