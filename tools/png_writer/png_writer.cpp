/*
 * Encodes packed pixel rows through stb_image_write, as a PNG file or as PNG or JPEG bytes in a
 * vector. Every entry point first checks the buffer against the requested size, because stb gets a
 * bare pointer and cannot tell where the pixels end. The two PNG functions then hold one mutex
 * from setting stb's global compression level to the end of the encoding; the JPEG function does
 * not use that level and takes no lock.
 */
#include "png_writer.h"

#include <mutex>

#if defined(__GNUC__)
#    pragma GCC diagnostic push
#    pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>
#if defined(__GNUC__)
#    pragma GCC diagnostic pop
#endif

namespace pngwriter {
namespace {

// Divides instead of multiplying so that a huge size cannot overflow. For 2 x 2 RGBA, 16 bytes
// give 16 / 4 / 2 = 2 rows and pass, 15 give 1 and fail. The sign test must come first: it keeps a
// zero width out of the division.
bool enoughPixels(int width, int height, std::size_t bytes, std::size_t channels) {
    if (width <= 0 || height <= 0) return false;
    return bytes / channels / static_cast<std::size_t>(width) >= static_cast<std::size_t>(height);
}

// stb may deliver the data in several pieces, so each call appends; `context` is the vector the
// encoder passed.
void appendToVector(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

// stb keeps the compression level in a global: one writer at a time.
std::mutex writing;

}  // namespace

bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              int compressionLevel) {
    if (!enoughPixels(width, height, rgba.size(), 4)) return false;
    std::lock_guard<std::mutex> lock(writing);
    stbi_write_png_compression_level = compressionLevel;
    return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

std::vector<std::uint8_t> encodePng(int width, int height, const std::vector<std::uint8_t>& rgba) {
    std::vector<std::uint8_t> out;
    if (!enoughPixels(width, height, rgba.size(), 4)) return out;
    std::lock_guard<std::mutex> lock(writing);
    stbi_write_png_compression_level = 8;
    stbi_write_png_to_func(appendToVector, &out, width, height, 4, rgba.data(), width * 4);
    return out;
}

std::vector<std::uint8_t> encodeJpeg(int width, int height, const std::vector<std::uint8_t>& rgb,
                                     int quality) {
    std::vector<std::uint8_t> out;
    if (!enoughPixels(width, height, rgb.size(), 3)) return out;
    stbi_write_jpg_to_func(appendToVector, &out, width, height, 3, rgb.data(), quality);
    return out;
}

}  // namespace pngwriter
