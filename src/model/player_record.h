// The player's record: the state of one movie instance that every layer
// above the model reads and writes. Its address is the handle the game holds.
// It is plain data: creating, ticking, drawing and destroying a player live in
// the layers that do those things (player/, render/, rml/, behaviour/).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "discovery_record.h"
#include "frame_play.h"
#include "input_settings.h"
#include "method_table.h"
#include "object_node.h"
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
    std::int64_t lastTickNs = 0;
    std::int64_t nextTickNs = 0;
    // The focused node, not owned: it expires when the node leaves the tree.
    std::weak_ptr<shim::YoxiObjectNode> focusedNode;

    // The game's mouse settings, copied at creation, and the mouse over this
    // player's stage (behaviour/mouse_input.h).
    shim::InputSettings input;
    shim::PointerState pointer;

    // The names the scene's methods answer to, built-in and aliased, made
    // when the scene's files are read; null means the built-in names only.
    std::shared_ptr<const shim::MethodTable> methods;

    // The nodes whose frames play while the game ticks (behaviour/frame_playback.h).
    std::vector<shim::FramePlay> framePlays;

    // The player's own path records, made on first request and handed to the
    // game by address; and the node behind the callback-result path, held
    // here too so that path stays valid whatever the game stores over it.
    std::unique_ptr<YoxiValuePath> rootPath;
    std::unique_ptr<YoxiValuePath> callbackResultPath;
    shim::NodeRef callbackResultNode;

    // What the game does with an unknown movie, kept only while discovery is
    // switched on (model/discovery_record.h); null otherwise, so that the
    // calls and reads that note into it test one pointer.
    std::unique_ptr<shim::DiscoveryRecord> discovery;
};
