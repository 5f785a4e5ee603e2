// Started by the log tests as a separate process: loads the DLL from its own
// directory, creates and destroys one player whose hint is the first
// argument, so the log of this process holds a known pair of lines.
#include <windows.h>

#include <string>

#include "yoxi_shim.h"

int main(int argc, char** argv) {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir(path, n);
    dir = dir.substr(0, dir.find_last_of(L"\\/") + 1);
    HMODULE dll = LoadLibraryW((dir + L"yoxi_shim_w64.dll").c_str());
    if (dll == nullptr) return 3;
    auto create = reinterpret_cast<decltype(&YoxiPlayerCreateFromFileAndPlay)>(
        reinterpret_cast<void*>(GetProcAddress(dll, "YoxiPlayerCreateFromFileAndPlay")));
    auto destroy = reinterpret_cast<decltype(&YoxiPlayerDestroy)>(
        reinterpret_cast<void*>(GetProcAddress(dll, "YoxiPlayerDestroy")));
    if (create == nullptr || destroy == nullptr) return 4;
    destroy(create(argc > 1 ? argv[1] : nullptr));
    return 0;
}
