// yoxi_play: plays the game's part against yoxi_shim_w64.dll.
//
// Loads the DLL the way a game does (LoadLibrary + GetProcAddress), creates a
// player from a movie file, ticks it on its own clock a few times and prints
// the player's properties and the library's log.
//
//   yoxi_play.exe <movie file> [ticks]
//
// Run it from the game directory: the library reads uiassets/ and writes
// yoxi_shim.log relative to the working directory.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "yoxi_shim.h"

namespace {

template <class F>
F entry(HMODULE dll, const char* name) {
    FARPROC p = GetProcAddress(dll, name);
    if (p == nullptr) {
        std::fprintf(stderr, "yoxi_play: the DLL does not export %s\n", name);
        std::exit(2);
    }
    return reinterpret_cast<F>(reinterpret_cast<void*>(p));
}

std::wstring dllPathNextToExe() {
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring s(path, n);
    s.erase(s.find_last_of(L"\\/") + 1);
    return s + L"yoxi_shim_w64.dll";
}

bool readFile(const char* path, std::vector<unsigned char>& out) {
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return false;
    unsigned char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.insert(out.end(), buffer, buffer + n);
    std::fclose(f);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: yoxi_play.exe <movie file> [ticks]\n");
        return 2;
    }
    const char* moviePath = argv[1];
    const int ticks = argc > 2 ? std::atoi(argv[2]) : 5;

    HMODULE dll = LoadLibraryW(dllPathNextToExe().c_str());
    if (dll == nullptr) {
        std::fprintf(stderr, "yoxi_play: cannot load yoxi_shim_w64.dll (error %lu)\n", GetLastError());
        return 1;
    }
    auto init = entry<decltype(&YoxiInit)>(dll, "YoxiInit");
    auto create = entry<decltype(&YoxiPlayerCreateFromMemory)>(dll, "YoxiPlayerCreateFromMemory");
    auto ready = entry<decltype(&YoxiPlayerReadyToTick)>(dll, "YoxiPlayerReadyToTick");
    auto initTick = entry<decltype(&YoxiPlayerInitializeAndTickRS)>(dll, "YoxiPlayerInitializeAndTickRS");
    auto tick = entry<decltype(&YoxiPlayerTickRS)>(dll, "YoxiPlayerTickRS");
    auto properties = entry<decltype(&YoxiPlayerProperties)>(dll, "YoxiPlayerProperties");
    auto destroy = entry<decltype(&YoxiPlayerDestroy)>(dll, "YoxiPlayerDestroy");

    std::vector<unsigned char> movie;
    if (!readFile(moviePath, movie)) {
        std::fprintf(stderr, "yoxi_play: cannot read %s\n", moviePath);
        return 1;
    }

    init(nullptr);
    // The game's set-up record: only the hint pointer at offset 56 is read.
    unsigned char setup[128] = {};
    const char* hint = moviePath;
    std::memcpy(setup + YOXI_PLAYER_SETUP_HINT_OFFSET, &hint, sizeof hint);
    YoxiPlayer* player = create(movie.data(), static_cast<uint32_t>(movie.size()), setup);

    for (int i = 0; i < ticks; ++i) {
        while (!ready(player)) Sleep(1);
        if (i == 0) initTick(player);
        else tick(player);
    }

    const PlayerProperties* p = properties(player);
    std::printf("movie            %s (%zu bytes)\n", moviePath, movie.size());
    std::printf("stage            %d x %d\n", p->stageWidth, p->stageHeight);
    std::printf("frame rate       %.3f (movie %.3f)\n", p->frameRate, p->movieFrameRate);
    std::printf("ticks            %d\n", p->tickCount);
    std::printf("elapsed          %.6f s (last interval %.6f s)\n", p->elapsedSeconds,
                p->lastTickSeconds);
    destroy(player);

    std::printf("--- yoxi_shim.log ---\n");
    std::vector<unsigned char> log;
    if (readFile("yoxi_shim.log", log)) std::fwrite(log.data(), 1, log.size(), stdout);
    return 0;
}
