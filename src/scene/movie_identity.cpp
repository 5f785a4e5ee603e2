/*
 * Computes a table-driven CRC-32, one lookup per byte, with the register started at all ones and
 * inverted at the end.
 */
#include "movie_identity.h"

#include <array>

namespace shim {
namespace {

// The standard table of the reflected polynomial 0xEDB88320, built once
// (thread-safe static initialisation).
const std::array<std::uint32_t, 256>& crcTable() {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}

}  // namespace

std::uint32_t movieCrc32(const void* bytes, std::uint32_t size) {
    // Null gives 0 even with a nonzero size. For an empty buffer the loop would yield the same,
    // since 0xFFFFFFFF ^ 0xFFFFFFFF is 0.
    if (bytes == nullptr || size == 0) return 0;
    const std::uint32_t n = size < 4096u ? size : 4096u;
    const auto& table = crcTable();
    const auto* p = static_cast<const unsigned char*>(bytes);
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::uint32_t i = 0; i < n; ++i) c = table[(c ^ p[i]) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

}  // namespace shim
