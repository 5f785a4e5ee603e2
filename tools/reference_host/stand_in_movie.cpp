#include "stand_in_movie.h"

#include <array>

namespace refhost {

namespace {

constexpr std::uint32_t kPolynomial = 0xEDB88320u;  // reflected CRC-32
constexpr std::size_t kCheckedBytes = 4096;

const std::array<std::uint32_t, 256>& crcTable() {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1u) != 0 ? kPolynomial ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}

// The register before the final inversion, after `size` bytes from `start`.
std::uint32_t advance(std::uint32_t state, const std::uint8_t* bytes, std::size_t size) {
    const auto& table = crcTable();
    for (std::size_t i = 0; i < size; ++i) state = table[(state ^ bytes[i]) & 0xFFu] ^ (state >> 8);
    return state;
}

// One step of the register backwards over a zero byte. The top bytes of the
// 256 table entries are all different, so the entry a step used is known
// from the register's top byte after it.
std::uint32_t stepBackOverZero(std::uint32_t after) {
    const auto& table = crcTable();
    for (std::uint32_t k = 0; k < 256; ++k) {
        if ((table[k] >> 24) == (after >> 24)) return ((after ^ table[k]) << 8) | k;
    }
    return 0;  // not reached: every top byte occurs once
}

}  // namespace

std::uint32_t crc32Of(const std::uint8_t* bytes, std::size_t size) {
    return advance(0xFFFFFFFFu, bytes, size) ^ 0xFFFFFFFFu;
}

bool makeStandInMovie(std::uint32_t size, std::uint32_t crc, std::uint32_t sizeLimit,
                      std::vector<std::uint8_t>& movie) {
    movie.clear();
    if (size > sizeLimit) return false;
    const std::size_t checked = size < kCheckedBytes ? size : kCheckedBytes;
    if (checked < 4) {
        // Too few bytes to choose four: try every content (at most 2^24).
        std::vector<std::uint8_t> bytes(checked, 0);
        const std::uint32_t combinations = 1u << (8 * checked);
        for (std::uint32_t v = 0; v < combinations; ++v) {
            for (std::size_t i = 0; i < checked; ++i)
                bytes[i] = static_cast<std::uint8_t>(v >> (8 * i));
            if (crc32Of(bytes.data(), checked) == crc) {
                movie = bytes;
                return true;
            }
        }
        return false;
    }
    movie.assign(size, 0);
    // Feeding four bytes w0..w3 to the register s is feeding four zero bytes
    // to s ^ (w0 | w1 << 8 | w2 << 16 | w3 << 24); so run the wanted final
    // register back over four zero bytes and take the difference.
    const std::uint32_t before = advance(0xFFFFFFFFu, movie.data(), checked - 4);
    std::uint32_t wanted = crc ^ 0xFFFFFFFFu;
    for (int i = 0; i < 4; ++i) wanted = stepBackOverZero(wanted);
    const std::uint32_t word = wanted ^ before;
    for (int i = 0; i < 4; ++i)
        movie[checked - 4 + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(word >> (8 * i));
    return crc32Of(movie.data(), checked) == crc;
}

}  // namespace refhost
