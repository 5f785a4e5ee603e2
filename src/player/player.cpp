#include "player.h"

#include <cstring>

#include "author_log.h"
#include "discovery.h"
#include "frame_directory.h"
#include "frame_playback.h"
#include "game_callbacks.h"
#include "game_input_file.h"
#include "game_methods_file.h"
#include "live_players.h"
#include "monotonic_clock.h"
#include "movie_identity.h"
#include "rml_backend.h"
#include "scene_bundle.h"
#include "scene_methods.h"
#include "scene_registry.h"
#include "scene_row.h"
#include "shim_log.h"
#include "tree_release.h"

namespace shim {

namespace {

// The registry row an author can paste for an unknown movie: named after the
// hint's file name without its extension, with the default stage size and
// frame rate and the hint as doc.
std::string rowForUnknownMovie(std::uint32_t crc, std::uint32_t size, const std::string& hint) {
    SceneRecord record;
    std::string name = hint.substr(
        hint.find_last_of("/\\") == std::string::npos ? 0 : hint.find_last_of("/\\") + 1);
    name = name.substr(0, name.find('.'));
    record.name = name.empty() || sceneRowProblem(SceneRecord{name, 1, 1, 1, 1, 1.0f, ""})
                      ? "NewScene"
                      : name;
    record.movieSize = size;
    record.crc = crc;
    record.width = 1280;
    record.height = 720;
    record.frameRate = 30.0f;
    record.doc = sceneRowProblem(SceneRecord{"A", 1, 1, 1, 1, 1.0f, hint}) ? "" : hint;
    return formatSceneRow(record);
}

}  // namespace

YoxiPlayer* createPlayer(const void* bytes, std::uint32_t size, const std::string& hint,
                         MovieSource source) {
    ensureSceneRegistry();
    const SceneRecord* scene = identifyMovie(bytes, size);

    auto* player = new YoxiPlayer();
    player->nextTickNs = monotonicNowNs();
    player->root = makeObjectNode();
    player->root->name = u"root";
    player->input = gameInputSettings();

    if (scene != nullptr) {
        player->sceneName = scene->name;
        player->stageWidth = scene->width;
        player->stageHeight = scene->height;
        player->movieFrameRate = scene->frameRate;
        player->frameRate = scene->frameRate;
        shimLog("player create: scene=%s (%dx%d @%.0f) doc=%s", scene->name.c_str(), scene->width,
                scene->height, static_cast<double>(scene->frameRate), scene->doc.c_str());
        SceneBehaviourLines behaviour;
        loadSceneBundle(player->sceneName, player->root, &behaviour);
        player->methods =
            sceneMethodTable(gameMethodAliases(), behaviour.methodAliases, player->sceneName);
        for (const NodePlay& play : behaviour.plays) {
            startFramePlay(*player, play.node, play.framesPerSecond, play.loop);
        }
        buildPlayerDocument(player);
    } else {
        player->sceneName = hint;
        shimLog("player create: UNIDENTIFIED swf size=%u hint=%s", size, hint.c_str());
        // The game's names hold for every movie it plays.
        player->methods = sceneMethodTable(gameMethodAliases(), {}, player->sceneName);
        const bool author = authorLogOn();
        const bool discover = discoveryOn();
        const std::uint32_t crc = author || discover ? movieCrc32(bytes, size) : 0;
        if (author) {
            shimLog("author: movie crc=%08X size=%u; registry row: %s", static_cast<unsigned>(crc),
                    size, rowForUnknownMovie(crc, size, hint).c_str());
        }
        if (discover) startDiscovery(player, hint, source, size, crc);
    }

    listPlayer(player);
    return player;
}

void destroyPlayer(YoxiPlayer* player) {
    if (player == nullptr) return;
    shimLog("player destroy: %s", player->sceneName.c_str());
    // The tree is complete now: what the game built of an unknown movie.
    if (player->discovery) finishDiscovery(*player);
    releasePlayerContext(player);
    player->rootPath.reset();
    player->callbackResultPath.reset();
    player->callbackResultNode.reset();
    // Nodes still referenced elsewhere survive; the rest of the tree goes,
    // nodes that hold each other in a cycle included, without recursion.
    releaseTree(std::move(player->root));
    delete player;
}

void destroyLivePlayer(YoxiPlayer* handle) {
    if (!unlistPlayer(handle)) return;
    destroyPlayer(handle);
    // With no player left nothing draws: the game directory's watcher goes
    // (the next draw starts it again), so a game that unloads the library
    // after its last player unloads it whole.
    if (livePlayerCount() == 0) stopWatchingGameFiles();
}

std::int64_t tickPeriodNs(float frameRate) {
    if (frameRate > 1.0f) {
        // Computed in double and truncated toward zero (30 -> 33 333 333).
        return static_cast<std::int64_t>((1.0 / static_cast<double>(frameRate)) * 1e9);
    }
    return 33333333;  // 1.0 or less, or NaN
}

namespace {

bool startsWith(const std::string& text, const char* prefix) {
    const std::size_t n = std::strlen(prefix);
    return text.size() >= n && std::memcmp(text.data(), prefix, n) == 0;
}

}  // namespace

void tickPlayer(YoxiPlayer* player, bool logInit) {
    if (player == nullptr) return;
    tickPlayerAt(player, logInit, monotonicNowNs());
}

void tickPlayerAt(YoxiPlayer* player, bool logInit, std::int64_t now) {
    if (player == nullptr) return;
    if (player->tickCount > 0) {
        // The first tick has nothing to measure against.
        const double interval = static_cast<double>(now - player->lastTickNs) / 1e9;
        player->lastTickSeconds = interval;
        player->elapsedSeconds += interval;
    }
    player->lastTickNs = now;
    // Wraps instead of overflowing after 2^31 ticks.
    player->tickCount =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(player->tickCount) + 1u);

    // The due time advances one period per tick. A delay of up to two periods
    // is made up by ticking early; after a longer stall the schedule restarts
    // one period after this tick instead of bursting.
    const std::int64_t period = tickPeriodNs(player->frameRate);
    if (player->nextTickNs < now - 2 * period) player->nextTickNs = now;
    player->nextTickNs += period;

    // Nodes whose frames play advance on the measured clock.
    if (!player->framePlays.empty()) advanceFramePlays(*player);

    // Intro and credits animations report their end on the 90th tick.
    // The game's callback may destroy the player, so the log line uses a copy
    // of the name taken before the call.
    if (player->tickCount == 90 &&
        (startsWith(player->sceneName, "Intro") || startsWith(player->sceneName, "Credits"))) {
        const std::string sceneName = player->sceneName;
        emitToGame(player, u"handleAnimationEnd", 0, 0.0, 0.0);
        if (logInit) shimLog("init tick: %s", sceneName.c_str());
        return;
    }
    if (logInit) shimLog("init tick: %s", player->sceneName.c_str());
}

bool playerReadyToTick(const YoxiPlayer* player) {
    if (player == nullptr) return false;
    return playerReadyToTickAt(player, monotonicNowNs());
}

bool playerReadyToTickAt(const YoxiPlayer* player, std::int64_t now) {
    if (player == nullptr) return false;
    return now >= player->nextTickNs;
}

void fillProperties(const YoxiPlayer* player, PlayerProperties& out) {
    std::memset(&out, 0, sizeof out);
    if (player == nullptr) return;
    out.stageWidth = player->stageWidth;
    out.stageHeight = player->stageHeight;
    out.frameRate = player->frameRate;
    out.movieFrameRate = player->movieFrameRate;
    out.tickCount = player->tickCount;
    out.constantNine = 9;
    out.elapsedSeconds = player->elapsedSeconds;
    out.lastTickSeconds = player->lastTickSeconds;
    out.secondsPerDrawnFrame = player->secondsPerDrawnFrame;
}

}  // namespace shim
