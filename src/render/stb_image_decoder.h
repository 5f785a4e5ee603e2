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
};

// Decodes a PNG file into 8-bit RGBA. Null pixels when the file cannot be
// read or decoded, or when its header claims a side above maxSide (checked
// before any pixel is decoded).
DecodedImage decodeImageFile(const std::string& path, std::int32_t maxSide);

void freeDecodedImage(DecodedImage& image);

// The pixel size a PNG file's header gives, without decoding its pixels;
// false when the file cannot be read or is not a PNG.
bool readImageSize(const std::string& path, std::int32_t& width, std::int32_t& height);

}  // namespace shim
