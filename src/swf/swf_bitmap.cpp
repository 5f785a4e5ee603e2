#include "swf_bitmap.h"

#include <cstring>
#include <string>

#include "swf_error.h"
#include "swf_stb_image.h"
#include "swf_tag.h"

namespace swf {
namespace {

std::uint8_t premultiply(std::uint8_t c, std::uint8_t a) {
    // Adding 127 rounds to the nearest value instead of down: c = 200 and a = 128 give 25727 / 255
    // = 100. With a = 255 the colour is unchanged.
    return static_cast<std::uint8_t>((c * a + 127) / 255);
}

void checkSize(SwfBitReader& in, int w, int h, const SwfLimits& limits) {
    if (w <= 0 || h <= 0) in.fail("bitmap of size " + std::to_string(w) + "x" + std::to_string(h));
    // Widened before multiplying, because the product of two int sides could overflow int.
    if (static_cast<std::size_t>(w) * static_cast<std::size_t>(h) > limits.maxBitmapPixels) {
        in.fail("bitmap of " + std::to_string(w) + "x" + std::to_string(h) +
                " exceeds the limit of " + std::to_string(limits.maxBitmapPixels) + " pixels");
    }
}

bool startsWith(const std::uint8_t* p, std::size_t n, const char* sig, std::size_t sigLen) {
    return n >= sigLen && std::memcmp(p, sig, sigLen) == 0;
}

// Whether the Huffman tables of JPEG data are sound, read as the decoder
// reads them: each table holds at most 256 codes (the decoder fills a table
// of 256 without looking, so a hostile table of more would write beyond
// it), and each scan uses only tables defined before it (the decoder would
// read one never defined, uninitialised memory, and index its values with
// what it finds there). The segments are followed from the start, the
// scans' coded data skipped to the next marker, bytes between segments
// passed over to the next marker (as the decoder looks for one), up to the
// end of the image or of the data.
bool huffmanTablesSound(const std::uint8_t* p, std::size_t n) {
    auto byte = [&](std::size_t at) -> std::uint32_t { return at < n ? p[at] : 0; };
    bool defined[2][4] = {};  // DC and AC tables 0 to 3
    bool progressive = false;
    std::size_t at = 2;  // after the start of the image
    while (at + 1 < n) {
        if (p[at] != 0xFF) {
            ++at;
            continue;
        }
        const std::uint8_t marker = p[at + 1];
        if (marker == 0xFF) {  // a fill byte
            ++at;
            continue;
        }
        if (marker == 0xD9) return true;  // the end of the image
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        const std::size_t length = (byte(at + 2) << 8) | byte(at + 3);
        if (marker == 0xC2) progressive = true;
        if (marker == 0xC4) {
            // Tables one after the other, each a class and number, 16 counts
            // and as many values as the counts add up to; the decoder reads
            // them on for as long as the segment's length says.
            long left = static_cast<long>(length) - 2;
            std::size_t t = at + 4;
            while (left > 0) {
                const std::uint32_t kind = byte(t);
                std::uint32_t codes = 0;
                for (int i = 0; i < 16; ++i) codes += byte(t + 1 + static_cast<std::size_t>(i));
                if (codes > 256) return false;
                if ((kind >> 4) <= 1 && (kind & 15) <= 3) defined[kind >> 4][kind & 15] = true;
                t += 17 + codes;
                left -= 17 + static_cast<long>(codes);
            }
        }
        if (marker == 0xDA) {
            // Each component's DC and AC tables; a progressive scan of the
            // first coefficient uses only the DC ones, one of the others
            // only the AC ones.
            const std::uint32_t components = byte(at + 4);
            const std::uint32_t first = byte(at + 5 + 2 * components);
            const bool dc = !progressive || first == 0;
            const bool ac = !progressive || first != 0;
            for (std::uint32_t c = 0; c < components; ++c) {
                const std::uint32_t tables = byte(at + 6 + 2 * c);
                if (dc && (tables >> 4) <= 3 && !defined[0][tables >> 4]) return false;
                if (ac && (tables & 15) <= 3 && !defined[1][tables & 15]) return false;
            }
        }
        at += 2 + length;
        if (marker == 0xDA) {
            // The scan's coded data: up to a marker other than a stuffed
            // zero or a restart.
            while (at + 1 < n &&
                   !(p[at] == 0xFF && p[at + 1] != 0 && (p[at + 1] < 0xD0 || p[at + 1] > 0xD7))) {
                ++at;
            }
        }
    }
    return true;
}

// Marks the bitmap as not decodable: no pixels, and the reason.
void undecodable(SwfBitmap& bmp, const std::string& reason) {
    bmp.width = 0;
    bmp.height = 0;
    bmp.rgba.clear();
    bmp.undecodable = "image data cannot be decoded (" + reason + ")";
}

// Decodes JPEG, PNG or GIF data with stb_image into straight RGBA. Data the
// decoder refuses leaves the bitmap not decodable; data too large, or an
// image beyond the size limit, fails the movie as before.
void decodeImage(SwfBitReader& in, const std::uint8_t* data, std::size_t size, SwfBitmap& bmp,
                 const SwfLimits& limits) {
    if (size > static_cast<std::size_t>(INT32_MAX)) in.fail("image data too large");
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8 && !huffmanTablesSound(data, size)) {
        undecodable(bmp,
                    "a JPEG Huffman table of more than 256 codes, or a scan using one not "
                    "defined before it");
        return;
    }
    int w = 0, h = 0;
    if (!stbImageSize(data, static_cast<int>(size), w, h)) {
        undecodable(bmp, stbImageFailure());
        return;
    }
    checkSize(in, w, h, limits);
    unsigned char* pixels = stbImageRgba(data, static_cast<int>(size), w, h);
    if (pixels == nullptr) {
        undecodable(bmp, stbImageFailure());
        return;
    }
    bmp.width = w;
    bmp.height = h;
    bmp.rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * h * 4);
    stbImageFree(pixels);
}

// zlib data of a bitmap (its pixels or alpha plane) inflated to exactly
// `expected` bytes. More than the limit fails the movie as before; data
// that is corrupt or ends early leaves the bitmap not decodable (false).
bool inflateBitmapData(SwfBitReader& in, SwfBitmap& bmp, std::size_t expected,
                       const SwfLimits& limits, const char* what, std::vector<std::uint8_t>& out) {
    if (expected > limits.maxMovieBytes) {
        // Fails with the limit's message.
        out = inflateExactly(in.current(), in.remaining(), expected, limits.maxMovieBytes,
                             in.where() + " " + what);
    }
    try {
        out = inflateExactly(in.current(), in.remaining(), expected, limits.maxMovieBytes, what);
        return true;
    } catch (const SwfError& e) {
        undecodable(bmp, e.what());
        return false;
    }
}

// Movie JPEG data may begin with an extra end-of-image/start-of-image pair
// (FF D9 FF D8) that decoders refuse.
void dropErroneousHeader(const std::uint8_t*& p, std::size_t& n) {
    static const std::uint8_t kPair[4] = {0xFF, 0xD9, 0xFF, 0xD8};
    if (n >= 4 && std::memcmp(p, kPair, 4) == 0) {
        p += 4;
        n -= 4;
    }
}

// One JPEG stream of movie JPEG data that holds more than one before its
// image: the tables' stream ended and the image's begun (FF D9 FF D8)
// between two segments, which decoders refuse. Empty when the data holds
// no such pair (or its segments cannot be followed): it is decoded as it is.
std::vector<std::uint8_t> oneStream(const std::uint8_t* p, std::size_t n) {
    std::vector<std::uint8_t> out;
    if (n < 4 || p[0] != 0xFF || p[1] != 0xD8) return out;
    out.assign(p, p + 2);
    std::size_t at = 2;
    bool joined = false;
    while (at + 4 <= n && p[at] == 0xFF) {
        const std::uint8_t marker = p[at + 1];
        if (marker == 0xD9 && p[at + 2] == 0xFF && p[at + 3] == 0xD8) {
            at += 4;
            joined = true;
            continue;
        }
        if (marker == 0xFF) {  // a fill byte before a marker
            ++at;
            continue;
        }
        // The start of the scan: the rest is the image's data.
        if (marker == 0xDA || marker == 0xD8 || marker == 0xD9 || marker == 0x01 ||
            (marker >= 0xD0 && marker <= 0xD7)) {
            break;
        }
        const std::size_t length = (static_cast<std::size_t>(p[at + 2]) << 8) | p[at + 3];
        if (length < 2 || at + 2 + length > n) break;
        out.insert(out.end(), p + at, p + at + 2 + length);
        at += 2 + length;
    }
    if (!joined) return {};
    out.insert(out.end(), p + at, p + n);
    return out;
}

// Joins JPEGTables (without its end marker) and a DefineBits image (without
// its start marker) into one JPEG stream.
std::vector<std::uint8_t> joinTables(const std::vector<std::uint8_t>& tables,
                                     const std::uint8_t* image, std::size_t size) {
    const std::uint8_t* t = tables.data();
    std::size_t tn = tables.size();
    dropErroneousHeader(t, tn);
    dropErroneousHeader(image, size);
    std::vector<std::uint8_t> out;
    // The tables' end marker would stop a decoder before it reached the image. FF D8 tables FF D9
    // and FF D8 image FF D9 become FF D8 tables image FF D9.
    if (tn >= 2 && t[tn - 2] == 0xFF && t[tn - 1] == 0xD9) tn -= 2;
    out.assign(t, t + tn);
    if (size >= 2 && image[0] == 0xFF && image[1] == 0xD8) {
        image += 2;
        size -= 2;
    }
    // With no tables left there is no start marker either, and the image's own was just removed,
    // so one is put back.
    if (tn == 0) out = {0xFF, 0xD8};
    out.insert(out.end(), image, image + size);
    return out;
}

}  // namespace

SwfBitmap readLosslessBitmap(SwfBitReader& in, int version, const SwfLimits& limits) {
    SwfBitmap bmp;
    bmp.format = "lossless";
    bmp.id = in.u16();
    const std::uint8_t format = in.u8();
    const int w = in.u16();
    const int h = in.u16();
    checkSize(in, w, h, limits);
    const bool alpha = version >= 2;
    std::size_t tableSize = 0;
    if (format == 3) tableSize = static_cast<std::size_t>(in.u8()) + 1;
    const std::size_t pixelsIn = static_cast<std::size_t>(w) * h;
    std::size_t rowBytes = 0;
    std::size_t tableBytes = 0;
    switch (format) {
        case 3:
            rowBytes = (static_cast<std::size_t>(w) + 3) & ~std::size_t{3};
            tableBytes = tableSize * (alpha ? 4 : 3);
            break;
        case 4:
            if (alpha) in.fail("15-bit bitmap with alpha");
            rowBytes = (static_cast<std::size_t>(w) * 2 + 3) & ~std::size_t{3};
            break;
        case 5: rowBytes = static_cast<std::size_t>(w) * 4; break;
        default: in.fail("unknown lossless bitmap format " + std::to_string(format));
    }
    const std::size_t expected = tableBytes + rowBytes * static_cast<std::size_t>(h);
    std::vector<std::uint8_t> raw;
    const bool inflated = inflateBitmapData(in, bmp, expected, limits, "pixels", raw);
    in.skip(in.remaining());
    if (!inflated) return bmp;
    bmp.width = w;
    bmp.height = h;
    bmp.rgba.resize(pixelsIn * 4);
    std::uint8_t* out = bmp.rgba.data();
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = raw.data() + tableBytes + rowBytes * y;
        for (int x = 0; x < w; ++x, out += 4) {
            std::uint8_t r = 0, g = 0, b = 0, a = 255;
            if (format == 3) {
                const std::size_t index = row[x];
                if (index < tableSize) {
                    const std::uint8_t* c = raw.data() + index * (alpha ? 4 : 3);
                    r = c[0];
                    g = c[1];
                    b = c[2];
                    if (alpha) a = c[3];
                } else {
                    a = alpha ? 0 : 255;
                }
                if (alpha) {
                    // Colour-mapped tables with alpha hold straight colours.
                    r = premultiply(r, a);
                    g = premultiply(g, a);
                    b = premultiply(b, a);
                }
            } else if (format == 4) {
                const std::uint16_t v =
                    static_cast<std::uint16_t>((row[x * 2] << 8) | row[x * 2 + 1]);
                r = static_cast<std::uint8_t>(((v >> 10) & 31) * 255 / 31);
                g = static_cast<std::uint8_t>(((v >> 5) & 31) * 255 / 31);
                b = static_cast<std::uint8_t>((v & 31) * 255 / 31);
            } else {
                // ARGB, already premultiplied when it has alpha.
                a = alpha ? row[x * 4] : 255;
                r = row[x * 4 + 1];
                g = row[x * 4 + 2];
                b = row[x * 4 + 3];
                if (r > a) r = a;
                if (g > a) g = a;
                if (b > a) b = a;
            }
            out[0] = r;
            out[1] = g;
            out[2] = b;
            out[3] = a;
        }
    }
    return bmp;
}

SwfBitmap readJpegBitmap(SwfBitReader& in, std::uint16_t tagCode,
                         const std::vector<std::uint8_t>& tables, const SwfLimits& limits) {
    SwfBitmap bmp;
    bmp.id = in.u16();
    std::size_t imageSize = in.remaining();
    if (tagCode == tag::DefineBitsJPEG3 || tagCode == tag::DefineBitsJPEG4) {
        imageSize = in.u32();
        if (tagCode == tag::DefineBitsJPEG4) in.u16();  // deblocking strength
        if (imageSize > in.remaining()) {
            in.fail("truncated: image data declares " + std::to_string(imageSize) + " bytes, " +
                    std::to_string(in.remaining()) + " remain");
        }
    }
    const std::uint8_t* image = in.bytes(imageSize);
    static const char kPng[] = "\x89PNG\r\n\x1a\n";
    if (startsWith(image, imageSize, kPng, 8)) {
        bmp.format = "png";
        decodeImage(in, image, imageSize, bmp, limits);
    } else if (startsWith(image, imageSize, "GIF89a", 6) ||
               startsWith(image, imageSize, "GIF87a", 6)) {
        bmp.format = "gif";
        decodeImage(in, image, imageSize, bmp, limits);
    } else {
        bmp.format = "jpeg";
        if (tagCode == tag::DefineBits) {
            const std::vector<std::uint8_t> joined = joinTables(tables, image, imageSize);
            const std::vector<std::uint8_t> one = oneStream(joined.data(), joined.size());
            if (one.empty()) {
                decodeImage(in, joined.data(), joined.size(), bmp, limits);
            } else {
                decodeImage(in, one.data(), one.size(), bmp, limits);
            }
        } else {
            std::size_t n = imageSize;
            const std::uint8_t* p = image;
            dropErroneousHeader(p, n);
            const std::vector<std::uint8_t> one = oneStream(p, n);
            if (one.empty()) {
                decodeImage(in, p, n, bmp, limits);
            } else {
                decodeImage(in, one.data(), one.size(), bmp, limits);
            }
        }
        if ((tagCode == tag::DefineBitsJPEG3 || tagCode == tag::DefineBitsJPEG4) &&
            in.remaining() > 0 && bmp.undecodable.empty()) {
            const std::size_t pixels = static_cast<std::size_t>(bmp.width) * bmp.height;
            std::vector<std::uint8_t> alpha;
            if (inflateBitmapData(in, bmp, pixels, limits, "alpha plane", alpha)) {
                for (std::size_t i = 0; i < pixels; ++i) bmp.rgba[i * 4 + 3] = alpha[i];
            }
            in.skip(in.remaining());
        }
    }
    in.skip(in.remaining());
    // stb_image gives straight colour: premultiply.
    for (std::size_t i = 0; i + 3 < bmp.rgba.size(); i += 4) {
        const std::uint8_t a = bmp.rgba[i + 3];
        if (a == 255) continue;
        bmp.rgba[i] = premultiply(bmp.rgba[i], a);
        bmp.rgba[i + 1] = premultiply(bmp.rgba[i + 1], a);
        bmp.rgba[i + 2] = premultiply(bmp.rgba[i + 2], a);
    }
    return bmp;
}

}  // namespace swf
