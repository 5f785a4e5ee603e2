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
// each key press or mouse action (--frames). Every call the library makes to
// the game is printed as it happens, so the author sees what the game hears.
// --help lists every option and key name.
//
// Run it from the game directory: the library reads uiassets/ and writes
// yoxi_shim.log relative to the working directory. Entry points that this
// build of the DLL lacks (method calls, key events) are skipped with a note.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game_input_file.h"
#include "overlay_painter.h"
#include "png_writer.h"
#include "reference_gdraw.h"
#include "scene_overlay.h"
#include "scene_registry.h"
#include "stand_in_movie.h"
#include "truetype_font_provider.h"
#include "yoxi_shim.h"

namespace {

// Everything here reaches the library through this one module handle: main loads the DLL into it,
// and the lookup helpers then read exports from it, so no lookup may come before the load. main
// checks the command line and the registry first, then resolves exports, creates the device,
// installs the texture table, callback and font, and creates the player. After that come the first
// tick, method calls, property writes, the remaining ticks and the input actions, with each frame
// drawn through one shared lambda. The player is destroyed while the objects it was given are
// still alive. Exit code 2 means bad input or a missing export, 1 a failure at run time.
HMODULE g_dll = nullptr;

// F appears only as the return type, so callers must name it. They mostly pass decltype of the
// header's function, which is unevaluated and therefore takes the signature without linking
// against the DLL. A missing export ends the process with code 2, so callers use the result
// without a null check.
template <class F>
F required(const char* name) {
    FARPROC p = GetProcAddress(g_dll, name);
    if (p == nullptr) {
        std::fprintf(stderr, "yoxi_reference_host: the DLL does not export %s\n", name);
        std::exit(2);
    }
    return reinterpret_cast<F>(reinterpret_cast<void*>(p));
}

// Returns null for a missing export. Each caller has to test the pointer before using it, and this
// is how a feature the DLL lacks becomes a printed note instead of an exit.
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

// Appends to out without clearing it, so callers pass an empty vector. The binary mode matters
// because the movie is matched by its exact size and CRC-32.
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
    // sscanf must convert both numbers, so "1280x" gives 1 and is refused. Zero is refused too,
    // which lets main use a target width of 0 to mean that no --target was given. w and h may
    // already be overwritten when this returns false; the caller then stops.
    return std::sscanf(text, "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 16384 && h <= 16384;
}

// The key names --key accepts, with their Windows virtual-key codes. The
// library acts on the arrows (focus moves) and on Enter and Space (presses).
struct KeyName {
    const char* name;
    int code;
    const char* meaning;
};
// Both keyCode and the help text loop over this table, so a new row is accepted by --key and
// listed by --help at once. Names are compared exactly, in lower case.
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
    // The limit of three digits keeps atoi far from overflow, and the digit test refuses signs and
    // spaces. "13" gives 13, while "0" and "256" pass here but fail the range check below and give
    // 0.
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
        "                      are numbers, other arguments strings; \\: is a colon inside\n"
        "                      an argument), e.g. --call PlayButton:Init:Play:1\n"
        "  --set PATH=VALUE    write a value before the ticks: PATH is the node's dotted\n"
        "                      path and the property (PlayButton.alpha=0.5); VALUE a\n"
        "                      number, true or false, or else text\n"
        "  --key KEY           press a key after the ticks (repeatable; keys and mouse\n"
        "                      actions happen in the order given)\n"
        "  --mouse X,Y         move the mouse to display pixel X,Y\n"
        "  --click X,Y         move there, press and release the mouse button; the game's\n"
        "                      button kinds come from uiassets/input.tsv (button-down,\n"
        "                      button-up) or --mouse-kinds. The library takes the mouse\n"
        "                      only when input.tsv says \"mouse<TAB>on\"\n"
        "  --mouse-kinds DOWN,UP\n"
        "                      the event kinds the game passes for a press and a release\n"
        "  --overlay           paint on the frame each node's box (cyan, the focused one\n"
        "                      yellow) with its name and id, and each control's\n"
        "                      navigation links as magenta arrows\n"
        "  --frames            also write a frame after each key press or mouse action:\n"
        "                      <out>-001.png after the first, <out>-002.png after the\n"
        "                      second, ...\n"
        "  --help              show this text\n"
        "\n"
        "Each call the library makes to the game is printed as it happens:\n"
        "  callback handlePress(7, 2)\n"
        "\n"
        "Key names (--key):\n");
    // The key list is printed from the table, so it cannot drift from what keyCode accepts.
    for (const KeyName& k : kKeyNames) std::printf("  %-8s %s\n", k.name, k.meaning);
    std::printf(
        "  or a decimal Windows virtual-key code from 1 to 255 (the library ignores\n"
        "  keys other than the ones above)\n");
}

// "<out without .png>-NNN.png": the frame after key press `n` (from 1).
std::string framePath(const std::string& out, std::size_t n) {
    std::string stem = out;
    // Only a name longer than the extension loses it: "shot.PNG" with n = 1 becomes
    // "shot-001.png", while a file called just ".png" keeps its name and becomes ".png-001.png".
    if (stem.size() > 4) {
        std::string tail = stem.substr(stem.size() - 4);
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which a plain char holds for bytes above 127.
        for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (tail == ".png") stem.resize(stem.size() - 4);
    }
    char number[32];
    // Three digits are a minimum, not a limit: frame 1000 is written as "-1000.png".
    std::snprintf(number, sizeof number, "-%03zu.png", n);
    return stem + number;
}

// Leaves out untouched when the file cannot be opened, and replaces its old content otherwise.
bool readText(const std::string& path, std::string& out) {
    std::vector<unsigned char> bytes;
    if (!readFile(path, bytes)) return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
}

constexpr const char* kRegistryPath = "uiassets/scenes.tsv";
// The largest stand-in movie the host builds (a row may give any size).
constexpr std::uint32_t kStandInSizeLimit = 256u * 1024u * 1024u;

// Returns at least one part and keeps empty ones: "a..b" gives "a", "" and "b", and an empty text
// gives a single empty part. nodePath therefore tests for an empty path before it splits.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        // When no separator is left, at is npos and the length is huge; substr cuts it to the end
        // of the text, so the last part needs no special case.
        parts.push_back(text.substr(start, at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

// The records of the call interface, as the game lays them out.
struct CallValueRecord {
    // The tag that tells how to read value: callMethod writes 4 for a number and 5 for a text.
    std::int32_t type;
    std::int32_t unused4;
    std::int64_t unused8;
    // Holds either the bits of a double or a pointer to the text, copied in with memcpy. It sits
    // at offset 16, after the 4-byte type, 4 bytes and 8 bytes, and the assertion below guards the
    // total size.
    std::uint64_t value;
    std::int64_t second;
};
static_assert(sizeof(CallValueRecord) == 32, "CallValue is 32 bytes");
// Opaque storage that the library fills in. A record may be the parent of the next one, and paths
// refer to their parents by address, so a record must not move or die while a path below it is in
// use.
struct ValuePathRecord {
    unsigned char bytes[40];
};
// One buffer for key, move and button events alike. The library's YoxiMakeEvent functions fill it
// through a void pointer, and the host never reads or sets its fields itself.
struct InputEvent {
    std::int32_t fields[6];
};
struct EventResult {
    std::int32_t fields[3];
};

// The parts of a --call text split at its colons; "\\:" is a colon inside a
// part (any other backslash is kept as it is).
std::vector<std::string> splitCallText(const std::string& text) {
    // Starts with one empty part, so the result is never empty. "Node:Say:a\:b" gives "Node",
    // "Say" and "a:b".
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The length test comes before the look at the next character, so a backslash at the very
        // end is simply kept.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == ':') {
            parts.back() += ':';
            ++i;
        } else if (text[i] == ':') {
            parts.emplace_back();
        } else {
            parts.back() += text[i];
        }
    }
    return parts;
}

// The value path of a dotted node path from the root, in `paths` (which must
// outlive its use); null when a step cannot be made.
void* nodePath(YoxiPlayer* player, const std::string& dotted, std::vector<ValuePathRecord>& paths) {
    using RootPathFn = void* (*)(YoxiPlayer*);
    using MakeNameRefFn = std::int32_t (*)(void*, void*, const char*);
    auto rootPath = optional<RootPathFn>("YoxiPlayerRootPath");
    auto makeNameRef = optional<MakeNameRefFn>("YoxiValuePathMakeNameRef");
    if (!rootPath || !makeNameRef) return nullptr;
    // All 64 records are made at once and the vector does not grow afterwards. Growing it step by
    // step could move the records and leave the parent addresses inside later paths dangling.
    paths.assign(64, ValuePathRecord{});
    void* path = rootPath(player);
    std::size_t used = 0;
    // An empty path means the root itself. Without this test, split would return one empty name
    // and a child of that name would be asked for.
    if (!dotted.empty()) {
        for (const std::string& step : split(dotted, '.')) {
            // A path of more than 64 steps is refused here, before the index can pass the end of
            // the storage.
            if (used == paths.size()) return nullptr;
            if (!makeNameRef(&paths[used], path, step.c_str())) return nullptr;
            // The record just made becomes the parent for the next step: for "Menu.Play" the root
            // is the parent of "Menu", and the "Menu" record is the parent of "Play".
            path = &paths[used++];
        }
    }
    return path;
}

// "a.b.c:Method:arg1:arg2": calls Method on the node a.b.c (the root when the
// path is empty); arguments that read as numbers are numbers, others UTF-8
// strings.
bool callMethod(YoxiPlayer* player, const std::string& callText) {
    using FastNameFn = const void* (*)(YoxiPlayer*, const char*, std::int32_t);
    using CallMethodFn = std::int32_t (*)(YoxiPlayer*, CallValueRecord*, void*, const void*,
                                          std::int32_t, const CallValueRecord*);
    auto fastName = optional<FastNameFn>("YoxiPlayerCreateFastNameUTF8");
    auto call = optional<CallMethodFn>("YoxiPlayerCallMethodRS");
    if (!fastName || !call) return false;

    const std::vector<std::string> parts = splitCallText(callText);
    // A path and a method name are the least a call needs. ":Start" is enough, with an empty path
    // for the root, but "PlayButton" alone is refused.
    if (parts.size() < 2) return false;
    std::vector<ValuePathRecord> paths;
    void* path = nodePath(player, parts[0], paths);
    if (path == nullptr) return false;
    std::vector<CallValueRecord> args;
    // Arguments begin at the third part: "PlayButton:Init:Play:1" calls Init with the text "Play"
    // and the number 1.
    for (std::size_t i = 2; i < parts.size(); ++i) {
        CallValueRecord v{};
        char* end = nullptr;
        const double d = std::strtod(parts[i].c_str(), &end);
        // The text counts as a number only if strtod used all of it, so "1e3" is 1000 and "12px"
        // stays text. The test for empty is needed because strtod stops at once on an empty text,
        // where the terminator would make it look like a valid 0.
        if (!parts[i].empty() && end != nullptr && *end == '\0') {
            v.type = 4;
            std::memcpy(&v.value, &d, sizeof d);
        } else {
            v.type = 5;
            // The record keeps a pointer into parts, not a copy. parts is const and lives until
            // the function returns, so the pointer holds through the call.
            const char* text = parts[i].c_str();
            std::memcpy(&v.value, &text, sizeof text);
        }
        args.push_back(v);
    }
    CallValueRecord result{};
    // The method's result and the call's status are both dropped. The true returned below means
    // that the call was made, not that the node or the method existed.
    call(player, &result, path, fastName(player, parts[1].c_str(), -1),
         static_cast<std::int32_t>(args.size()), args.empty() ? nullptr : args.data());
    return true;
}

// "a.b.prop=VALUE": writes the property of the node a.b (the root's for a
// bare "prop"): a number, true or false, or else the text as it stands.
bool setValue(YoxiPlayer* player, const std::string& setText) {
    // The first equals sign divides the two halves, so a value may contain more of them:
    // "Label.text=a=b" writes "a=b". An equals sign in first place leaves no property to write and
    // is refused.
    const std::size_t equals = setText.find('=');
    if (equals == std::string::npos || equals == 0) return false;
    const std::string target = setText.substr(0, equals);
    const std::string value = setText.substr(equals + 1);
    // The last dot separates the property from its node: "Menu.Play.alpha" writes alpha on
    // Menu.Play. With no dot the node is empty, which nodePath turns into the root.
    const std::size_t dot = target.rfind('.');
    const std::string node = dot == std::string::npos ? std::string() : target.substr(0, dot);
    const std::string property = dot == std::string::npos ? target : target.substr(dot + 1);
    if (property.empty()) return false;
    auto setNumber = optional<decltype(&YoxiValueSetF64RS)>("YoxiValueSetF64RS");
    auto setBoolean = optional<decltype(&YoxiValueSetBooleanRS)>("YoxiValueSetBooleanRS");
    auto setString = optional<decltype(&YoxiValueSetStringUTF8RS)>("YoxiValueSetStringUTF8RS");
    // All three setters are required whatever the value is, so support for --set does not vary
    // with the type of the value.
    if (!setNumber || !setBoolean || !setString) return false;
    std::vector<ValuePathRecord> paths;
    const auto* path = static_cast<const YoxiValuePath*>(nodePath(player, node, paths));
    if (path == nullptr) return false;
    char* end = nullptr;
    const double number = std::strtod(value.c_str(), &end);
    // The two words are compared exactly, so "True" is written as text. An empty value is text as
    // well, because the number branch refuses it.
    if (value == "true" || value == "false") {
        setBoolean(path, nullptr, property.c_str(), value == "true" ? 1 : 0);
    } else if (!value.empty() && end != nullptr && *end == '\0') {
        setNumber(path, nullptr, property.c_str(), number);
    } else {
        setString(path, nullptr, property.c_str(), value.c_str(), -1);
    }
    return true;
}

// "X,Y" in display pixels.
bool parsePoint(const char* text, int& x, int& y) {
    // The extra character catches trailing text: "10,20" converts two fields and passes, "10,20px"
    // converts three and fails. Negative numbers are accepted. --mouse-kinds uses the same parser
    // for its pair of event kinds.
    char tail = 0;
    return std::sscanf(text, "%d,%d%c", &x, &y, &tail) == 2;
}

// What the game hears: each call the library makes, printed as it comes.
void printGameCall(void* /*user*/, YoxiPlayer* /*player*/, const GameCallRecord* call) {
    std::string name;
    for (std::int32_t i = 0; i < call->nameLength; ++i) {
        // The name arrives as UTF-16 units with a length. Units beyond ASCII are printed as a
        // question mark each, so a character stored as a surrogate pair shows as two.
        const std::uint16_t unit = call->name[i];
        name += unit < 0x80 ? static_cast<char>(unit) : '?';
    }
    std::string arguments;
    // At most two arguments are printed, whatever count the call reports, and both are read as
    // numbers.
    for (std::int32_t i = 0; i < call->argumentCount && i < 2; ++i) {
        char number[32];
        std::snprintf(number, sizeof number, "%s%g", i > 0 ? ", " : "",
                      call->arguments[i].value.number);
        arguments += number;
    }
    std::printf("callback %s(%s)\n", name.c_str(), arguments.c_str());
    // Output to a file or a pipe is normally buffered; flushing after each call keeps the lines
    // visible as they happen, even if the process ends abruptly later.
    std::fflush(stdout);
}

// One input action of the command line, in the order given.
struct InputAction {
    // Decides which other members count: a key action carries its name, a move or click its point.
    // Users of this type set kind first in the braces, since it has no default.
    enum Kind { Key, Move, Click } kind;
    std::string key;  // Key
    int x = 0;        // Move, Click
    int y = 0;
};

}  // namespace

int main(int argc, char** argv) {
    std::string moviePath, sceneName, outPath, fontPath, fontName = "Galvorine_11";
    int displayW = 1280, displayH = 720, targetW = 0, targetH = 0, ticks = 10;
    bool overlay = false, frames = false, mouseKindsGiven = false, anyClick = false;
    int mouseDown = 0, mouseUp = 0;
    std::vector<std::string> calls, sets;
    std::vector<InputAction> actions;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        // False for the last argument. An option that needs a value then matches none of its
        // branches and ends in the bad-argument message.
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
            InputAction action{InputAction::Key, argv[++i]};
            // Checked while parsing so that a misspelt key stops the run before the DLL is loaded.
            // The action keeps the name, and the code is looked up again when the event is made.
            if (keyCode(action.key) == 0) {
                std::fprintf(stderr,
                             "yoxi_reference_host: unknown key name '%s' (--help lists the key "
                             "names)\n",
                             action.key.c_str());
                return 2;
            }
            actions.push_back(action);
        } else if ((a == "--mouse" || a == "--click") && ok) {
            InputAction action{a == "--mouse" ? InputAction::Move : InputAction::Click, ""};
            if (!parsePoint(argv[++i], action.x, action.y)) {
                // argv[i] is the rejected text here, because the parse above already moved i on to
                // the value.
                std::fprintf(stderr, "yoxi_reference_host: %s wants display pixels X,Y, not '%s'\n",
                             a.c_str(), argv[i]);
                return 2;
            }
            // Only remembered for now. The button kinds may come from a later --mouse-kinds or
            // from input.tsv, so whether a click can be sent is decided after both are known.
            anyClick = anyClick || action.kind == InputAction::Click;
            actions.push_back(action);
        } else if (a == "--mouse-kinds" && ok) {
            if (!parsePoint(argv[++i], mouseDown, mouseUp)) {
                std::fprintf(stderr,
                             "yoxi_reference_host: --mouse-kinds wants the game's event kinds "
                             "DOWN,UP, not '%s'\n",
                             argv[i]);
                return 2;
            }
            mouseKindsGiven = true;
        } else if (a == "--call" && ok)
            calls.push_back(argv[++i]);
        else if (a == "--set" && ok)
            sets.push_back(argv[++i]);
        else if (a == "--overlay")
            overlay = true;
        else if (a == "--frames")
            frames = true;
        else if (a == "--display" && ok && parseSize(argv[++i], displayW, displayH)) {
        } else if (a == "--target" && ok && parseSize(argv[++i], targetW, targetH)) {
        } else {
            // Malformed sizes land here too, as the size is parsed inside the branch condition:
            // "--display 0x720" fails that test, falls through, and the message names the option.
            std::fprintf(stderr,
                         "yoxi_reference_host: bad argument '%s'\n"
                         "usage: yoxi_reference_host.exe (--movie <file.swf> | --scene NAME) "
                         "--out <frame.png> [options] (--help lists them)\n",
                         a.c_str());
            return 2;
        }
    }
    // The two emptiness tests are equal when both options are given or neither is, so this one
    // comparison enforces exactly one source.
    if (moviePath.empty() == sceneName.empty() || outPath.empty()) {
        std::fprintf(stderr,
                     "yoxi_reference_host: --out and one of --movie or --scene are required "
                     "(--help lists the options)\n");
        return 2;
    }
    // Done after the loop so that --display may come after other options and still set the
    // default. Both sides are copied together, since parseSize never accepts a zero width.
    if (targetW == 0) {
        targetW = displayW;
        targetH = displayH;
    }

    // The registry, read as the library reads it: for --scene the row to
    // stand in for, and for the overlay the scene a movie file shows.
    std::string registryText;
    // A missing registry stops only a --scene run. With --movie the list stays empty and the movie
    // simply matches no row.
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
            if (r.name == sceneName) {
                // Points into records, which is const and outlives the pointer. The later check
                // that this row is the one the library would pick compares addresses.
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
        // Fails both for a row above the size limit and for a checksum that a movie of that size
        // cannot have. The message tells the two apart by comparing the size with the limit again.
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

    // The game's mouse, as the library reads it: a click needs the game's
    // button kinds, and does something only when the game switched it on.
    std::string inputText;
    const shim::InputSettings input = readText("uiassets/input.tsv", inputText)
                                          ? shim::parseInputSettings(inputText)
                                          : shim::InputSettings();
    // Kinds from the command line win over the file. The file's kinds are taken only as a pair, so
    // a file with just one of them leaves a click without kinds and the check below stops the run.
    if (!mouseKindsGiven && input.hasButtonDown && input.hasButtonUp) {
        mouseDown = input.buttonDown;
        mouseUp = input.buttonUp;
        mouseKindsGiven = true;
    }
    if (anyClick && !mouseKindsGiven) {
        std::fprintf(stderr,
                     "yoxi_reference_host: --click needs the game's button kinds: button-down and "
                     "button-up in uiassets/input.tsv, or --mouse-kinds DOWN,UP\n");
        return 2;
    }
    const bool anyMouse = std::any_of(actions.begin(), actions.end(), [](const InputAction& a) {
        return a.kind != InputAction::Key;
    });
    // Only a note: the mouse events are still sent, and the run goes on.
    if (anyMouse && !input.mouse) {
        std::printf(
            "note: uiassets/input.tsv does not say \"mouse<TAB>on\": the library ignores the "
            "mouse\n");
    }

    // The reference host is an author's tool: the library's author's log is
    // on unless the caller set YOXI_SHIM_AUTHOR_LOG (to 0, say).
    if (std::getenv("YOXI_SHIM_AUTHOR_LOG") == nullptr) _putenv_s("YOXI_SHIM_AUTHOR_LOG", "1");
    // Comes after the log variable is set, because a C runtime in the DLL may take its copy of the
    // environment when it is loaded. The full path beside the program avoids a search through
    // other directories.
    g_dll = LoadLibraryW(dllPathNextToExe().c_str());
    if (g_dll == nullptr) {
        std::fprintf(stderr, "yoxi_reference_host: cannot load yoxi_shim_w64.dll (error %lu)\n",
                     GetLastError());
        return 1;
    }
    // The exports the run cannot do without are resolved before any device or player exists, so an
    // unsuitable DLL ends the run early with the missing name.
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
    using MakeEventMoveFn = void (*)(void*, std::int32_t, std::int32_t);
    using MakeEventButtonFn = void (*)(void*, std::int32_t, ...);
    using DispatchFn = std::int32_t (*)(YoxiPlayer*, const void*, void*);
    // These may be null. The action loop tests them before each action, and the method and value
    // helpers look up their own optional exports.
    auto makeEventKey = optional<MakeEventKeyFn>("YoxiMakeEventKey");
    auto makeEventMove = optional<MakeEventMoveFn>("YoxiMakeEventMouseMove");
    auto makeEventButton = optional<MakeEventButtonFn>("YoxiMakeEventMouseButton");
    auto dispatch = optional<DispatchFn>("YoxiPlayerDispatchEventRS");
    auto setCallback = optional<decltype(&YoxiSetAS3ExternalFunctionCallbackUTF16)>(
        "YoxiSetAS3ExternalFunctionCallbackUTF16");

    // Locals are destroyed in reverse order, so the declarations from here on matter: the font,
    // the texture table and the target go before the device they depend on.
    refhost::Device device;
    refhost::RenderTarget target;
    if (!device.create() || !target.create(device.device, targetW, targetH)) {
        std::fprintf(stderr, "yoxi_reference_host: no Direct3D 11 device or render target\n");
        return 1;
    }
    refhost::ReferenceGDraw gdraw(device.device, device.context);

    if (!moviePath.empty()) {
        if (!readFile(moviePath, movie)) {
            std::fprintf(stderr, "yoxi_reference_host: cannot read %s\n", moviePath.c_str());
            return 1;
        }
        // Here the match serves only to find which bundle the overlay should read. A movie without
        // a row is still played, and shownScene stays empty.
        const shim::SceneRecord* matched =
            shim::findSceneRecord(records, movie.data(), static_cast<std::uint32_t>(movie.size()));
        if (matched != nullptr) shownScene = matched->name;
    }
    refhost::OverlayEntryPoints overlayEntry;
    // The value exports become mandatory only when the overlay is asked for. collectOverlay
    // returns an empty overlay if even one of these pointers is null, so each has to be filled in.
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

    // Initialisation, texture table and callback all precede the creation of the player, so
    // whatever the player calls while it is created or first ticked already reaches the host.
    init(nullptr);
    setGDraw(gdraw.table());
    if (setCallback != nullptr) {
        setCallback(&printGameCall, nullptr);
    } else {
        std::printf("note: this DLL takes no game callback: the calls it makes are not shown\n");
    }
    // Declared outside the block below because the provider record carries this object as its
    // context. It has to stay alive for as long as the library may ask for glyphs.
    refhost::TruetypeFontProvider font;
    if (!fontPath.empty()) {
        if (font.load(fontPath)) {
            const BitmapFontProvider provider = font.provider();
            installBitmapFont(&provider, fontName.c_str(), -1, 0);
        } else {
            // Not fatal: a frame without labels is still drawn and saved.
            std::fprintf(stderr, "yoxi_reference_host: cannot load font %s; labels stay empty\n",
                         fontPath.c_str());
        }
    }

    unsigned char setup[128] = {};
    // A stand-in movie is handed over under the path the game would use.
    const std::string hintText = moviePath.empty() ? "movies/" + sceneName + ".swf" : moviePath;
    const char* hint = hintText.c_str();
    // The setup block is raw zeroed bytes, and the hint is stored in it as a pointer at the offset
    // the header gives. hintText owns the characters and lives to the end of main.
    std::memcpy(setup + YOXI_PLAYER_SETUP_HINT_OFFSET, &hint, sizeof hint);
    YoxiPlayer* player = create(movie.data(), static_cast<uint32_t>(movie.size()), setup);
    setDisplaySize(player, displayW, displayH);
    // This is already the first tick, which is why the loop below starts at 1: --ticks 10 gives
    // this one and nine more, and --ticks 0 or 1 still gives one.
    initTick(player);

    // Calls run before value writes, whatever their order on the command line, so a --set can
    // override what a called method wrote.
    for (const std::string& c : calls) {
        if (!callMethod(player, c))
            std::printf("note: method call '%s' skipped (not supported by this DLL or malformed)\n",
                        c.c_str());
    }
    for (const std::string& v : sets) {
        if (!setValue(player, v))
            std::printf("note: value '%s' not written (not supported by this DLL or malformed)\n",
                        v.c_str());
    }
    for (int i = 1; i < ticks; ++i) {
        while (!ready(player)) Sleep(1);
        // Each tick waits until the player reports that it is ready, sleeping a millisecond at a
        // time so that the wait does not spin.
        tick(player);
    }
    // The game's frame: its target bound, cleared, then the UI on top; the
    // overlay goes on the pixels read back, so the library's frame is as drawn.
    std::size_t overlayBoxes = 0, overlayLinks = 0;
    // Renders the player's present state without ticking it and returns the pixels. Binding and
    // clearing are repeated on each call, so nothing of an earlier frame remains in the target.
    auto drawFrame = [&]() {
        target.bind(device.context);
        target.clear(device.context, 0.06f, 0.07f, 0.10f, 1.0f);
        drawPlayer(player);
        std::vector<std::uint8_t> pixels = target.readBack(device.device, device.context);
        if (overlay) {
            // The stage size is asked of the player, while the display and target sizes are the
            // host's own. collectOverlay needs all three to scale boxes and centre them: a 1280
            // wide display in a 1920 wide target shifts them by 320 pixels.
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
            // Overwritten with each frame, so the summary at the end reports the counts of the
            // last one drawn.
            overlayBoxes = painted.boxes.size();
            overlayLinks = painted.links.size();
            refhost::paintOverlay(painted, target.width, target.height, pixels,
                                  font.loaded() ? &font : nullptr);
        }
        return pixels;
    };

    bool framesOk = true;
    std::vector<std::string> framesWritten;
    // Expects dispatch to be present, which the loop checks first. The result record is zeroed for
    // the library to fill and is not looked at afterwards.
    auto send = [&](const InputEvent& event) {
        EventResult result{};
        dispatch(player, &event, &result);
    };
    for (std::size_t n = 0; n < actions.size(); ++n) {
        const InputAction& action = actions[n];
        // A key needs only the dispatcher and the key maker; a mouse action needs the move and
        // button makers as well. A skipped action gets no tick.
        if (dispatch == nullptr || makeEventKey == nullptr ||
            (action.kind != InputAction::Key &&
             (makeEventMove == nullptr || makeEventButton == nullptr))) {
            std::printf("note: input skipped (this DLL has no such events yet)\n");
        } else {
            InputEvent event{};
            if (action.kind == InputAction::Key) {
                makeEventKey(&event, 10, keyCode(action.key), 0);
                send(event);
            } else {
                // A click is sent as three events from the same buffer: the move, the press and
                // the release. The button events carry only their kind, so the move has to come
                // first to put the mouse in place.
                makeEventMove(&event, action.x, action.y);
                send(event);
                if (action.kind == InputAction::Click) {
                    makeEventButton(&event, mouseDown);
                    send(event);
                    makeEventButton(&event, mouseUp);
                    send(event);
                }
            }
            while (!ready(player)) Sleep(1);
            // One tick follows all the events of an action, so a frame written next shows the
            // state after that action and before the following one.
            tick(player);
        }
        if (frames) {
            // Numbered by position on the command line, from 1. A skipped action still gets its
            // frame, so frame 3 always belongs to the third action.
            const std::string path = framePath(outPath, n + 1);
            if (pngwriter::writePng(path, target.width, target.height, drawFrame())) {
                framesWritten.push_back(path);
            } else {
                std::fprintf(stderr, "yoxi_reference_host: cannot write %s\n", path.c_str());
                // A frame that cannot be written does not stop the run. The failure is remembered
                // and turns the exit code into 1 at the end.
                framesOk = false;
            }
        }
    }

    // Drawn afresh after the last action, or after the plain ticks when there were none. With
    // --frames no tick lies between the last numbered frame and this one.
    const bool written = pngwriter::writePng(outPath, target.width, target.height, drawFrame());

    // Read before the player is destroyed, since the record comes from the player and the summary
    // below still uses it.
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
    // The table, font, target and device are all still alive here, so the library can give its
    // textures back through the table. It also comes before the log is read, so lines logged
    // during destruction can still be shown.
    destroy(player);

    std::printf("--- yoxi_shim.log ---\n");
    std::vector<unsigned char> log;
    // A log that cannot be opened is passed over silently. When it exists it is copied byte for
    // byte.
    if (readFile("yoxi_shim.log", log)) std::fwrite(log.data(), 1, log.size(), stdout);
    for (const std::string& path : framesWritten)
        std::printf("--- frame after input written to %s ---\n", path.c_str());
    // Tested only after the summary and the log are printed, so a failed save still leaves the
    // author with both.
    if (!written) {
        std::fprintf(stderr, "yoxi_reference_host: cannot write %s\n", outPath.c_str());
        return 1;
    }
    std::printf("--- frame written to %s ---\n", outPath.c_str());
    // Reached only when the main picture was saved, so 1 here means that at least one numbered
    // frame was not.
    return framesOk ? 0 : 1;
}
