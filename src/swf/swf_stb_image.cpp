// The movie reader's one translation unit that compiles stb_image. Built
// with a sanitizer, it leaves out the undefined-behaviour checks (CMake
// sets -fno-sanitize=undefined for this file alone): on corrupt JPEG data
// the decoder shifts its bit buffer by 32 or more, which changes nothing
// but the garbage it decodes and which the movie fuzz target would stop
// at; the address checks still watch every read and write it makes. Data
// that would make it write out of bounds is refused before it is called
// (swf_bitmap.cpp).
#include "swf_stb_image.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_GIF
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 16384
#if defined(__GNUC__)
#    pragma GCC diagnostic push
#    pragma GCC diagnostic ignored "-Wunused-function"
#    pragma GCC diagnostic ignored "-Wshadow"
#    pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#    pragma GCC diagnostic ignored "-Wsign-compare"
#    pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#    pragma GCC diagnostic pop
#endif

namespace swf {

bool stbImageSize(const std::uint8_t* data, int size, int& width, int& height) {
    int channels = 0;
    return stbi_info_from_memory(data, size, &width, &height, &channels) != 0;
}

unsigned char* stbImageRgba(const std::uint8_t* data, int size, int& width, int& height) {
    int channels = 0;
    return stbi_load_from_memory(data, size, &width, &height, &channels, 4);
}

void stbImageFree(unsigned char* pixels) { stbi_image_free(pixels); }

const char* stbImageFailure() { return stbi_failure_reason(); }

}  // namespace swf
