// Image files the DLL refuses before they can take the game's memory: a
// chunk declaring more bytes than the file holds, sides beyond the limit,
// data that inflates far beyond what the header promises, and images past
// the process's budget of decoded bytes. Each is one log line naming the
// file, with its size where a bound refused it.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "png_writer.h"
#include "render_fixture.h"
#include "test_files.h"

namespace rendertest {

namespace {

void putBigEndian32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
}

std::string chunk(const char* type, const std::string& data) {
    std::string out(4, '\0');
    putBigEndian32(out, 0, static_cast<std::uint32_t>(data.size()));
    out += type;
    out += data;
    const uLong crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(out.data() + 4),
                            4 + data.size());
    std::string tail(4, '\0');
    putBigEndian32(tail, 0, static_cast<std::uint32_t>(crc));
    return out + tail;
}

// An RGBA PNG of the given sides whose one IDAT chunk is `idat`, compressed.
std::string pngWithData(std::uint32_t width, std::uint32_t height, const std::string& raw) {
    std::string header(13, '\0');
    putBigEndian32(header, 0, width);
    putBigEndian32(header, 4, height);
    header[8] = 8;  // bit depth
    header[9] = 6;  // RGBA
    uLongf size = compressBound(raw.size());
    std::string compressed(size, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(&compressed[0]), &size,
                        reinterpret_cast<const Bytef*>(raw.data()), raw.size(), 9),
              Z_OK);
    compressed.resize(size);
    return std::string("\x89PNG\r\n\x1A\n", 8) + chunk("IHDR", header) + chunk("IDAT", compressed) +
           chunk("IEND", "");
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

std::string rgbaRows(std::uint32_t width, std::uint32_t height) {
    std::string raw;
    for (std::uint32_t y = 0; y < height; ++y) {
        raw += '\0';  // filter: none
        raw += std::string(width * 4, '\x7f');
    }
    return raw;
}

TEST_F(RenderTest, ImageFilesBeyondTheBoundsAreRefusedBeforeDecoding) {
    // The finding: a small PNG whose IDAT declares 2^31 - 1 bytes.
    std::string claims = pngWithData(1, 1, rgbaRows(1, 1));
    putBigEndian32(claims, 33, 0x7FFFFFFF);
    writeBytes("claims.png", claims);
    writeBytes("wide.png", pngWithData(8193, 1, rgbaRows(8193, 1)));
    writeBytes("tall.png", pngWithData(1, 16384, rgbaRows(1, 16384)));
    // 1 x 1 pixels whose data inflates to 64 MiB.
    writeBytes("inflates.png", pngWithData(1, 1, std::string(64u << 20, '\0')));
    writeBytes("edge.png", pngWithData(8192, 1, rgbaRows(8192, 1)));  // at the limit: drawn

    struct Case {
        const char* path;
        const char* line;    // the default log's one line
        const char* reason;  // the author's line after "author: texture <path>: "
    } cases[] = {
        {"claims.png", "texture load FAILED: claims.png",
         "corrupt (its IDAT chunk declares 2147483647 bytes, the file holds 23 more)"},
        {"wide.png", "texture load FAILED: wide.png: too large (8193x1, limit 8192 a side)",
         "too large (8193x1, limit 8192 a side)"},
        {"tall.png", "texture load FAILED: tall.png: too large (1x16384, limit 8192 a side)",
         "too large (1x16384, limit 8192 a side)"},
        {"inflates.png",
         "texture load FAILED: inflates.png: too large to decode (1x1 would take more than 2 MiB)",
         "too large to decode (1x1 would take more than 2 MiB)"},
    };
    testfiles::AuthorLogSwitch authorLog(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        LogTail log;
        EXPECT_TRUE(shim::textureForPath(c.path).failed);
        EXPECT_EQ(log.text(),
                  std::string(c.line) + "\nauthor: texture " + c.path + ": " + c.reason + "\n");
    }
    EXPECT_TRUE(gdraw.calls.empty());
    const shim::TextureRecord& edge = shim::textureForPath("edge.png");
    EXPECT_FALSE(edge.failed);
    EXPECT_EQ(edge.width, 8192);
}

// The decoded bytes of every image made into a texture count against one
// budget; an image that would pass it is refused, naming its size, until
// the game moves to a new device (whose textures start afresh).
TEST_F(RenderTest, ImagesPastTheDecodedBudgetAreRefusedUntilANewDevice) {
    const std::vector<std::uint8_t> pixels(16 * 16 * 4, 200);
    for (const char* path : {"budget-a.png", "budget-b.png", "budget-c.png"}) {
        ASSERT_TRUE(pngwriter::writePng(path, 16, 16, pixels));
    }
    shim::setImageBudgetForTesting(2 * 16 * 16 * 4 + 100);
    EXPECT_FALSE(shim::textureForPath("budget-a.png").failed);
    EXPECT_FALSE(shim::textureForPath("budget-b.png").failed);
    LogTail log;
    EXPECT_TRUE(shim::textureForPath("budget-c.png").failed);
    EXPECT_EQ(log.text(),
              "texture load FAILED: budget-c.png: too large for the image budget (16x16, 1024 "
              "bytes decoded, 100 bytes left)\n");
    shim::forgetTexturesExcept(nullptr);
    EXPECT_FALSE(shim::textureForPath("budget-c.png").failed);
    shim::setImageBudgetForTesting(0);
}

}  // namespace

}  // namespace rendertest
