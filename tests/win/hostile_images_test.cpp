// Image paths of a stranger's bundle through the real DLL: only files inside
// the game directory are opened. A path that climbs out, names a drive, a UNC
// or device path, or a Windows device (which would open a serial port or the
// console and hang the game) is refused with one log line and drawn as a
// missing image, also when the file it names is there to read.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h; version 2 names the kernel32 entry point.
#define PSAPI_VERSION 2
#include <psapi.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "reference_gdraw.h"
#include "win_test_support.h"

namespace {

// A 2 x 2 opaque red PNG.
const char kRedPng[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00"
    "\x00\x02\x08\x06\x00\x00\x00\x72\xb6\x0d\x24\x00\x00\x00\x11\x49\x44\x41\x54\x78\x9c\x63"
    "\xf8\xcf\xc0\xf0\x1f\x84\x19\x60\x0c\x00\x47\xca\x07\xf9\x67\x59\x6e\xb7\x00\x00\x00\x00"
    "\x49\x45\x4e\x44\xae\x42\x60\x82";

std::string narrow(const std::wstring& wide) { return std::string(wide.begin(), wide.end()); }

int countLinesStarting(const std::vector<std::string>& lines, const std::string& prefix) {
    int n = 0;
    for (const auto& l : lines) n += l.compare(0, prefix.size(), prefix) == 0;
    return n;
}

// The registry of both tests, read once at the process's first creation.
void writeRegistry() {
    const std::wstring dir = wintest::scratchDir();
    CreateDirectoryW((dir + L"uiassets").c_str(), nullptr);
    wintest::writeFileBytes(dir + L"uiassets\\scenes.tsv",
                            "M\t9\tcbf43926\t64\t64\t30\t\r\nBig\t5\tcbf53a1c\t64\t64\t30\t\r\n");
}

// What drawing a registered movie's scene a few times through the DLL gave:
// the log lines of the player's life, the seconds the draws took and the
// pixels of the 64 x 64 target, cleared to blue first.
struct Drawn {
    std::vector<std::string> lines;
    std::string log;
    double seconds = 0;
    std::vector<std::uint8_t> pixels;
};

void drawScene(const char* movie, std::uint32_t size, int draws, Drawn& out) {
    refhost::Device device;
    ASSERT_TRUE(device.create());
    refhost::ReferenceGDraw gdraw(device.device, device.context);
    refhost::RenderTarget target;
    ASSERT_TRUE(target.create(device.device, 64, 64));
    wintest::LogTail log;
    unsigned char setup[64] = {};
    YoxiPlayer* player = YOXI_ENTRY(YoxiPlayerCreateFromMemory)(movie, size, setup);
    ASSERT_NE(player, nullptr);
    YOXI_ENTRY(YoxiPlayerSetDisplaySize)(player, 64, 64);
    YOXI_ENTRY(YoxiSetGDraw)(gdraw.table());
    target.bind(device.context);
    target.clear(device.context, 0, 0, 1, 1);
    const auto start = std::chrono::steady_clock::now();
    for (int draw = 0; draw < draws; ++draw) YOXI_ENTRY(YoxiPlayerDraw)(player);
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    YOXI_ENTRY(YoxiPlayerDestroy)(player);
    YOXI_ENTRY(YoxiSetGDraw)(nullptr);
    out.lines = log.lines();
    out.log = log.bytes();
    out.pixels = target.readBack(device.device, device.context);
}

TEST(HostileImagesThroughDll, PathsOutsideTheGameDirectoryAreRefusedAndDrawNothing) {
    const std::wstring dir = wintest::scratchDir();
    const std::string red(kRedPng, sizeof kRedPng - 1);
    // A red image beside the game directory, that the bundle tries to reach.
    const std::wstring outside = dir + L"..\\hostile-outside\\";
    CreateDirectoryW(outside.c_str(), nullptr);
    wintest::writeFileBytes(outside + L"red.png", red);
    wintest::writeFileBytes(outside + L"1.png", red);
    char full[MAX_PATH] = {};
    ASSERT_NE(GetFullPathNameA((narrow(outside) + "red.png").c_str(), MAX_PATH, full, nullptr), 0u);
    ASSERT_EQ(full[1], ':') << full;  // a drive path, as Wine maps the Linux root

    CreateDirectoryW((dir + L"uiassets").c_str(), nullptr);
    CreateDirectoryW((dir + L"uiassets\\scenes").c_str(), nullptr);
    CreateDirectoryW((dir + L"uiassets\\scenes\\M").c_str(), nullptr);
    wintest::writeFileBytes(dir + L"uiassets\\scenes\\M\\inside.png", red);
    writeRegistry();

    const std::vector<std::string> refused = {
        "..\\hostile-outside\\red.png",
        full,
        std::string("\\\\?\\") + full,
        "uiassets/scenes/M/COM1.png",
        "uiassets/aux.png",
        "..\\hostile-outside",  // a frame directory
        "uiassets/scenes/M/CON",
    };
    // Node i shows its image 8 x 8 at (8 i, 0); the last node is the one
    // image inside the game directory, at (8, 16).
    std::string bundle;
    for (std::size_t i = 0; i < refused.size(); ++i) {
        bundle += "N\t0\t-\t-\tn" + std::to_string(i) + "\t" + refused[i] + "\t1\t" +
                  std::to_string(8 * i) + "\t0\t4\t4\r\n";
    }
    bundle += "N\t0\t-\t-\tinside\tuiassets/scenes/M/inside.png\t1\t8\t16\t4\t4\r\n";
    wintest::writeFileBytes(dir + L"uiassets\\scenes\\M.scene", bundle);

    Drawn drawn;
    drawScene("123456789", 9, 3, drawn);
    if (HasFatalFailure()) return;
    const double seconds = drawn.seconds;
    const std::vector<std::string>& lines = drawn.lines;

    // Opening COM1 or AUX once hung the game for more than 30 s; refused,
    // three draws take a fraction of a second (a generous bound, not a timing).
    EXPECT_LT(seconds, 10.0);
    for (const std::string& path : refused) {
        SCOPED_TRACE(path);
        EXPECT_EQ(countLinesStarting(lines, "image refused: " + path + " ("), 1) << drawn.log;
        EXPECT_EQ(countLinesStarting(lines, "texture upload " + path), 0);
        EXPECT_EQ(countLinesStarting(lines, "texture load FAILED: " + path), 0);
    }
    EXPECT_EQ(countLinesStarting(lines, "texture upload uiassets/scenes/M/inside.png: 2x2"), 1)
        << drawn.log;

    const std::vector<std::uint8_t>& px = drawn.pixels;
    auto at = [&](int x, int y) { return px.data() + (static_cast<std::size_t>(y) * 64 + x) * 4; };
    for (std::size_t i = 0; i < refused.size(); ++i) {
        SCOPED_TRACE(refused[i]);
        const std::uint8_t* p = at(static_cast<int>(8 * i + 4), 4);
        EXPECT_EQ(p[0], 0);  // the clear colour: nothing drawn
        EXPECT_EQ(p[2], 255);
    }
    EXPECT_EQ(at(12, 20)[0], 255);  // the image inside is drawn
    EXPECT_EQ(at(12, 20)[2], 0);
}

std::uint32_t crc32Of(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void putBigEndian32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
}

std::string chunk(const char* type, const std::string& data) {
    std::string out(8, '\0');
    putBigEndian32(out, 0, static_cast<std::uint32_t>(data.size()));
    out.replace(4, 4, type);
    out += data;
    std::string crc(4, '\0');
    putBigEndian32(crc, 0, crc32Of(out.substr(4)));
    return out + crc;
}

// The memory findings: a PNG of 74 bytes whose IDAT declares 2^31 - 1 bytes
// once made the game take 2.2 GB, three 1 MB PNGs of 16384 x 16384 pixels
// more than 3 GB. Each is now one log line, and the game stays small.
TEST(HostileImagesThroughDll, ImagesThatWouldTakeTheGamesMemoryAreRefused) {
    const std::wstring dir = wintest::scratchDir();
    CreateDirectoryW((dir + L"uiassets").c_str(), nullptr);
    CreateDirectoryW((dir + L"uiassets\\big").c_str(), nullptr);
    std::string claims(kRedPng, sizeof kRedPng - 1);
    putBigEndian32(claims, 33, 0x7FFFFFFF);
    wintest::writeFileBytes(dir + L"uiassets\\big\\claims.png", claims);
    std::string header(13, '\0');
    putBigEndian32(header, 0, 16384);
    putBigEndian32(header, 4, 16384);
    header[8] = 8;
    header[9] = 6;
    std::string noise(1 << 20, '\0');
    std::uint32_t state = 12345;
    for (char& c : noise) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
    const std::string huge = std::string("\x89PNG\r\n\x1A\n", 8) + chunk("IHDR", header) +
                             chunk("IDAT", noise) + chunk("IEND", "");
    std::string bundle = "N\t0\t-\t-\tclaims\tuiassets/big/claims.png\t1\t0\t0\t1\t1\r\n";
    for (int i = 0; i < 3; ++i) {
        const std::string name = "huge" + std::to_string(i) + ".png";
        wintest::writeFileBytes(dir + L"uiassets\\big\\" + std::wstring(name.begin(), name.end()),
                                huge);
        bundle +=
            "N\t0\t-\t-\th" + std::to_string(i) + "\tuiassets/big/" + name + "\t1\t0\t0\t1\t1\r\n";
    }
    CreateDirectoryW((dir + L"uiassets\\scenes").c_str(), nullptr);
    wintest::writeFileBytes(dir + L"uiassets\\scenes\\Big.scene", bundle);
    writeRegistry();
    Drawn drawn;
    drawScene("12345", 5, 2, drawn);
    if (HasFatalFailure()) return;
    const std::vector<std::string>& lines = drawn.lines;
    EXPECT_EQ(countLinesStarting(lines, "bundle loaded: Big (4 nodes)"), 1) << drawn.log;
    EXPECT_EQ(countLinesStarting(lines, "texture load FAILED: uiassets/big/claims.png"), 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(
            countLinesStarting(lines, "texture load FAILED: uiassets/big/huge" + std::to_string(i) +
                                          ".png: too large (16384x16384, limit 8192 a "
                                          "side)"),
            1)
            << drawn.log;
    }
    EXPECT_EQ(countLinesStarting(lines, "texture upload"), 0);
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    ASSERT_TRUE(GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory));
    // The bound of the finding; measured, the whole program stays far below.
    EXPECT_LT(memory.PeakPagefileUsage, 1536ull << 20);
    EXPECT_LT(memory.PeakWorkingSetSize, 1536ull << 20);
    std::printf("peak private bytes %llu MiB, peak working set %llu MiB\n",
                static_cast<unsigned long long>(memory.PeakPagefileUsage >> 20),
                static_cast<unsigned long long>(memory.PeakWorkingSetSize >> 20));
}

}  // namespace
