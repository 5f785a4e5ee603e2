// yoxi_rml_picture: the RmlUi presentation of a scene as a PNG file, made on
// the host. It plays the game's part as the reference host does (movie,
// method calls, ticks, key presses), with the library's RmlUi presentation
// switched on, and draws through a software GDraw table instead of a
// Direct3D 11 device: what RmlUi lays out reaches the picture through the
// library's GDrawRenderInterface and draw_mesh, as in the game.
//
//   yoxi_rml_picture --movie <file.swf> --out <frame.png>
//       [--display WxH] [--ticks N] [--font <file.ttf>]
//       [--call path.to.node:Method[:arg...]]... [--key up|down|left|right|enter|space|<code>]...
//
// Run it from the game directory: the library reads uiassets/ and writes
// yoxi_shim.log relative to the working directory. --font registers a
// TrueType file under the family the documents ask for (in addition to the
// scene font the library loads itself).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <RmlUi/Core.h>

#include "file_bytes.h"
#include "png_writer.h"
#include "rml_backend.h"
#include "software_gdraw.h"
#include "yoxi_shim.h"

namespace {

bool parseSize(const char* text, int& w, int& h) {
    return std::sscanf(text, "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 16384 && h <= 16384;
}

// Windows virtual-key codes, as the game sends them.
int keyCode(const std::string& key) {
    if (key == "left") return 0x25;
    if (key == "up") return 0x26;
    if (key == "right") return 0x27;
    if (key == "down") return 0x28;
    if (key == "enter") return 0x0D;
    if (key == "space") return 0x20;
    return std::atoi(key.c_str());
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

// "a.b.c:Method:arg1:arg2": calls Method on the node a.b.c (the root when the
// path is empty); arguments that read as numbers are numbers, others UTF-8
// strings.
bool callMethod(YoxiPlayer* player, const std::string& spec) {
    const std::vector<std::string> parts = split(spec, ':');
    if (parts.size() < 2 || parts[1].empty()) return false;
    std::vector<YoxiValuePath> paths(64);
    const YoxiValuePath* path = YoxiPlayerRootPath(player);
    std::size_t used = 0;
    if (!parts[0].empty()) {
        for (const std::string& step : split(parts[0], '.')) {
            if (used == paths.size()) return false;
            if (!YoxiValuePathMakeNameRef(&paths[used], path, step.c_str())) return false;
            path = &paths[used++];
        }
    }
    std::vector<CallValue> args;
    for (std::size_t i = 2; i < parts.size(); ++i) {
        CallValue v;
        std::memset(&v, 0, sizeof v);
        char* end = nullptr;
        const double d = std::strtod(parts[i].c_str(), &end);
        if (!parts[i].empty() && end != nullptr && *end == '\0') {
            v.type = YOXI_TYPE_NUMBER;
            v.value.number = d;
        } else {
            v.type = YOXI_TYPE_STRING_UTF8;
            v.value.utf8 = parts[i].c_str();
        }
        args.push_back(v);
    }
    CallValue result;
    std::memset(&result, 0, sizeof result);
    YoxiPlayerCallMethodRS(
        player, &result, path, YoxiPlayerCreateFastNameUTF8(player, parts[1].c_str(), -1),
        static_cast<std::int32_t>(args.size()), args.empty() ? nullptr : args.data());
    return true;
}

void tick(YoxiPlayer* player) {
    // The player's clock runs on the monotonic clock: wait for the next tick.
    while (!YoxiPlayerReadyToTick(player))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    YoxiPlayerTickRS(player);
}

}  // namespace

int main(int argc, char** argv) {
    std::string moviePath, outPath, fontPath;
    int displayW = 1280, displayH = 720, ticks = 10;
    std::vector<std::string> keys, calls;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool ok = i + 1 < argc;
        if (a == "--movie" && ok) {
            moviePath = argv[++i];
        } else if (a == "--out" && ok) {
            outPath = argv[++i];
        } else if (a == "--font" && ok) {
            fontPath = argv[++i];
        } else if (a == "--ticks" && ok) {
            ticks = std::atoi(argv[++i]);
        } else if (a == "--key" && ok) {
            keys.push_back(argv[++i]);
        } else if (a == "--call" && ok) {
            calls.push_back(argv[++i]);
        } else if (a == "--display" && ok && parseSize(argv[++i], displayW, displayH)) {
        } else {
            std::fprintf(stderr,
                         "usage: yoxi_rml_picture --movie <file.swf> --out <frame.png> "
                         "[--display WxH] [--ticks N] [--font <file.ttf>] "
                         "[--call path:Method[:arg...]]... [--key KEY]...\n");
            return 2;
        }
    }
    if (moviePath.empty() || outPath.empty()) {
        std::fprintf(stderr, "yoxi_rml_picture: --movie and --out are required\n");
        return 2;
    }
    std::string movie;
    if (!authoring::readFileBytes(moviePath, movie)) {
        std::fprintf(stderr, "yoxi_rml_picture: cannot read %s\n", moviePath.c_str());
        return 1;
    }

    // The picture is the RmlUi presentation's, whatever the caller's switch.
    setenv("YOXI_SHIM_RML", "1", 1);
    softgdraw::SoftwareGDraw gdraw(displayW, displayH);
    YoxiInit(nullptr);
    YoxiSetGDraw(gdraw.table());
    if (!shim::bringUpRml()) {
        std::fprintf(stderr,
                     "yoxi_rml_picture: the RmlUi presentation did not start (see "
                     "yoxi_shim.log)\n");
        return 1;
    }
    // Kept to the end: RmlUi reads the face from this memory.
    static std::string font;
    if (!fontPath.empty()) {
        if (!authoring::readFileBytes(fontPath, font) ||
            !Rml::LoadFontFace(Rml::Span<const Rml::byte>(
                                   reinterpret_cast<const Rml::byte*>(font.data()), font.size()),
                               shim::kRmlFontFamily, Rml::Style::FontStyle::Normal,
                               Rml::Style::FontWeight::Auto, true)) {
            std::fprintf(stderr, "yoxi_rml_picture: cannot load font %s; labels stay empty\n",
                         fontPath.c_str());
        }
    }

    unsigned char setup[128] = {};
    const char* hint = moviePath.c_str();
    std::memcpy(setup + YOXI_PLAYER_SETUP_HINT_OFFSET, &hint, sizeof hint);
    YoxiPlayer* player =
        YoxiPlayerCreateFromMemory(movie.data(), static_cast<std::uint32_t>(movie.size()), setup);
    YoxiPlayerSetDisplaySize(player, displayW, displayH);
    YoxiPlayerInitializeAndTickRS(player);
    for (const std::string& c : calls) {
        if (!callMethod(player, c)) std::printf("note: method call '%s' malformed\n", c.c_str());
    }
    for (int i = 1; i < ticks; ++i) tick(player);
    for (const std::string& k : keys) {
        InputEventRecord event;
        EventResultRecord result;
        YoxiMakeEventKey(&event, YOXI_EVENT_KEY_DOWN, keyCode(k), 0);
        YoxiPlayerDispatchEventRS(player, &event, &result);
        tick(player);
    }

    // The game's frame: cleared as the reference host clears, the UI on top.
    gdraw.clear(0.06f, 0.07f, 0.10f, 1.0f);
    YoxiPlayerDraw(player);
    const bool written = pngwriter::writePng(outPath, gdraw.width(), gdraw.height(), gdraw.rgba());

    const PlayerProperties* p = YoxiPlayerProperties(player);
    std::printf("movie            %s (%zu bytes)\n", moviePath.c_str(), movie.size());
    std::printf("stage            %d x %d, display %d x %d\n", p->stageWidth, p->stageHeight,
                displayW, displayH);
    std::printf("ticks            %d\n", p->tickCount);
    std::printf("textures made    %d\n", gdraw.texturesMade);
    std::printf("meshes drawn     %d (%d triangles)\n", gdraw.meshesDrawn, gdraw.trianglesDrawn);
    YoxiPlayerDestroy(player);
    YoxiSetGDraw(nullptr);

    std::printf("--- yoxi_shim.log ---\n");
    std::string log;
    if (authoring::readFileBytes("yoxi_shim.log", log))
        std::fwrite(log.data(), 1, log.size(), stdout);
    if (!written) {
        std::fprintf(stderr, "yoxi_rml_picture: cannot write %s\n", outPath.c_str());
        return 1;
    }
    std::printf("--- frame written to %s ---\n", outPath.c_str());
    return 0;
}
