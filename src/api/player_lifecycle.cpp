// Exported entry points: player lifecycle, clock and sizes.
#include <cstring>

#include "boundary.h"
#include "live_players.h"
#include "player.h"
#include "presentation.h"
#include "yoxi_shim.h"

using namespace shim;

namespace {

// The hint text of the game's set-up record: the pointer at byte offset 56.
std::string setupHint(const void* setup) {
    if (setup == nullptr) return std::string();
    const char* hint = nullptr;
    std::memcpy(&hint, static_cast<const char*>(setup) + YOXI_PLAYER_SETUP_HINT_OFFSET,
                sizeof hint);
    return hint != nullptr ? std::string(hint) : std::string();
}

}  // namespace

extern "C" {

YOXI_API YoxiPlayer* YoxiPlayerCreateFromMemory(const void* movie, uint32_t size,
                                                const void* setup) {
    return guarded<YoxiPlayer*>(nullptr,
                                [&] { return createPlayer(movie, size, setupHint(setup)); });
}

YOXI_API YoxiPlayer* YoxiPlayerCreateFromFileAndPlay(const char* path, ...) {
    // The file is not opened: the path only serves as the hint.
    return guarded<YoxiPlayer*>(nullptr, [&] {
        return createPlayer(nullptr, 0, path ? std::string(path) : std::string(),
                            MovieSource::File);
    });
}

YOXI_API void YoxiPlayerDestroy(YoxiPlayer* player) {
    guardedVoid([&] { destroyLivePlayer(player); });
}

YOXI_API const PlayerProperties* YoxiPlayerProperties(YoxiPlayer* player) {
    // One record per calling thread, valid until the thread ends.
    static thread_local PlayerProperties properties;
    guardedVoid([&] { fillProperties(livePlayer(player), properties); });
    return &properties;
}

YOXI_API void* YoxiPlayerGetUserdata(YoxiPlayer* player) {
    return guarded<void*>(nullptr, [&]() -> void* {
        YoxiPlayer* p = livePlayer(player);
        return p ? p->userdata : nullptr;
    });
}

YOXI_API void YoxiPlayerSetUserdata(YoxiPlayer* player, void* userdata) {
    guardedVoid([&] {
        if (YoxiPlayer* p = livePlayer(player)) p->userdata = userdata;
    });
}

YOXI_API void YoxiPlayerInitializeAndTickRS(YoxiPlayer* player) {
    guardedVoid([&] { tickPlayer(livePlayer(player), true); });
}

YOXI_API int32_t YoxiPlayerReadyToTick(YoxiPlayer* player) {
    return guarded<int32_t>(0, [&] { return playerReadyToTick(livePlayer(player)) ? 1 : 0; });
}

YOXI_API void YoxiPlayerTickRS(YoxiPlayer* player) {
    guardedVoid([&] { tickPlayer(livePlayer(player), false); });
}

// Pausing has no effect: the game keeps asking for ticks and drawing, and a
// paused movie would only stop animations the library does not play.
YOXI_API void YoxiPlayerPause(YoxiPlayer*) {}

YOXI_API void YoxiPlayerPlay(YoxiPlayer*) {}

YOXI_API void YoxiPlayerSetFrameRate(YoxiPlayer* player, float framesPerSecond) {
    guardedVoid([&] {
        if (YoxiPlayer* p = livePlayer(player)) p->frameRate = framesPerSecond;
    });
}

YOXI_API void YoxiPlayerGotoFrameRS(YoxiPlayer* player, int32_t frame) {
    guardedVoid([&] {
        YoxiPlayer* p = livePlayer(player);
        if (p && p->root) p->root->currentFrame = frame;
    });
}

YOXI_API int32_t YoxiPlayerGetValid(YoxiPlayer* player) {
    return guarded<int32_t>(0, [&] {
        // A player stays valid from its creation to its destroy.
        return livePlayer(player) != nullptr ? 1 : 0;
    });
}

YOXI_API void YoxiPlayerGetBackgroundColor(YoxiPlayer*, uint32_t* rgb) {
    if (rgb != nullptr) std::memset(rgb, 0, 3 * sizeof(uint32_t));
}

YOXI_API void YoxiPlayerSetDisplaySize(YoxiPlayer* player, int32_t width, int32_t height) {
    guardedVoid([&] {
        if (YoxiPlayer* p = livePlayer(player)) {
            p->displayWidth = width;
            p->displayHeight = height;
        }
    });
}

YOXI_API void YoxiPlayerSetStageSize(YoxiPlayer* player, int32_t width, int32_t height) {
    guardedVoid([&] {
        if (YoxiPlayer* p = livePlayer(player)) {
            p->stageWidth = width;
            p->stageHeight = height;
        }
    });
}

YOXI_API void YoxiPlayerDraw(YoxiPlayer* player) {
    guardedVoid([&] { drawPlayer(livePlayer(player)); });
}

}  // extern "C"
