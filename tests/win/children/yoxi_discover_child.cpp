// Started by the discovery test as a separate process (the library reads the
// discovery switch once per process): loads the DLL from its own directory
// and plays a short game on an unknown movie opened by path: value writes,
// method calls and a read of a path that holds nothing, then destroys the
// player. The exit code is the number of the first failed step, 0 when all
// ran.
#include <windows.h>

#include <cstring>
#include <string>

#include "yoxi_shim.h"

namespace {

HMODULE dll = nullptr;

template <class F>
F entry(const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(dll, name)));
}
#define ENTRY(name) entry<decltype(&name)>(#name)

CallValue textArg(const char* text) {
    CallValue v;
    std::memset(&v, 0, sizeof v);
    v.type = YOXI_TYPE_STRING_UTF8;
    v.value.utf8 = text;
    return v;
}

CallValue numberArg(double number) {
    CallValue v;
    std::memset(&v, 0, sizeof v);
    v.type = YOXI_TYPE_NUMBER;
    v.value.number = number;
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir(path, n);
    dir = dir.substr(0, dir.find_last_of(L"\\/") + 1);
    dll = LoadLibraryW((dir + L"yoxi_shim_w64.dll").c_str());
    if (dll == nullptr) return 1;

    YoxiPlayer* player =
        ENTRY(YoxiPlayerCreateFromFileAndPlay)(argc > 1 ? argv[1] : "movies\\Pause.swf");
    if (player == nullptr) return 2;
    const YoxiValuePath* root = ENTRY(YoxiPlayerRootPath)(player);
    YoxiValuePath menu;
    YoxiValuePath title;
    YoxiValuePath resume;
    YoxiValuePath subtitle;
    if (ENTRY(YoxiValuePathMakeNameRef)(&menu, root, "menu") != 1) return 3;
    ENTRY(YoxiValuePathMakeNameRef)(&title, &menu, "title");
    ENTRY(YoxiValuePathMakeNameRef)(&resume, &menu, "resume");
    ENTRY(YoxiValuePathMakeNameRef)(&subtitle, &menu, "subtitle");

    if (ENTRY(YoxiValueSetF64RS)(&menu, nullptr, "x", 40.0) != 1) return 4;
    if (ENTRY(YoxiValueSetF64RS)(&menu, nullptr, "y", 60.25) != 1) return 5;
    if (ENTRY(YoxiValueSetStringUTF8RS)(&title, nullptr, "label", "Paused", -1) != 1) return 6;
    if (ENTRY(YoxiValueSetF64RS)(&title, nullptr, "scaleX", 1.5) != 1) return 7;
    const CallValue init[2] = {textArg("Resume"), numberArg(1)};
    CallValue result;
    if (ENTRY(YoxiPlayerCallMethodRS)(player, &result, &resume,
                                      ENTRY(YoxiPlayerCreateFastNameUTF8)(player, "Init", -1), 2,
                                      init) != YOXI_CALL_OK) {
        return 8;
    }
    double value = 0.0;
    if (ENTRY(YoxiValueGetF64RS)(&subtitle, nullptr, "label", &value) != YOXI_VALUE_NOT_READ) {
        return 9;
    }
    ENTRY(YoxiPlayerDestroy)(player);
    return 0;
}
