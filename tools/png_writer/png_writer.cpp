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

bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              int compressionLevel) {
    if (width <= 0 || height <= 0) return false;
    if (rgba.size() / 4 / static_cast<std::size_t>(width) < static_cast<std::size_t>(height)) {
        return false;
    }
    // stb keeps the compression level in a global: one writer at a time.
    static std::mutex writing;
    std::lock_guard<std::mutex> lock(writing);
    stbi_write_png_compression_level = compressionLevel;
    return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

}  // namespace pngwriter
