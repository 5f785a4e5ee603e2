// Writing RGBA pixels as a PNG file (or PNG and JPEG data in memory): the one
// image writer of the tests, the benchmarks and the tools (never part of the
// library, which only reads PNGs).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pngwriter {

// Writes `width` x `height` RGBA pixels, rows top to bottom, as a PNG file.
// False when the pixels are fewer than the size asks for, a size is not
// positive, or the file cannot be written. `compressionLevel` is zlib's
// (1 fastest, 9 smallest).
bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              int compressionLevel = 8);

// The same PNG (RGBA, compression level 8) and a baseline JPEG (RGB,
// quality 1-100) in memory; empty when a size is not positive or the pixels
// are fewer than the size asks for.
std::vector<std::uint8_t> encodePng(int width, int height, const std::vector<std::uint8_t>& rgba);
std::vector<std::uint8_t> encodeJpeg(int width, int height, const std::vector<std::uint8_t>& rgb,
                                     int quality);

}  // namespace pngwriter
