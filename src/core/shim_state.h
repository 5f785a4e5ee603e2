// The single process-wide record of what the game installs and of the shared
// containers: live players, the library table and the font tables.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "yoxi_shim.h"

namespace shim {

struct TruetypeFont {
    const void* data = nullptr;
    std::int32_t first = 0;
    std::int32_t second = 0;
};

struct ShimState {
    // Guards players, libraries, nextLibraryId, truetypeFonts and indirectFonts.
    // Held only for short container operations: never while calling the game.
    std::mutex mutex;

    // Installed by the game; single pointer-sized stores and loads, no lock.
    std::atomic<YoxiGDraw*> gdraw{nullptr};
    std::atomic<void*> externalFunctionUserData{nullptr};
    std::atomic<YoxiExternalFunctionCallback> externalFunctionCallback{nullptr};
    std::atomic<void*> warningUserData{nullptr};
    std::atomic<YoxiWarningCallback> warningCallback{nullptr};
    std::atomic<void*> customDrawUserData{nullptr};
    std::atomic<YoxiOpaqueCallback> customDrawCallback{nullptr};
    std::atomic<void*> textureSubstitutionUserData{nullptr};
    std::atomic<YoxiOpaqueCallback> textureSubstitutionFirst{nullptr};
    std::atomic<YoxiOpaqueCallback> textureSubstitutionSecond{nullptr};

    std::map<std::u16string, TruetypeFont> truetypeFonts;
    std::map<std::u16string, std::u16string> indirectFonts;
    std::vector<YoxiPlayer*> players;  // creation order; not owned
    std::int32_t nextLibraryId = 1;
    std::map<std::int32_t, std::string> libraries;
};

// Created on the first call (thread-safe), released at process exit.
ShimState& shimState();

}  // namespace shim
