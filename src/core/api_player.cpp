// Exported entry points: player lifecycle, clock and sizes.
#include <cstring>

#include "core/boundary.h"
#include "core/player.h"
#include "render/scene_drawing.h"
#include "rml/rml_backend.h"
#include "yoxi_shim.h"

using namespace shim;

namespace {

// The hint text of the game's set-up record: the pointer at byte offset 56.
std::string setupHint(const void* setup) {
    // A null record and a record holding a null pointer both give an empty hint, so the caller
    // sees no difference between them.
    if (setup == nullptr) return std::string();
    const char* hint = nullptr;
    // Copies the pointer's bytes, not the text, so the record needs no declared type and no
    // particular alignment. The text itself is copied on return and must end in a zero byte.
    std::memcpy(&hint, static_cast<const char*>(setup) + YOXI_PLAYER_SETUP_HINT_OFFSET,
                sizeof hint);
    return hint != nullptr ? std::string(hint) : std::string();
}

// A stale or foreign player handle is treated like a null one.
YoxiPlayer* live(YoxiPlayer* handle) { return isLivePlayer(handle) ? handle : nullptr; }

}  // namespace

extern "C" {

YOXI_API YoxiPlayer* YoxiPlayerCreateFromMemory(const void* movie, uint32_t size,
                                                const void* setup) {
    return guarded<YoxiPlayer*>(nullptr,
                                [&] { return createPlayer(movie, size, setupHint(setup)); });
}

YOXI_API YoxiPlayer* YoxiPlayerCreateFromFileAndPlay(const char* path, ...) {
    // The file is not opened: the path only serves as the hint.
    return guarded<YoxiPlayer*>(
        nullptr, [&] { return createPlayer(nullptr, 0, path ? std::string(path) : std::string()); });
}

YOXI_API void YoxiPlayerDestroy(YoxiPlayer* player) {
    // Unlisting comes first: once it succeeds, live() turns the handle down in the other entry
    // points, even while destroyPlayer is still releasing the tree.
    guardedVoid([&] {
        // Destroying a handle twice, or one never created, does nothing.
        if (unlistPlayer(player)) destroyPlayer(player);
    });
}

// The result is never null. A stale handle gives an all-zero record, and a later call on the same
// thread overwrites the record, whichever player it asks about.
YOXI_API const PlayerProperties* YoxiPlayerProperties(YoxiPlayer* player) {
    // One record per calling thread, valid until the thread ends.
    static thread_local PlayerProperties properties;
    guardedVoid([&] { fillProperties(live(player), properties); });
    return &properties;
}

YOXI_API void* YoxiPlayerGetUserdata(YoxiPlayer* player) {
    // Null can mean a stale handle or a player whose userdata was never set.
    return guarded<void*>(nullptr, [&]() -> void* {
        YoxiPlayer* p = live(player);
        return p ? p->userdata : nullptr;
    });
}

YOXI_API void YoxiPlayerSetUserdata(YoxiPlayer* player, void* userdata) {
    guardedVoid([&] {
        if (YoxiPlayer* p = live(player)) p->userdata = userdata;
    });
}

YOXI_API void YoxiPlayerInitializeAndTickRS(YoxiPlayer* player) {
    // Differs from YoxiPlayerTickRS only in the true passed for logInit.
    guardedVoid([&] { tickPlayer(live(player), true); });
}

YOXI_API int32_t YoxiPlayerReadyToTick(YoxiPlayer* player) {
    return guarded<int32_t>(0, [&] { return playerReadyToTick(live(player)) ? 1 : 0; });
}

YOXI_API void YoxiPlayerTickRS(YoxiPlayer* player) {
    guardedVoid([&] { tickPlayer(live(player), false); });
}

YOXI_API void YoxiPlayerPause(YoxiPlayer* player) {
    guardedVoid([&] {
        if (YoxiPlayer* p = live(player)) p->paused = true;
    });
}

YOXI_API void YoxiPlayerPlay(YoxiPlayer* player) {
    guardedVoid([&] {
        if (YoxiPlayer* p = live(player)) p->paused = false;
    });
}

YOXI_API void YoxiPlayerSetFrameRate(YoxiPlayer* player, float framesPerSecond) {
    guardedVoid([&] {
        // Stored unchecked; tickPeriodNs copes with odd rates. For example, 60 gives 16 666 666
        // ns, while 0, a negative rate or NaN gives 33 333 333 ns.
        if (YoxiPlayer* p = live(player)) p->frameRate = framesPerSecond;
    });
}

YOXI_API void YoxiPlayerGotoFrameRS(YoxiPlayer* player, int32_t frame) {
    guardedVoid([&] {
        YoxiPlayer* p = live(player);
        // The frame is stored without a range check, and only on the root node.
        if (p && p->root) p->root->currentFrame = frame;
    });
}

YOXI_API int32_t YoxiPlayerGetValid(YoxiPlayer* player) {
    return guarded<int32_t>(0, [&] {
        YoxiPlayer* p = live(player);
        // Groups as (p && p->valid) ? 1 : 0, so a stale handle reports 0.
        return p && p->valid ? 1 : 0;
    });
}

YOXI_API void YoxiPlayerGetBackgroundColor(YoxiPlayer*, uint32_t* rgb) {
    // Writes 12 bytes, so the caller's buffer must hold three values. The handle is not looked at,
    // so black is reported even for a stale one.
    if (rgb != nullptr) std::memset(rgb, 0, 3 * sizeof(uint32_t));
}

YOXI_API void YoxiPlayerSetDisplaySize(YoxiPlayer* player, int32_t width, int32_t height) {
    guardedVoid([&] {
        if (YoxiPlayer* p = live(player)) {
            p->displayWidth = width;
            p->displayHeight = height;
        }
    });
}

YOXI_API void YoxiPlayerSetStageSize(YoxiPlayer* player, int32_t width, int32_t height) {
    guardedVoid([&] {
        if (YoxiPlayer* p = live(player)) {
            p->stageWidth = width;
            p->stageHeight = height;
        }
    });
}

YOXI_API void YoxiPlayerDraw(YoxiPlayer* player) {
    guardedVoid([&] {
        YoxiPlayer* p = live(player);
        if (isRmlEnabled()) {
            // The time is passed without a player, so it has to be set before each render;
            // otherwise a context could be drawn with another player's clock. A stale handle sets
            // 0 and still reaches the renderer, as null.
            setRmlElapsedTime(p ? p->elapsedSeconds : 0.0);
            renderPlayerContext(p);
        } else {
            drawScene(p);
        }
    });
}

}  // extern "C"
