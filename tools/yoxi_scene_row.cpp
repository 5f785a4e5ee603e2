// yoxi_scene_row: prints the uiassets/scenes.tsv row that registers a movie
// as a scene, so that nobody has to work out a movie's size and CRC-32 by hand.
//
//   yoxi_scene_row [--width W] [--height H] [--fps F] [--doc TEXT] <scene name> <movie file>
//
// The size and the CRC-32 of the first 4096 bytes come from the movie file;
// the stage size (default 1280 x 720), the frame rate (default 30) and the
// doc text (default empty) from the options. The row goes to standard output
// followed by a line feed; append it to the game's uiassets/scenes.tsv.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#if defined(_WIN32)
#    include <windows.h>
#endif

#include "scene_registry.h"
#include "scene_row.h"

namespace {

const char kUsage[] =
    "usage: yoxi_scene_row [--width W] [--height H] [--fps F] [--doc TEXT] <scene name> <movie "
    "file>\n";

// The whole text must be the number.
bool parseInt(const std::string& text, std::int32_t& out) {
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, out);
    return r.ec == std::errc() && r.ptr == end && !text.empty();
}

bool parseRate(const std::string& text, float& out) {
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, out);
    return r.ec == std::errc() && r.ptr == end && !text.empty() && out > 0.0f;
}

#if defined(_WIN32)
// Arguments as UTF-8, whatever the console code page.
std::vector<std::string> arguments(int, char**) {
    std::vector<std::string> out;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 0; wide != nullptr && i < count; ++i) {
        const int n = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string s(n > 0 ? n - 1 : 0, '\0');
        if (n > 1) WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, &s[0], n, nullptr, nullptr);
        out.push_back(s);
    }
    LocalFree(wide);
    return out;
}

std::FILE* openBinary(const std::string& utf8Path) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8Path.c_str(), -1, nullptr, 0);
    std::wstring wide(n > 0 ? n - 1 : 0, L'\0');
    if (n > 1) MultiByteToWideChar(CP_UTF8, 0, utf8Path.c_str(), -1, &wide[0], n);
    return _wfopen(wide.c_str(), L"rb");
}
#else
std::vector<std::string> arguments(int argc, char** argv) { return {argv, argv + argc}; }
std::FILE* openBinary(const std::string& path) { return std::fopen(path.c_str(), "rb"); }
#endif

// Reads the movie's size and its first 4096 bytes.
bool readMovie(const std::string& path, std::uint64_t& size, std::vector<unsigned char>& head) {
    std::FILE* f = openBinary(path);
    if (f == nullptr) return false;
    head.resize(4096);
    head.resize(std::fread(head.data(), 1, head.size(), f));
    size = head.size();
    unsigned char block[65536];
    std::size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0) size += n;
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    return !failed;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args = arguments(argc, argv);
    shim::SceneRecord record;
    record.width = 1280;
    record.height = 720;
    record.frameRate = 30.0f;
    std::vector<std::string> positional;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--width" && hasValue) {
            if (!parseInt(args[++i], record.width)) {
                std::fprintf(stderr, "yoxi_scene_row: bad width: %s\n", args[i].c_str());
                return 2;
            }
        } else if (a == "--height" && hasValue) {
            if (!parseInt(args[++i], record.height)) {
                std::fprintf(stderr, "yoxi_scene_row: bad height: %s\n", args[i].c_str());
                return 2;
            }
        } else if (a == "--fps" && hasValue) {
            if (!parseRate(args[++i], record.frameRate)) {
                std::fprintf(stderr, "yoxi_scene_row: bad frame rate: %s\n", args[i].c_str());
                return 2;
            }
        } else if (a == "--doc" && hasValue) {
            record.doc = args[++i];
        } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
            std::fprintf(stderr, "yoxi_scene_row: unknown option or missing value: %s\n%s",
                         a.c_str(), kUsage);
            return 2;
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    record.name = positional[0];

    std::uint64_t size = 0;
    std::vector<unsigned char> head;
    if (!readMovie(positional[1], size, head)) {
        std::fprintf(stderr, "yoxi_scene_row: cannot read %s\n", positional[1].c_str());
        return 1;
    }
    if (size > 0xFFFFFFFFull) {
        std::fprintf(stderr, "yoxi_scene_row: %s is larger than 4294967295 bytes\n",
                     positional[1].c_str());
        return 1;
    }
    record.movieSize = static_cast<std::uint32_t>(size);
    record.crc = shim::movieCrc32(head.data(), record.movieSize);
    if (const char* problem = shim::sceneRowProblem(record)) {
        std::fprintf(stderr, "yoxi_scene_row: %s\n", problem);
        return 2;
    }
    const std::string row = shim::formatSceneRow(record) + "\n";
    std::fwrite(row.data(), 1, row.size(), stdout);
    return 0;
}
