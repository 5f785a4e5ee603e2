// yoxi_reference_host: plays the game's part against yoxi_shim_w64.dll the way
// a real game does, and writes what the library drew to a PNG file.
//
// It loads the DLL with LoadLibrary/GetProcAddress, creates a Direct3D 11
// device and a render target, installs a GDraw table over real D3D11
// textures, offers a bitmap font rasterised from a TrueType file, creates a
// player from a movie file (or, for a scene named with --scene, from a
// stand-in movie the registry row recognises), gives it method calls, ticks
// and key presses, then binds the target, asks the player to draw and saves
// the target. As an author's preview it can paint each node's box, name, id
// and navigation links over the frame (--overlay) and write a frame after
// each key press (--frames). --help lists every option and key name.
//
// Run it from the game directory: the library reads uiassets/ and writes
// yoxi_shim.log relative to the working directory. Entry points that this
// build of the DLL lacks (method calls, key events) are skipped with a note.
#include <windows.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "overlay_painter.h"
#include "png_writer.h"
#include "reference_gdraw.h"
#include "scene_overlay.h"
#include "scene_registry.h"
#include "stand_in_movie.h"
#include "truetype_font_provider.h"
#include "yoxi_shim.h"

namespace {

// main sets this before the first lookup; required and optional both search it.
HMODULE g_dll = nullptr;

// Ends the process with status 2 when the export is missing, so callers use the result without a
// null check. The step through void* keeps the compiler from warning about a cast between unlike
// function types.
template <class F>
F required(const char* name) {
    FARPROC p = GetProcAddress(g_dll, name);
    if (p == nullptr) {
        std::fprintf(stderr, "yoxi_reference_host: the DLL does not export %s\n", name);
        std::exit(2);
    }
    return reinterpret_cast<F>(reinterpret_cast<void*>(p));
}

// Gives null when the export is missing; the caller must test the pointer before calling through
// it.
template <class F>
F optional(const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(g_dll, name)));
}

// The DLL is looked for beside the executable because the working directory is the game's.
// "C:\t\host.exe" is cut to "C:\t\", separator kept; with no separator at all, npos + 1 wraps to 0
// and the bare DLL name is left.
std::wstring dllPathNextToExe() {
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring s(path, n);
    s.erase(s.find_last_of(L"\\/") + 1);
    return s + L"yoxi_shim_w64.dll";
}

// Appends to `out` without clearing it, so callers pass an empty vector. An empty file counts as
// read; false means it could not be opened.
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

// "1280x720" gives 1280 and 720, while "0x720" fails the range check. w and h may already be
// overwritten when this returns false; main ends the run in that case.
bool parseSize(const char* text, int& w, int& h) {
    return std::sscanf(text, "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 16384 && h <= 16384;
}

// The key names --key accepts, with their Windows virtual-key codes. The
// library acts on the arrows (focus moves) and on Enter and Space (presses).
struct KeyName {
    const char* name;
    int code;
    const char* meaning;
};
// Both keyCode and printHelp walk this table, so a new row is accepted and documented at once. A
// code must not be 0, which keyCode returns for an unknown key.
constexpr KeyName kKeyNames[] = {
    {"up", VK_UP, "moves the focus up"},
    {"down", VK_DOWN, "moves the focus down"},
    {"left", VK_LEFT, "moves the focus left"},
    {"right", VK_RIGHT, "moves the focus right"},
    {"enter", VK_RETURN, "presses the focused control"},
    {"space", VK_SPACE, "presses the focused control"},
};

// A key name's code, or a decimal virtual-key code from 1 to 255 as it is;
// 0 for anything else.
int keyCode(const std::string& key) {
    for (const KeyName& k : kKeyNames) {
        if (key == k.name) return k.code;
    }
    // At most three digits get through, so atoi cannot overflow: "013" gives 13, while "256"
    // passes this test and is refused by the range below.
    if (key.empty() || key.size() > 3 || key.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    const int code = std::atoi(key.c_str());
    return code >= 1 && code <= 255 ? code : 0;
}

void printHelp() {
    std::printf(
        "usage: yoxi_reference_host.exe (--movie <file.swf> | --scene NAME) --out <frame.png>\n"
        "           [options]\n"
        "\n"
        "Run it from the game directory (the library reads uiassets/ and writes\n"
        "yoxi_shim.log there).\n"
        "\n"
        "  --movie FILE        play this movie file\n"
        "  --scene NAME        play the scene of that name in uiassets/scenes.tsv without\n"
        "                      its movie file (a stand-in movie of the row's size and CRC-32)\n"
        "  --out FILE          write the last frame to this PNG file\n"
        "  --display WxH       the display size the game sets (default 1280x720)\n"
        "  --target WxH        the render target's size (default: the display size)\n"
        "  --ticks N           ticks before the key presses (default 10)\n"
        "  --font FILE         a TrueType font offered as the bitmap font (labels and\n"
        "                      overlay captions need one)\n"
        "  --font-name NAME    the name it is offered under (default Galvorine_11)\n"
        "  --call PATH:METHOD[:ARG...]\n"
        "                      call a method on a node (dotted path from the stage; numbers\n"
        "                      are numbers, other arguments strings), e.g.\n"
        "                      --call PlayButton:Init:Play:1\n"
        "  --key KEY           press a key after the ticks (repeatable, in order)\n"
        "  --overlay           paint on the frame each node's box (cyan, the focused one\n"
        "                      yellow) with its name and id, and each control's\n"
        "                      navigation links as magenta arrows\n"
        "  --frames            also write a frame after each key press: <out>-001.png after\n"
        "                      the first key, <out>-002.png after the second, ...\n"
        "  --help              show this text\n"
        "\n"
        "Key names (--key):\n");
    // Names are padded to eight columns so that the meanings line up.
    for (const KeyName& k : kKeyNames) std::printf("  %-8s %s\n", k.name, k.meaning);
    std::printf(
        "  or a decimal Windows virtual-key code from 1 to 255 (the library ignores\n"
        "  keys other than the ones above)\n");
}

// "<out without .png>-NNN.png": the frame after key press `n` (from 1).
std::string framePath(const std::string& out, std::size_t n) {
    // For n = 2, "shot.png" and "shot.PNG" both give "shot-002.png", and "shot" does too. A name
    // that is just ".png" keeps it, since cutting it would leave no stem.
    std::string stem = out;
    if (stem.size() > 4) {
        std::string tail = stem.substr(stem.size() - 4);
        // tolower is defined only for unsigned char values and EOF, so a negative char from a
        // non-ASCII name has to be converted first.
        for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (tail == ".png") stem.resize(stem.size() - 4);
    }
    char number[32];
    // Three digits are the minimum width, not a limit: frame 1000 gets four.
    std::snprintf(number, sizeof number, "-%03zu.png", n);
    return stem + number;
}

// The bytes are taken over as they are, with no newline conversion. `out` keeps its old content
// when the file cannot be opened.
bool readText(const std::string& path, std::string& out) {
    std::vector<unsigned char> bytes;
    if (!readFile(path, bytes)) return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
}

constexpr const char* kRegistryPath = "uiassets/scenes.tsv";
// The largest stand-in movie the host builds (a row may give any size).
constexpr std::uint32_t kStandInSizeLimit = 256u * 1024u * 1024u;

// Empty pieces are kept: "a::b" gives "a", "" and "b", and an empty text gives one empty piece, so
// the result has at least one element.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        // For the last piece `at` is npos and the length comes out far too large; substr cuts it
        // to what is left.
        parts.push_back(text.substr(start, at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

// The records of the call interface, as the game lays them out.
struct CallValueRecord {
    // Says how `value` is to be read: callMethod uses 4 for the bits of a double and 5 for a
    // pointer to text.
    std::int32_t type;
    std::int32_t unused4;
    std::int64_t unused8;
    std::uint64_t value;
    std::int64_t second;
};
// Arguments are passed as an array, so a different size would put every record after the first at
// the wrong address.
static_assert(sizeof(CallValueRecord) == 32, "CallValue is 32 bytes");
// Filled in by the DLL and handed back to it by address; the host does not look inside.
struct ValuePathRecord {
    unsigned char bytes[40];
};
// Zeroed by the host and filled by YoxiMakeEventKey; the host passes it on without reading the
// fields.
struct InputEvent {
    std::int32_t fields[6];
};
struct EventResult {
    std::int32_t fields[3];
};

// "a.b.c:Method:arg1:arg2": calls Method on the node a.b.c (the root when the
// path is empty); arguments that read as numbers are numbers, others UTF-8
// strings.
bool callMethod(YoxiPlayer* player, const std::string& callText) {
    using RootPathFn = void* (*)(YoxiPlayer*);
    using MakeNameRefFn = std::int32_t (*)(void*, void*, const char*);
    using FastNameFn = const void* (*)(YoxiPlayer*, const char*, std::int32_t);
    using CallMethodFn = std::int32_t (*)(YoxiPlayer*, CallValueRecord*, void*, const void*,
                                          std::int32_t, const CallValueRecord*);
    // All four lookups come before any work, so a DLL without one of them leaves the player
    // untouched and main prints its note.
    auto rootPath = optional<RootPathFn>("YoxiPlayerRootPath");
    auto makeNameRef = optional<MakeNameRefFn>("YoxiValuePathMakeNameRef");
    auto fastName = optional<FastNameFn>("YoxiPlayerCreateFastNameUTF8");
    auto call = optional<CallMethodFn>("YoxiPlayerCallMethodRS");
    if (!rootPath || !makeNameRef || !fastName || !call) return false;

    const std::vector<std::string> parts = split(callText, ':');
    // "PlayButton:Init:Play:1" splits into the path, the method and two arguments. Without a colon
    // there is no method to call. An argument cannot contain a colon itself.
    if (parts.size() < 2) return false;
    // Each step takes the address of the step before it as its parent, so these records must not
    // move. The vector therefore has its full size from the start and does not grow; a path of
    // more than 64 steps is refused.
    std::vector<ValuePathRecord> paths(64);
    void* path = rootPath(player);
    std::size_t used = 0;
    if (!parts[0].empty()) {
        for (const std::string& step : split(parts[0], '.')) {
            if (used == paths.size()) return false;
            // For "Menu.Play" the first round resolves Menu under the root and the second resolves
            // Play under Menu. The first step that fails ends the call with false.
            if (!makeNameRef(&paths[used], path, step.c_str())) return false;
            path = &paths[used++];
        }
    }
    std::vector<CallValueRecord> args;
    for (std::size_t i = 2; i < parts.size(); ++i) {
        CallValueRecord v{};
        char* end = nullptr;
        const double d = std::strtod(parts[i].c_str(), &end);
        // strtod has to use up the whole text: "1" and "1e3" are numbers, "1a" stops at the letter
        // and goes as a string. The empty test is needed because an empty text also leaves `end`
        // on the terminator.
        if (!parts[i].empty() && end != nullptr && *end == '\0') {
            v.type = 4;
            std::memcpy(&v.value, &d, sizeof d);
        } else {
            v.type = 5;
            const char* text = parts[i].c_str();
            // Copies the pointer, not the characters; the text belongs to `parts`, which lives
            // until the call below has returned.
            std::memcpy(&v.value, &text, sizeof text);
        }
        args.push_back(v);
    }
    // Receives what the method returns and is not examined: true from this function says that the
    // call was made, not that the method did anything.
    CallValueRecord result{};
    call(player, &result, path, fastName(player, parts[1].c_str(), -1),
         static_cast<std::int32_t>(args.size()), args.empty() ? nullptr : args.data());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string moviePath, sceneName, outPath, fontPath, fontName = "Galvorine_11";
    int displayW = 1280, displayH = 720, targetW = 0, targetH = 0, ticks = 10;
    bool overlay = false, frames = false;
    std::vector<std::string> keys, calls;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        // An option that needs a value but comes last matches none of the branches that test this,
        // and ends up as a bad argument.
        bool ok = next != nullptr;
        if (a == "--help" || a == "-h") {
            printHelp();
            return 0;
        } else if (a == "--movie" && ok)
            moviePath = argv[++i];
        else if (a == "--scene" && ok)
            sceneName = argv[++i];
        else if (a == "--out" && ok)
            outPath = argv[++i];
        else if (a == "--font" && ok)
            fontPath = argv[++i];
        else if (a == "--font-name" && ok)
            fontName = argv[++i];
        else if (a == "--ticks" && ok)
            ticks = std::atoi(argv[++i]);
        else if (a == "--key" && ok) {
            keys.push_back(argv[++i]);
            // Checked while parsing, so a mistyped key stops the run before anything is loaded and
            // the key loop below can rely on a code other than 0.
            if (keyCode(keys.back()) == 0) {
                std::fprintf(stderr,
                             "yoxi_reference_host: unknown key name '%s' (--help lists the key "
                             "names)\n",
                             keys.back().c_str());
                return 2;
            }
        } else if (a == "--call" && ok)
            calls.push_back(argv[++i]);
        else if (a == "--overlay")
            overlay = true;
        else if (a == "--frames")
            frames = true;
        else if (a == "--display" && ok && parseSize(argv[++i], displayW, displayH)) {
        } else if (a == "--target" && ok && parseSize(argv[++i], targetW, targetH)) {
        } else {
            // `a` is a copy of the option's name, so the message names "--display" even though
            // parseSize has already moved `i` on to its value.
            std::fprintf(stderr,
                         "yoxi_reference_host: bad argument '%s'\n"
                         "usage: yoxi_reference_host.exe (--movie <file.swf> | --scene NAME) "
                         "--out <frame.png> [options] (--help lists them)\n",
                         a.c_str());
            return 2;
        }
    }
    // The two empty() results are equal when both sources are given and when neither is, so this
    // one comparison demands exactly one.
    if (moviePath.empty() == sceneName.empty() || outPath.empty()) {
        std::fprintf(stderr,
                     "yoxi_reference_host: --out and one of --movie or --scene are required "
                     "(--help lists the options)\n");
        return 2;
    }
    // 0 means that --target was not given, since parseSize lets no 0 through. Waiting until here
    // makes the order of --display and --target irrelevant.
    if (targetW == 0) {
        targetW = displayW;
        targetH = displayH;
    }

    // The registry, read as the library reads it: for --scene the row to
    // stand in for, and for the overlay the scene a movie file shows.
    std::string registryText;
    // A failed read matters only to --scene. With --movie the list of records stays empty, no row
    // matches, and the movie is played without a known scene name.
    const bool haveRegistry = readText(kRegistryPath, registryText);
    const std::vector<shim::SceneRecord> records =
        haveRegistry ? shim::parseSceneRegistry(registryText) : std::vector<shim::SceneRecord>();
    std::vector<unsigned char> movie;
    std::string shownScene;
    if (!sceneName.empty()) {
        if (!haveRegistry) {
            std::fprintf(stderr, "yoxi_reference_host: cannot read the scene registry %s\n",
                         kRegistryPath);
            return 2;
        }
        const shim::SceneRecord* row = nullptr;
        for (const shim::SceneRecord& r : records) {
            // The first row of that name is taken; a later one with the same name is not reached.
            if (r.name == sceneName) {
                row = &r;
                break;
            }
        }
        if (row == nullptr) {
            std::fprintf(stderr, "yoxi_reference_host: no scene '%s' in the scene registry %s\n",
                         sceneName.c_str(), kRegistryPath);
            return 2;
        }
        std::vector<std::uint8_t> standIn;
        // A row of 5000 bytes gets its four chosen bytes at offsets 4092 to 4095. There are two
        // ways to fail: a size over the limit, or fewer than four bytes with no content that fits.
        // The message tells them apart by the same limit.
        if (!refhost::makeStandInMovie(row->movieSize, row->crc, kStandInSizeLimit, standIn)) {
            std::fprintf(stderr,
                         "yoxi_reference_host: no stand-in movie for scene '%s': %u bytes with "
                         "CRC-32 %08X %s\n",
                         sceneName.c_str(), row->movieSize, row->crc,
                         row->movieSize > kStandInSizeLimit ? "is larger than the host builds"
                                                            : "do not exist");
            return 1;
        }
        movie.assign(standIn.begin(), standIn.end());
        // The first matching row wins: an earlier row of the same size and
        // CRC-32 would be shown instead.
        const shim::SceneRecord* matched =
            shim::findSceneRecord(records, movie.data(), static_cast<std::uint32_t>(movie.size()));
        // Rows are compared by address, so two rows count as different even if all their fields
        // agree.
        if (matched != row) {
            std::fprintf(stderr,
                         "yoxi_reference_host: scene '%s' cannot be shown: the earlier row of "
                         "'%s' in %s has the same size and CRC-32\n",
                         sceneName.c_str(), matched != nullptr ? matched->name.c_str() : "",
                         kRegistryPath);
            return 1;
        }
        shownScene = sceneName;
    }

    // The reference host is an author's tool: the library's author's log is
    // on unless the caller set YOXI_SHIM_AUTHOR_LOG (to 0, say).
    if (std::getenv("YOXI_SHIM_AUTHOR_LOG") == nullptr) _putenv_s("YOXI_SHIM_AUTHOR_LOG", "1");
    // The variable is set before the load so that it is already in the environment when the DLL's
    // own start-up code runs.
    g_dll = LoadLibraryW(dllPathNextToExe().c_str());
    if (g_dll == nullptr) {
        std::fprintf(stderr, "yoxi_reference_host: cannot load yoxi_shim_w64.dll (error %lu)\n",
                     GetLastError());
        return 1;
    }
    // Resolving these now ends the run on an incomplete DLL before a device or player exists.
    // decltype takes the signature from the header without referring to the function itself, so
    // the host needs no import library.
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
    // Either may be null; the key loop tests both before it uses them.
    auto makeEventKey = optional<MakeEventKeyFn>("YoxiMakeEventKey");
    auto dispatch = optional<DispatchFn>("YoxiPlayerDispatchEventRS");

    refhost::Device device;
    refhost::RenderTarget target;
    if (!device.create() || !target.create(device.device, targetW, targetH)) {
        std::fprintf(stderr, "yoxi_reference_host: no Direct3D 11 device or render target\n");
        return 1;
    }
    // Declared after the device and the target, so it is destroyed before them when main returns.
    refhost::ReferenceGDraw gdraw(device.device, device.context);

    if (!moviePath.empty()) {
        // readFile appends, which works here because `movie` is still empty: only --scene fills it
        // earlier, and the two options exclude each other.
        if (!readFile(moviePath, movie)) {
            std::fprintf(stderr, "yoxi_reference_host: cannot read %s\n", moviePath.c_str());
            return 1;
        }
        const shim::SceneRecord* matched =
            shim::findSceneRecord(records, movie.data(), static_cast<std::uint32_t>(movie.size()));
        // No match is not an error; shownScene then stays empty and the movie plays all the same.
        if (matched != nullptr) shownScene = matched->name;
    }
    refhost::OverlayEntryPoints overlayEntry;
    // Looked up only for --overlay, so a DLL without these exports can still be used for plain
    // frames.
    if (overlay) {
        overlayEntry.rootPath = required<decltype(&YoxiPlayerRootPath)>("YoxiPlayerRootPath");
        overlayEntry.makeNameRef =
            required<decltype(&YoxiValuePathMakeNameRef)>("YoxiValuePathMakeNameRef");
        overlayEntry.pathFromRef =
            required<decltype(&YoxiValuePathFromRef)>("YoxiValuePathFromRef");
        overlayEntry.refFromPath =
            required<decltype(&YoxiValueRefFromPath)>("YoxiValueRefFromPath");
        overlayEntry.getType = required<decltype(&YoxiValueGetTypeRS)>("YoxiValueGetTypeRS");
        overlayEntry.getNumber = required<decltype(&YoxiValueGetF64RS)>("YoxiValueGetF64RS");
        overlayEntry.getBoolean =
            required<decltype(&YoxiValueGetBooleanRS)>("YoxiValueGetBooleanRS");
        overlayEntry.getString =
            required<decltype(&YoxiValueGetStringUTF8RS)>("YoxiValueGetStringUTF8RS");
        overlayEntry.focusables =
            required<decltype(&YoxiPlayerGetFocusableObjects)>("YoxiPlayerGetFocusableObjects");
    }

    init(nullptr);
    setGDraw(gdraw.table());
    // Declared outside the block below because the installed provider carries this object's
    // address; it has to outlive the player.
    refhost::TruetypeFontProvider font;
    if (!fontPath.empty()) {
        if (font.load(fontPath)) {
            const BitmapFontProvider provider = font.provider();
            installBitmapFont(&provider, fontName.c_str(), -1, 0);
        } else {
            // Not fatal: the run goes on, and the overlay is painted without a font because
            // font.loaded() is then false.
            std::fprintf(stderr, "yoxi_reference_host: cannot load font %s; labels stay empty\n",
                         fontPath.c_str());
        }
    }

    // Everything but the hint is left at zero.
    unsigned char setup[128] = {};
    // A stand-in movie is handed over under the path the game would use.
    const std::string hintText = moviePath.empty() ? "movies/" + sceneName + ".swf" : moviePath;
    const char* hint = hintText.c_str();
    // The pointer is copied into the setup bytes, not the text, so hintText must still exist when
    // create runs.
    std::memcpy(setup + YOXI_PLAYER_SETUP_HINT_OFFSET, &hint, sizeof hint);
    YoxiPlayer* player = create(movie.data(), static_cast<uint32_t>(movie.size()), setup);
    setDisplaySize(player, displayW, displayH);
    initTick(player);

    // The calls come after the initialising tick and before the remaining ones; with --ticks 1
    // nothing ticks between them and the first key.
    for (const std::string& c : calls) {
        if (!callMethod(player, c))
            std::printf("note: method call '%s' skipped (not supported by this DLL or malformed)\n",
                        c.c_str());
    }
    // Starts at 1 because initTick was the first tick: --ticks 10 adds nine here. Values of 1 and
    // below add none.
    for (int i = 1; i < ticks; ++i) {
        while (!ready(player)) Sleep(1);
        tick(player);
    }
    // The game's frame: its target bound, cleared, then the UI on top; the
    // overlay goes on the pixels read back, so the library's frame is as drawn.
    std::size_t overlayBoxes = 0, overlayLinks = 0;
    // Draws the player as it stands, without ticking it, so a call changes no game time. The
    // target is bound and cleared each time, so nothing of an earlier frame shows through.
    auto drawFrame = [&]() {
        target.bind(device.context);
        target.clear(device.context, 0.06f, 0.07f, 0.10f, 1.0f);
        drawPlayer(player);
        std::vector<std::uint8_t> pixels = target.readBack(device.device, device.context);
        if (overlay) {
            // Asked again for each frame, so the overlay uses the stage size the player reports
            // now.
            const PlayerProperties* now = properties(player);
            refhost::OverlayFrame frame;
            frame.stageWidth = now->stageWidth;
            frame.stageHeight = now->stageHeight;
            frame.displayWidth = displayW;
            frame.displayHeight = displayH;
            frame.targetWidth = target.width;
            frame.targetHeight = target.height;
            const refhost::Overlay painted =
                refhost::collectOverlay(player, shownScene, overlayEntry, frame);
            // Overwritten by each frame; the summary prints the counts of the last one.
            overlayBoxes = painted.boxes.size();
            overlayLinks = painted.links.size();
            refhost::paintOverlay(painted, target.width, target.height, pixels,
                                  font.loaded() ? &font : nullptr);
        }
        return pixels;
    };

    bool framesOk = true;
    std::vector<std::string> framesWritten;
    for (std::size_t n = 0; n < keys.size(); ++n) {
        const std::string& k = keys[n];
        // A skipped key still gets its frame under --frames, so the number in a file name always
        // matches the key's place on the command line.
        if (makeEventKey == nullptr || dispatch == nullptr) {
            std::printf("note: key '%s' skipped (this DLL has no key events yet)\n", k.c_str());
        } else {
            InputEvent event{};
            EventResult result{};
            makeEventKey(&event, 10, keyCode(k), 0);
            // The event goes in before the tick, and the frame is drawn after it, so frame n shows
            // the player one tick after key n.
            dispatch(player, &event, &result);
            while (!ready(player)) Sleep(1);
            tick(player);
        }
        if (frames) {
            const std::string path = framePath(outPath, n + 1);
            if (pngwriter::writePng(path, target.width, target.height, drawFrame())) {
                framesWritten.push_back(path);
            } else {
                std::fprintf(stderr, "yoxi_reference_host: cannot write %s\n", path.c_str());
                // Remembered rather than acted on: the other frames are still written, and the
                // failure shows up in the exit status.
                framesOk = false;
            }
        }
    }

    // Written with or without --frames. No tick comes in between, so it shows the same player
    // state as the last numbered frame.
    const bool written = pngwriter::writePng(outPath, target.width, target.height, drawFrame());

    // The record belongs to the player, so it is read and printed before destroy.
    const PlayerProperties* p = properties(player);
    if (moviePath.empty())
        std::printf("scene            %s (stand-in movie of %zu bytes)\n", sceneName.c_str(),
                    movie.size());
    else
        std::printf("movie            %s (%zu bytes)\n", moviePath.c_str(), movie.size());
    std::printf("stage            %d x %d, display %d x %d, target %d x %d\n", p->stageWidth,
                p->stageHeight, displayW, displayH, targetW, targetH);
    std::printf("ticks            %d\n", p->tickCount);
    std::printf("textures made    %d\n", gdraw.texturesMade);
    if (overlay)
        std::printf("overlay          %zu node boxes, %zu navigation links\n", overlayBoxes,
                    overlayLinks);
    // Destroying the player before the log is read gives the library the chance to log its
    // teardown as well.
    destroy(player);

    std::printf("--- yoxi_shim.log ---\n");
    std::vector<unsigned char> log;
    // A log that cannot be opened is passed over in silence and does not affect the exit status.
    if (readFile("yoxi_shim.log", log)) std::fwrite(log.data(), 1, log.size(), stdout);
    for (const std::string& path : framesWritten)
        std::printf("--- frame after key written to %s ---\n", path.c_str());
    if (!written) {
        std::fprintf(stderr, "yoxi_reference_host: cannot write %s\n", outPath.c_str());
        return 1;
    }
    std::printf("--- frame written to %s ---\n", outPath.c_str());
    // The last frame was written if this line is reached; a failed numbered frame still makes the
    // status 1.
    return framesOk ? 0 : 1;
}
