// The movie file's outer layer: the signature (FWS uncompressed, CWS zlib,
// ZWS LZMA), the version and the declared length, and the uncompressed
// movie. Decompression is bounded: nothing beyond the limit is ever
// produced, whatever the movie declares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace swf {

enum class SwfCompression { None, Zlib, Lzma };

const char* compressionName(SwfCompression c);

struct SwfLimits {
    // Largest uncompressed movie accepted (header included).
    std::size_t maxMovieBytes = 64u << 20;
    // Largest bitmap (width x height) decoded.
    std::size_t maxBitmapPixels = 16u << 20;
    // All the movie's bitmaps together, decoded (4 bytes a pixel): a small
    // movie can declare many large bitmaps that compress to nothing.
    std::size_t maxDecodedBitmapBytes = 384u << 20;
    // All the glyphs of all the movie's fonts together.
    std::size_t maxGlyphs = 250000;
};

struct SwfContainer {
    SwfCompression compression = SwfCompression::None;
    std::uint8_t version = 0;
    std::uint32_t declaredLength = 0;
    // The whole uncompressed movie, the 8 header bytes included, exactly
    // declaredLength bytes long.
    std::vector<std::uint8_t> bytes;
};

// Throws SwfError for a file that is not a movie, is truncated or corrupt,
// or would exceed the limits.
SwfContainer readSwfContainer(const std::uint8_t* data, std::size_t size,
                              const SwfLimits& limits = {});

// zlib data inflated to exactly `expected` bytes (`where` names it in
// errors): an error when it ends early, is corrupt, or expected > cap.
// Output beyond `expected` is never produced.
std::vector<std::uint8_t> inflateExactly(const std::uint8_t* data, std::size_t size,
                                         std::size_t expected, std::size_t cap,
                                         const std::string& where);

// zlib data inflated in full, at most `cap` bytes (an error beyond).
std::vector<std::uint8_t> inflateAll(const std::uint8_t* data, std::size_t size, std::size_t cap,
                                     const std::string& where);

}  // namespace swf
