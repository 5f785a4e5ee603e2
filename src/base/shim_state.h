// The process-wide record of what the game installs (callbacks with their
// user values, the GDraw table) and the process mutex. The tables that the
// mutex also guards are owned by the files named after them: the live players
// (model/live_players.cpp), the library table (scene/library_table.cpp) and
// the font tables (render/fonts.cpp).
#pragma once

#include <atomic>
#include <mutex>

#include "yoxi_shim.h"

namespace shim {

struct ShimState {
    // The process mutex: guards the live players, the library table with its
    // id counter and the two font tables. Held only for short container
    // operations: never while calling the game, never around file I/O.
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
};

// Created on the first call (thread-safe), released at process exit.
ShimState& shimState();

}  // namespace shim
