#include "swf_container.h"

#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "swf_error.h"

namespace swf {
namespace {

constexpr std::size_t kHeaderBytes = 8;

std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Inflates into `out` (already sized to the most that may be produced).
// Returns the bytes produced and whether the zlib stream ended.
std::size_t inflateInto(const std::uint8_t* data, std::size_t size, std::uint8_t* out,
                        std::size_t outSize, bool& streamEnded, const std::string& where) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) throw SwfError(where + ": zlib could not start");
    std::size_t produced = 0;
    std::size_t consumed = 0;
    streamEnded = false;
    int rc = Z_OK;
    // zlib counts in uInt: both sides are fed in slices.
    while (produced < outSize) {
        const std::size_t inSlice = std::min<std::size_t>(size - consumed, 1u << 30);
        const std::size_t outSlice = std::min<std::size_t>(outSize - produced, 1u << 30);
        z.next_in = const_cast<Bytef*>(data + consumed);
        z.avail_in = static_cast<uInt>(inSlice);
        z.next_out = out + produced;
        z.avail_out = static_cast<uInt>(outSlice);
        rc = inflate(&z, Z_NO_FLUSH);
        const std::size_t in = inSlice - z.avail_in;
        const std::size_t outNow = outSlice - z.avail_out;
        consumed += in;
        produced += outNow;
        if (rc == Z_STREAM_END) {
            streamEnded = true;
            break;
        }
        if (rc != Z_OK && rc != Z_BUF_ERROR) break;
        if (in == 0 && outNow == 0) break;  // no input left: the data ends early
    }
    inflateEnd(&z);
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
        throw SwfError(where + ": corrupt zlib data (" + (z.msg != nullptr ? z.msg : "error") +
                       ") after " + std::to_string(produced) + " bytes");
    }
    return produced;
}

// The smallest dictionary liblzma uses, and a bound on the rest of its
// decoder's memory (probability tables and state: tens of KiB).
constexpr std::size_t kMinLzmaDictionary = 4096;
constexpr std::uint64_t kLzmaDecoderOverhead = 16u << 20;

std::vector<std::uint8_t> decodeLzma(const std::uint8_t* data, std::size_t size,
                                     std::size_t expected, const std::string& where) {
    // After the 8-byte header: the compressed length (4 bytes, not needed),
    // 5 bytes of LZMA properties, then raw LZMA data with or without an end
    // marker. liblzma's .lzma reader takes the properties followed by the
    // 64-bit uncompressed size, so that header is built here.
    if (size < 9) throw SwfError(where + ": truncated: LZMA header needs 9 bytes");
    std::uint8_t alone[13];
    std::memcpy(alone, data + 4, 5);
    const std::uint64_t n = expected;
    for (int i = 0; i < 8; ++i) alone[5 + i] = static_cast<std::uint8_t>(n >> (8 * i));
    // The properties name a dictionary size that the decoder allocates up
    // front (up to 4 GiB). No match reaches further back than the output
    // itself, so a dictionary as large as the movie decodes the same data:
    // a larger one is cut down to that, and the decoder's memory is bounded.
    std::uint32_t dictionary = 0;
    for (int i = 0; i < 4; ++i) dictionary |= std::uint32_t{alone[1 + i]} << (8 * i);
    const std::uint32_t needed =
        static_cast<std::uint32_t>(std::max<std::size_t>(expected, kMinLzmaDictionary));
    if (dictionary > needed) {
        for (int i = 0; i < 4; ++i) alone[1 + i] = static_cast<std::uint8_t>(needed >> (8 * i));
    }

    lzma_stream z = LZMA_STREAM_INIT;
    if (lzma_alone_decoder(&z, std::uint64_t{needed} + kLzmaDecoderOverhead) != LZMA_OK) {
        throw SwfError(where + ": LZMA decoder could not start");
    }
    std::vector<std::uint8_t> out(expected);
    z.next_out = out.data();
    z.avail_out = out.size();
    z.next_in = alone;
    z.avail_in = sizeof alone;
    lzma_ret rc = lzma_code(&z, LZMA_RUN);
    if (rc == LZMA_OK) {
        z.next_in = data + 9;
        z.avail_in = size - 9;
        rc = lzma_code(&z, LZMA_FINISH);
    }
    const std::size_t produced = out.size() - z.avail_out;
    lzma_end(&z);
    if (produced == expected && (rc == LZMA_STREAM_END || rc == LZMA_OK || rc == LZMA_BUF_ERROR)) {
        return out;
    }
    if (rc == LZMA_OK || rc == LZMA_BUF_ERROR || rc == LZMA_STREAM_END) {
        throw SwfError(where + ": truncated: LZMA data ends after " + std::to_string(produced) +
                       " of " + std::to_string(expected) + " bytes");
    }
    if (rc == LZMA_MEM_ERROR) throw SwfError(where + ": LZMA decoder ran out of memory");
    throw SwfError(where + ": corrupt LZMA data after " + std::to_string(produced) + " bytes");
}

}  // namespace

const char* compressionName(SwfCompression c) {
    switch (c) {
        case SwfCompression::None: return "uncompressed";
        case SwfCompression::Zlib: return "zlib";
        case SwfCompression::Lzma: return "LZMA";
    }
    return "?";
}

std::vector<std::uint8_t> inflateExactly(const std::uint8_t* data, std::size_t size,
                                         std::size_t expected, std::size_t cap,
                                         const std::string& where) {
    if (expected > cap) {
        throw SwfError(where + ": declares " + std::to_string(expected) +
                       " uncompressed bytes, more than the limit of " + std::to_string(cap));
    }
    std::vector<std::uint8_t> out(expected);
    bool ended = false;
    const std::size_t produced = inflateInto(data, size, out.data(), out.size(), ended, where);
    if (produced < expected) {
        throw SwfError(where + ": truncated: zlib data ends after " + std::to_string(produced) +
                       " of " + std::to_string(expected) + " bytes");
    }
    return out;
}

std::vector<std::uint8_t> inflateAll(const std::uint8_t* data, std::size_t size, std::size_t cap,
                                     const std::string& where) {
    // Grows the output up to the cap; one byte more than the cap tells a
    // stream that would go beyond it.
    std::vector<std::uint8_t> out(
        std::min<std::size_t>(cap + 1, std::max<std::size_t>(size * 4, 4096)));
    while (true) {
        bool ended = false;
        const std::size_t produced = inflateInto(data, size, out.data(), out.size(), ended, where);
        if (ended) {
            out.resize(produced);
            return out;
        }
        if (produced < out.size()) {
            throw SwfError(where + ": truncated: zlib data ends after " + std::to_string(produced) +
                           " bytes");
        }
        if (out.size() > cap) {
            throw SwfError(where + ": inflates to more than the limit of " + std::to_string(cap) +
                           " bytes");
        }
        out.resize(std::min<std::size_t>(cap + 1, out.size() * 2));
    }
}

SwfContainer readSwfContainer(const std::uint8_t* data, std::size_t size, const SwfLimits& limits) {
    if (data == nullptr || size < kHeaderBytes) {
        throw SwfError("not a movie: " + std::to_string(size) + " bytes, shorter than the header");
    }
    SwfContainer c;
    if (data[1] != 'W' || data[2] != 'S') throw SwfError("not a movie: unknown signature");
    switch (data[0]) {
        case 'F': c.compression = SwfCompression::None; break;
        case 'C': c.compression = SwfCompression::Zlib; break;
        case 'Z': c.compression = SwfCompression::Lzma; break;
        default: throw SwfError("not a movie: unknown signature");
    }
    c.version = data[3];
    c.declaredLength = le32(data + 4);
    if (c.declaredLength < kHeaderBytes) {
        throw SwfError("corrupt header: declared length " + std::to_string(c.declaredLength) +
                       " is shorter than the header");
    }
    if (c.declaredLength > limits.maxMovieBytes) {
        throw SwfError("declared length " + std::to_string(c.declaredLength) +
                       " exceeds the limit of " + std::to_string(limits.maxMovieBytes) + " bytes");
    }
    const std::size_t body = c.declaredLength - kHeaderBytes;
    const std::uint8_t* rest = data + kHeaderBytes;
    const std::size_t restSize = size - kHeaderBytes;
    std::vector<std::uint8_t> inner;
    switch (c.compression) {
        case SwfCompression::None:
            if (restSize < body) {
                throw SwfError("truncated: the movie declares " + std::to_string(c.declaredLength) +
                               " bytes, the file has " + std::to_string(size));
            }
            inner.assign(rest, rest + body);
            break;
        case SwfCompression::Zlib:
            inner = inflateExactly(rest, restSize, body, limits.maxMovieBytes, "zlib movie");
            break;
        case SwfCompression::Lzma: inner = decodeLzma(rest, restSize, body, "LZMA movie"); break;
    }
    c.bytes.reserve(c.declaredLength);
    c.bytes.assign(data, data + kHeaderBytes);
    c.bytes[0] = 'F';
    c.bytes.insert(c.bytes.end(), inner.begin(), inner.end());
    return c;
}

}  // namespace swf
