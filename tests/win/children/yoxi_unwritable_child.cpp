// Started by the unwritable-directory test in a game directory where the log
// cannot be created: calls every working family of entry points and checks
// their normal results. Exits 0 when all hold, else the number of the first
// check that failed (printed too).
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "yoxi_shim.h"

namespace {

HMODULE g_dll;

template <class Fn>
Fn entry(const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(g_dll, name)));
}
#define CALL(name) (entry<decltype(&name)>(#name))

int g_check = 0;
int g_failed = 0;
void check(bool ok, const char* what) {
    ++g_check;
    if (!ok && g_failed == 0) {
        g_failed = g_check;
        std::printf("check %d failed: %s\n", g_check, what);
    }
}
#define CHECK(condition) check((condition), #condition)

std::string g_warning;
void onWarning(void*, void*, int32_t code, const char* message) {
    g_warning = std::to_string(code) + ":" + message;
}

}  // namespace

int main() {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir(path, n);
    dir = dir.substr(0, dir.find_last_of(L"\\/") + 1);
    g_dll = LoadLibraryW((dir + L"yoxi_shim_w64.dll").c_str());
    if (g_dll == nullptr) return 200;

    // Process state, installers, allocation and warnings.
    CALL(YoxiInit)(nullptr);
    CALL(YoxiSetWarningCallback)(&onWarning, nullptr);
    CALL(YoxiGDrawSendWarning)(nullptr, "w%d", 7);
    CHECK(g_warning == "101:w7");
    void* block = CALL(YoxiGDrawMalloc)(64);
    CHECK(block != nullptr);
    CALL(YoxiGDrawFree)(block);

    // A player identified from the registry, with its bundle's tree.
    const char movie[] = "123456789";
    YoxiPlayer* player = CALL(YoxiPlayerCreateFromMemory)(movie, 9, nullptr);
    CHECK(player != nullptr);
    const PlayerProperties* properties = CALL(YoxiPlayerProperties)(player);
    CHECK(properties != nullptr && properties->stageWidth == 800 && properties->stageHeight == 600);
    CHECK(properties != nullptr && properties->constantNine == 9);
    CHECK(CALL(YoxiPlayerGetValid)(player) == 1);
    CALL(YoxiPlayerInitializeAndTickRS)(player);
    CALL(YoxiPlayerTickRS)(player);
    CHECK(CALL(YoxiPlayerProperties)(player)->tickCount == 2);
    Sleep(100);  // three periods at the scene's 30 frames per second
    CHECK(CALL(YoxiPlayerReadyToTick)(player) == 1);
    CALL(YoxiPlayerSetFrameRate)(player, 60.0f);
    CHECK(CALL(YoxiPlayerProperties)(player)->frameRate == 60.0f);
    int userValue = 0;
    CALL(YoxiPlayerSetUserdata)(player, &userValue);
    CHECK(CALL(YoxiPlayerGetUserdata)(player) == &userValue);
    CALL(YoxiPlayerSetDisplaySize)(player, 1920, 1080);
    CALL(YoxiPlayerDraw)(player);  // no renderer installed: nothing drawn

    // Fast names, paths and typed values on the bundle's nodes.
    FastName x = CALL(YoxiPlayerCreateFastNameUTF8)(player, "x", -1);
    const uint16_t xUnits[] = {'x', 0};
    CHECK(x != nullptr && CALL(YoxiPlayerCreateFastName)(player, xUnits, -1) == x);
    YoxiValuePath* root = CALL(YoxiPlayerRootPath)(player);
    CHECK(root != nullptr);
    YoxiValuePath play;
    CHECK(CALL(YoxiValuePathMakeNameRef)(&play, root, "Play") == 1);
    double playX = 0;
    CHECK(CALL(YoxiValueGetF64RS)(&play, x, nullptr, &playX) == YOXI_VALUE_OK && playX == 10.0);
    CHECK(CALL(YoxiValueSetStringUTF8RS)(&play, nullptr, "label", "Start", -1) == 1);
    char text[16] = {};
    int32_t length = 0;
    CHECK(CALL(YoxiValueGetStringUTF8RS)(&play, nullptr, "label", sizeof text, text, &length) ==
              YOXI_VALUE_OK &&
          std::strcmp(text, "Start") == 0);
    const YoxiValueRef ref = CALL(YoxiValueRefFromPath)(&play);
    CHECK(CALL(YoxiValueRefCheck)(ref) == 1);
    const YoxiValueRef array = CALL(YoxiValueRefCreateArray)(player, 3);
    CHECK(CALL(YoxiValueSetValueRefRS)(root, nullptr, "items", array) == 1);
    int32_t count = 0;
    CHECK(CALL(YoxiValueGetArrayLengthRS)(root, nullptr, "items", &count) == YOXI_VALUE_OK &&
          count == 3);

    // Libraries and fonts.
    const int32_t first = CALL(YoxiLibraryCreateFromMemory)("a.swf");
    const int32_t second = CALL(YoxiLibraryCreateFromMemory)("b.swf");
    CHECK(first == 1 && second == 2);
    CALL(YoxiLibraryDestroy)(first);
    static const char fontData[4] = {};
    CALL(YoxiFontInstallTruetypeUTF8)(fontData, 0, "Galvorine", -1, 0);
    CALL(YoxiFontSetIndirectUTF8)("$Title", -1, 0, "Galvorine", -1);

    // An inert entry point with a fixed answer.
    CHECK(CALL(YoxiAudioSetMaxBufferTime)() == 1);

    // The tree goes with the player: its paths resolve to nothing.
    CALL(YoxiPlayerDestroy)(player);
    CHECK(CALL(YoxiValueGetF64RS)(&play, x, nullptr, &playX) == YOXI_VALUE_NOT_READ);
    CHECK(CALL(YoxiPlayerGetValid)(player) == 0);

    // An unidentified movie still gives a working player.
    YoxiPlayer* other = CALL(YoxiPlayerCreateFromFileAndPlay)("missing.swf");
    CHECK(other != nullptr && CALL(YoxiPlayerGetValid)(other) == 1);
    CALL(YoxiPlayerDestroy)(other);
    std::fflush(stdout);
    return g_failed;
}
