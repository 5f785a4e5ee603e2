// The process-wide record of what the game installs (callbacks with their
// user values, the GDraw table) and the process mutex. The tables that the
// mutex also guards are owned by the files named after them: the live players
// (model/live_players.cpp), the library table (scene/library_table.cpp) and
// the font tables (render/fonts.cpp).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "yoxi_shim.h"

namespace shim {

// A callback the game installs together with its user value. The two are
// published as one: a call racing an install sees either the old pair or the
// new one, never the new callback with the old value. The lock is held only
// to copy the pair, never while the callback runs.
template <class Fn>
class InstalledCallback {
public:
    struct Pair {
        Fn callback = nullptr;
        void* userData = nullptr;
    };
    void install(Fn callback, void* userData) {
        std::lock_guard<std::mutex> lock(mutex_);
        pair_ = Pair{callback, userData};
    }
    Pair load() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return pair_;
    }

private:
    mutable std::mutex mutex_;
    Pair pair_;
};

struct ShimState {
    // YoxiSetGDraw: stores the table, then counts the install.
    void installGDraw(YoxiGDraw* table) {
        gdraw = table;
        gdrawInstalls.fetch_add(1);
    }

    // The process mutex: guards the live players, the library table with its
    // id counter and the two font tables. Held only for short container
    // operations: never while calling the game, never around file I/O.
    std::mutex mutex;

    // The callbacks the library calls, each with its user value.
    InstalledCallback<YoxiExternalFunctionCallback> externalFunction;
    InstalledCallback<YoxiWarningCallback> warning;

    // Installed by the game; single pointer-sized stores and loads, no lock.
    std::atomic<YoxiGDraw*> gdraw{nullptr};
    // How many times the game installed a GDraw table: a table installed
    // again may be of a new device, even at the address of the old one.
    std::atomic<std::uint64_t> gdrawInstalls{0};
    std::atomic<void*> customDrawUserData{nullptr};
    std::atomic<YoxiOpaqueCallback> customDrawCallback{nullptr};
    std::atomic<void*> textureSubstitutionUserData{nullptr};
    std::atomic<YoxiOpaqueCallback> textureSubstitutionFirst{nullptr};
    std::atomic<YoxiOpaqueCallback> textureSubstitutionSecond{nullptr};
};

// Created on the first call (thread-safe), released at process exit.
ShimState& shimState();

}  // namespace shim
