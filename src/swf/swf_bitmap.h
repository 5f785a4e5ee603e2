// Bitmaps of the dictionary, decoded to premultiplied RGBA: the lossless
// tags (colour-mapped, 15-bit and 32-bit, with or without alpha) and the
// JPEG tags (with the shared JPEGTables, an alpha plane, or embedded PNG or
// GIF data).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "swf_bit_reader.h"
#include "swf_container.h"

namespace swf {

struct SwfBitmap {
    std::uint16_t id = 0;
    int width = 0;
    int height = 0;
    // width * height pixels, rows top to bottom, R G B A with the colour
    // premultiplied by alpha.
    std::vector<std::uint8_t> rgba;
    const char* format = "";  // "lossless", "jpeg", "png", "gif"
    // Why the image data could not be decoded ("image data cannot be
    // decoded (...)"), empty when it was. Such a bitmap has no pixels (0 x 0)
    // and draws nothing; the rest of the movie reads as usual.
    std::string undecodable;
};

// DefineBitsLossless (version 1) or DefineBitsLossless2 (version 2).
SwfBitmap readLosslessBitmap(SwfBitReader& in, int version, const SwfLimits& limits);

// DefineBits (tables: the movie's JPEGTables data), DefineBitsJPEG2, 3 or 4.
SwfBitmap readJpegBitmap(SwfBitReader& in, std::uint16_t tagCode,
                         const std::vector<std::uint8_t>& tables, const SwfLimits& limits);

}  // namespace swf
