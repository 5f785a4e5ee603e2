/*
 * Takes a PNG file apart and describes each problem as text the caller can put after the image's
 * name. The chunks are walked in order with their CRCs checked, then the joined pixel data is
 * inflated and its length compared with what the header calls for. Only a file without problems so
 * far goes to the library's decoder, so a specific message takes the place of a plain "cannot be
 * decoded". Damage that prevents going further returns early.
 */
#include "png_check.h"

#include <sys/stat.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "file_bytes.h"
#include "stb_image_decoder.h"
#include "text_format.h"
#include "texture_cache.h"

namespace authoring {
namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::uint32_t bigEndian32(const unsigned char* p) {
    // Each byte is widened before shifting, so a top byte of 0x80 or more does not shift into a
    // sign bit. The bytes 00 00 01 00 give 256.
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

// Samples per pixel of each PNG colour type (0 for an unknown type).
int channelsOf(unsigned colourType) {
    // A 0 makes the caller skip the data length comparison, as no row size can be worked out.
    switch (colourType) {
        case 0: return 1;
        case 2: return 3;
        case 3: return 1;
        case 4: return 2;
        case 6: return 4;
        default: return 0;
    }
}

// Inflates the whole stream, keeping only the count of bytes it gives.
// Empty text when the stream is sound, else why not.
std::string inflateProblem(const std::string& data, std::uint64_t& produced) {
    produced = 0;
    z_stream stream;
    // Zeroed allocator fields make zlib use its own default allocation, and inflateInit reads
    // them, so this has to come first.
    std::memset(&stream, 0, sizeof stream);
    if (inflateInit(&stream) != Z_OK) return "zlib could not be started";
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    unsigned char out[65536];
    int result = Z_OK;
    // The same buffer is overwritten on every pass, so memory use stays fixed however much the
    // stream expands. When input runs out before the stream's end, inflate() makes no progress and
    // returns Z_BUF_ERROR, which is reported below as cut short.
    while (result == Z_OK) {
        stream.next_out = out;
        stream.avail_out = sizeof out;
        result = inflate(&stream, Z_NO_FLUSH);
        produced += sizeof out - stream.avail_out;
        if (result == Z_BUF_ERROR && stream.avail_in == 0) break;
    }
    std::string problem;
    if (result == Z_DATA_ERROR) {
        problem = std::string("has a corrupt zlib stream (") +
                  (stream.msg != nullptr ? stream.msg : "data error") + ")";
    } else if (result != Z_STREAM_END) {
        problem = "has a zlib stream that ends early (the image data is cut short)";
    }
    inflateEnd(&stream);
    return problem;
}

}  // namespace

std::vector<std::string> pngProblems(const std::string& path, PngSize* size) {
    std::vector<std::string> problems;
    struct stat info;
    // Tested before reading so that an oversized file is not loaded. If stat() fails, the read
    // below is left to report the file.
    if (stat(path.c_str(), &info) == 0 &&
        static_cast<std::uint64_t>(info.st_size) > shim::kMaxImageFileBytes) {
        return {
            shim::formatText("is %llu bytes, beyond the %llu MiB the library reads of an image "
                             "file: never drawn",
                             static_cast<unsigned long long>(info.st_size),
                             static_cast<unsigned long long>(shim::kMaxImageFileBytes >> 20))};
    }
    std::string bytes;
    if (!readFileBytes(path, bytes)) return {"cannot be read"};
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() < 8 || std::memcmp(p, kSignature, 8) != 0) return {"is not a PNG file"};

    std::string pixelData;
    std::uint32_t width = 0, height = 0;
    unsigned bitDepth = 0, colourType = 0, interlace = 0;
    bool sawHeader = false, sawEnd = false;
    std::size_t at = 8;
    while (!sawEnd) {
        // A chunk takes at least 12 bytes: length, type and CRC at 4 bytes each.
        if (at + 12 > bytes.size()) {
            problems.push_back(shim::formatText("ends at byte %zu without an IEND chunk", at));
            break;
        }
        const std::uint32_t length = bigEndian32(p + at);
        char type[5] = {};
        std::memcpy(type, p + at + 4, 4);
        // The test above guarantees that this subtraction cannot wrap. In a 100-byte file a chunk
        // at byte 33 may hold up to 55 bytes of data.
        if (length > bytes.size() - at - 12) {
            problems.push_back(
                shim::formatText("has chunk %s at byte %zu cut off (%u bytes of data announced)",
                                 type, at, static_cast<unsigned>(length)));
            break;
        }
        const unsigned char* data = p + at + 8;
        const std::uint32_t stored = bigEndian32(data + length);
        // A chunk's CRC covers its type and data but not its length field, hence the two chained
        // calls. A mismatch is noted and the walk goes on, so several bad chunks are all listed.
        const std::uint32_t computed =
            static_cast<std::uint32_t>(crc32(crc32(0L, p + at + 4, 4), data, length));
        if (stored != computed) {
            problems.push_back(shim::formatText(
                "fails the CRC of chunk %s at byte %zu (stored %08X, computed %08X)", type, at,
                static_cast<unsigned>(stored), static_cast<unsigned>(computed)));
        }
        // Fields up to data[12] are read, so a shorter IHDR is passed over and ends up reported as
        // missing.
        if (std::strcmp(type, "IHDR") == 0 && length >= 13) {
            sawHeader = true;
            width = bigEndian32(data);
            height = bigEndian32(data + 4);
            bitDepth = data[8];
            colourType = data[9];
            interlace = data[12];
        } else if (std::strcmp(type, "IDAT") == 0) {
            // The IDAT chunks together carry one zlib stream, which may be split at any byte, so
            // they are joined before inflating.
            pixelData.append(reinterpret_cast<const char*>(data), length);
        } else if (std::strcmp(type, "IEND") == 0) {
            sawEnd = true;
        }
        at += 12 + static_cast<std::size_t>(length);
    }
    if (!sawHeader) {
        problems.push_back("has no IHDR chunk");
        return problems;
    }
    // Set before the remaining checks, so the caller learns the dimensions even of an image that
    // turns out to have problems.
    if (size != nullptr) *size = PngSize{width, height, true};
    if (width > static_cast<std::uint32_t>(shim::kMaxImageFileSide) ||
        height > static_cast<std::uint32_t>(shim::kMaxImageFileSide)) {
        problems.push_back(
            shim::formatText("is %ux%u, larger than the %d-pixel side limit: never drawn",
                             static_cast<unsigned>(width), static_cast<unsigned>(height),
                             static_cast<int>(shim::kMaxImageFileSide)));
        return problems;
    }
    if (pixelData.empty()) {
        problems.push_back("has no IDAT chunk (no pixel data)");
    } else {
        std::uint64_t produced = 0;
        const std::string zlibProblem = inflateProblem(pixelData, produced);
        if (!zlibProblem.empty()) {
            // Interlaced images are left out because each of their passes has its own rows and
            // filter bytes, which the formula below does not model.
            problems.push_back(zlibProblem);
        } else if (interlace == 0 && channelsOf(colourType) != 0) {
            // Rows are rounded up to whole bytes: 10 pixels of 1-bit grey take 2 bytes, 10 pixels
            // of 8-bit RGB take 30.
            const std::uint64_t rowBytes =
                (std::uint64_t{width} * static_cast<std::uint64_t>(channelsOf(colourType)) *
                     bitDepth +
                 7) /
                8;
            // The extra byte per row is its filter type, so 20 of those RGB rows need 20 * 31 =
            // 620 bytes.
            const std::uint64_t needed = std::uint64_t{height} * (rowBytes + 1);
            if (produced != needed) {
                problems.push_back(
                    shim::formatText("holds %llu bytes of image data, the header needs %llu",
                                     static_cast<unsigned long long>(produced),
                                     static_cast<unsigned long long>(needed)));
            }
        }
    }
    // Last, the library's own reading of a file found sound so far, as the
    // renderer does it.
    if (!problems.empty()) return problems;
    shim::DecodedImage image = shim::decodeImageFile(path, shim::kMaxImageFileSide);
    if (image.pixels == nullptr && problems.empty()) problems.push_back("cannot be decoded");
    shim::freeDecodedImage(image);
    return problems;
}

}  // namespace authoring
