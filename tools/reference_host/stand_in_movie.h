// A stand-in movie: bytes that the library recognises as a given registry
// row without the game's movie file, so an author can preview a scene by
// name. The library knows a movie only by its size and the CRC-32 of its
// first 4096 bytes; any CRC-32 can be reached by choosing four consecutive
// bytes, so the stand-in is zeros except for four bytes at the end of the
// checked part.
#pragma once

#include <cstdint>
#include <vector>

namespace refhost {

// The CRC-32 of zip and PNG files over `size` bytes.
std::uint32_t crc32Of(const std::uint8_t* bytes, std::size_t size);

// Fills `movie` with `size` bytes whose first min(size, 4096) bytes have the
// CRC-32 `crc`. False when no such bytes exist (an empty movie whose CRC is
// not 0, or one to three bytes that cannot give that CRC) or when `size`
// exceeds `sizeLimit` (nothing is allocated then).
bool makeStandInMovie(std::uint32_t size, std::uint32_t crc, std::uint32_t sizeLimit,
                      std::vector<std::uint8_t>& movie);

}  // namespace refhost
