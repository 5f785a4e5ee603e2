// yoxi_reference_host: plays the game's part against yoxi_shim_w64.dll the way
// a real game does, and writes what the library drew to a PNG file.
//
// It loads the DLL with LoadLibrary/GetProcAddress, creates a Direct3D 11
// device and a render target, installs a GDraw table over real D3D11
// textures, offers a bitmap font rasterised from a TrueType file, creates a
// player from a movie file, gives it method calls, ticks and key presses,
// then binds the target, asks the player to draw and saves the target.
//
//   yoxi_reference_host.exe --movie <file.swf> --out <frame.png>
//       [--display WxH] [--target WxH] [--ticks N]
//       [--font <file.ttf>] [--font-name NAME]
//       [--call path.to.node:Method[:arg...]]... [--key up|down|left|right|enter|space|<code>]...
//
// Run it from the game directory: the library reads uiassets/ and writes
// yoxi_shim.log relative to the working directory. Entry points that this
// build of the DLL lacks (method calls, key events) are skipped with a note.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "png_writer.h"
#include "reference_gdraw.h"
#include "truetype_font_provider.h"
#include "yoxi_shim.h"

namespace {

HMODULE g_dll = nullptr;

template <class F>
F required(const char* name) {
    FARPROC p = GetProcAddress(g_dll, name);
    if (p == nullptr) {
        std::fprintf(stderr, "yoxi_reference_host: the DLL does not export %s\n", name);
        std::exit(2);
    }
    return reinterpret_cast<F>(reinterpret_cast<void*>(p));
}

template <class F>
F optional(const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(g_dll, name)));
}

std::wstring dllPathNextToExe() {
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring s(path, n);
    s.erase(s.find_last_of(L"\\/") + 1);
    return s + L"yoxi_shim_w64.dll";
}

bool readFile(const std::string& path, std::vector<unsigned char>& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    unsigned char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        out.insert(out.end(), buffer, buffer + n);
    std::fclose(f);
    return true;
}

bool parseSize(const char* text, int& w, int& h) {
    return std::sscanf(text, "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 16384 && h <= 16384;
}

int keyCode(const std::string& key) {
    if (key == "left") return VK_LEFT;
    if (key == "up") return VK_UP;
    if (key == "right") return VK_RIGHT;
    if (key == "down") return VK_DOWN;
    if (key == "enter") return VK_RETURN;
    if (key == "space") return VK_SPACE;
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

// The records of the call interface, as the game lays them out.
struct CallValueRecord {
    std::int32_t type;
    std::int32_t unused4;
    std::int64_t unused8;
    std::uint64_t value;
    std::int64_t second;
};
static_assert(sizeof(CallValueRecord) == 32, "CallValue is 32 bytes");
struct ValuePathRecord {
    unsigned char bytes[40];
};
struct InputEvent {
    std::int32_t fields[6];
};
struct EventResult {
    std::int32_t fields[3];
};

// "a.b.c:Method:arg1:arg2": calls Method on the node a.b.c (the root when the
// path is empty); arguments that read as numbers are numbers, others UTF-8
// strings.
bool callMethod(YoxiPlayer* player, const std::string& spec) {
    using RootPathFn = void* (*)(YoxiPlayer*);
    using MakeNameRefFn = std::int32_t (*)(void*, void*, const char*);
    using FastNameFn = const void* (*)(YoxiPlayer*, const char*, std::int32_t);
    using CallMethodFn = std::int32_t (*)(YoxiPlayer*, CallValueRecord*, void*, const void*,
                                          std::int32_t, const CallValueRecord*);
    auto rootPath = optional<RootPathFn>("YoxiPlayerRootPath");
    auto makeNameRef = optional<MakeNameRefFn>("YoxiValuePathMakeNameRef");
    auto fastName = optional<FastNameFn>("YoxiPlayerCreateFastNameUTF8");
    auto call = optional<CallMethodFn>("YoxiPlayerCallMethodRS");
    if (!rootPath || !makeNameRef || !fastName || !call) return false;

    const std::vector<std::string> parts = split(spec, ':');
    if (parts.size() < 2) return false;
    std::vector<ValuePathRecord> paths(64);
    void* path = rootPath(player);
    std::size_t used = 0;
    if (!parts[0].empty()) {
        for (const std::string& step : split(parts[0], '.')) {
            if (used == paths.size()) return false;
            if (!makeNameRef(&paths[used], path, step.c_str())) return false;
            path = &paths[used++];
        }
    }
    std::vector<CallValueRecord> args;
    for (std::size_t i = 2; i < parts.size(); ++i) {
        CallValueRecord v{};
        char* end = nullptr;
        const double d = std::strtod(parts[i].c_str(), &end);
        if (!parts[i].empty() && end != nullptr && *end == '\0') {
            v.type = 4;
            std::memcpy(&v.value, &d, sizeof d);
        } else {
            v.type = 5;
            const char* text = parts[i].c_str();
            std::memcpy(&v.value, &text, sizeof text);
        }
        args.push_back(v);
    }
    CallValueRecord result{};
    call(player, &result, path, fastName(player, parts[1].c_str(), -1),
         static_cast<std::int32_t>(args.size()), args.empty() ? nullptr : args.data());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string moviePath, outPath, fontPath, fontName = "Galvorine_11";
    int displayW = 1280, displayH = 720, targetW = 0, targetH = 0, ticks = 10;
    std::vector<std::string> keys, calls;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        bool ok = next != nullptr;
        if (a == "--movie" && ok)
            moviePath = argv[++i];
        else if (a == "--out" && ok)
            outPath = argv[++i];
        else if (a == "--font" && ok)
            fontPath = argv[++i];
        else if (a == "--font-name" && ok)
            fontName = argv[++i];
        else if (a == "--ticks" && ok)
            ticks = std::atoi(argv[++i]);
        else if (a == "--key" && ok)
            keys.push_back(argv[++i]);
        else if (a == "--call" && ok)
            calls.push_back(argv[++i]);
        else if (a == "--display" && ok && parseSize(argv[++i], displayW, displayH)) {
        } else if (a == "--target" && ok && parseSize(argv[++i], targetW, targetH)) {
        } else {
            std::fprintf(stderr,
                         "usage: yoxi_reference_host.exe --movie <file.swf> --out <frame.png> "
                         "[--display WxH] [--target WxH] [--ticks N] [--font <file.ttf>] "
                         "[--font-name NAME] [--call path:Method[:arg...]]... [--key KEY]...\n");
            return 2;
        }
    }
    if (moviePath.empty() || outPath.empty()) {
        std::fprintf(stderr, "yoxi_reference_host: --movie and --out are required\n");
        return 2;
    }
    if (targetW == 0) {
        targetW = displayW;
        targetH = displayH;
    }

    // The reference host is an author's tool: the library's author's log is
    // on unless the caller set YOXI_SHIM_AUTHOR_LOG (to 0, say).
    if (std::getenv("YOXI_SHIM_AUTHOR_LOG") == nullptr) _putenv_s("YOXI_SHIM_AUTHOR_LOG", "1");
    g_dll = LoadLibraryW(dllPathNextToExe().c_str());
    if (g_dll == nullptr) {
        std::fprintf(stderr, "yoxi_reference_host: cannot load yoxi_shim_w64.dll (error %lu)\n",
                     GetLastError());
        return 1;
    }
    auto init = required<decltype(&YoxiInit)>("YoxiInit");
    auto setGDraw = required<decltype(&YoxiSetGDraw)>("YoxiSetGDraw");
    auto installBitmapFont =
        required<decltype(&YoxiFontInstallBitmapUTF8)>("YoxiFontInstallBitmapUTF8");
    auto create = required<decltype(&YoxiPlayerCreateFromMemory)>("YoxiPlayerCreateFromMemory");
    auto setDisplaySize = required<decltype(&YoxiPlayerSetDisplaySize)>("YoxiPlayerSetDisplaySize");
    auto ready = required<decltype(&YoxiPlayerReadyToTick)>("YoxiPlayerReadyToTick");
    auto initTick =
        required<decltype(&YoxiPlayerInitializeAndTickRS)>("YoxiPlayerInitializeAndTickRS");
    auto tick = required<decltype(&YoxiPlayerTickRS)>("YoxiPlayerTickRS");
    auto drawPlayer = required<decltype(&YoxiPlayerDraw)>("YoxiPlayerDraw");
    auto properties = required<decltype(&YoxiPlayerProperties)>("YoxiPlayerProperties");
    auto destroy = required<decltype(&YoxiPlayerDestroy)>("YoxiPlayerDestroy");
    using MakeEventKeyFn = void (*)(void*, std::int32_t, std::int32_t, std::int32_t);
    using DispatchFn = std::int32_t (*)(YoxiPlayer*, const void*, void*);
    auto makeEventKey = optional<MakeEventKeyFn>("YoxiMakeEventKey");
    auto dispatch = optional<DispatchFn>("YoxiPlayerDispatchEventRS");

    refhost::Device device;
    refhost::RenderTarget target;
    if (!device.create() || !target.create(device.device, targetW, targetH)) {
        std::fprintf(stderr, "yoxi_reference_host: no Direct3D 11 device or render target\n");
        return 1;
    }
    refhost::ReferenceGDraw gdraw(device.device, device.context);

    std::vector<unsigned char> movie;
    if (!readFile(moviePath, movie)) {
        std::fprintf(stderr, "yoxi_reference_host: cannot read %s\n", moviePath.c_str());
        return 1;
    }

    init(nullptr);
    setGDraw(gdraw.table());
    refhost::TruetypeFontProvider font;
    if (!fontPath.empty()) {
        if (font.load(fontPath)) {
            const BitmapFontProvider provider = font.provider();
            installBitmapFont(&provider, fontName.c_str(), -1, 0);
        } else {
            std::fprintf(stderr, "yoxi_reference_host: cannot load font %s; labels stay empty\n",
                         fontPath.c_str());
        }
    }

    unsigned char setup[128] = {};
    const char* hint = moviePath.c_str();
    std::memcpy(setup + YOXI_PLAYER_SETUP_HINT_OFFSET, &hint, sizeof hint);
    YoxiPlayer* player = create(movie.data(), static_cast<uint32_t>(movie.size()), setup);
    setDisplaySize(player, displayW, displayH);
    initTick(player);

    for (const std::string& c : calls) {
        if (!callMethod(player, c))
            std::printf("note: method call '%s' skipped (not supported by this DLL or malformed)\n",
                        c.c_str());
    }
    for (int i = 1; i < ticks; ++i) {
        while (!ready(player)) Sleep(1);
        tick(player);
    }
    for (const std::string& k : keys) {
        if (makeEventKey == nullptr || dispatch == nullptr) {
            std::printf("note: key '%s' skipped (this DLL has no key events yet)\n", k.c_str());
            continue;
        }
        InputEvent event{};
        EventResult result{};
        makeEventKey(&event, 10, keyCode(k), 0);
        dispatch(player, &event, &result);
        while (!ready(player)) Sleep(1);
        tick(player);
    }

    // The game's frame: its target bound, cleared, then the UI on top.
    target.bind(device.context);
    target.clear(device.context, 0.06f, 0.07f, 0.10f, 1.0f);
    drawPlayer(player);
    const std::vector<std::uint8_t> pixels = target.readBack(device.device, device.context);
    const bool written = pngwriter::writePng(outPath, target.width, target.height, pixels);

    const PlayerProperties* p = properties(player);
    std::printf("movie            %s (%zu bytes)\n", moviePath.c_str(), movie.size());
    std::printf("stage            %d x %d, display %d x %d, target %d x %d\n", p->stageWidth,
                p->stageHeight, displayW, displayH, targetW, targetH);
    std::printf("ticks            %d\n", p->tickCount);
    std::printf("textures made    %d\n", gdraw.texturesMade);
    destroy(player);

    std::printf("--- yoxi_shim.log ---\n");
    std::vector<unsigned char> log;
    if (readFile("yoxi_shim.log", log)) std::fwrite(log.data(), 1, log.size(), stdout);
    if (!written) {
        std::fprintf(stderr, "yoxi_reference_host: cannot write %s\n", outPath.c_str());
        return 1;
    }
    std::printf("--- frame written to %s ---\n", outPath.c_str());
    return 0;
}
