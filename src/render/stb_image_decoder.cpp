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
// stb_image refuses a PNG header with a side above this on its own, so stbi_info_from_file fails
// for such a file and decodeImageFile has to read the header bytes itself to report the size.
#define STBI_MAX_DIMENSIONS 16384
#include <stb_image.h>
#if defined(__GNUC__)
#    pragma GCC diagnostic pop
#endif

#include <cstdio>
#include <cstring>

namespace shim {

DecodedImage decodeImageFile(const std::string& path, std::int32_t maxSide) {
    DecodedImage image;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        image.failure = "not found";
        return image;
    }
    int w = 0, h = 0, channels = 0;
    // The header first: an image claiming enormous sides is refused before
    // any memory is set aside for it.
    const bool known = stbi_info_from_file(file, &w, &h, &channels) != 0;
    if (known && w > 0 && h > 0 && w <= maxSide && h <= maxSide) {
        std::fseek(file, 0, SEEK_SET);
        // The last argument asks for four channels whatever the file stores, so pixels is RGBA
        // even for a grey or palette image; channels only receives the file's own count.
        image.pixels = stbi_load_from_file(file, &w, &h, &channels, 4);
        if (image.pixels != nullptr) {
            image.width = w;
            image.height = h;
        } else {
            const char* reason = stbi_failure_reason();
            image.failure = std::string("corrupt (") + (reason != nullptr ? reason : "?") + ")";
        }
    } else if (known) {
        image.failure = "too large (" + std::to_string(w) + "x" + std::to_string(h) + ", limit " +
                        std::to_string(maxSide) + " a side)";
    } else {
        // Reached when stb_image could not read the header. The raw bytes then tell three cases
        // apart: sides beyond the limit, a damaged PNG, and a file that is no PNG.
        static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        // Signature, then the IHDR chunk: its length, its type, width, height.
        unsigned char head[24] = {};
        std::fseek(file, 0, SEEK_SET);
        const std::size_t got = std::fread(head, 1, sizeof head, file);
        const bool png = got >= 8 && std::memcmp(head, kSignature, 8) == 0;
        // PNG stores its sizes with the high byte first: 00 00 4E 20 gives 20000. Unsigned, so a
        // side with its top bit set compares as huge, not as negative.
        const auto side = [&head](int at) {
            return (std::uint32_t{head[at]} << 24) | (std::uint32_t{head[at + 1]} << 16) |
                   (std::uint32_t{head[at + 2]} << 8) | std::uint32_t{head[at + 3]};
        };
        const auto limit = static_cast<std::uint32_t>(maxSide);
        // A file shorter than 24 bytes leaves zeros in head, so its sides are read only after a
        // full read.
        if (png && got == sizeof head && std::memcmp(head + 12, "IHDR", 4) == 0 &&
            (side(16) > limit || side(20) > limit)) {
            image.failure = "too large (" + std::to_string(side(16)) + "x" +
                            std::to_string(side(20)) + ", limit " + std::to_string(maxSide) +
                            " a side)";
        } else {
            image.failure = png ? "corrupt (header unreadable)" : "not a PNG";
        }
    }
    std::fclose(file);
    return image;
}

// Width and height stay as they were, and textureForPath still logs them afterwards. Nulling the
// pointer makes a second call do nothing.
void freeDecodedImage(DecodedImage& image) {
    if (image.pixels != nullptr) stbi_image_free(image.pixels);
    image.pixels = nullptr;
}

// The outputs are written only on success, so a caller's defaults survive a false result.
bool readImageSize(const std::string& path, std::int32_t& width, std::int32_t& height) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    int w = 0, h = 0, channels = 0;
    const bool known = stbi_info_from_file(file, &w, &h, &channels) != 0 && w > 0 && h > 0;
    std::fclose(file);
    if (!known) return false;
    width = w;
    height = h;
    return true;
}

}  // namespace shim
