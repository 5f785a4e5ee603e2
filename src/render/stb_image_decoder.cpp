// The one translation unit of the library that compiles stb_image.
#include "stb_image_decoder.h"

#if defined(__GNUC__)
#    pragma GCC diagnostic push
#    pragma GCC diagnostic ignored "-Wall"
#    pragma GCC diagnostic ignored "-Wextra"
#    pragma GCC diagnostic ignored "-Wsign-compare"
#    pragma GCC diagnostic ignored "-Wunused-function"
#    pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_MAX_DIMENSIONS 16384
#include <stb_image.h>
#if defined(__GNUC__)
#    pragma GCC diagnostic pop
#endif

#include <cstdio>

namespace shim {

DecodedImage decodeImageFile(const std::string& path, std::int32_t maxSide) {
    DecodedImage image;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return image;
    int w = 0, h = 0, channels = 0;
    // The header first: an image claiming enormous sides is refused before
    // any memory is set aside for it.
    const bool known = stbi_info_from_file(file, &w, &h, &channels) != 0;
    if (known && w > 0 && h > 0 && w <= maxSide && h <= maxSide) {
        std::fseek(file, 0, SEEK_SET);
        image.pixels = stbi_load_from_file(file, &w, &h, &channels, 4);
        if (image.pixels != nullptr) {
            image.width = w;
            image.height = h;
        }
    }
    std::fclose(file);
    return image;
}

void freeDecodedImage(DecodedImage& image) {
    if (image.pixels != nullptr) stbi_image_free(image.pixels);
    image.pixels = nullptr;
}

}  // namespace shim
