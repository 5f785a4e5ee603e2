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
#include "decode_allocation.h"
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_MAX_DIMENSIONS 16384
// Everything stb_image allocates goes through a counting allocator, so one
// decode cannot take more than its bound however its data inflates.
#define STBI_MALLOC(size) ::shim::stbAllocate(size)
#define STBI_REALLOC(pointer, size) ::shim::stbReallocate(pointer, size)
#define STBI_FREE(pointer) ::shim::stbRelease(pointer)
#include <stb_image.h>
#if defined(__GNUC__)
#    pragma GCC diagnostic pop
#endif

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace shim {

namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint64_t kMiB = 1024 * 1024;

std::uint32_t bigEndian32(const unsigned char* at) {
    return (std::uint32_t{at[0]} << 24) | (std::uint32_t{at[1]} << 16) |
           (std::uint32_t{at[2]} << 8) | std::uint32_t{at[3]};
}

// The file's size in bytes, or -1 when it cannot be told (or passes what a
// long holds, on Windows 2 GiB).
long long fileSize(std::FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0) return -1;
    const long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    return size;
}

// Walks the chunk list of a PNG file without reading the chunks' data: a
// chunk that declares more bytes than the file holds is refused here, before
// the decoder sets memory aside for it. Empty when every chunk fits.
std::string chunkThatOverruns(std::FILE* file, long long size) {
    long long at = 8;
    unsigned char head[8];
    while (at + 12 <= size) {
        if (std::fseek(file, static_cast<long>(at), SEEK_SET) != 0 ||
            std::fread(head, 1, sizeof head, file) != sizeof head) {
            break;
        }
        const std::uint32_t length = bigEndian32(head);
        const long long room = size - at - 12;  // after the length, type and CRC
        if (length > 0x7FFFFFFFu || static_cast<long long>(length) > room) {
            std::string type;
            for (int i = 4; i < 8; ++i) {
                type += head[i] >= 0x20 && head[i] < 0x7F ? static_cast<char>(head[i]) : '?';
            }
            return "corrupt (its " + type + " chunk declares " + std::to_string(length) +
                   " bytes, the file holds " + std::to_string(room < 0 ? 0 : room) + " more)";
        }
        if (std::memcmp(head + 4, "IEND", 4) == 0) break;
        at += 12 + static_cast<long long>(length);
    }
    std::fseek(file, 0, SEEK_SET);
    return std::string();
}

std::string mebibytes(std::uint64_t bytes) {
    if (bytes < kMiB) return std::to_string(bytes) + " bytes";
    return std::to_string((bytes + kMiB - 1) / kMiB) + " MiB";
}

}  // namespace

DecodedImage decodeImageFile(const std::string& path, std::int32_t maxSide,
                             std::uint64_t maxPixelBytes) {
    DecodedImage image;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        image.failure = "not found";
        return image;
    }
    const long long size = fileSize(file);
    if (size < 0 || static_cast<std::uint64_t>(size) > kMaxImageFileBytes) {
        image.failure = "too large a file (" +
                        (size < 0 ? std::string("over 2 GiB") : mebibytes(size)) + ", limit " +
                        mebibytes(kMaxImageFileBytes) + ")";
        image.refused = true;
        std::fclose(file);
        return image;
    }
    int w = 0, h = 0, channels = 0;
    // The header first: an image claiming enormous sides is refused before
    // any memory is set aside for it.
    const bool known = stbi_info_from_file(file, &w, &h, &channels) != 0;
    const std::uint64_t pixelBytes =
        static_cast<std::uint64_t>(w > 0 ? w : 0) * static_cast<std::uint64_t>(h > 0 ? h : 0) * 4;
    if (known && w > 0 && h > 0 && w <= maxSide && h <= maxSide && pixelBytes > maxPixelBytes) {
        image.failure = "too large for the image budget (" + std::to_string(w) + "x" +
                        std::to_string(h) + ", " + mebibytes(pixelBytes) + " decoded, " +
                        mebibytes(maxPixelBytes) + " left)";
        image.refused = true;
    } else if (known && w > 0 && h > 0 && w <= maxSide && h <= maxSide) {
        // A chunk longer than the file is a broken file, not a bound.
        image.failure = chunkThatOverruns(file, size);
        if (image.failure.empty()) {
            // What stb_image needs: the compressed data, the inflated rows
            // and the pixels, more for 16-bit samples; bounded whatever the
            // data inflates to.
            const std::uint64_t bound =
                std::min<std::uint64_t>(5 * pixelBytes, kMaxDecodeWorkBytes) +
                static_cast<std::uint64_t>(size) + kMiB;
            DecodeAllocationBound allocation(static_cast<std::size_t>(bound));
            std::fseek(file, 0, SEEK_SET);
            image.pixels = stbi_load_from_file(file, &w, &h, &channels, 4);
            if (image.pixels != nullptr) {
                image.width = w;
                image.height = h;
            } else if (allocation.refused()) {
                image.failure = "too large to decode (" + std::to_string(w) + "x" +
                                std::to_string(h) + " would take more than " + mebibytes(bound) +
                                ")";
                image.refused = true;
            } else {
                const char* reason = stbi_failure_reason();
                image.failure = std::string("corrupt (") + (reason != nullptr ? reason : "?") + ")";
            }
        }
    } else if (known) {
        image.failure = "too large (" + std::to_string(w) + "x" + std::to_string(h) + ", limit " +
                        std::to_string(maxSide) + " a side)";
        image.refused = true;
    } else {
        // Signature, then the IHDR chunk: its length, its type, width, height.
        unsigned char head[24] = {};
        std::fseek(file, 0, SEEK_SET);
        const std::size_t got = std::fread(head, 1, sizeof head, file);
        const bool png = got >= 8 && std::memcmp(head, kSignature, 8) == 0;
        const auto limit = static_cast<std::uint32_t>(maxSide);
        if (png && got == sizeof head && std::memcmp(head + 12, "IHDR", 4) == 0 &&
            (bigEndian32(head + 16) > limit || bigEndian32(head + 20) > limit)) {
            image.failure = "too large (" + std::to_string(bigEndian32(head + 16)) + "x" +
                            std::to_string(bigEndian32(head + 20)) + ", limit " +
                            std::to_string(maxSide) + " a side)";
            image.refused = true;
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
