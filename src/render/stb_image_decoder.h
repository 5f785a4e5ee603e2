// PNG decoding through stb_image, kept behind a small interface so that its
// implementation is compiled exactly once.
#pragma once

#include <cstdint>
#include <string>

namespace shim {

struct DecodedImage {
    std::uint8_t* pixels = nullptr;  // width x height x 4 bytes RGBA, or null
    std::int32_t width = 0;
    std::int32_t height = 0;
    // Why pixels is null, for the author's log: "not found", "not a PNG",
    // "too large (WxH)", "corrupt (...)"; empty on success.
    std::string failure;
    // Whether the file was refused by a bound (its sides, its file size, the
    // memory its decoding would take, the budget left) rather than found
    // unreadable; the failure says which, with the sizes.
    bool refused = false;
};

// Image files larger than this are refused before they are read.
constexpr std::uint64_t kMaxImageFileBytes = 128ull * 1024 * 1024;
// The most stb_image may hold for one decode beyond the file's own bytes:
// enough for an 8192 x 8192 image of 8-bit samples.
constexpr std::uint64_t kMaxDecodeWorkBytes = 640ull * 1024 * 1024;

// Decodes a PNG file into 8-bit RGBA. Null pixels when the file cannot be
// read or decoded, or when it is refused before any pixel is decoded: its
// header claims a side above maxSide, its pixels would take more than
// maxPixelBytes, the file is beyond kMaxImageFileBytes or a chunk declares
// more bytes than the file holds. Decoding itself takes at most
// kMaxDecodeWorkBytes beyond the file's size.
DecodedImage decodeImageFile(const std::string& path, std::int32_t maxSide,
                             std::uint64_t maxPixelBytes = ~std::uint64_t{0});

void freeDecodedImage(DecodedImage& image);

// The pixel size a PNG file's header gives, without decoding its pixels;
// false when the file cannot be read or is not a PNG.
bool readImageSize(const std::string& path, std::int32_t& width, std::int32_t& height);

}  // namespace shim
