// The player: one per movie the game hands over. Its address is the handle
// the game holds.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "model/object_node.h"
#include "yoxi_shim.h"

struct YoxiPlayer {
    shim::NodeRef root;
    std::string sceneName;
    std::int32_t stageWidth = 1280;
    std::int32_t stageHeight = 720;
    float movieFrameRate = 30.0f;
    float frameRate = 30.0f;
    std::int32_t tickCount = 0;
    double elapsedSeconds = 0.0;
    double lastTickSeconds = 0.0;
    double secondsPerDrawnFrame = 1.0 / 60.0;
    std::int32_t displayWidth = 1280;
    std::int32_t displayHeight = 720;
    void* userdata = nullptr;
    bool valid = true;
    bool paused = false;
    std::int64_t lastTickNs = 0;
    std::int64_t nextTickNs = 0;
    // The focused node, not owned: it expires when the node leaves the tree.
    std::weak_ptr<shim::YoxiObjectNode> focusedNode;

    // The player's own path records, made on first request and handed to the
    // game by address; and the node behind the callback-result path, held
    // here too so that path stays valid whatever the game stores over it.
    std::unique_ptr<YoxiValuePath> rootPath;
    std::unique_ptr<YoxiValuePath> callbackResultPath;
    shim::NodeRef callbackResultNode;
};

namespace shim {

// Makes a player for a movie: identifies it, builds its tree and lists it in
// the ShimState. Never fails.
YoxiPlayer* createPlayer(const void* bytes, std::uint32_t size, const std::string& hint);

// Logs, releases what the player owns and frees it. The caller has already
// removed it from the player list.
void destroyPlayer(YoxiPlayer* player);

// Advances the frame clock; logs "init tick: %s" when logInit is set.
void tickPlayer(YoxiPlayer* player, bool logInit);
// The same with the clock reading given (tests drive the clock with it).
void tickPlayerAt(YoxiPlayer* player, bool logInit, std::int64_t nowNs);

// Whether a tick is due now, or at the given clock reading.
bool playerReadyToTick(const YoxiPlayer* player);
bool playerReadyToTickAt(const YoxiPlayer* player, std::int64_t nowNs);

// The tick period for a frame rate, in nanoseconds: 1e9 / rate truncated,
// or 33 333 333 for a rate of 1.0 or less or NaN.
std::int64_t tickPeriodNs(float frameRate);

// Whether the handle is a player that was created and not yet destroyed.
// Handles from the game are checked with this before they are used, so a
// stale or foreign handle is treated like a null one.
bool isLivePlayer(const YoxiPlayer* handle);

// Removes a live player from the list; false when it was not listed.
bool unlistPlayer(YoxiPlayer* handle);

// Fills `out` from the player (all zero for null).
void fillProperties(const YoxiPlayer* player, PlayerProperties& out);

}  // namespace shim
